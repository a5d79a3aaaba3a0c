// Bates finite differences on the compactified spot and the variance: the
// grid tuners, convergence to the closed form as both axes are refined (with
// and without jumps), the put by parity, small variance step numbers, and
// refused inputs.
#include <cmath>
#include <string>

#include "mod/MERHES1D/MERHES1D_STD/merhes1d_natalini_briani.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

using Merhes1dNb = Merhes1dHarness;

constexpr Merhes1dHarness::Params kDefaults = Merhes1dHarness::kDefaults;

void set_steps(int ns, int nv) {
  MERHES1D_STD_FD_NataliniBriani_MERHES.Par[MERHES1D_NB_SPACE_STEP_S].Vvalue.V_INT = ns;
  MERHES1D_STD_FD_NataliniBriani_MERHES.Par[MERHES1D_NB_SPACE_STEP_V].Vvalue.V_INT = nv;
}

using namespace merhes1d_nb;

// A short maturity and a variance of 20 % keep the grids of these tests
// cheap (the time step is about min(dxi, dy)).
constexpr Merhes1dHarness::Params kTestModel{100, 0.05, 0.02, 0.04, 1.5, 0.04,
                                             0.3, -0.5, 0.0,  -0.1, 0.04};
constexpr double kTestT = 0.5;

double fd_call(int ns, int nv) {
  set_steps(ns, nv);
  const Merhes1dHarness::Run r =
      Merhes1dHarness::run(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro);
  EXPECT_EQ(r.status, 0);
  return r.price();
}

// Without jumps (the Heston equation) the error against the closed form
// falls by about four each time both step numbers double, down to about 1 %
// at 301 x 41 (76 spot points are the fewest this law takes), and the delta with it. (Variance edges held at the
// intrinsic value stall the error: 1.5 % at 201 x 41 at the model's
// defaults.)
TEST_F(Merhes1dNb, HestonConvergesToTheClosedFormAsBothAxesAreRefined) {
  for (double rho : {-0.5, 0.5}) {
    SCOPED_TRACE(testing::Message() << "rho " << rho);
    Params m = kTestModel;
    m.rho = rho;
    set_model(m);
    set_option(100, kTestT);
    const double cf = closed_form(&STD_CallEuro);
    const double cf_delta = MERHES1D_STD_CF_CallMertonHeston.Res[RES_DELTA].Vvalue.V_DOUBLE;
    const double e1 = fd_call(76, 11) - cf, e2 = fd_call(151, 21) - cf;
    const double d2 =
        MERHES1D_STD_FD_NataliniBriani_MERHES.Res[RES_DELTA].Vvalue.V_DOUBLE - cf_delta;
    const double e3 = fd_call(301, 41) - cf;
    const double d3 =
        MERHES1D_STD_FD_NataliniBriani_MERHES.Res[RES_DELTA].Vvalue.V_DOUBLE - cf_delta;
    EXPECT_GT(std::fabs(e1), std::fabs(e2));
    EXPECT_GT(std::fabs(e2) / std::fabs(e3), 3.0);
    EXPECT_LT(std::fabs(e2) / std::fabs(e3), 6.0);
    EXPECT_LT(std::fabs(e3), 0.015 * cf);
    // The delta read off the neighbouring xi points converges too.
    EXPECT_LT(std::fabs(d3), std::fabs(d2));
    EXPECT_LT(std::fabs(d3), 0.005);
  }
}

// With jumps the error falls at the same rate, and on one grid the jumps'
// share of the price (the price less the price without jumps) is within 5 %
// of the closed form's.
TEST_F(Merhes1dNb, JumpsConvergeToTheClosedForm) {
  Params m = kTestModel;
  set_model(m);
  set_option(100, kTestT);
  const double cf0 = closed_form(&STD_CallEuro), fd0 = fd_call(201, 21);
  m.lambda = 0.2;
  set_model(m);
  const double cf = closed_form(&STD_CallEuro);
  const double e1 = fd_call(101, 11) - cf, fd = fd_call(201, 21), e2 = fd - cf;
  // On spot axes that resolve the law (101 points are past the fewest) the
  // ratio measures 7.5: at least second order.
  EXPECT_GT(std::fabs(e1) / std::fabs(e2), 3.0);
  EXPECT_LT(std::fabs(e1) / std::fabs(e2), 9.0);
  EXPECT_NEAR(fd - fd0, cf - cf0, 0.05 * (cf - cf0));
}

// "SpaceStepNumber V" from 2 to 7 still gives a usable variance axis (V0 at
// its first inner node): finite prices within 3 % of the default axis.
TEST_F(Merhes1dNb, SmallVarianceStepNumbersPrice) {
  set_model(kTestModel);
  set_option(100, kTestT);
  const double ref = fd_call(151, 21);
  for (int nv = 2; nv <= 7; nv++) {
    const double p = fd_call(151, nv);
    EXPECT_TRUE(std::isfinite(p)) << nv;
    EXPECT_NEAR(p, ref, 0.03 * ref) << nv;
  }
}

// A grid as the method sets it up, with the tuners of the method.
struct TunedGrid {
  ProblemArgs args{};
  grid *g = nullptr;
  TunedGrid(int nx, int ny, double V0, double T, double sigma, double kappa = 1.5,
            double theta = -1) {
    args.V0 = V0;
    args.T = T;
    args.sigma = sigma;
    args.kappa = kappa;
    args.theta = theta < 0 ? V0 : theta;
    grid_tuner *tuner = nullptr;
    grid_tuner_create(&tuner);
    grid_tuner_set_argument(tuner, &args);
    grid_tuner_set_tuner(tuner, 1, explicit_tuner_proc);
    grid_tuner_set_tuner(tuner, 2, implicit_tuner_proc);
    grid_tuner_set_tuner(tuner, 3, focus_rescaler_proc);
    grid_create(&g);
    grid_set_space_dimensions(g, 2);
    grid_set_tuner(g, tuner);
    grid_set_max_value(g, 0, T);
    grid_set_ticks(g, 1, nx);
    grid_set_ticks(g, 2, ny);
    grid_rescale(g);
  }
  ~TunedGrid() { grid_destroy(&g); }
};

// The spot sits at the middle of the xi axis; V0 at index max(1, floor(n2/8))
// of the variance axis, so that even the smallest step numbers (2 to 7,
// where floor(n2/8) is 0) give a usable axis. Where that axis would end
// below ten standard deviations of the variance (9.45 V0 here, 20.9 V0 with
// a long-run variance of 4 V0), V0 takes fewer steps and the axis covers
// that end when the points allow.
TEST(Merhes1dNbGrid, FocusRescalerPutsTheSpotAndV0OnNodes) {
  struct Case {
    int nx, ny;
    double theta;  // in units of V0
    int n1, i1, n2, j2;
    double top;  // in units of V0
  };
  const Case cases[] = {{50, 21, 1, 51, 25, 21, 2, 10.0}, {51, 41, 1, 51, 25, 41, 4, 10.0},
                        {2, 2, 1, 3, 1, 3, 1, 2.0},       {100, 7, 1, 101, 50, 7, 1, 6.0},
                        {21, 8, 1, 21, 10, 9, 1, 8.0},    {201, 81, 1, 201, 100, 81, 8, 10.0},
                        {51, 41, 4, 51, 25, 41, 1, 40.0}, {51, 101, 4, 51, 25, 101, 4, 25.0}};
  const double V0 = 0.04;
  for (const Case &c : cases) {
    TunedGrid t(c.nx, c.ny, V0, 1.0, 0.3, 1.5, c.theta * V0);
    const grid *g = t.g;
    SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny << " theta " << c.theta << " V0");
    EXPECT_EQ(g->ticks[1], c.n1);
    EXPECT_EQ(g->focus_index[1], c.i1);
    EXPECT_DOUBLE_EQ(g->min[1] + g->focus_index[1] * g->step[1], 0.5);
    EXPECT_DOUBLE_EQ(g->min[1] + (g->ticks[1] - 1) * g->step[1], 1.0);
    EXPECT_EQ(g->ticks[2], c.n2);
    EXPECT_EQ(g->focus_index[2], c.j2);
    EXPECT_DOUBLE_EQ(g->step[2], V0 / c.j2);
    EXPECT_DOUBLE_EQ(g->min[2] + g->focus_index[2] * g->step[2], V0);
    EXPECT_DOUBLE_EQ(g->max[2], c.top * V0);
    EXPECT_NEAR(g->min[2] + (g->ticks[2] - 1) * g->step[2], c.top * V0, 1e-15);
  }
}

// The explicit phase steps at a tenth of the stability bound, at least one
// step over the axis; the implicit phase restarts at the time reached and
// covers the rest of the maturity in equal steps of about min(dxi, dy), at
// least one, and none when the explicit steps reached the maturity.
TEST(Merhes1dNbGrid, TimeTunersCoverTheMaturity) {
  struct Case {
    double T, sigma;
  };
  const Case cases[] = {{1.0, 0.2}, {0.5, 2.0}, {1e-6, 0.2}, {0.003, 0.2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.T << " sigma " << c.sigma);
    TunedGrid t(51, 21, 0.01, c.T, c.sigma);
    grid *g = t.g;
    grid_tuner_apply(g->tuner, 1, g);
    const double dx = g->step[1], dy = g->step[2];
    const double bound = 0.1 * std::fmin(64 * dx * dx, dy * dy / (c.sigma * c.sigma / 4));
    ASSERT_GE(g->ticks[0], 2);
    const int m = g->ticks[0] - 1;
    EXPECT_NEAR(g->step[0] * m, c.T, 1e-12 * c.T);
    if (c.T >= bound) {
      EXPECT_GE(g->step[0], bound * (1 - 1e-12));
      EXPECT_LE(g->step[0], bound * (1.0 + 1.0 / m));
    } else {
      EXPECT_EQ(m, 1);
    }
    // The framework's march: at most 20 explicit steps.
    int taken = 0;
    for (grid_time_start(g); !grid_time_after(g) && taken < 20; grid_time_forth(g)) taken++;
    EXPECT_EQ(taken, std::min(20, m));
    const double reached = taken * g->step[0];
    grid_tuner_apply(g->tuner, 2, g);
    EXPECT_NEAR(g->min[0], reached, 1e-15);
    if (reached >= c.T * (1 - 1e-12)) {
      EXPECT_EQ(g->ticks[0], 1);
      continue;
    }
    ASSERT_GE(g->ticks[0], 2);
    EXPECT_NEAR(g->min[0] + (g->ticks[0] - 1) * g->step[0], c.T, 1e-12);
    const double h = std::fmin(dx, dy);
    if (c.T - reached >= h) {
      EXPECT_GE(g->step[0], h * (1 - 1e-12));
      EXPECT_LE(g->step[0], h * (1.0 + 1.0 / (g->ticks[0] - 1)));
    }
  }
}

// The put is the computed call plus K e^(-rT) - S0 e^(-qT); its delta the
// call delta minus e^(-qT).
TEST_F(Merhes1dNb, PutFollowsFromTheCallByParity) {
  // Spot points a little past the fewest each law takes.
  struct Case {
    double q, K, T, lambda;
    int ns;
  };
  for (const Case &c : {Case{0.0, 100, 1.0, 0.1, 71}, Case{0.03, 90, 0.5, 0.0, 151},
                        Case{0.05, 120, 2.0, 0.5, 41}}) {
    Params m = kDefaults;
    m.q = c.q;
    m.lambda = c.lambda;
    set_model(m);
    set_option(c.K, c.T);
    set_steps(c.ns, 9);
    const Run call = run(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro);
    const Run put = run(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_PutEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const double r = kDefaults.r;
    EXPECT_NEAR(put.price() - call.price(), c.K * std::exp(-r * c.T) - 100 * std::exp(-c.q * c.T),
                1e-10);
    EXPECT_NEAR(call.delta() - put.delta(), std::exp(-c.q * c.T), 1e-12);
  }
}

// Inputs the grid cannot hold are refused with a message and an error
// index, before any solve.
TEST_F(Merhes1dNb, RefusedInputsReturnAnError) {
  struct Case {
    const char *what;
    const char *param;
    double value;
    int status;
    const char *message;
  };
  const Case cases[] = {
      {"sigma 0", "Volatility of Variance", 0.0, COMPUTATION_FAILED, "BLACK-SCHOLES MODEL\n\n\n"},
      {"V0 0", "Current Variance", 0.0, COMPUTATION_FAILED, "current variance"},
      {"V0 negative", "Current Variance", -0.01, COMPUTATION_FAILED, "Current Variance"},
      {"jumps without jump variance", "Variance of Jumps", 0.0, COMPUTATION_FAILED,
       "\"Variance of Jumps\" must be positive"},
      {"spot 0", "Spot", 0.0, COMPUTATION_FAILED, "spot"},
      {"tiny V0: too many time steps", "Current Variance", 1e-9, COMPUTATION_FAILED, "too many"},
      {"rho beyond 1", "Rho", 1.5, COMPUTATION_FAILED, "Rho"},
      {"NaN mean reversion", "Mean Reversion", NAN, COMPUTATION_FAILED, "not finite"}};
  for (const Case &c : cases) {
    set_model(kDefaults);
    set_option(100, 1);
    set_steps(51, 21);
    model(c.param) = c.value;
    for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
      std::string out;
      const Run r = run_quiet(MERHES1D_STD_FD_NataliniBriani_MERHES, opt, &out);
      EXPECT_EQ(r.status, c.status) << c.what;
      EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
      EXPECT_EQ(r.price(), -777) << c.what;
    }
  }
  // Without jumps the jump variance is not read.
  set_model(kDefaults);
  model("Lambda") = 0.0;
  model("Variance of Jumps") = 0.0;
  set_steps(121, 5);
  EXPECT_EQ(run(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro).status, 0);
}

// The spot axis is refused below the count that resolves the log-spot's
// spread, with its range; the fewest points it takes price the call within
// 5% of the closed form at the defaults and at a quarter-year maturity
// (where the spread halves and the count doubles).
TEST_F(Merhes1dNb, CoarseSpotAxesAreRefusedAndTheFewestResolveTheLaw) {
  struct Case {
    double T;
    int least;
  };
  for (const Case c : {Case{1.0, 64}, Case{0.25, 126}}) {
    SCOPED_TRACE(testing::Message() << "T " << c.T);
    set_model(kDefaults);
    set_option(100, c.T);
    set_steps(35, 25);
    std::string out;
    const Run refused = run_quiet(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro, &out);
    EXPECT_EQ(refused.status, COMPUTATION_FAILED);
    const std::string range = "\"SpaceStepNumber S\" is 35; it takes from " + std::to_string(c.least);
    EXPECT_NE(out.find(range), std::string::npos) << out;
    set_steps(c.least - 1, 25);
    EXPECT_EQ(run_quiet(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro).status,
              COMPUTATION_FAILED);
    const double cf = closed_form(&STD_CallEuro);
    EXPECT_NEAR(fd_call(c.least + 1, 25), cf, 0.05 * cf);
  }
}

// A step count beyond what the memory budget holds is refused before
// anything is allocated.
TEST_F(Merhes1dNb, OversizedGridIsRefused) {
  set_model(kDefaults);
  set_option(100, 1);
  set_steps(2000000000, 2000000000);
  std::string out;
  const Run r = run_quiet(MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro, &out);
  EXPECT_EQ(r.status, MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(r.price(), -777);
}

}  // namespace
