// Kou path-dependent pricing: the records and their place in the catalogue,
// the consistency check, lookback prices of four independent methods
// (Laplace inversion, Wiener-Hopf, Fourier-Hilbert recursion, Monte Carlo)
// against one another, and Asian prices of the Fourier-matrix recursion
// against the Fusai-Meucci quadrature, importance-sampled and plain Monte
// Carlo, parity and the Black-Scholes limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/discrete_asian.h"
#include "common/math/mc_paths/jump_lookback_mc.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad_hilbert.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_e[];

namespace {

class Kou1dPad : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {PAD_family});
  }
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  // The running extreme of a lookback, the running average of an Asian.
  static double &running(Option *o) { return path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE; }
  static double &start(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;
  }
  static double &initial(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_INITIAL_VALUE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta, error;
  };
  // Runs a method; the error is the samplers' "Price Error", or the
  // standard deviation of the Asian importance sampler. NaN where the method
  // gives none.
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, result("Price"), result("Delta"),
            has_res(met, "Std_dev") ? result("Std_dev") : result("Price Error")};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
};

TEST_F(Kou1dPad, RegisteredWithItsMethods) {
  EXPECT_EQ(find_pricing(pricings_e, "KOU1D_PAD"), &KOU1D_PAD_pricing);

  const char *names[] = {"AP_Kou_LookbackFixed",     "MC_Kou_LookbackFixed",
                         "AP_Kou_LookbackFloating",  "MC_Kou_LookbackFloating",
                         "AP_Asian_FMM_KOU",         "AP_FixedAsian_FusaiMeucci_Kou",
                         "MC_FixedAsian_IS_Davure",  "FFT_Kou_LookbackFixed",
                         "FFT_Kou_LookbackFloating", "AP_FastWH_Kou"};
  for (const char *name : names) EXPECT_NE(find_method(KOU1D_PAD_methods, name), nullptr) << name;
  // The parameter names batch files must match as written.
  EXPECT_TRUE(has_par(KOU1D_PAD_AP_Asian_FMMKOU, "Nb.of Integration Points "));
  EXPECT_TRUE(has_par(KOU1D_PAD_FFT_Kou_FixedLookback, "N truncation level (a power of 2)"));
  EXPECT_TRUE(has_par(KOU1D_PAD_FFT_Kou_FloatingLookback, "N Truncation level (a power of 2)"));
}

TEST_F(Kou1dPad, MethodsAreOfferedForTheirEuropeanOptionsOnly) {
  // Which option names each method accepts; everything else (American,
  // moving-average, cliquet options) is refused.
  struct Offer {
    PricingMethod *met;
    std::vector<std::string> accepted;
  };
  const std::vector<std::string> lookbacks = {"LookBackCallFixedEuro", "LookBackPutFixedEuro",
                                              "LookBackCallFloatingEuro",
                                              "LookBackPutFloatingEuro"};
  const Offer offers[] = {
      {&KOU1D_PAD_AP_Kou_Fixed, {"LookBackCallFixedEuro", "LookBackPutFixedEuro"}},
      {&KOU1D_PAD_MC_Kou_Floating, {"LookBackCallFloatingEuro", "LookBackPutFloatingEuro"}},
      {&KOU1D_PAD_AP_Asian_FMMKOU,
       {"AsianCallFixedEuro", "AsianPutFixedEuro", "AsianCallFloatingEuro",
        "AsianPutFloatingEuro"}},
      {&KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, {"AsianCallFixedEuro", "AsianPutFixedEuro"}},
      {&KOU1D_PAD_MC_FixedAsian_IS, {"AsianCallFixedEuro"}},
      {&KOU1D_PAD_AP_WH_KOU_Lookback, lookbacks}};
  for (const Offer &o : offers)
    for (Option **opt = PAD_family; *opt != nullptr; opt++) {
      bool expected = false;
      for (const std::string &name : o.accepted) expected = expected || name == (*opt)->Name;
      EXPECT_EQ(o.met->ChkOpt(*opt, &KOU1D_model) == 0, expected)
          << o.met->Name << " " << (*opt)->Name;
    }
}

TEST_F(Kou1dPad, ConsistencyCheckCountsDateAndExtremumFailures) {
  struct Case {
    Option *opt;
    double now, running;
    int failures;
  };
  model("Spot") = 100;
  const Case cases[] = {
      {&PAD_LookBackCallFloatingEuro, 0.0, 100.0, 0},  // minimum at the spot passes
      {&PAD_LookBackCallFloatingEuro, 1.0, 100.0, 1},  // current date at maturity
      {&PAD_LookBackCallFloatingEuro, 1.5, 101.0, 2},  // both at once
      {&PAD_LookBackPutFloatingEuro, 0.0, 99.0, 1},    // maximum below the spot
      {&PAD_AsianCallFixedEuro, 0.0, 500.0, 0},        // an average is never compared
      {&PAD_AsianCallFixedEuro, 0.0, -5.0, 0},
  };
  for (const Case &c : cases) {
    model("Current Date") = c.now;
    maturity(c.opt) = 1.0;
    running(c.opt) = c.running;
    EXPECT_EQ(KOU1D_PAD_pricing.ChkMix(c.opt, &KOU1D_model), c.failures)
        << c.opt->Name << " t " << c.now << " running " << c.running;
  }
}

// The four European lookbacks at the model's defaults (S 100, sigma 0.3,
// lambda 7, eta 50 and 25, p 0.6, r 5 %) with an extremum already above or
// below the spot and the strike on either side of it.
struct LookbackCase {
  Option *opt;
  double running, K;
};

std::vector<LookbackCase> lookback_cases() {
  return {{&PAD_LookBackCallFixedEuro, 100, 100},  {&PAD_LookBackCallFixedEuro, 110, 95},
          {&PAD_LookBackPutFixedEuro, 100, 100},   {&PAD_LookBackPutFixedEuro, 92, 105},
          {&PAD_LookBackCallFloatingEuro, 100, 0}, {&PAD_LookBackCallFloatingEuro, 90, 0},
          {&PAD_LookBackPutFloatingEuro, 100, 0},  {&PAD_LookBackPutFloatingEuro, 115, 0}};
}

TEST_F(Kou1dPad, LookbacksAgreeAcrossLaplaceWienerHopfFourierAndMonteCarlo) {
  model("Annual Dividend Rate") = 2;
  maturity(&PAD_LookBackCallFixedEuro) = 0.5;
  for (const LookbackCase &c : lookback_cases()) {
    maturity(c.opt) = 0.5;
    strike(c.opt) = c.K;
    running(c.opt) = c.running;
    const bool fixed = std::strstr(c.opt->Name, "Fixed") != nullptr;
    PricingMethod &laplace = fixed ? KOU1D_PAD_AP_Kou_Fixed : KOU1D_PAD_AP_Kou_Floating;
    PricingMethod &fft =
        fixed ? KOU1D_PAD_FFT_Kou_FixedLookback : KOU1D_PAD_FFT_Kou_FloatingLookback;
    PricingMethod &mc = fixed ? KOU1D_PAD_MC_Kou_Fixed : KOU1D_PAD_MC_Kou_Floating;
    const Run a = run(laplace, c.opt);
    ASSERT_EQ(a.status, 0) << c.opt->Name;
    const Run w = run(KOU1D_PAD_AP_WH_KOU_Lookback, c.opt);
    ASSERT_EQ(w.status, 0) << c.opt->Name;
    const Run f = run(fft, c.opt);
    ASSERT_EQ(f.status, 0) << c.opt->Name;
    mc.Init(&mc, c.opt);
    par_value<long>(mc, "N iterations") = 5000;
    const Run m = run(mc, c.opt);
    ASSERT_EQ(m.status, 0) << c.opt->Name;
    const std::string label = std::string(c.opt->Name) + " running " + std::to_string(c.running);
    // Two continuous-monitoring values, independently computed.
    EXPECT_NEAR(w.price, a.price, 2e-3 * a.price + 2e-3) << label;
    EXPECT_NEAR(w.delta, a.delta, 5e-3) << label;
    // 100 dates with the continuity correction.
    EXPECT_NEAR(f.price, a.price, 0.01 * a.price + 0.02) << label;
    // Monte Carlo: the reported error is a 95 % half-width; the continuity
    // correction of 25 dates leaves a small bias.
    EXPECT_NEAR(m.price, a.price, 2 * m.error + 0.01 * a.price) << label;
    EXPECT_LT(m.error, 0.02 * a.price) << label;
  }
  // Reset the method parameters for the other tests.
  KOU1D_PAD_MC_Kou_Fixed.init = 0;
  KOU1D_PAD_MC_Kou_Floating.init = 0;
}

TEST_F(Kou1dPad, FourierHilbertConvergesAsDatesGrow) {
  Option *o = &PAD_LookBackPutFloatingEuro;
  running(o) = 100;
  const double exact = run(KOU1D_PAD_AP_Kou_Floating, o).price;
  PricingMethod &fft = KOU1D_PAD_FFT_Kou_FloatingLookback;
  fft.Init(&fft, o);
  double previous = INFINITY;
  for (long m : {1L, 10L, 40L, 160L}) {
    par_value<long>(fft, "Number of discretization steps") = m;
    const Run r = run(fft, o);
    ASSERT_EQ(r.status, 0);
    const double gap = std::fabs(r.price - exact);
    EXPECT_LT(gap, previous) << m;
    previous = gap;
  }
  EXPECT_LT(previous, 0.01 * exact);
  fft.init = 0;
}

TEST_F(Kou1dPad, LaplaceFixedStrikeRefusesAnExtremumAndStrikeOnTheWrongSide) {
  Option *call = &PAD_LookBackCallFixedEuro, *put = &PAD_LookBackPutFixedEuro;
  strike(call) = 95;
  running(call) = 99;
  EXPECT_EQ(run(KOU1D_PAD_AP_Kou_Fixed, call).status, UNTREATED_CASE);
  running(call) = 100;  // maximum at the spot: level = S
  const Run at = run(KOU1D_PAD_AP_Kou_Fixed, call);
  EXPECT_EQ(at.status, 0);
  EXPECT_GT(at.price, 100 - 95 * std::exp(-rate(model("Annual Interest Rate"))));
  strike(put) = 105;
  running(put) = 101;
  EXPECT_EQ(run(KOU1D_PAD_AP_Kou_Fixed, put).status, UNTREATED_CASE);
  // A payoff of the other kind writes nothing.
  const Run other = run(KOU1D_PAD_AP_Kou_Fixed, &PAD_LookBackPutFloatingEuro);
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.price, -777);
  EXPECT_EQ(run(KOU1D_PAD_AP_Kou_Floating, call).price, -777);
}

TEST_F(Kou1dPad, WienerHopfFixedStrikeUsesThePayoffStrike) {
  Option *o = &PAD_LookBackCallFixedEuro;
  running(o) = 100;
  initial(o) = 100;
  strike(o) = 110;
  const Run laplace = run(KOU1D_PAD_AP_Kou_Fixed, o);
  const Run wh = run(KOU1D_PAD_AP_WH_KOU_Lookback, o);
  initial(o) = 80;
  const Run moved = run(KOU1D_PAD_AP_WH_KOU_Lookback, o);
  ASSERT_EQ(wh.status, 0);
  EXPECT_NEAR(wh.price, laplace.price, 2e-3 * laplace.price);
  EXPECT_EQ(moved.price, wh.price);
}

TEST_F(Kou1dPad, WienerHopfKeepsItsValuesAfterTheRecordWasReleased) {
  PricingMethod &met = KOU1D_PAD_AP_WH_KOU_Lookback;
  met.Init(&met, &PAD_LookBackCallFixedEuro);
  EXPECT_STREQ(met.HelpDocName, "AP_FASTWH_KOU_lookback");
  par_value<double>(met, "Scale of logprice range") = 3.0;
  met.init = 0;
  met.Init(&met, &PAD_LookBackCallFixedEuro);
  EXPECT_EQ(par_value<double>(met, "Scale of logprice range"), 3.0);
  par_value<double>(met, "Scale of logprice range") = 2.0;
}

TEST_F(Kou1dPad, MonteCarloWithoutJumpsIsTheDiffusionClosedForm) {
  // Without jumps every path has H = V1, so the control removes all the
  // noise and the estimate is the closed form of the diffusion's lookback,
  // here checked against the Laplace inversion at a vanishing intensity.
  model("Intensity of Jump Lambda") = 1e-12;
  for (const LookbackCase &c : lookback_cases()) {
    strike(c.opt) = c.K;
    running(c.opt) = c.running;
    const bool fixed = std::strstr(c.opt->Name, "Fixed") != nullptr;
    PricingMethod &mc = fixed ? KOU1D_PAD_MC_Kou_Fixed : KOU1D_PAD_MC_Kou_Floating;
    mc.Init(&mc, c.opt);
    par_value<long>(mc, "Number of discretization steps") =
        2000;  // dates: the continuity correction is then negligible
    par_value<long>(mc, "N iterations") = 200;
    const Run m = run(mc, c.opt);
    const Run a = run(fixed ? KOU1D_PAD_AP_Kou_Fixed : KOU1D_PAD_AP_Kou_Floating, c.opt);
    ASSERT_EQ(m.status, 0);
    EXPECT_LT(m.error, 1e-8) << c.opt->Name;
    EXPECT_NEAR(m.price, a.price, 2e-3 * a.price) << c.opt->Name << " " << c.running;
    mc.init = 0;
  }
}

TEST_F(Kou1dPad, MonteCarloRepeatsAndCopesWithManyJumps) {
  Option *o = &PAD_LookBackCallFloatingEuro;
  running(o) = 100;
  PricingMethod &mc = KOU1D_PAD_MC_Kou_Floating;
  mc.Init(&mc, o);
  par_value<long>(mc, "N iterations") = 500;
  const Run a = run(mc, o), b = run(mc, o);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.error, b.error);
  // Intensities with far more jumps on a path than 1000 lambda tau, and
  // with 1000 lambda tau below one.
  for (double lambda : {0.0005, 300.0}) {
    model("Intensity of Jump Lambda") = lambda;
    const Run r = run(mc, o);
    EXPECT_EQ(r.status, 0) << lambda;
    EXPECT_TRUE(std::isfinite(r.price)) << lambda;
  }
  mc.init = 0;
}

// ---- Asian options.

TEST_F(Kou1dPad, AsianMethodsAgreeAndFourierMatrixParityIsExact) {
  Option *call = &PAD_AsianCallFixedEuro, *put = &PAD_AsianPutFixedEuro;
  model("Annual Dividend Rate") = 3;
  for (PricingMethod *m : {&KOU1D_PAD_AP_Asian_FMMKOU, &KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU}) {
    m->Init(m, call);
    par_value<int>(*m, "Nb.of Monitoring Dates") = 12;
    par_value<int>(*m, "Nb.of Integration Points ") = 300;
  }
  const double r = rate(model("Annual Interest Rate")), d = rate(model("Annual Dividend Rate"));
  const int N = 12;
  for (double K : {108.0}) {
    strike(call) = K;
    strike(put) = K;
    const Run fmm = run(KOU1D_PAD_AP_Asian_FMMKOU, call);
    const Run fm = run(KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, call);
    ASSERT_EQ(fmm.status, 0);
    ASSERT_EQ(fm.status, 0);
    EXPECT_NEAR(fmm.price, fm.price, 2e-3 * fm.price + 1e-3) << K;
    // The Fourier-matrix delta against the slope of its price (the
    // piecewise-linear value function leaves an error near 1e-2 at 300
    // points).
    model("Spot") = 100.5;
    const double up = run(KOU1D_PAD_AP_Asian_FMMKOU, call).price;
    model("Spot") = 99.5;
    const double down = run(KOU1D_PAD_AP_Asian_FMMKOU, call).price;
    model("Spot") = 100;
    EXPECT_NEAR(fmm.delta, up - down, 0.015) << K;
    // Parity on the 13 dates, with the dividend in the forward.
    double fwd = 0;
    for (int i = 0; i <= N; i++) fwd += std::exp((r - d) * i / N);
    fwd *= std::exp(-r) * 100.0 / (N + 1);
    const Run fmm_put = run(KOU1D_PAD_AP_Asian_FMMKOU, put);
    const Run fm_put = run(KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, put);
    EXPECT_NEAR(fmm.price - fmm_put.price, fwd - K * std::exp(-r), 1e-10) << K;
    EXPECT_NEAR(fm.price - fm_put.price, fwd - K * std::exp(-r), 1e-10) << K;
  }
  KOU1D_PAD_AP_Asian_FMMKOU.init = 0;
  KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU.init = 0;
}

TEST_F(Kou1dPad, AsianImportanceSamplingAgreesWithTheFourierMatrix) {
  Option *call = &PAD_AsianCallFixedEuro;
  strike(call) = 100;
  PricingMethod &fmm = KOU1D_PAD_AP_Asian_FMMKOU, &is = KOU1D_PAD_MC_FixedAsian_IS;
  fmm.Init(&fmm, call);
  par_value<int>(fmm, "Nb.of Monitoring Dates") = 12;
  par_value<int>(fmm, "Nb.of Integration Points ") = 400;
  is.Init(&is, call);
  par_value<int>(is, "Nb.of Monitoring Dates") = 12;
  par_value<int>(is, "Nb.of Samples") = 4000;
  const Run ref = run(fmm, call);
  ASSERT_EQ(ref.status, 0);
  for (int type : {1, 2, 3}) {
    par_value<int>(is, "Type of IS") = type;
    const Run a = run(is, call);
    ASSERT_EQ(a.status, 0) << type;
    EXPECT_NEAR(a.price, ref.price, 4 * a.error) << "type " << type;
    const Run b = run(is, call);
    EXPECT_EQ(a.price, b.price);
  }
  fmm.init = 0;
  is.init = 0;
}

// Plain Monte Carlo of the Kou log-price at N dates over [0, T], exact in
// law: the Brownian part and a Poisson number of double-exponential jumps
// per period.
struct KouPaths {
  double S, r, d, sigma, lambda, eta1, eta2, p, T;
  int N;
  template <class Payoff>
  std::pair<double, double> mean(Payoff payoff, int paths, unsigned seed) const {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> z;
    std::uniform_real_distribution<double> u(0, 1);
    const double h = T / N;
    const double zeta = p * eta1 / (eta1 - 1) + (1 - p) * eta2 / (eta2 + 1) - 1;
    const double mu = r - d - sigma * sigma / 2 - lambda * zeta;
    std::poisson_distribution<int> jumps(lambda * h);
    std::vector<double> s(N + 1);
    double sum = 0, sum2 = 0;
    for (int k = 0; k < paths; k++) {
      double x = 0;
      s[0] = S;
      for (int i = 1; i <= N; i++) {
        x += mu * h + sigma * std::sqrt(h) * z(gen);
        for (int j = jumps(gen); j > 0; j--) {
          const double v = u(gen);
          x += v < p ? -std::log(u(gen)) / eta1 : std::log(u(gen)) / eta2;
        }
        s[i] = S * std::exp(x);
      }
      const double y = std::exp(-r * T) * payoff(s);
      sum += y;
      sum2 += y * y;
    }
    const double m = sum / paths;
    return {m, std::sqrt((sum2 / paths - m * m) / paths)};
  }
};

TEST_F(Kou1dPad, FloatingAsianAgreesWithPlainMonteCarlo) {
  model("Annual Dividend Rate") = 2;
  const KouPaths paths{100, rate(model("Annual Interest Rate")), rate(2), 0.3, 7, 50, 25, 0.6, 1.0,
                       8};
  PricingMethod &fmm = KOU1D_PAD_AP_Asian_FMMKOU;
  for (bool call : {true, false}) {
    Option *o = call ? &PAD_AsianCallFloatingEuro : &PAD_AsianPutFloatingEuro;
    fmm.Init(&fmm, o);
    par_value<int>(fmm, "Nb.of Monitoring Dates") = 8;
    par_value<int>(fmm, "Nb.of Integration Points ") = 400;
    const Run f = run(fmm, o);
    ASSERT_EQ(f.status, 0);
    const auto [mean, se] = paths.mean(
        [call](const std::vector<double> &s) {
          double a = 0;
          for (double v : s) a += v;
          a /= s.size();
          return std::max(call ? s.back() - a : a - s.back(), 0.0);
        },
        40000, 7);
    EXPECT_NEAR(f.price, mean, 4 * se) << (call ? "call" : "put");
  }
  fmm.init = 0;
}

TEST_F(Kou1dPad, AsianTendsToBlackScholesAsJumpsVanish) {
  model("Intensity of Jump Lambda") = 1e-9;
  Option *call = &PAD_AsianCallFixedEuro;
  strike(call) = 100;
  PricingMethod &fmm = KOU1D_PAD_AP_Asian_FMMKOU;
  fmm.Init(&fmm, call);
  par_value<int>(fmm, "Nb.of Monitoring Dates") = 12;
  par_value<int>(fmm, "Nb.of Integration Points ") = 400;
  const Run f = run(fmm, call);
  ASSERT_EQ(f.status, 0);
  std::vector<double> nodes(400), density(400);
  double delta = 0;
  int status = 0;
  const double bs = Asian_BS_FusaiMeucci({.n = 12,
                                          .Mq = 400,
                                          .N = 65536,
                                          .S0 = 100,
                                          .K = 100,
                                          .T = 1.0,
                                          .r = rate(model("Annual Interest Rate")),
                                          .nodes = nodes.data(),
                                          .density = density.data(),
                                          .delta = &delta,
                                          .status = &status},
                                         0.3);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(f.price, bs, 2e-3 * bs);
  fmm.init = 0;
}

TEST_F(Kou1dPad, AsianBeforeTheAveragingStartsIsRefused) {
  Option *call = &PAD_AsianCallFixedEuro;
  start(call) = 0.2;
  model("Current Date") = 0.1;
  for (PricingMethod *m : {&KOU1D_PAD_AP_Asian_FMMKOU, &KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU,
                           &KOU1D_PAD_MC_FixedAsian_IS}) {
    testing::internal::CaptureStdout();
    const Run r = run(*m, call);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_NE(out.find("T_0 < t_0, untreated case\n\n\n"), std::string::npos) << m->Name;
    EXPECT_EQ(r.price, -777) << m->Name;
    EXPECT_STRNE(quorvel_error_text(r.status), "");
  }
}

TEST_F(Kou1dPad, SeasonedAsianIsTheFreshOptionOnTheScaledSpotAndStrike) {
  // Averaging began at 0, now is 0.25 of a one-year period with average
  // 104 so far: the option is the fresh one on (1 - w) S with strike
  // K - w A over the remaining 0.75 year.
  PricingMethod &fmm = KOU1D_PAD_AP_Asian_FMMKOU;
  Option *call = &PAD_AsianCallFixedEuro;
  fmm.Init(&fmm, call);
  par_value<int>(fmm, "Nb.of Monitoring Dates") = 9;
  par_value<int>(fmm, "Nb.of Integration Points ") = 300;
  strike(call) = 100;
  start(call) = 0;
  running(call) = 104;
  model("Current Date") = 0.25;
  const Run seasoned = run(fmm, call);
  model("Current Date") = 0;
  maturity(call) = 0.75;
  model("Spot") = 75;
  strike(call) = 100 - 0.25 * 104;
  const Run fresh = run(fmm, call);
  ASSERT_EQ(seasoned.status, 0);
  EXPECT_NEAR(seasoned.price, fresh.price, 1e-10);
  EXPECT_NEAR(seasoned.delta, 0.75 * fresh.delta, 1e-10);
  // A floating strike whose averaging began is refused.
  model("Current Date") = 0.25;
  maturity(&PAD_AsianCallFloatingEuro) = 1.0;
  EXPECT_EQ(run(fmm, &PAD_AsianCallFloatingEuro).status, UNTREATED_CASE);
  fmm.init = 0;
}

TEST_F(Kou1dPad, BadSizesAreRefusedNotCrashed) {
  Option *call = &PAD_AsianCallFixedEuro;
  PricingMethod &fft = KOU1D_PAD_FFT_Kou_FixedLookback;
  fft.Init(&fft, &PAD_LookBackCallFixedEuro);
  par_value<long>(fft, "Number of discretization steps") = 0;
  EXPECT_EQ(run(fft, &PAD_LookBackCallFixedEuro).status, UNTREATED_CASE);
  fft.init = 0;
  PricingMethod &mc = KOU1D_PAD_MC_Kou_Fixed;
  mc.Init(&mc, &PAD_LookBackCallFixedEuro);
  par_value<long>(mc, "N iterations") = 1;
  EXPECT_EQ(run(mc, &PAD_LookBackCallFixedEuro).status, UNTREATED_CASE);
  mc.init = 0;
  // No diffusion: the one-period density cannot be tabulated.
  model("Sigma") = 0;
  PricingMethod &fmm = KOU1D_PAD_AP_Asian_FMMKOU;
  fmm.Init(&fmm, call);
  par_value<int>(fmm, "Nb.of Integration Points ") = 50;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(fmm, call).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  fmm.init = 0;
}

// A past average that already covers the strike (K' = K - w A <= 0): the
// call is the discounted forward of the average less the discounted
// strike, the put is worthless, and no density is integrated.
TEST_F(Kou1dPad, FusaiMeucciAsianWithTheStrikeCoveredIsItsForward) {
  const double w = 0.4, tau = 0.6, S = model("Spot");
  const double r = rate(model("Annual Interest Rate")), d = rate(model("Annual Dividend Rate"));
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    model("Current Date") = w;
    o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 1.0;
    start(o) = 0.0;
    running(o) = 300;
    strike(o) = 100;
    KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU.Init(&KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, o);
    par_value<int>(KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, "Nb.of Monitoring Dates") = 6;
    par_value<int>(KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, "Nb.of Integration Points ") = 200;
    const Run c = run(KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, o);
    ASSERT_EQ(c.status, 0) << o->Name;
    double g = 0;
    for (int i = 0; i <= 6; i++) g += std::exp((r - d) * i * tau / 6);
    g /= 7;
    const bool call = o == &PAD_AsianCallFixedEuro;
    const double E = std::exp(-r * tau), K = 100 - w * 300;
    EXPECT_NEAR(c.price, call ? (1 - w) * S * E * g - K * E : 0.0, 1e-12) << o->Name;
    EXPECT_NEAR(c.delta, call ? (1 - w) * E * g : 0.0, 1e-12) << o->Name;
  }
  KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU.init = 0;
}

}  // namespace

// The characteristic function of the Kou increment: E[e^(X_h)] = e^((r - d)
// h) at z = -i; the tilt by e^(X) is the share measure's Kou law (rates
// eta1 - 1 and eta2 + 1, intensity lambda (1 + zeta), upward probability
// p eta1/((eta1 - 1)(1 + zeta)), drift raised by sigma^2).
TEST(KouLookbackTransforms, TiltIsTheShareMeasure) {
  using cx = std::complex<double>;
  const double h = 0.3, sigma = 0.25, lambda = 3.0, eta1 = 12.0, eta2 = 7.0, p = 0.4, r = 0.05,
               d = 0.02;
  const double zeta = p * eta1 / (eta1 - 1) + (1 - p) * eta2 / (eta2 + 1) - 1;
  const double mu = r - d - sigma * sigma / 2 - lambda * zeta;
  EXPECT_NEAR(
      std::abs(fi_kou(h, {sigma, mu, lambda, eta2, eta1, p}, 1, cx(0, -1)) - std::exp((r - d) * h)),
      0.0, 1e-13);
  const double lam_s = lambda * (1 + zeta), p_s = p * eta1 / ((eta1 - 1) * (1 + zeta));
  for (double u : {-9.0, -1.0, 0.0, 0.5, 6.0}) {
    const cx star = fi_kou_star(h, {sigma, mu, lambda, eta2, eta1, p}, 1, cx(u), 1);
    const cx share =
        fi_kou(h, {sigma, mu + sigma * sigma, lam_s, eta2 + 1, eta1 - 1, p_s}, 1, cx(u));
    EXPECT_NEAR(std::abs(star - share), 0.0, 1e-12) << u;
  }
}
