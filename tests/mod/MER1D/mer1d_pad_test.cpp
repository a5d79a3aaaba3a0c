// Merton path-dependent pricing: the records and their place in the
// catalogue, Asian prices of the Fourier-matrix recursion against the
// Fusai-Meucci quadrature and parity, and the control-variate lookback
// Monte Carlo against a plain simulation of the same options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/MER1D/mer1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_e[];

namespace {

class Mer1dPad : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(MER1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta, error;
  };
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, MER1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"),
            result_or(met, "Price Error")};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
};

TEST_F(Mer1dPad, RegisteredWithItsMethods) {
  EXPECT_EQ(find_pricing(pricings_e, "MER1D_PAD"), &MER1D_PAD_pricing);
  const char *names[] = {"AP_Asian_FMM_Mer", "AP_FixedAsian_FusaiMeucci_Mer",
                         "MC_Merton_FixedLookback", "MC_Merton_FloatingLookback"};
  for (const char *name : names) EXPECT_NE(find_method(MER1D_PAD_methods, name), nullptr) << name;
  EXPECT_EQ(MER1D_PAD_MC_Merton_FixedLookback.ChkOpt(&PAD_LookBackCallFloatingEuro, &MER1D_model),
            1);
  EXPECT_EQ(
      MER1D_PAD_MC_Merton_FloatingLookback.ChkOpt(&PAD_LookBackCallFloatingEuro, &MER1D_model), 0);
  EXPECT_EQ(MER1D_PAD_AP_Asian_FMMMER.ChkOpt(&PAD_AsianCallFixedAmer, &MER1D_model), 1);
  // The date and extremum check is the shared one.
  model("Current Date") = 2;
  path_value(&PAD_LookBackPutFloatingEuro) = 90;
  EXPECT_EQ(MER1D_PAD_pricing.ChkMix(&PAD_LookBackPutFloatingEuro, &MER1D_model), 2);
}

TEST_F(Mer1dPad, AsianFourierMatrixAgreesWithQuadratureAndKeepsParity) {
  model("Annual Dividend Rate") = 2;
  model("Mean of Jumps") = -0.1;
  Option *call = &PAD_AsianCallFixedEuro, *put = &PAD_AsianPutFixedEuro;
  for (PricingMethod *m : {&MER1D_PAD_AP_Asian_FMMMER, &MER1D_PAD_AP_FixedAsian_FusaiMeucciMER}) {
    m->Init(m, call);
    set_pars(*m, {{"Nb.of Monitoring Dates", 12}, {"Nb.of Integration Points ", 300}});
  }
  const double r = rate(model("Annual Interest Rate")), d = rate(model("Annual Dividend Rate"));
  for (double K : {95.0}) {
    strike(call) = K;
    strike(put) = K;
    const Run fmm = run(MER1D_PAD_AP_Asian_FMMMER, call);
    const Run fm = run(MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, call);
    ASSERT_EQ(fmm.status, 0);
    ASSERT_EQ(fm.status, 0);
    EXPECT_NEAR(fmm.price, fm.price, 2e-3 * fm.price + 1e-3) << K;
    double fwd = 0;
    for (int i = 0; i <= 12; i++) fwd += std::exp((r - d) * i / 12);
    fwd *= std::exp(-r) * 100.0 / 13;
    EXPECT_NEAR(fmm.price - run(MER1D_PAD_AP_Asian_FMMMER, put).price, fwd - K * std::exp(-r),
                1e-10);
    EXPECT_NEAR(fm.price - run(MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, put).price,
                fwd - K * std::exp(-r), 1e-10);
  }
  // With r = d the forward of each date is the spot.
  model("Annual Dividend Rate") = model("Annual Interest Rate");
  strike(call) = strike(put) = 100;
  const double gap =
      run(MER1D_PAD_AP_Asian_FMMMER, call).price - run(MER1D_PAD_AP_Asian_FMMMER, put).price;
  EXPECT_NEAR(gap, (100 - 100) * std::exp(-r), 1e-10);
  MER1D_PAD_AP_Asian_FMMMER.init = 0;
  MER1D_PAD_AP_FixedAsian_FusaiMeucciMER.init = 0;
}

// Plain simulation of the Merton log-price on a fine grid (a Poisson number
// of normal jumps per period), the discretely observed extremum moved to
// continuous monitoring by the same continuity correction.
TEST_F(Mer1dPad, LookbackMonteCarloAgreesWithPlainSimulation) {
  const double S = 100, sigma = 0.2, lambda = 1.0, jm = -0.05, jv = 0.01, T = 1.0;
  model("Lambda") = lambda;
  model("Mean of Jumps") = jm;
  model("Variance of Jumps") = jv;
  const double r = rate(model("Annual Interest Rate"));
  const int N = 200, P = 20000;
  const double h = T / N, c = 0.5826 * sigma * std::sqrt(h);
  const double mu = r - sigma * sigma / 2 - lambda * (std::exp(jm + jv / 2) - 1);
  std::mt19937_64 gen(11);
  std::normal_distribution<double> z;
  std::poisson_distribution<int> jumps(lambda * h);
  double smax = 0, smax2 = 0, smin = 0, smin2 = 0;
  for (int p = 0; p < P; p++) {
    double x = 0, hi = 0, lo = 0;
    for (int i = 0; i < N; i++) {
      x += mu * h + sigma * std::sqrt(h) * z(gen);
      for (int j = jumps(gen); j > 0; j--) x += jm + std::sqrt(jv) * z(gen);
      hi = std::max(hi, x);
      lo = std::min(lo, x);
    }
    // Floating put (max - S_T) and floating call (S_T - min) with running
    // extremum at the spot.
    const double put = std::exp(-r * T) * (S * std::exp(hi + c) - S * std::exp(x));
    const double cl = std::exp(-r * T) * (S * std::exp(x) - S * std::exp(lo - c));
    smax += put;
    smax2 += put * put;
    smin += cl;
    smin2 += cl * cl;
  }
  const double put_ref = smax / P, call_ref = smin / P;
  const double put_se = std::sqrt((smax2 / P - put_ref * put_ref) / P);
  const double call_se = std::sqrt((smin2 / P - call_ref * call_ref) / P);
  PricingMethod &mc = MER1D_PAD_MC_Merton_FloatingLookback;
  struct Case {
    Option *opt;
    double ref, se;
  };
  for (const Case &k : {Case{&PAD_LookBackPutFloatingEuro, put_ref, put_se},
                        Case{&PAD_LookBackCallFloatingEuro, call_ref, call_se}}) {
    path_value(k.opt) = S;
    mc.Init(&mc, k.opt);
    set_pars(mc, {{"Number of discretization steps", 50}, {"N iterations", 10000}});
    const Run m = run(mc, k.opt);
    ASSERT_EQ(m.status, 0);
    const double se = std::hypot(m.error / 1.96, k.se);
    EXPECT_NEAR(m.price, k.ref, 4 * se + 0.005 * k.ref) << k.opt->Name;
  }
  mc.init = 0;
}

TEST_F(Mer1dPad, FixedLookbackLevelIsTheLargerOfExtremumAndStrike) {
  // The fixed-strike call on max(M, K): with K above the running maximum it
  // is worth the floating put on the level K plus the forward, so it moves
  // with K below M only by the discounted strike.
  Option *o = &PAD_LookBackCallFixedEuro;
  PricingMethod &mc = MER1D_PAD_MC_Merton_FixedLookback;
  mc.Init(&mc, o);
  set_pars(mc, {{"Number of discretization steps", 20}, {"N iterations", 2000}});
  path_value(o) = 110;
  const double r = rate(model("Annual Interest Rate"));
  strike(o) = 100;
  const Run a = run(mc, o);
  strike(o) = 105;
  const Run b = run(mc, o);
  ASSERT_EQ(a.status, 0);
  EXPECT_NEAR(a.price - b.price, 5 * std::exp(-r), 1e-9);
  EXPECT_NEAR(a.delta, b.delta, 1e-12);
  strike(o) = 120;
  const Run c = run(mc, o);
  EXPECT_LT(c.price, b.price - 10 * std::exp(-r) + 1e-9);
  mc.init = 0;
}

// A past average that already covers the strike (K' = K - w A <= 0): the
// call is the discounted forward of the average less the discounted
// strike, the put is worthless, and no density is integrated.
TEST_F(Mer1dPad, FusaiMeucciAsianWithTheStrikeCoveredIsItsForward) {
  const double w = 0.4, tau = 0.6, S = model("Spot");
  const double r = rate(model("Annual Interest Rate")), d = rate(model("Annual Dividend Rate"));
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    model("Current Date") = w;
    o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 1.0;
    path_par(o, "StartingDate") = 0.0;
    path_value(o) = 300;
    strike(o) = 100;
    MER1D_PAD_AP_FixedAsian_FusaiMeucciMER.Init(&MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, o);
    set_pars(MER1D_PAD_AP_FixedAsian_FusaiMeucciMER,
             {{"Nb.of Monitoring Dates", 6}, {"Nb.of Integration Points ", 200}});
    const Run c = run(MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, o);
    ASSERT_EQ(c.status, 0) << o->Name;
    double g = 0;
    for (int i = 0; i <= 6; i++) g += std::exp((r - d) * i * tau / 6);
    g /= 7;
    const bool call = o == &PAD_AsianCallFixedEuro;
    const double E = std::exp(-r * tau), K = 100 - w * 300;
    EXPECT_NEAR(c.price, call ? (1 - w) * S * E * g - K * E : 0.0, 1e-12) << o->Name;
    EXPECT_NEAR(c.delta, call ? (1 - w) * E * g : 0.0, 1e-12) << o->Name;
  }
  MER1D_PAD_AP_FixedAsian_FusaiMeucciMER.init = 0;
}

}  // namespace
