// The BERGOMI2D expansion: the Black-Scholes limit without vol of vol, the
// zero strike, parity, the delta as the spot derivative of the price, and
// without correlation the second-order term of the Black-Scholes price
// averaged over the integrated variance.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs.h"
#include "mod/BERGOMI2D/BERGOMI2D_STD/bergomi2d_std.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Bergomi2d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BERGOMI2D_model, {STD_family});
    BERGOMI2D_STD_AP_EXPANSION_OA.init = 0;
    BERGOMI2D_STD_AP_EXPANSION_OA.Init(&BERGOMI2D_STD_AP_EXPANSION_OA, &STD_CallEuro);
    set_option(100.0, 1.0);
  }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static double &param(const char *label) { return par_value<double>(BERGOMI2D_model, label); }
  // Price and delta through the compute function.
  static int run(Option &o, double *price, double *delta) {
    PricingMethod &m = BERGOMI2D_STD_AP_EXPANSION_OA;
    const int st = m.Compute(o.OptionParams, BERGOMI2D_model.ModelParams, &m);
    *price = m.Res[RES_PRICE].Vvalue.V_DOUBLE;
    *delta = m.Res[RES_DELTA].Vvalue.V_DOUBLE;
    return st;
  }
};

// Without vol of vol: the Black-Scholes price and delta with variance V0 T;
// the rates are annual percentages made continuous (4 % -> ln 1.04).
TEST_F(Bergomi2d, NoVolOfVolIsBlackScholes) {
  struct Case {
    double K, T, div, rate, V0;
  };
  const Case cases[] = {{100, 1, 0, 4, 0.1}, {80, 0.5, 2, 6, 0.04}, {130, 2, 1, 0, 0.09}};
  param("Vol of Vol") = 0.0;
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param("Annual Dividend Rate") = c.div;
    param("Annual Interest Rate") = c.rate;
    param("Initial Variance") = c.V0;
    const double r = std::log(1 + c.rate / 100), q = std::log(1 + c.div / 100);
    const double sigma = std::sqrt(c.V0);
    double price, delta, bs_price, bs_delta;
    ASSERT_EQ(run(STD_CallEuro, &price, &delta), 0);
    kova_cf_call_bs(100, c.K, c.T, r, q, sigma, &bs_price, &bs_delta);
    EXPECT_NEAR(price, bs_price, 1e-10);
    EXPECT_NEAR(delta, bs_delta, 1e-10);
    ASSERT_EQ(run(STD_PutEuro, &price, &delta), 0);
    kova_cf_put_bs(100, c.K, c.T, r, q, sigma, &bs_price, &bs_delta);
    EXPECT_NEAR(price, bs_price, 1e-10);
    EXPECT_NEAR(delta, bs_delta, 1e-10);
  }
}

// The delta is the spot derivative of the price (coefficients fixed), and
// put and call differ by the forward gap exactly; one or both factors.
TEST_F(Bergomi2d, DeltaIsSpotDerivativeAndParityHolds) {
  struct Case {
    double K, T, theta, nu;
  };
  const Case cases[] = {{100, 1, 0.3, 0.2}, {85, 2, 1.0, 0.5}, {120, 0.5, 0.0, 0.8}};
  param("Annual Dividend Rate") = 2;
  const double r = std::log(1.04), q = std::log(1.02);
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    param("Theta") = c.theta;
    param("Vol of Vol") = c.nu;
    double call, call_delta, put, put_delta, up, down, unused;
    ASSERT_EQ(run(STD_CallEuro, &call, &call_delta), 0);
    ASSERT_EQ(run(STD_PutEuro, &put, &put_delta), 0);
    EXPECT_NEAR(call - put, 100 * std::exp(-q * c.T) - c.K * std::exp(-r * c.T), 1e-11);
    EXPECT_NEAR(call_delta - put_delta, std::exp(-q * c.T), 1e-12);
    const double h = 1e-3;
    param("Spot") = 100 + h;
    ASSERT_EQ(run(STD_CallEuro, &up, &unused), 0);
    param("Spot") = 100 - h;
    ASSERT_EQ(run(STD_CallEuro, &down, &unused), 0);
    param("Spot") = 100;
    EXPECT_NEAR(call_delta, (up - down) / (2 * h), 1e-7) << "theta=" << c.theta;
  }
}

// A zero strike: the call is (1 + c0) S0 e^(-qT) with delta (1 + c0)
// e^(-qT), the put c0 S0 e^(-qT), with c0 = N2 + N4 + N6 - N5 - N3 from
// the exported expansion terms.
TEST_F(Bergomi2d, ZeroStrike) {
  set_option(0.0, 1.5);
  param("Annual Dividend Rate") = 3;
  const double q = std::log(1.03), T = 1.5;
  KovaVect *w = kova_vect_create(2), *k = kova_vect_create(2), *rho = kova_vect_create(2);
  const double wv[] = {0.3, 0.7}, kv[] = {0.3, 8}, rv[] = {-0.6, -0.7};
  for (int i = 0; i < 2; i++) w->array[i] = wv[i], k->array[i] = kv[i], rho->array[i] = rv[i];
  double N[7];
  for (int t = 0; t < 7; t++) N[t] = funct_nuMul(t, w, k, rho, 0.2, T, 0.1);
  kova_vect_free(&w);
  kova_vect_free(&k);
  kova_vect_free(&rho);
  const double c3 = N[6] - N[5], c2 = N[4] + c3, c1 = c2 - N[3], c0 = N[2] + c1;
  ASSERT_NE(c0, 0.0);
  double price, delta;
  ASSERT_EQ(run(STD_CallEuro, &price, &delta), 0);
  EXPECT_NEAR(price, (1 + c0) * 100 * std::exp(-q * T), 1e-12);
  EXPECT_NEAR(delta, (1 + c0) * std::exp(-q * T), 1e-14);
  ASSERT_EQ(run(STD_PutEuro, &price, &delta), 0);
  EXPECT_NEAR(price, c0 * 100 * std::exp(-q * T), 1e-12);
}

// Without correlation the correction is half the second derivative of the
// Black-Scholes call in the total variance times the variance of the
// integrated variance, nu^2 V0^2 sum_i w_i^2 int_0^T ((1 - e^(-k_i s))/k_i)^2
// ds, found here by quadrature and finite differences; small vol of vol.
TEST_F(Bergomi2d, UncorrelatedCorrectionIsVarianceMixing) {
  param("Correlation between stock and factor 1") = 0.0;
  param("Correlation between stock and factor 2") = 0.0;
  param("Annual Interest Rate") = 0.0;
  const double nu = 0.3, V0 = 0.1, T = 1.0, w[] = {0.3, 0.7}, k[] = {0.3, 8.0};
  param("Vol of Vol") = nu;
  double var = 0.0;
  const int n = 20000;
  for (int f = 0; f < 2; f++)
    for (int i = 0; i < n; i++) {
      const double s = (i + 0.5) * T / n, g = (1 - std::exp(-k[f] * s)) / k[f];
      var += nu * nu * V0 * V0 * w[f] * w[f] * g * g * T / n;
    }
  KovaVect *wv = kova_vect_create(2), *kv = kova_vect_create(2), *rv = kova_vect_create(2);
  for (int i = 0; i < 2; i++) wv->array[i] = w[i], kv->array[i] = k[i], rv->array[i] = 0.0;
  const double v = 2 * funct_nuMul(0, wv, kv, rv, nu, T, V0);
  kova_vect_free(&wv);
  kova_vect_free(&kv);
  kova_vect_free(&rv);
  auto bs = [&](double K, double total) { return kova_bs_call(100, K, 1, 0, 0, std::sqrt(total)); };
  for (double K : {80.0, 100.0, 125.0}) {
    set_option(K, T);
    double price, delta;
    ASSERT_EQ(run(STD_CallEuro, &price, &delta), 0);
    const double h = 1e-3 * v;
    const double second = (bs(K, v + h) - 2 * bs(K, v) + bs(K, v - h)) / (h * h);
    EXPECT_NEAR(price - bs(K, v), 0.5 * second * var, 1e-6) << "K=" << K;
  }
}

// A zero speed leaves the expansion undefined: refused, not a NaN price.
// The expansion holds while its corrections stay small against the leading
// term: up to a large initial variance the call and the put keep within
// their model-free bounds; beyond, the method refuses (an initial variance
// of 1e12 priced the call at -7.3e17).
TEST_F(Bergomi2d, LargeVarianceWithinTheExpansionsRangeOrRefused) {
  const double S0 = param("Spot"), r = std::log(1 + param("Annual Interest Rate") / 100);
  for (double V0 : {0.1, 10.0, 30.0}) {
    SCOPED_TRACE(V0);
    param("Initial Variance") = V0;
    double call = NAN, put = NAN, d = NAN;
    ASSERT_EQ(run(STD_CallEuro, &call, &d), 0);
    ASSERT_EQ(run(STD_PutEuro, &put, &d), 0);
    EXPECT_GE(call, std::fmax(S0 - 100 * std::exp(-r), 0.0));
    EXPECT_LE(call, S0);
    EXPECT_GE(put, 0.0);
    EXPECT_LE(put, 100 * std::exp(-r));
  }
  for (double V0 : {100.0, 1e12}) {
    SCOPED_TRACE(V0);
    param("Initial Variance") = V0;
    double price = -7, d = -7;
    BERGOMI2D_STD_AP_EXPANSION_OA.Res[RES_PRICE].Vvalue.V_DOUBLE = -7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(STD_CallEuro, &price, &d), UNTREATED_CASE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("they must stay within 0.5"),
              std::string::npos);
    EXPECT_EQ(price, -7);
  }
}

TEST_F(Bergomi2d, ZeroSpeedIsRefused) {
  param("Mean Reversion Speed 1") = 0.0;
  double price, delta;
  EXPECT_EQ(run(STD_CallEuro, &price, &delta), UNTREATED_CASE);
}

}  // namespace
