// The Heston expansions (Alos, Benhamou-Gobet-Miri, Antonelli-Scarlatti,
// Larsson, saddle point, Zhang) and the implied-volatility asymptotics,
// against Heston's formula and the Black-Scholes limits they start from.
#include <cstring>
#include <string>

#include "kova/kova_implied_vol.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

// The results of the implied-volatility expansions.
constexpr const char *kSmallTime = "Implied Volatility for Small-Time";
constexpr const char *kLargeTime = "Asymptotics for Implied Volatility";

class Hes1dExpansion : public Hes1dHarness {
 protected:
  double cf_call() { return price(HES1D_STD_CF_CallHeston, &STD_CallEuro); }
  double cf_put() { return price(HES1D_STD_CF_PutHeston, &STD_PutEuro); }
};

// Relative error of each expansion against Heston's formula at the defaults
// (K 100, T 1), and its shrinking with the volatility of variance: from
// sigma 0.1 to 0.025 the error of an expansion of order two or more in
// sigma falls by far more than the factor 4 of the step. The
// Benhamou-Gobet-Miri expansion holds every term of order two, so its error
// is of order three and falls by about 64; weights that miss the exact
// third and fourth derivatives leave an error of order two (a fall of 16).
TEST_F(Hes1dExpansion, ExpansionsApproachTheClosedFormAsSigmaShrinks) {
  const struct {
    PricingMethod *m;
    double tol_at_defaults;
    double fall;
  } cases[] = {{&HES1D_STD_AP_Alos_Heston, 0.005, 4},
               {&HES1D_STD_AP_BGM_Heston, 0.008, 40},
               {&HES1D_STD_AP_AntonelliScarlatti_Heston, 0.005, 4},
               {&HES1D_STD_AP_Larsson, 0.01, 4},
               {&HES1D_STD_AP_SPM_Heston, 0.005, 4}};
  set_option(100, 1.0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.m->Name);
    double err[3];
    const double sigmas[] = {0.2, 0.1, 0.025};
    for (int i = 0; i < 3; i++) {
      model_value("Volatility of Variance") = sigmas[i];
      const double ref = cf_call();
      err[i] = std::fabs(price(*c.m, &STD_CallEuro) / ref - 1.0);
    }
    EXPECT_LT(err[0], c.tol_at_defaults);
    EXPECT_LT(err[2], err[1] / c.fall);
  }
}

// Each method's delta against a central difference of its own price in the
// spot (Antonelli-Scarlatti's delta leaves out the second-order term).
TEST_F(Hes1dExpansion, DeltasFollowThePrices) {
  set_model({100, 0.04, 0.03, 0.04, 1.5, 0.05, 0.3, -0.6});
  set_option(105, 0.8);
  const struct {
    PricingMethod *m;
    Option *opt;
    double tol;
  } cases[] = {{&HES1D_STD_CF_CallHeston, &STD_CallEuro, 1e-6},
               {&HES1D_STD_CF_PutHeston, &STD_PutEuro, 1e-6},
               {&HES1D_STD_AP_Alos_Heston, &STD_CallEuro, 1e-6},
               {&HES1D_STD_AP_Alos_Heston, &STD_PutEuro, 1e-6},
               {&HES1D_STD_AP_BGM_Heston, &STD_PutEuro, 1e-3},
               {&HES1D_STD_AP_AntonelliScarlatti_Heston, &STD_CallEuro, 0.015}};
  const double h = 1e-3;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.m->Name) + " " + c.opt->Name);
    model_value("Spot") = 100.0 + h;
    const double up = price(*c.m, c.opt);
    model_value("Spot") = 100.0 - h;
    const double dn = price(*c.m, c.opt);
    model_value("Spot") = 100.0;
    EXPECT_NEAR(run(*c.m, c.opt).delta, (up - dn) / (2.0 * h), c.tol);
  }
}

// Under equal rates r = q = c the price is e^(-cT) times the zero-rate
// price: every method that depends on the rates only through the forward
// and the discount factors keeps this exactly (with a dividend, Alos'
// correction and the saddle point's share measure act on the forward).
TEST_F(Hes1dExpansion, EqualRatesOnlyDiscount) {
  const double T = 1.5, c = 0.07;
  set_option(95, T);
  PricingMethod *methods[] = {&HES1D_STD_CF_CallHeston,
                              &HES1D_STD_AP_Cosine_Euro,
                              &HES1D_STD_AP_Alos_Heston,
                              &HES1D_STD_AP_BGM_Heston,
                              &HES1D_STD_AP_AntonelliScarlatti_Heston,
                              &HES1D_STD_AP_SPM_Heston,
                              &HES1D_STD_AP_Larsson};
  for (PricingMethod *m : methods) {
    SCOPED_TRACE(m->Name);
    set_model({100, 0.0, 0.0, 0.04, 2.0, 0.05, 0.4, -0.5});
    const double zero = price(*m, &STD_CallEuro);
    set_model({100, c, c, 0.04, 2.0, 0.05, 0.4, -0.5});
    EXPECT_NEAR(price(*m, &STD_CallEuro), std::exp(-c * T) * zero, 1e-9 * zero);
  }
}

// rho = 0: Alos is the Black-Scholes price and delta at the average
// variance; Antonelli-Scarlatti's delta is the Black-Scholes delta at the
// integrated variance.
TEST_F(Hes1dExpansion, ZeroCorrelationLeavesTheBlackScholesTerms) {
  const Params p{100, 0.04, 0.01, 0.09, 1.5, 0.04, 0.4, 0.0};
  set_model(p);
  const double T = 2.0, K = 110.0;
  set_option(K, T);
  const double vbar =
      std::sqrt(p.theta + (p.V0 - p.theta) * (1 - std::exp(-p.kappa * T)) / (p.kappa * T));
  double bs = 0, bs_delta = 0;
  kova_cf_call_bs(p.S, K, T, p.r, p.q, vbar, &bs, &bs_delta);
  const Run alos = run(HES1D_STD_AP_Alos_Heston, &STD_CallEuro);
  EXPECT_NEAR(alos.price, bs, 1e-12);
  EXPECT_NEAR(alos.delta, bs_delta, 1e-14);
  const Run as = run(HES1D_STD_AP_AntonelliScarlatti_Heston, &STD_CallEuro);
  EXPECT_NEAR(as.delta, bs_delta, 1e-12);
}

// Parity holds exactly for every method that prices both calls and puts
// from one expansion; the closed-form put is near each of those puts.
TEST_F(Hes1dExpansion, ParityHoldsExactlyAndPutsAreNearTheClosedForm) {
  const Params p{100, 0.05, 0.02, 0.04, 2.0, 0.06, 0.25, -0.3};
  set_model(p);
  const double K = 90, T = 1.5;
  set_option(K, T);
  const double fwd = p.S * std::exp(-p.q * T) - K * std::exp(-p.r * T);
  const double ref_put = cf_put();
  for (PricingMethod *m : {&HES1D_STD_AP_Alos_Heston, &HES1D_STD_AP_BGM_Heston,
                           &HES1D_STD_AP_AntonelliScarlatti_Heston, &HES1D_STD_AP_SPM_Heston,
                           &HES1D_STD_AP_Cosine_Euro}) {
    const double c = price(*m, &STD_CallEuro), put = price(*m, &STD_PutEuro);
    EXPECT_NEAR(c - put, fwd, 1e-10) << m->Name;
    EXPECT_NEAR(put, ref_put, 0.03 * ref_put) << m->Name;
  }
}

// Near the forward the Lugannani-Rice formula subtracts two large terms:
// the strike 110 is the forward at the defaults.
TEST_F(Hes1dExpansion, SaddlePointMethodsAgreeAndIgnoreTheSigmaParameter) {
  set_option(110, 1.0);
  const double exact = price(HES1D_STD_AP_SPM_Heston, &STD_CallEuro);
  par_value<double>(HES1D_STD_AP_SPM_Heston, "Sigma parameter") = 7.0;
  EXPECT_EQ(price(HES1D_STD_AP_SPM_Heston, &STD_CallEuro), exact);
  par_value<int>(HES1D_STD_AP_SPM_Heston, "Saddlepoint method") = 2;
  EXPECT_NEAR(price(HES1D_STD_AP_SPM_Heston, &STD_CallEuro), exact, 1e-3 * exact);
  EXPECT_NEAR(exact, cf_call(), 0.01 * cf_call());
  // Deep in the money the reversion leaves the cumulant's domain: refused.
  set_option(80, 1.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(HES1D_STD_AP_SPM_Heston, &STD_CallEuro).status, COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("fails"), std::string::npos);
  par_value<int>(HES1D_STD_AP_SPM_Heston, "Saddlepoint method") = 1;
  EXPECT_NEAR(price(HES1D_STD_AP_SPM_Heston, &STD_CallEuro), cf_call(), 1e-4 * cf_call());
}

TEST_F(Hes1dExpansion, BgmRefusesADeltaIncrementOutsideTheUnitInterval) {
  for (double h : {0.0, -0.01, 1.0, 2.0}) {
    par_value<double>(HES1D_STD_AP_BGM_Heston, "Delta increment") = h;
    testing::internal::CaptureStdout();
    const Run r = run(HES1D_STD_AP_BGM_Heston, &STD_CallEuro);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << h;
    EXPECT_NE(out.find("Delta increment"), std::string::npos) << h;
  }
  // The finite-difference delta follows the closed form's.
  par_value<double>(HES1D_STD_AP_BGM_Heston, "Delta increment") = 0.01;
  EXPECT_NEAR(run(HES1D_STD_AP_BGM_Heston, &STD_CallEuro).delta,
              run(HES1D_STD_CF_CallHeston, &STD_CallEuro).delta, 0.01);
}

// Zhang's expansion runs only with zero rates: then call - put = S - K and
// the call is close to Heston's formula.
TEST_F(Hes1dExpansion, ZhangNeedsZeroRatesAndSatisfiesParity) {
  set_option(105, 0.5);
  PricingMethod &call = HES1D_STD_AP_ZhangCall_Heston, &put = HES1D_STD_AP_ZhangPut_Heston;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(call, &STD_CallEuro).status, COMPUTATION_FAILED);  // R = 10
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Annual Interest Rate"), std::string::npos);
  model_value("Annual Interest Rate") = 0.0;
  model_value("Annual Dividend Rate") = 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(put, &STD_PutEuro).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  model_value("Annual Dividend Rate") = 0.0;
  const Run c = run(call, &STD_CallEuro), p = run(put, &STD_PutEuro);
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(p.status, 0);
  EXPECT_NEAR(c.price - p.price, 100.0 - 105.0, 1e-10);
  EXPECT_NEAR(c.price, cf_call(), 0.05 * c.price);
  // The implied volatility reprices the call under Black-Scholes (to the
  // order of the expansion).
  const double iv = res_value<double>(call, "Implied Volatility");
  EXPECT_NEAR(kova_bs_call(100, 105, 0.5, 0, 0, iv), c.price, 2e-3 * c.price);
  // The delta follows the price.
  const double h = 1e-3;
  model_value("Spot") = 100.0 + h;
  const double up = price(call, &STD_CallEuro);
  model_value("Spot") = 100.0 - h;
  const double dn = price(call, &STD_CallEuro);
  model_value("Spot") = 100.0;
  run(call, &STD_CallEuro);
  EXPECT_NEAR(res_value<double>(call, "Delta"), (up - dn) / (2.0 * h), 1e-5);
  // With a smaller volatility of variance the expansion nears the closed
  // form.
  model_value("Volatility of Variance") = 0.05;
  EXPECT_NEAR(price(call, &STD_CallEuro), cf_call(), 0.005 * cf_call());
}

// The small-maturity limit of the implied volatility: sqrt(V0) at the money,
// and near the money the implied volatility of Heston's formula at a short
// maturity (without rates, so that ln(K/S) is the forward log-moneyness). The
// skew across the two strikes checks the slope of the limit, which depends on
// the transform's point p*.
TEST_F(Hes1dExpansion, SmallTimeImpliedVolatilityIsTheShortMaturityLimit) {
  set_option(100, 1.0);
  EXPECT_NEAR(price(HES1D_STD_AP_SmallTime_ImpliedVolatility, &STD_CallEuro, kSmallTime), 0.1,
              1e-4);

  set_model({100, 0.0, 0.0, 0.04, 2.0, 0.04, 0.5, -0.7});
  const double T = 0.001;
  double limit[2], implied[2];
  const double strikes[2] = {99.0, 101.0};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(strikes[i]);
    set_option(strikes[i], T);
    limit[i] = price(HES1D_STD_AP_SmallTime_ImpliedVolatility, &STD_CallEuro, kSmallTime);
    int error = 0;
    implied[i] = kova_bs_implicit_vol(1, cf_call(), 100, strikes[i], T, 0, 0, &error);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(limit[i], implied[i], 5e-4);
  }
  EXPECT_NEAR(limit[1] - limit[0], implied[1] - implied[0], 1e-4);
}

// At T = 10 the large-time asymptotics approach the implied volatility of
// Heston's formula.
TEST_F(Hes1dExpansion, LargeTimeImpliedVolatilityMatchesTheClosedForm) {
  set_option(100, 10.0);
  const double r = std::log(1.1);
  const double cf = cf_call();
  int error = 0;
  const double iv = kova_bs_implicit_vol(1, cf, 100, 100, 10, r, 0, &error);
  ASSERT_EQ(error, 0);
  EXPECT_NEAR(price(HES1D_STD_AP_Asymptotics_ImpliedVolatility, &STD_CallEuro, kLargeTime), iv,
              0.02 * iv);
}

}  // namespace
