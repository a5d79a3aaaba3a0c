// Bates volatility products: the variance swap's fair strike in closed
// form, the volatility swap's E[sqrt(QV)] against a Poisson sum when the
// variance is deterministic and the jumps have a fixed size, and Jensen's
// bound.
#include <algorithm>
#include <string>

#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

// The labels of the products' results.
constexpr const char *kVarSwapStrike = "Fair strike for variance swap";
constexpr const char *kVarSwapPrice = "Price in 10000 variance points";
constexpr const char *kVolSwapStrike = "Fair strike in annual volatility points";
constexpr const char *kRealVarPrice = "Price, in annual volatility points";

class Merhes1dVol : public Merhes1dHarness {
 protected:
  static void set_product(Option *o, double K, double T) {
    o->OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = T;
  }
};

TEST_F(Merhes1dVol, RegisteredWithTheirOptions) {
  for (const char *name :
       {"AP_MERHES_REALVAR", "CF_MERHES_VARIANCESWAP", "AP_MERHES_VOLATILITYSWAP"})
    EXPECT_NE(find_method(MERHES1D_VOL_methods, name), nullptr) << name;

  EXPECT_EQ(MERHES1D_VOL_AP_MERHES_REALVAR.ChkOpt(&VOL_CallRealVarEuro, &MERHES1D_model), 0);
  EXPECT_EQ(MERHES1D_VOL_AP_MERHES_REALVAR.ChkOpt(&VOL_PutRealVarEuro, &MERHES1D_model), 0);
  EXPECT_NE(MERHES1D_VOL_AP_MERHES_REALVAR.ChkOpt(&VOL_VarianceSwap, &MERHES1D_model), 0);
  EXPECT_EQ(MERHES1D_VOL_CF_MERHES_VARIANCESWAP.ChkOpt(&VOL_VarianceSwap, &MERHES1D_model), 0);
  EXPECT_NE(MERHES1D_VOL_CF_MERHES_VARIANCESWAP.ChkOpt(&VOL_VolatilitySwap, &MERHES1D_model), 0);
  EXPECT_EQ(MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP.ChkOpt(&VOL_VolatilitySwap, &MERHES1D_model), 0);
  EXPECT_NE(MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP.ChkOpt(&VOL_VarianceSwap, &MERHES1D_model), 0);
}

TEST_F(Merhes1dVol, VarianceSwapFairStrike) {
  struct Case {
    double V0, kappa, lambda, T, expected;
  };
  // V0 = theta: theta whatever kappa and T; jumps add lambda (m^2 + v).
  for (const Case c :
       {Case{0.04, 0.5, 0.0, 0.25, 400.0}, Case{0.04, 5.0, 0.0, 3.0, 400.0},
        Case{0.04, 2.0, 0.5, 1.0, 10000 * (0.04 + 0.5 * (0.01 + 0.02))},
        Case{0.09, 2.0, 0.0, 1.0, 10000 * (0.04 + 0.05 * (1 - std::exp(-2.0)) / 2)}}) {
    SCOPED_TRACE(c.expected);
    set_model({100.0, 0.05, 0.0, c.V0, c.kappa, 0.04, 0.3, -0.5, c.lambda, -0.1, 0.02});
    set_product(&VOL_VarianceSwap, 10.0, c.T);
    Run r = run(MERHES1D_VOL_CF_MERHES_VARIANCESWAP, &VOL_VarianceSwap);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.value(kVarSwapStrike), c.expected, 1e-9);
    EXPECT_NEAR(r.value(kVarSwapPrice), (c.expected - 100.0) * std::exp(-0.05 * c.T), 1e-9);
    // Struck at the square root of the fair strike it is worth nothing.
    set_product(&VOL_VarianceSwap, std::sqrt(c.expected), c.T);
    r = run(MERHES1D_VOL_CF_MERHES_VARIANCESWAP, &VOL_VarianceSwap);
    EXPECT_NEAR(r.value(kVarSwapPrice), 0.0, 1e-9);
  }
}

TEST_F(Merhes1dVol, VolatilitySwapAgainstAPoissonSum) {
  // Without volatility of variance and with jumps of fixed size m the
  // realised variance is c + N m^2, N Poisson of mean lambda T.
  const double T = 1.0, lambda = 2.0, m = 0.15;
  for (const double sigma : {0.0, 1e-6}) {
    set_model({100.0, 0.05, 0.0, 0.06, 1.5, 0.04, sigma, 0.0, lambda, m, 0.0});
    set_product(&VOL_VolatilitySwap, 20.0, T);
    const Run r = run(MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP, &VOL_VolatilitySwap);
    ASSERT_EQ(r.status, 0);
    const double c = 0.04 * T + 0.02 * (1.0 - std::exp(-1.5 * T)) / 1.5;
    double e = 0.0;
    for (int n = 0; n < 60; n++)
      e += std::exp(-lambda * T + n * std::log(lambda * T) - std::lgamma(n + 1.0)) *
           std::sqrt(c + n * m * m);
    EXPECT_NEAR(r.value(kVolSwapStrike), 100.0 * e / std::sqrt(T), 1e-4);
    EXPECT_NEAR(r.price(), (r.value(kVolSwapStrike) - 20.0) * std::exp(-0.05 * T), 1e-12);
  }
}

TEST_F(Merhes1dVol, VolatilitySwapBelowTheSquareRootOfTheVarianceSwap) {
  set_model({100.0, 0.05, 0.0, 0.04, 2.0, 0.04, 0.6, -0.7, 0.3, -0.1, 0.02});
  set_product(&VOL_VolatilitySwap, 20.0, 1.0);
  set_product(&VOL_VarianceSwap, 20.0, 1.0);
  const Run vol = run(MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP, &VOL_VolatilitySwap);
  const Run var = run(MERHES1D_VOL_CF_MERHES_VARIANCESWAP, &VOL_VarianceSwap);
  ASSERT_EQ(vol.status, 0);
  EXPECT_LT(vol.value(kVolSwapStrike), std::sqrt(var.value(kVarSwapStrike)));
  EXPECT_GT(vol.value(kVolSwapStrike), 0.8 * std::sqrt(var.value(kVarSwapStrike)));
  // The transform's slope at 0 (a second-order one-sided difference) is
  // the mean the variance swap uses.
  const MerhesQv p = merhes_qv(merhes1d_model_inputs(MERHES1D_model.ModelParams), 1.0);
  const double h = 1e-4;
  const double l1 = merhes_qv_laplace(p, h).real(), l2 = merhes_qv_laplace(p, 2 * h).real();
  EXPECT_NEAR((1.0 - l1) / h + (1.0 - 2 * l1 + l2) / (2 * h), var.value(kVarSwapStrike) / 10000.0,
              1e-6);
}

TEST_F(Merhes1dVol, RealisedVarianceOptionsAgainstAPoissonSum) {
  // Deterministic variance and jumps of fixed size: QV = c + N m^2, so
  // E[(x - QV)^+] is a finite Poisson sum. Without a random variance the
  // transform does not decay along the contour, so the contour is taken
  // long: 2^18 points (the default 2^12 leaves errors up to 0.03 points).
  PricingMethod &met = MERHES1D_VOL_AP_MERHES_REALVAR;
  met.init = 0;
  met.Init(&met, &VOL_PutRealVarEuro);
  par_value<int>(met, "The log of Nb of points for Laplace transform") = 18;
  const double T = 1.0, lambda = 3.0, m = 0.1, r = 0.05;
  set_model({100.0, r, 0.0, 0.06, 1.5, 0.04, 0.0, 0.0, lambda, m, 0.0});
  const double c = 0.04 * T + 0.02 * (1.0 - std::exp(-1.5 * T)) / 1.5;
  for (const double K : {22.0, 25.0, 30.0}) {
    const double x = K * K * T / 10000.0;
    double put = 0.0, call = 0.0;
    for (int n = 0; n < 60; n++) {
      const double w = std::exp(-lambda * T + n * std::log(lambda * T) - std::lgamma(n + 1.0));
      put += w * std::max(x - c - n * m * m, 0.0);
      call += w * std::max(c + n * m * m - x, 0.0);
    }
    for (Option *o : {&VOL_CallRealVarEuro, &VOL_PutRealVarEuro}) {
      SCOPED_TRACE(testing::Message() << o->Name << " K " << K);
      set_product(o, K, T);
      const Run run_ = run(MERHES1D_VOL_AP_MERHES_REALVAR, o);
      ASSERT_EQ(run_.status, 0);
      const double v = std::exp(-r * T) * (o == &VOL_PutRealVarEuro ? put : call);
      EXPECT_NEAR(run_.value(kRealVarPrice), v > 0.0 ? 100.0 * std::sqrt(v / T) : 0.0, 2e-3);
    }
  }
  met.init = 0;
  met.Init(&met, &VOL_PutRealVarEuro);
}

TEST_F(Merhes1dVol, RealisedVarianceOptionsRefusals) {
  set_product(&VOL_PutRealVarEuro, 20.0, 1.0);
  PricingMethod &met = MERHES1D_VOL_AP_MERHES_REALVAR;
  met.init = 0;
  met.Init(&met, &VOL_PutRealVarEuro);
  // A put struck far below the realised variance is worth 0, not -1. The
  // default 2^12 points leave the transform's tail far above its tiny value
  // and are refused with the count that resolves it (2^18).
  set_product(&VOL_PutRealVarEuro, 1.0, 1.0);
  testing::internal::CaptureStdout();
  Run r = run(met, &VOL_PutRealVarEuro);
  const std::string refusal = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(refusal.find("is 12; it takes from 18 to 22"), std::string::npos) << refusal;
  par_value<int>(met, "The log of Nb of points for Laplace transform") = 18;
  r = run(met, &VOL_PutRealVarEuro);
  ASSERT_EQ(r.status, 0);
  EXPECT_GE(r.value(kRealVarPrice), 0.0);
  EXPECT_LT(r.value(kRealVarPrice), 0.5);
  // Too few points for an option at the money: refused with the range.
  set_product(&VOL_PutRealVarEuro, 20.0, 1.0);
  par_value<int>(met, "The log of Nb of points for Laplace transform") = 5;
  testing::internal::CaptureStdout();
  r = run(met, &VOL_PutRealVarEuro);
  const std::string few = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(few.find("\"The log of Nb of points for Laplace transform\" is 5; it takes from"),
            std::string::npos)
      << few;
  for (const int bad : {0, 3}) {
    met.init = 0;
    met.Init(&met, &VOL_PutRealVarEuro);
    if (bad == 0)
      par_value<double>(met, "Step of discretization for Laplace transform: ") = 0.0;
    else
      par_value<int>(met, "The log of Nb of points for Laplace transform") = 40;  // 2^40 points
    testing::internal::CaptureStdout();
    r = run(met, &VOL_PutRealVarEuro);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, UNTREATED_CASE);
  }
  met.init = 0;
  met.Init(&met, &VOL_PutRealVarEuro);
}

}  // namespace
