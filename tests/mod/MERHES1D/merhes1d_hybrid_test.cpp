// Bates hybrid tree: the variance tree's transitions, the finite-difference
// and Monte Carlo prices against the closed form (and, without jumps,
// against the Heston closed form), American bounds, and refused inputs.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/math/lattice/hybrid_variance_tree.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_hybrid.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

using Merhes1dHybrid = Merhes1dHarness;

constexpr Merhes1dHarness::Params kDefaults = Merhes1dHarness::kDefaults;

void set_fd(double h, int steps) {
  MERHES1D_STD_FD_HybridTree_Bates.Par[MERHES1D_FDHT_SPACE_STEP].Vvalue.V_DOUBLE = h;
  MERHES1D_STD_FD_HybridTree_Bates.Par[MERHES1D_FDHT_STEPS].Vvalue.V_INT = steps;
}

void set_mc(int steps, long paths) {
  MERHES1D_STD_MC_HybridTree_Bates.Par[MERHES1D_MCHT_STEPS].Vvalue.V_INT = steps;
  MERHES1D_STD_MC_HybridTree_Bates.Par[MERHES1D_MCHT_PATHS].Vvalue.V_LONG = paths;
}

// Every transition of the tree: probabilities in [0, 1] that put the mean of
// the next variance on V + kappa (theta - V) h, except where that mean lies
// below the whole next level (all mass on node 0) or above it (all mass on
// the top node). Cases include nodes of variance 0 (V0 small against sigma
// sqrt(h)) and a strong mean reversion that makes transitions skip levels.
TEST(Merhes1dVarianceTree, TransitionsMatchTheDriftedMean) {
  struct TreeCase {
    int n;
    double T, V0, kappa, theta, sigma;
  };
  const TreeCase cases[] = {{50, 1.0, 0.01, 2.0, 0.01, 0.2},
                            {40, 2.0, 0.0004, 1.0, 0.04, 0.9},
                            {30, 1.0, 0.09, 8.0, 0.02, 0.3},
                            {20, 5.0, 0.04, 0.5, 0.25, 1.5}};
  for (const TreeCase &c : cases) {
    Hes1dHybridTree t;
    hes1d_hybrid_tree(c.n, c.T, c.V0, c.kappa, c.theta, c.sigma, &t);
    int below = 0, skips = 0;
    for (int i = 0; i < c.n; i++)
      for (int k = 0; k <= i; k++) {
        const double V = t.var(i, k), mu = V + c.kappa * (c.theta - V) * t.h;
        const double pu = t.p_up(i, k);
        ASSERT_GE(pu, 0.0);
        ASSERT_LE(pu, 1.0);
        const int u = t.k_up(i, k), d = t.k_down(i, k);
        ASSERT_TRUE(0 <= d && d <= u && u <= i + 1) << i << " " << k;
        if (u - k > 1 || k - d > 0) skips++;
        if (mu < t.var(i + 1, 0)) {
          below++;
          EXPECT_EQ(pu, 0.0);
          EXPECT_EQ(d, 0);
          continue;
        }
        if (mu > t.var(i + 1, i + 1)) {
          EXPECT_EQ(pu, 1.0);
          EXPECT_EQ(u, i + 1);
          continue;
        }
        const double mean = pu * t.var(i + 1, u) + (1 - pu) * t.var(i + 1, d);
        EXPECT_NEAR(mean, mu, 1e-12 * (1 + mu)) << c.n << " " << i << " " << k;
      }
    if (c.V0 == 0.0004) {
      EXPECT_GT(below + skips, 0);
    }
  }
}

// Without jumps the grid prices the Heston call and put close to the closed
// form: within 5e-3 at the default sizes and variance parameters, within
// 0.015 on a coarser grid (h = 0.02, 25 steps). The
// spot is a grid point and the delta the slope towards the point below:
// it matches the same one-sided quotient of the closed form.
TEST_F(Merhes1dHybrid, FiniteDifferencesMatchTheHestonClosedForm) {
  struct FdCase {
    Params p;
    double K, T, tol, h;
    int steps;
  };
  const FdCase cases[] = {
      {{100, 0.0953101798043249, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 0.0, 0.0, 0.0},
       100,
       1.0,
       5e-3,
       0.01,
       50},
      {{100, 0.05, 0.02, 0.04, 1.5, 0.05, 0.5, -0.7, 0.0, 0.0, 0.0}, 105, 1.0, 0.015, 0.02, 25},
      {{100, 0.03, 0.0, 0.04, 1.0, 0.04, 0.3, 0.0, 0.0, 0.0, 0.0}, 90, 0.5, 0.015, 0.02, 25},
  };
  for (const FdCase &c : cases) {
    const double h = c.h;
    set_fd(h, c.steps);
    set_model(c.p);
    set_option(c.K, c.T);
    for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
      const Run r = run(MERHES1D_STD_FD_HybridTree_Bates, opt);
      ASSERT_EQ(r.status, 0);
      const double exact = closed_form(opt);
      EXPECT_NEAR(r.price(), exact, c.tol) << opt->Name << " K " << c.K;
      const double S = c.p.S, SL = S * std::exp(-h);
      model("Spot") = SL;
      const double below = closed_form(opt);
      model("Spot") = S;
      EXPECT_NEAR(r.delta(), (exact - below) / (S - SL), 2 * c.tol) << opt->Name << " K " << c.K;
    }
  }
}

// With jumps the explicit jump step is first order in the space step (the
// upwind compensator adds a diffusion of about |c| h/2) and in the time
// step: at the defaults (h = 0.01, 50 steps) the call is 0.023 and the put
// 0.010 above the closed form; halving h and doubling the steps shrinks the
// error of a jump-heavy case by close to half.
TEST_F(Merhes1dHybrid, FiniteDifferencesConvergeToTheBatesClosedForm) {
  set_model(kDefaults);
  set_option(100, 1.0);
  set_fd(0.01, 50);
  for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
    const Run r = run(MERHES1D_STD_FD_HybridTree_Bates, opt);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price(), closed_form(opt), 0.03) << opt->Name;
  }
  set_model({100, 0.05, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 2.0, 0.1, 0.0025});
  for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
    const double exact = closed_form(opt);
    set_fd(0.04, 10);
    const Run coarse = run(MERHES1D_STD_FD_HybridTree_Bates, opt);
    set_fd(0.02, 20);
    const Run fine = run(MERHES1D_STD_FD_HybridTree_Bates, opt);
    ASSERT_EQ(coarse.status, 0);
    ASSERT_EQ(fine.status, 0);
    const double e1 = coarse.price() - exact, e2 = fine.price() - exact;
    EXPECT_GT(e1, 0.0) << opt->Name;
    EXPECT_GT(e2, 0.0) << opt->Name;
    EXPECT_LT(e2, 0.65 * e1) << opt->Name << " " << e1 << " " << e2;
  }
}

// The log-price step follows the law: a step beyond a quarter of the
// log-price's standard deviation is refused with its bound (0.1 left the
// put 20 % low), and a step at the bound prices the put within 5 % of the
// closed form at short and long maturities.
TEST_F(Merhes1dHybrid, StepBeyondTheLawsScaleIsRefused) {
  set_model(kDefaults);
  for (double T : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE(T);
    set_option(100, T);
    set_fd(1.0, 50);
    testing::internal::CaptureStdout();
    const Run refused = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_PutEuro);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(refused.status, COMPUTATION_FAILED);
    const std::size_t at = said.find("at most ");
    ASSERT_NE(at, std::string::npos) << said;
    const double bound = std::atof(said.c_str() + at + 8);
    ASSERT_GT(bound, 0.0) << said;
    set_fd(bound * 0.999, 50);
    const Run r = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_PutEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price() / closed_form(&STD_PutEuro), 1.0, 0.05) << bound;
  }
}

// American puts are worth more than the European put of the same grid and
// at least the intrinsic value; without dividends the American call is the
// European call of the same grid.
TEST_F(Merhes1dHybrid, AmericanOptionsBoundedByTheirEuropeanTwins) {
  set_model({100, 0.08, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5, 0.2, -0.1, 0.04});
  set_fd(0.02, 30);
  for (double K : {90.0, 100.0, 120.0}) {
    for (Option *o : {&STD_CallAmer, &STD_PutAmer}) {
      strike(o) = K;
      maturity(o) = 1.0;
    }
    set_option(K, 1.0);
    const Run put = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_PutAmer);
    const Run call = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_CallAmer);
    const Run eput = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_PutEuro);
    const Run ecall = run(MERHES1D_STD_FD_HybridTree_Bates, &STD_CallEuro);
    for (const Run *r : {&put, &call, &eput, &ecall}) ASSERT_EQ(r->status, 0);
    EXPECT_GT(put.price(), eput.price() + 1e-3) << K;
    EXPECT_GE(put.price(), K - 100 - 1e-9) << K;
    EXPECT_NEAR(call.price(), ecall.price(), 1e-6) << K;
    EXPECT_LT(put.delta(), 0.0) << K;
  }
}

// The Monte Carlo price lies within three standard errors of the closed
// form, with jumps, with frequent jumps and without jumps (Heston).
TEST_F(Merhes1dHybrid, MonteCarloMatchesTheClosedForm) {
  Params nojump = kDefaults;
  nojump.lambda = 0.0;
  Params busy = {100, 0.05, 0.02, 0.04, 1.5, 0.05, 0.5, -0.7, 3.0, -0.05, 0.02};
  for (const Params &p : {kDefaults, nojump, busy}) {
    set_model(p);
    set_option(100, 1.0);
    set_mc(25, 20000);
    for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
      const Run r = run(MERHES1D_STD_MC_HybridTree_Bates, opt);
      ASSERT_EQ(r.status, 0);
      // Results: price, then the bounds of the 95 % interval.
      const double half = r.value("Sup Price") - r.price();
      EXPECT_NEAR(r.price() - r.value("Inf Price"), half, 1e-12);
      EXPECT_GT(half, 0.0);
      EXPECT_NEAR(r.price(), closed_form(opt), 3.0 * half / 1.959963984540054)
          << opt->Name << " lambda " << p.lambda;
    }
  }
}

// Refused inputs return an error index with a message and leave the
// results untouched; the process goes on.
TEST_F(Merhes1dHybrid, RefusedInputsReturnAnError) {
  set_model(kDefaults);
  set_option(100, 1.0);
  struct Refusal {
    PricingMethod *met;
    void (*set)();
    int status;
    bool message_on_screen;
  };
  const Refusal refusals[] = {
      {&MERHES1D_STD_FD_HybridTree_Bates, [] { set_fd(0.0, 50); }, STEP_NUMBER_TOO_SMALL, true},
      {&MERHES1D_STD_FD_HybridTree_Bates, [] { set_fd(-0.01, 50); }, STEP_NUMBER_TOO_SMALL, true},
      {&MERHES1D_STD_FD_HybridTree_Bates, [] { set_fd(0.01, 1); }, STEP_NUMBER_TOO_SMALL, true},
      {&MERHES1D_STD_FD_HybridTree_Bates, [] { set_fd(1e-9, 50); }, COMPUTATION_FAILED, false},
      {&MERHES1D_STD_FD_HybridTree_Bates,
       [] {
         set_fd(0.01, 50);
         model("Volatility of Variance") = 0.0;
       },
       COMPUTATION_FAILED, true},
      {&MERHES1D_STD_MC_HybridTree_Bates, [] { set_mc(0, 100); }, STEP_NUMBER_TOO_SMALL, true},
      {&MERHES1D_STD_MC_HybridTree_Bates, [] { set_mc(10, 1); }, STEP_NUMBER_TOO_SMALL, true},
      {&MERHES1D_STD_MC_HybridTree_Bates,
       [] {
         set_mc(10, 100);
         model("Volatility of Variance") = 0.0;
       },
       COMPUTATION_FAILED, true},
  };
  for (const Refusal &f : refusals) {
    set_model(kDefaults);
    f.set();
    std::string out;
    const Run r = run_quiet(*f.met, &STD_CallEuro, &out);
    EXPECT_EQ(r.status, f.status) << f.met->Name;
    if (f.message_on_screen) {
      EXPECT_FALSE(out.empty()) << f.met->Name;
    }
    EXPECT_EQ(r.price(), -777) << f.met->Name;
  }
}

}  // namespace
