// CGMY and NIG Monte Carlo of continuously monitored lookbacks and of
// Asians with continuous averaging: the truncated measures against
// quadratures of the Levy densities (intensities, drift that keeps e^(X) a
// martingale), the size tables, the grid path, reproducibility, the parity
// relations, the floor case, the NIG warning, the refusals, and prices
// against independent references: the Wiener-Hopf lookbacks and the
// Fourier-cosine Asian of the CGMY pricing, the share-measure against the
// pricing-measure floating Asian, and a test-only NIG simulation with exact
// increments (inverse Gaussian subordination).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/truncated_jump_mc.h"
#include "common/payoff.h"
#include "kova/kova_bessel.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy_truncated_measure.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig_truncated_measure.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

// Points of the quadratures of the CGMY density (cheap) and of the NIG
// density (a Bessel function each).
constexpr int kFine = 400000;
constexpr int kCoarse = 20000;

// Trapezoid rule in log z on [a, b] of f(z) dz.
template <class F>
double log_quadrature(F f, double a, double b, int n) {
  const double l0 = std::log(a), h = (std::log(b) - l0) / n;
  double s = 0.0;
  for (int i = 0; i <= n; i++) {
    const double z = std::exp(l0 + i * h);
    s += (i == 0 || i == n ? 0.5 : 1.0) * f(z) * z * h;
  }
  return s;
}

struct Res {
  int status;
  double price, delta, price_error, delta_error;
};

class LevyPadMc : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    CGMY1D_model.init = 0;
    CGMY1D_Init(&CGMY1D_model);
    NIG1D_model.init = 0;
    NIG1D_Init(&NIG1D_model);
    for (Option **o = PAD_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &CGMY1D_model);
    }
  }
  static double &cgmy(const char *label) { return model_par<double>(CGMY1D_model, label); }
  static double &nig(const char *label) { return model_par<double>(NIG1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &running(Option *o) {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  }
  static void set_cgmy(double C, double G, double M, double Y) {
    cgmy("C") = C;
    cgmy("G") = G;
    cgmy("M") = M;
    cgmy("Y") = Y;
  }
  // Runs a method with generator key, paths n and, for the lookbacks, steps
  // N; the results start at -777 so that an unwritten one shows.
  static Res run(PricingMethod &met, Option *opt, Model &model, long n, long N = 0, int key = 0,
                 std::string *err = nullptr) {
    met.init = 0;
    met.Init(&met, opt);
    // n = 0: the method's own parameters at their defaults.
    if (n > 0) {
      par_value<int>(met, "RandomGenerator") = key;
      if (N > 0) par_value<long>(met, "Number of discretization steps") = N;
      par_value<long>(met, "N iterations") = n;
    }
    mark_results(met);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    const std::string e = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = e;
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"),
            result_or(met, "Price Error"), result_or(met, "Delta Error")};
  }
};

// ---- Truncated measures.

// The CGMY intensities are C a^Y Gamma(-Y, a eps); a uniform of 1 gives the
// last grid size and every size lies in [eps, x_max]; and the drift makes
// mu plus the compensators of the kept and of the small jumps (quadratures
// of the density, not the tables) equal to the asked growth, which holds only with the
// whole mean of the kept jumps taken out (the default shape's slow left
// decay puts 0.035 a year of it beyond |z| = 1). Shapes on both sides of
// Y = 1, Y = 1 itself, and the share-measure rates.
TEST_F(LevyPadMc, CgmyTruncatedMeasure) {
  struct Case {
    double C, Mp, Gn, Y, T, growth, L;
    bool doubling;
  };
  const Case cases[] = {{0.0244, 7.5515, 0.0765, 1.2945, 1.0, 0.0953, 30, false},
                        {1.0, 10.0, 5.0, 0.5, 1.0, 0.05, 10, true},
                        {0.5, 6.0, 3.0, 1.0, 0.5, 0.02, 30, false},
                        {1.0, 6.0, 9.0, 1.5, 2.0, -0.03, 10, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "C " << c.C << " Y " << c.Y);
    CgmyJumpTables tab;
    TruncatedLevyLaw law{};
    ASSERT_EQ(cgmy_truncated_law(c.C, c.Mp, c.Gn, c.Y, c.T, c.growth, {c.L, c.doubling, 20000},
                                 &tab, &law),
              0);
    const double lp = c.C * std::pow(c.Mp, c.Y) * kova_sf_gamma_inc(-c.Y, c.Mp * tab.eps);
    EXPECT_NEAR(law.lambda_pos / lp, 1.0, 1e-6);
    EXPECT_GE(law.lambda_pos * c.T, c.L);
    EXPECT_GE(law.lambda_neg * c.T, c.L);
    EXPECT_EQ(tab.size_from_uniform(true, 1.0), tab.x[tab.K]);
    EXPECT_EQ(tab.size_from_uniform(false, 1.0), tab.x[tab.K]);
    for (double U : {1e-12, 0.1, 0.5, 0.9, 0.999999, 1.0 - 1e-16})
      for (bool side : {true, false}) {
        const double s = tab.size_from_uniform(side, U);
        EXPECT_GE(s, tab.eps * (1 - 1e-12));
        EXPECT_LE(s, tab.x_max * (1 + 1e-12));
      }
    auto density = [&](double a) {
      return [&, a](double z) { return c.C * std::exp(-a * z) * std::pow(z, -1.0 - c.Y); };
    };
    const double up = log_quadrature([&](double z) { return std::expm1(z) * density(c.Mp)(z); },
                                     tab.eps, tab.x_max, kFine);
    const double down = log_quadrature([&](double z) { return std::expm1(-z) * density(c.Gn)(z); },
                                       tab.eps, tab.x_max, kFine);
    // The small jumps' compensator int (e^z - 1 - z) nu(dz) below eps,
    // which sigma^2/2 stands for up to third order in eps.
    auto below = [&](double a, double sign) {
      return log_quadrature(
          [&](double z) { return (std::expm1(sign * z) - sign * z) * density(a)(z); },
          1e-9 * tab.eps, tab.eps, kFine);
    };
    const double small_comp = below(c.Mp, 1) + below(c.Gn, -1);
    EXPECT_NEAR(law.mu + small_comp + up + down, c.growth, 5e-5);
    EXPECT_NEAR(0.5 * law.sigma * law.sigma, small_comp, 0.01 * small_comp);
    const double small = log_quadrature([&](double z) { return z * z * density(c.Mp)(z); },
                                        1e-9 * tab.eps, tab.eps, kFine) +
                         log_quadrature([&](double z) { return z * z * density(c.Gn)(z); },
                                        1e-9 * tab.eps, tab.eps, kFine);
    EXPECT_NEAR(law.sigma * law.sigma / small, 1.0, 1e-4);
  }
}

// The NIG intensities agree with quadratures of the density over [eps,
// x_max], and the drift keeps e^(X) growing at the asked rate.
TEST_F(LevyPadMc, NigTruncatedMeasure) {
  struct Case {
    double sigma, theta, kappa, growth, L;
  };
  const Case cases[] = {{0.12, -0.33, 0.16, 0.0953, 17}, {0.3, 0.1, 0.5, 0.02, 10}};
  for (const Case &c : cases) {
    Nig1dModelInputs m{100.0, 0.0, 0.0, c.sigma, c.theta, c.kappa, 0.0};
    const NigShape s = nig_pad_shape(m);
    NigJumpTables tab;
    TruncatedLevyLaw law{};
    ASSERT_EQ(nig_truncated_law(s, c.growth, c.L, &tab, &law), 0);
    auto density = [&](double z, double sign) {
      return s.delta * s.alpha / M_PI * std::exp(sign * s.beta * z) *
             kova_bessel_k(1.0, s.alpha * z) / z;
    };
    const double lp =
        log_quadrature([&](double z) { return density(z, 1); }, tab.eps, tab.x_max, kCoarse);
    const double lm =
        log_quadrature([&](double z) { return density(z, -1); }, tab.eps, tab.x_max, kCoarse);
    EXPECT_NEAR(law.lambda_pos / lp, 1.0, 2e-3);
    EXPECT_NEAR(law.lambda_neg / lm, 1.0, 2e-3);
    EXPECT_EQ(tab.size_from_uniform(true, 1.0), tab.x[tab.K]);
    EXPECT_EQ(jump_generator_NIG(tab.F_neg, tab.x, tab.K, 1.0, s.alpha, -s.beta), tab.x[tab.K]);
    for (double U : {1e-12, 0.3, 0.7, 1.0 - 1e-16})
      for (bool side : {true, false}) {
        const double size = tab.size_from_uniform(side, U);
        EXPECT_EQ(size, jump_generator_NIG(side ? tab.F_pos : tab.F_neg, tab.x, tab.K, U, s.alpha,
                                           side ? s.beta : -s.beta));
        EXPECT_GE(size, tab.eps * (1 - 1e-12));
        EXPECT_LE(size, tab.x_max * (1 + 1e-12));
      }
    const double up = log_quadrature([&](double z) { return std::expm1(z) * density(z, 1); },
                                     tab.eps, tab.x_max, kCoarse);
    const double down = log_quadrature([&](double z) { return std::expm1(-z) * density(z, -1); },
                                       tab.eps, tab.x_max, kCoarse);
    EXPECT_NEAR(law.mu + 0.5 * law.sigma * law.sigma + up + down, c.growth, 1e-4);
  }
}

// The cell search: F[k] <= u < F[k + 1] on both halves, flat cells skipped.
TEST_F(LevyPadMc, TableCellSearch) {
  const std::vector<double> F = {0, 1, 2, 2, 2, 5, 6, 7, 8};  // K = 8
  const struct {
    double u;
    int cell;
  } cases[] = {{0.0, 0}, {0.5, 0}, {1.0, 1}, {1.99, 1}, {2.0, 4}, {4.9, 4}, {5.0, 5}, {7.99, 7}};
  TruncatedJumpCellIndex small;
  small.build(F.data(), 8);
  for (const auto &c : cases) {
    EXPECT_EQ(truncated_jump_cell(F.data(), 8, c.u), c.cell) << c.u;
    EXPECT_EQ(small.cell(F.data(), 8, c.u), c.cell) << c.u;
  }
  // The bucket index finds the bisection's cell on a real table (cells
  // crowded at the start, flat ones at the end), at random levels and at
  // the table's own values.
  CgmyJumpTables tab;
  TruncatedLevyLaw law{};
  ASSERT_EQ(cgmy_truncated_law(0.0244, 7.5515, 0.0765, 1.2945, 1.0, 0.05, {30.0, false, 20000},
                               &tab, &law),
            0);
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> uni;
  for (const std::vector<double> *table : {&tab.F_pos, &tab.F_neg}) {
    const double *G = table->data();
    TruncatedJumpCellIndex index;
    index.build(G, tab.K);
    for (int i = 0; i < 20000; i++) {
      const double u = uni(rng) * G[tab.K];
      ASSERT_EQ(index.cell(G, tab.K, u), truncated_jump_cell(G, tab.K, u)) << u;
    }
    for (int k = 0; k < tab.K; k += 7)
      ASSERT_EQ(index.cell(G, tab.K, G[k]), truncated_jump_cell(G, tab.K, G[k])) << k;
  }
}

// A jump at exactly a grid time enters that grid point; the grid's last
// time is T itself.
TEST_F(LevyPadMc, GridPathAppliesAJumpAtItsGridTime) {
  struct UnitSizes : TruncatedJumpSizes {
    double size_from_uniform(bool, double) const override { return 1.0; }
  } sizes;
  const TruncatedLevyLaw law{1.0, 1.0, 0.0, 0.0, &sizes};
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  // Grid times 0.25, 0.5, 0.75, 1: the up jump at 0.25 and the down jumps at
  // 0.5 and just below 1.
  const LevyGridPath p = levy_grid_path(law, 1.0, 4, {0.25}, {0.5, 1.0 - 1e-15}, 0);
  EXPECT_EQ(p.max, 1.0);
  EXPECT_EQ(p.min, -1.0);
  EXPECT_EQ(p.last, -1.0);
  // With three steps the grid times 1/3 and 2/3 are not exact in binary;
  // a jump at the computed time still enters that point.
  const LevyGridPath q = levy_grid_path(law, 1.0, 3, {1.0 / 3.0}, {}, 0);
  EXPECT_EQ(q.max, 1.0);
  EXPECT_EQ(q.last, 1.0);
}

// Jump times increase strictly and stay below T, however many the Poisson
// count gives (the buffers grow); a short maturity may hold none.
TEST_F(LevyPadMc, JumpTimesGrowAsNeeded) {
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  std::vector<double> times;
  const struct {
    double lambda, T;
    std::size_t low, high;
  } cases[] = {{5000.0, 1.0, 4700, 5300}, {2.0, 1e-4, 0, 2}};
  for (const auto &c : cases) {
    levy_jump_times(c.lambda, c.T, 0, &times);
    EXPECT_GE(times.size(), c.low);
    EXPECT_LE(times.size(), c.high);
    for (std::size_t i = 0; i < times.size(); i++) {
      EXPECT_LT(times[i], c.T);
      if (i > 0) {
        EXPECT_GT(times[i], times[i - 1]);
      }
    }
  }
  // The NIG threshold does not depend on T: at T = 0.001 a path expects
  // 0.02 jumps a side; the Asians still price.
  PAD_AsianCallFixedEuro.OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 1e-3;
  const Res res = run(NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianCallFixedEuro, NIG1D_model, 500);
  PAD_AsianCallFixedEuro.OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  ASSERT_EQ(res.status, 0);
  EXPECT_GT(res.price, 0.0);
  EXPECT_LT(res.price, 1.0);
}

TEST_F(LevyPadMc, VarianceSeries) {
  for (double x : {1e-5, 1e-3, 0.02}) {
    const double exact = (std::exp(2 * x) * (2 * x - 3) + 4 * std::exp(x) - 1) / (x * x * x);
    EXPECT_NEAR(levy_asian_var_func(x), 2.0 / 3.0 + 5.0 * x / 6.0, 1e-15);
    if (x >= 1e-3) {
      EXPECT_NEAR(levy_asian_var_func(x), exact, x * x);
    }
  }
}

// ---- Records and runs.

// The methods are offered by their pricings.
TEST_F(LevyPadMc, RecordsOffered) {
  const std::vector<std::pair<PricingMethod **, std::vector<const char *>>> menus = {
      {CGMY1D_PAD_methods,
       {"MC_CGMY_FixedLookback", "MC_CGMY_FloatingLookback", "MC_CGMY_FloatingAsian",
        "MC_CGMY_FixedAsian", "AP_FourierCosine_CGMY_FixedAsian", "AP_FastWH_CGMY"}},
      {NIG1D_PAD_methods,
       {"MC_NIG_LookbackFixed", "MC_NIG_LookbackFloating", "MC_NIG_AsianFixed",
        "MC_NIG_AsianFloating"}}};
  for (const auto &[table, names] : menus)
    for (const char *name : names) EXPECT_NE(find_method(table, name), nullptr) << name;
  const struct {
    PricingMethod *met;
    const char *help;
    Option *yes1, *yes2, *no;
  } recs[] = {
      {&CGMY1D_PAD_MC_CGMY_FixedLookback, "mc_cgmy_lookbackfixed", &PAD_LookBackCallFixedEuro,
       &PAD_LookBackPutFixedEuro, &PAD_LookBackCallFloatingEuro},
      {&CGMY1D_PAD_MC_CGMY_FloatingLookback, "mc_cgmy_lookbackfloating",
       &PAD_LookBackCallFloatingEuro, &PAD_LookBackPutFloatingEuro, &PAD_AsianCallFloatingEuro},
      {&CGMY1D_PAD_MC_CGMY_FixedAsian, "mc_cgmy_asianfixed", &PAD_AsianCallFixedEuro,
       &PAD_AsianPutFixedEuro, &PAD_AsianCallFixedAmer},
      {&CGMY1D_PAD_MC_CGMY_FloatingAsian, "mc_cgmy_asianfloating", &PAD_AsianCallFloatingEuro,
       &PAD_AsianPutFloatingEuro, &PAD_AsianCallFixedEuro},
      {&NIG1D_PAD_MC_Nig_Fixed, nullptr, &PAD_LookBackCallFixedEuro, &PAD_LookBackPutFixedEuro,
       &PAD_LookBackPutFloatingEuro},
      {&NIG1D_PAD_MC_NIG_FloatingAsian, nullptr, &PAD_AsianCallFloatingEuro,
       &PAD_AsianPutFloatingEuro, &PAD_LookBackCallFloatingEuro},
  };
  for (const auto &r : recs) {
    SCOPED_TRACE(r.met->Name);
    r.met->init = 0;
    r.met->HelpDocName = nullptr;
    r.met->Init(r.met, r.yes1);
    if (r.help == nullptr)
      EXPECT_EQ(r.met->HelpDocName, nullptr);
    else
      EXPECT_STREQ(r.met->HelpDocName, r.help);
    EXPECT_EQ(r.met->ChkOpt(r.yes1, nullptr), 0);
    EXPECT_EQ(r.met->ChkOpt(r.yes2, nullptr), 0);
    EXPECT_EQ(r.met->ChkOpt(r.no, nullptr), 1);
    const bool lookback = std::string(r.met->Name).find("ook") != std::string::npos;
    const std::vector<std::string> pars =
        lookback ? std::vector<std::string>{"RandomGenerator", "Number of discretization steps",
                                            "N iterations"}
                 : std::vector<std::string>{"RandomGenerator", "N iterations"};
    const std::vector<std::string> got = labels(par_entries(*r.met));
    ASSERT_GE(got.size(), pars.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + pars.size()), pars);
    EXPECT_EQ(par_value<int>(r.met, "RandomGenerator"), 0);
    if (lookback) {
      EXPECT_EQ(par_value<long>(r.met, "Number of discretization steps"), 100);
    }
    EXPECT_EQ(par_value<long>(r.met, "N iterations"), 100000);
    const std::vector<std::string> results = labels(res_entries(*r.met));
    ASSERT_GE(results.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(results.begin(), results.begin() + 4),
              (std::vector<std::string>{"Price", "Delta", "Price Error", "Delta Error"}));
  }
}

// A fixed-seed generator repeats every result to the bit; the clock-seeded
// one (key 7) does not.
TEST_F(LevyPadMc, FixedSeedsRepeatAndTheClockSeedDoesNot) {
  const struct {
    PricingMethod *met;
    Option *opt;
    Model *model;
    long N;
  } cases[] = {{&CGMY1D_PAD_MC_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, &CGMY1D_model, 10},
               {&NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianCallFixedEuro, &NIG1D_model, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.met->Name);
    for (int key : {0, 6}) {
      const Res a = run(*c.met, c.opt, *c.model, 200, c.N, key);
      const Res b = run(*c.met, c.opt, *c.model, 200, c.N, key);
      ASSERT_EQ(a.status, 0);
      EXPECT_EQ(a.price, b.price);
      EXPECT_EQ(a.delta, b.delta);
      EXPECT_EQ(a.price_error, b.price_error);
      EXPECT_EQ(a.delta_error, b.delta_error);
    }
    if (c.model != &CGMY1D_model) continue;
    const Res a = run(*c.met, c.opt, *c.model, 200, c.N, 7);
    // The clock seed changes between calendar seconds at the latest.
    Res b = a;
    for (int tries = 0; tries < 30 && b.price == a.price; tries++) {
      struct timespec pause {
        0, 100000000
      };
      nanosleep(&pause, nullptr);
      b = run(*c.met, c.opt, *c.model, 200, c.N, 7);
    }
    EXPECT_NE(a.price, b.price);
  }
}

// With r = q: the fixed-strike Asian call is (S0 - K) e^(-rT) plus the put
// estimate, its delta the put's plus e^(-rT), with the same errors; the
// floating-strike put equals the call. With r != q the parity terms with
// (e^(-qT) - e^(-rT))/((r - q) T). Both models, one seed for both options.
TEST_F(LevyPadMc, AsianParity) {
  for (double D : {10.0, 3.0}) {
    SCOPED_TRACE(D);
    cgmy("Annual Dividend Rate") = D;
    nig("Annual Dividend Rate") = D;
    strike(&PAD_AsianCallFixedEuro) = 95.0;
    strike(&PAD_AsianPutFixedEuro) = 95.0;
    const double r = std::log(1.1), q = std::log(1.0 + D / 100.0), T = 1.0, S0 = 100.0;
    const double weight =
        r == q ? std::exp(-r * T) : (std::exp(-q * T) - std::exp(-r * T)) / ((r - q) * T);
    const struct {
      PricingMethod *fixed, *floating;
      Model *model;
    } models[] = {
        {&CGMY1D_PAD_MC_CGMY_FixedAsian, &CGMY1D_PAD_MC_CGMY_FloatingAsian, &CGMY1D_model},
        {&NIG1D_PAD_MC_NIG_FixedAsian, &NIG1D_PAD_MC_NIG_FloatingAsian, &NIG1D_model}};
    for (const auto &m : models) {
      SCOPED_TRACE(m.fixed->Name);
      const Res call = run(*m.fixed, &PAD_AsianCallFixedEuro, *m.model, 300);
      const Res put = run(*m.fixed, &PAD_AsianPutFixedEuro, *m.model, 300);
      ASSERT_EQ(call.status, 0);
      ASSERT_EQ(put.status, 0);
      EXPECT_NEAR(call.price - put.price, S0 * weight - 95.0 * std::exp(-r * T), 1e-9);
      EXPECT_NEAR(call.delta - put.delta, weight, 1e-12);
      EXPECT_EQ(call.price_error, put.price_error);
      EXPECT_EQ(call.delta_error, put.delta_error);
      EXPECT_LT(put.delta, 0.0);
      // The share-measure member (a table of 10^6 cells) is checked below
      // through the kit on a smaller table.
      if (m.model == &CGMY1D_model) continue;
      const Res fc = run(*m.floating, &PAD_AsianCallFloatingEuro, *m.model, 300);
      const Res fp = run(*m.floating, &PAD_AsianPutFloatingEuro, *m.model, 300);
      ASSERT_EQ(fc.status, 0);
      EXPECT_NEAR(fc.price - fp.price, S0 * std::exp(-q * T) - S0 * weight, 1e-9);
      EXPECT_NEAR(fc.delta - fp.delta, std::exp(-q * T) - weight, 1e-12);
      if (r == q) {
        EXPECT_EQ(fc.price, fp.price);
        EXPECT_EQ(fc.delta, fp.delta);
      }
    }
    CgmyJumpTables tab;
    TruncatedLevyLaw law{};
    ASSERT_EQ(cgmy_truncated_law(0.0244, 0.0765 + 1.0, 7.5515 - 1.0, 1.2945, T, -(r - q),
                                 {10.0, false, 20000}, &tab, &law),
              0);
    const LevyPadMcInputs in{S0, T, r, q, 0, 300};
    LevyPadMcResult fc{}, fp{};
    ASSERT_EQ(levy_floating_asian_share_mc(law, in, true, &fc), 0);
    ASSERT_EQ(levy_floating_asian_share_mc(law, in, false, &fp), 0);
    EXPECT_NEAR(fc.price - fp.price, S0 * std::exp(-q * T) - S0 * weight, 1e-9);
    EXPECT_NEAR(fc.delta - fp.delta, std::exp(-q * T) - weight, 1e-12);
    if (r == q) {
      EXPECT_EQ(fc.price, fp.price);
      EXPECT_EQ(fc.delta, fp.delta);
    }
  }
}

// A running maximum far above every simulated price: the fixed lookback
// call is (E - K) e^(-rT) with delta 0 (and no error); likewise a running
// minimum far below for the put.
TEST_F(LevyPadMc, FloorAboveEveryPath) {
  const double r = std::log(1.1);
  const struct {
    PricingMethod *met;
    Model *model;
  } cases[] = {{&CGMY1D_PAD_MC_CGMY_FixedLookback, &CGMY1D_model},
               {&NIG1D_PAD_MC_Nig_Fixed, &NIG1D_model}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.met->Name);
    running(&PAD_LookBackCallFixedEuro) = 1e6;
    strike(&PAD_LookBackCallFixedEuro) = 100.0;
    const Res call = run(*c.met, &PAD_LookBackCallFixedEuro, *c.model, 1000, 20);
    ASSERT_EQ(call.status, 0);
    EXPECT_NEAR(call.price, (1e6 - 100.0) * std::exp(-r), 1e-6);
    EXPECT_NEAR(call.delta, 0.0, 1e-10);
    EXPECT_NEAR(call.price_error, 0.0, 1e-6);
    running(&PAD_LookBackPutFixedEuro) = 1e-6;
    strike(&PAD_LookBackPutFixedEuro) = 100.0;
    const Res put = run(*c.met, &PAD_LookBackPutFixedEuro, *c.model, 1000, 20);
    ASSERT_EQ(put.status, 0);
    EXPECT_NEAR(put.price, (100.0 - 1e-6) * std::exp(-r), 1e-6);
    EXPECT_NEAR(put.delta, 0.0, 1e-10);
  }
}

// alpha - |beta| < 1 prints the member's line once on the error stream and
// still prices; alpha - |beta| = 1 prints nothing.
TEST_F(LevyPadMc, NigWarning) {
  const struct {
    PricingMethod *met;
    Option *opt;
    long N;
    const char *function;
  } cases[] = {
      {&NIG1D_PAD_MC_Nig_Fixed, &PAD_LookBackCallFixedEuro, 4, "NIG_Mc_Fixed"},
      {&NIG1D_PAD_MC_Nig_Floating, &PAD_LookBackPutFloatingEuro, 4, "NIG_Mc_Floating"},
      {&NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianPutFixedEuro, 0, "NIG_Mc_FixedAsian"},
      {&NIG1D_PAD_MC_NIG_FloatingAsian, &PAD_AsianCallFloatingEuro, 0, "NIG_Mc_FloatingAsian"}};
  running(&PAD_LookBackCallFixedEuro) = 100.0;
  running(&PAD_LookBackPutFloatingEuro) = 100.0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.function);
    // sigma 1, theta -0.5: kappa 1 gives alpha - |beta| = 0.618, kappa 0.5
    // exactly 1.
    nig("Sigma") = 1.0;
    nig("Theta") = -0.5;
    nig("Kappa") = 1.0;
    std::string err;
    const Res low = run(*c.met, c.opt, NIG1D_model, 50, c.N, 0, &err);
    EXPECT_EQ(low.status, 0);
    EXPECT_TRUE(std::isfinite(low.price) && low.price != -777);
    EXPECT_EQ(err, std::string("Function ") + c.function +
                       ": invalid parameters. We must have "
                       "sqrt(kappa)*(2*fabs(theta)+sigma*sigma)<=1\n");
    if (c.met != &NIG1D_PAD_MC_Nig_Fixed) continue;
    nig("Kappa") = 0.5;
    const Res edge = run(*c.met, c.opt, NIG1D_model, 50, c.N, 0, &err);
    EXPECT_EQ(edge.status, 0);
    EXPECT_EQ(err, "");
  }
}

// Inputs that would hang a search, divide by zero or leave the exponential
// moment undefined are refused with an error index; a payoff of another
// member leaves the results as they were.
TEST_F(LevyPadMc, Refusals) {
  const struct {
    double C, G, M, Y;
  } shapes[] = {{0.0, 0.0765, 7.55, 1.29},
                {0.02, 0.0765, 1.0, 1.29},
                {0.02, 0.0, 7.55, 1.29},
                {0.02, 0.0765, 7.55, 2.0},
                {0.02, 0.0765, 7.55, 0.0}};
  for (const auto &s : shapes) {
    set_cgmy(s.C, s.G, s.M, s.Y);
    for (PricingMethod *m :
         {&CGMY1D_PAD_MC_CGMY_FixedLookback, &CGMY1D_PAD_MC_CGMY_FloatingAsian}) {
      Option *opt = m == &CGMY1D_PAD_MC_CGMY_FixedLookback ? &PAD_LookBackCallFixedEuro
                                                           : &PAD_AsianCallFloatingEuro;
      const Res res =
          run(*m, opt, CGMY1D_model, 100, m == &CGMY1D_PAD_MC_CGMY_FixedLookback ? 5 : 0);
      EXPECT_NE(res.status, 0) << s.C << " " << s.G << " " << s.M << " " << s.Y;
    }
  }
  set_cgmy(0.0244, 0.0765, 7.5515, 1.2945);
  EXPECT_EQ(
      run(CGMY1D_PAD_MC_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, CGMY1D_model, 1, 5).status,
      STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(
      run(CGMY1D_PAD_MC_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, CGMY1D_model, 100, 5, 0)
          .status,
      0);
  // A maturity not after the current date.
  cgmy("Current Date") = 1.0;
  EXPECT_NE(run(CGMY1D_PAD_MC_CGMY_FixedAsian, &PAD_AsianCallFixedEuro, CGMY1D_model, 100).status,
            0);
  cgmy("Current Date") = 0.0;
  // NIG without an exponential moment: 1 - 2 kappa theta - kappa sigma^2 <= 0.
  nig("Sigma") = 1.0;
  nig("Theta") = 0.5;
  nig("Kappa") = 1.0;
  EXPECT_NE(run(NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianCallFixedEuro, NIG1D_model, 100).status, 0);
  // Tables over the memory budget: refused before they are built.
  setenv("QUORVEL_MEMORY_BUDGET", "1M", 1);
  const int over =
      run(CGMY1D_PAD_MC_CGMY_FloatingAsian, &PAD_AsianCallFloatingEuro, CGMY1D_model, 100).status;
  unsetenv("QUORVEL_MEMORY_BUDGET");
  EXPECT_EQ(over, MEMORY_ALLOCATION_FAILURE);
  // Another member's payoff: nothing written.
  const NumFunc_2 saved = *PAD_AsianCallFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  PAD_AsianCallFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Compute = Call_StrikeSpot2;
  const Res other = run(CGMY1D_PAD_MC_CGMY_FixedAsian, &PAD_AsianCallFixedEuro, CGMY1D_model, 100);
  *PAD_AsianCallFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2 = saved;
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.price, -777);
  EXPECT_EQ(other.delta_error, -777);
}

// ---- Independent references.

// CGMY lookbacks against the Wiener-Hopf pricer of continuously monitored
// lookbacks, on a shape both resolve (C 1, G 5, M 10, Y 0.5); 400 steps
// leave a grid bias of about 0.4 % on the options on the maximum.
TEST_F(LevyPadMc, CgmyLookbacksAgainstWienerHopf) {
  set_cgmy(1.0, 5.0, 10.0, 0.5);
  const struct {
    PricingMethod *met;
    Option *opt;
    bool max;
  } cases[] = {{&CGMY1D_PAD_MC_CGMY_FixedLookback, &PAD_LookBackCallFixedEuro, true},
               {&CGMY1D_PAD_MC_CGMY_FixedLookback, &PAD_LookBackPutFixedEuro, false},
               {&CGMY1D_PAD_MC_CGMY_FloatingLookback, &PAD_LookBackCallFloatingEuro, false},
               {&CGMY1D_PAD_MC_CGMY_FloatingLookback, &PAD_LookBackPutFloatingEuro, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opt->Name);
    // Running extremes away from the spot: at E = S0 the value has a kink
    // in the spot (a finite-variation path may never cross its start), so
    // the delta there depends on the side it is taken from.
    running(c.opt) = c.max ? 105.0 : 95.0;
    const Res ref = run(CGMY1D_PAD_AP_WH_Lookback, c.opt, CGMY1D_model, 0);
    ASSERT_EQ(ref.status, 0);
    const Res mc = run(*c.met, c.opt, CGMY1D_model, 6000, 400);
    ASSERT_EQ(mc.status, 0);
    EXPECT_NEAR(mc.price, ref.price, 3.0 * mc.price_error / 1.96 + 0.004 * ref.price);
    EXPECT_NEAR(mc.delta, ref.delta, 3.0 * mc.delta_error / 1.96 + 0.01);
  }
}

// The CGMY fixed-strike Asian against the Fourier-cosine price of the
// average over the spot and 252 dates (the discrete average's forward
// differs from the continuous one by about S0 r T/(2 * 252)); and the CGMY
// floating-strike Asian, simulated under the share measure, against the
// same path scheme run under the pricing measure.
TEST_F(LevyPadMc, CgmyAsiansAgainstReferences) {
  set_cgmy(1.0, 5.0, 10.0, 0.5);
  for (Option *opt : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    SCOPED_TRACE(opt->Name);
    CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian.init = 0;
    CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian.Init(&CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian,
                                                     opt);
    par_value<int>(CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian, "Mn") = 252;
    testing::internal::CaptureStdout();
    ASSERT_EQ(CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian.Compute(
                  opt->OptionParams, CGMY1D_model.ModelParams,
                  &CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian),
              0);
    testing::internal::GetCapturedStdout();
    const double ref = res_value<double>(CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian, "Price");
    const Res mc = run(CGMY1D_PAD_MC_CGMY_FixedAsian, opt, CGMY1D_model, 8000);
    ASSERT_EQ(mc.status, 0);
    EXPECT_NEAR(mc.price, ref, 3.0 * mc.price_error / 1.96 + 100.0 * 0.0953 / (2 * 252));
  }
  const double r = std::log(1.1);
  const LevyPadMcInputs in{100.0, 1.0, r, 0.0, 0, 8000};
  CgmyJumpTables tab;
  TruncatedLevyLaw law{};
  ASSERT_EQ(cgmy_truncated_law(1.0, 10.0, 5.0, 0.5, 1.0, r, {10.0, false, 100000}, &tab, &law), 0);
  for (bool call : {true, false}) {
    Option *opt = call ? &PAD_AsianCallFloatingEuro : &PAD_AsianPutFloatingEuro;
    LevyPadMcResult direct{};
    ASSERT_EQ(levy_floating_asian_direct_mc(law, in, call, &direct), 0);
    const Res mc = run(CGMY1D_PAD_MC_CGMY_FloatingAsian, opt, CGMY1D_model, 8000);
    ASSERT_EQ(mc.status, 0);
    EXPECT_NEAR(mc.price, direct.price,
                3.0 * std::hypot(mc.price_error, direct.price_error) / 1.96);
    EXPECT_NEAR(mc.delta, direct.delta,
                3.0 * std::hypot(mc.delta_error, direct.delta_error) / 1.96 + 0.01);
  }
}

// Test-only NIG reference: paths with exact increments X(dt) = theta I +
// s sqrt(I) Z on a grid of N steps, I inverse Gaussian of mean dt and
// variance kappa dt, drift making e^(X) grow at r - q. Discrete extremes
// (0 included) and the trapezoid average of e^(X).
struct NigExactPath {
  double max, min, last, mean;
};

class NigExact {
 public:
  NigExact(double s, double theta, double kappa, double growth, double T, int N)
      : s_(s), theta_(theta), kappa_(kappa), T_(T), N_(N), rng_(20240611) {
    dt_ = T / N;
    drift_ = growth - (1.0 - std::sqrt(1.0 - 2.0 * kappa * theta - kappa * s * s)) / kappa;
  }
  NigExactPath path() {
    double X = 0, mx = 0, mn = 0, sum = 0.5;
    for (int k = 1; k <= N_; k++) {
      const double I = inverse_gaussian(dt_, dt_ * dt_ / kappa_);
      X += drift_ * dt_ + theta_ * I + s_ * std::sqrt(I) * normal_(rng_);
      mx = std::max(mx, X);
      mn = std::min(mn, X);
      sum += (k == N_ ? 0.5 : 1.0) * std::exp(X);
    }
    return {mx, mn, X, sum / N_};
  }

 private:
  // Michael, Schucany and Haas: mean mu, shape lambda.
  double inverse_gaussian(double mu, double lambda) {
    const double n = normal_(rng_), y = n * n;
    const double x = mu + mu * mu * y / (2 * lambda) -
                     mu / (2 * lambda) * std::sqrt(4 * mu * lambda * y + mu * mu * y * y);
    return uniform_(rng_) <= mu / (mu + x) ? x : mu * mu / x;
  }
  double s_, theta_, kappa_, T_;
  int N_;
  double dt_, drift_;
  std::mt19937_64 rng_;
  std::normal_distribution<double> normal_;
  std::uniform_real_distribution<double> uniform_;
};

// Mean and 95 % half-width of a sample.
struct Sample {
  double sum = 0, sum2 = 0;
  long n = 0;
  void add(double v) {
    sum += v;
    sum2 += v * v;
    n++;
  }
  double mean() const { return sum / n; }
  double half_width() const { return 1.96 * std::sqrt((sum2 / n - mean() * mean()) / (n - 1)); }
};

// NIG lookbacks on the same grid (with the methods' own continuity factor
// applied to the reference's discrete extremum) and NIG
// Asians against the exact-increment reference on a fine grid.
TEST_F(LevyPadMc, NigAgainstExactIncrements) {
  const double S0 = 100.0, r = std::log(1.1), T = 1.0, K = 100.0;
  const double s = nig("Sigma"), theta = nig("Theta"), kappa = nig("Kappa");
  const double disc = std::exp(-r * T);
  const int N = 50;
  NigShape shape = nig_pad_shape(nig1d_model_inputs(NIG1D_model.ModelParams));
  NigJumpTables tab;
  TruncatedLevyLaw law{};
  ASSERT_EQ(nig_truncated_law(shape, r, 17.0, &tab, &law), 0);
  const double shift = kLevyLookbackContinuity * law.sigma * std::sqrt(T / N);
  {
    NigExact ref(s, theta, kappa, r, T, N);
    Sample fixed_call, fixed_put, float_call, float_put;
    for (int i = 0; i < 10000; i++) {
      const NigExactPath p = ref.path();
      fixed_call.add(disc * std::max(S0 * std::exp(p.max + shift) - K, 0.0));
      fixed_put.add(disc * std::max(K - S0 * std::exp(p.min - shift), 0.0));
      float_call.add(disc *
                     (S0 * std::exp(p.last) -
                      std::exp(-shift) * std::min(S0 * std::exp(shift), S0 * std::exp(p.min))));
      float_put.add(disc *
                    (std::exp(shift) * std::max(S0 * std::exp(-shift), S0 * std::exp(p.max)) -
                     S0 * std::exp(p.last)));
    }
    const struct {
      PricingMethod *met;
      Option *opt;
      const Sample &ref;
    } cases[] = {{&NIG1D_PAD_MC_Nig_Fixed, &PAD_LookBackCallFixedEuro, fixed_call},
                 {&NIG1D_PAD_MC_Nig_Fixed, &PAD_LookBackPutFixedEuro, fixed_put},
                 {&NIG1D_PAD_MC_Nig_Floating, &PAD_LookBackCallFloatingEuro, float_call},
                 {&NIG1D_PAD_MC_Nig_Floating, &PAD_LookBackPutFloatingEuro, float_put}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.opt->Name);
      running(c.opt) = S0;
      strike(c.opt) = K;
      const Res mc = run(*c.met, c.opt, NIG1D_model, 4000, N);
      ASSERT_EQ(mc.status, 0);
      EXPECT_NEAR(mc.price, c.ref.mean(),
                  3.0 * std::hypot(mc.price_error, c.ref.half_width()) / 1.96);
    }
  }
  {
    NigExact ref(s, theta, kappa, r, T, 100);
    Sample fixed_call, fixed_put, float_call, float_put;
    for (int i = 0; i < 6000; i++) {
      const NigExactPath p = ref.path();
      const double A = S0 * p.mean, ST = S0 * std::exp(p.last);
      fixed_call.add(disc * std::max(A - K, 0.0));
      fixed_put.add(disc * std::max(K - A, 0.0));
      float_call.add(disc * std::max(ST - A, 0.0));
      float_put.add(disc * std::max(A - ST, 0.0));
    }
    const struct {
      PricingMethod *met;
      Option *opt;
      const Sample &ref;
    } cases[] = {{&NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianCallFixedEuro, fixed_call},
                 {&NIG1D_PAD_MC_NIG_FixedAsian, &PAD_AsianPutFixedEuro, fixed_put},
                 {&NIG1D_PAD_MC_NIG_FloatingAsian, &PAD_AsianCallFloatingEuro, float_call},
                 {&NIG1D_PAD_MC_NIG_FloatingAsian, &PAD_AsianPutFloatingEuro, float_put}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.opt->Name);
      strike(c.opt) = K;
      const Res mc = run(*c.met, c.opt, NIG1D_model, 4000);
      ASSERT_EQ(mc.status, 0);
      EXPECT_NEAR(mc.price, c.ref.mean(),
                  3.0 * std::hypot(mc.price_error, c.ref.half_width()) / 1.96);
    }
  }
}

}  // namespace
