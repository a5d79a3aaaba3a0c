// The two-factor commodity model's payer swaption: its records and place in
// the energy catalogue, the option and consistency checks, the payment dates
// measured from the current date, the at-the-money form, and the variance
// against a quadrature of the instantaneous variance of the swap's log value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_normal.h"
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"
#include "mod/SCHWARTZ/schwartz.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"

extern Model *models_g[];
extern Pricing *pricings_g[];

namespace {

SchwartzSwaptionInputs defaults() {
  SchwartzSwaptionInputs in;
  in.t = 0.0;
  in.T0 = 2.0;
  in.Tn = 7.0;
  in.tau = 0.5;
  in.nominal = 1.0;
  in.strike = 0.0578;
  in.r = std::log(1.04);
  in.d = 0.0;
  in.sigma_delta = 0.0556;
  in.sigma_s = 0.374;
  in.alpha = 1.829;
  in.rho = 0.882;
  return in;
}

// Sum of e^(-d T_i) over the payment dates T_i = T0 - t + i tau.
double annuity(const SchwartzSwaptionInputs &in, double rate) {
  const int n = static_cast<int>((in.Tn - in.T0) / in.tau);
  double B = 0.0;
  for (int i = 1; i <= n; i++) B += std::exp(-rate * (in.T0 - in.t + i * in.tau));
  return B;
}

// Variance of the swap's log value from the current date to the option's
// maturity by Simpson's rule:
// the spot shock sigma_S dW1 and the second factor's shock, whose loading
// l (1 - sum_i w_i e^(-alpha (T_i - s))), w_i = D_i / A, decays towards
// the payment dates.
double variance_by_quadrature(const SchwartzSwaptionInputs &in) {
  const int n = static_cast<int>((in.Tn - in.T0) / in.tau);
  const double l = in.sigma_delta / in.alpha;
  const double A = annuity(in, in.r);
  auto loading = [&](double s) {
    double sum = 0.0;
    for (int i = 1; i <= n; i++) {
      const double Ti = in.T0 - in.t + i * in.tau;
      sum += std::exp(-in.r * Ti) / A * std::exp(-in.alpha * (Ti - s));
    }
    return l * (1.0 - sum);
  };
  auto integrand = [&](double s) {
    const double b = loading(s);
    return in.sigma_s * in.sigma_s + b * b - 2.0 * in.rho * in.sigma_s * b;
  };
  const int m = 2000;
  const double life = in.T0 - in.t;
  const double h = life / m;
  double sum = integrand(0.0) + integrand(life);
  for (int k = 1; k < m; k++) sum += (k % 2 ? 4.0 : 2.0) * integrand(k * h);
  return sum * h / 3.0;
}

TEST(Schwartz, RecordsAndCatalogue) {
  InitErrorMsg();
  SCHWARTZ_model.init = 0;
  SCHWARTZ_Init(&SCHWARTZ_model);
  EXPECT_EQ(SCHWARTZ_model.nvar, SCHWARTZ_NVAR);
  EXPECT_STREQ(SCHWARTZ_model.Name, "schwartz");
  EXPECT_STREQ(SCHWARTZ_model.ModelParams[SCHWARTZ_SIGMA_DELTA].Vname, "Sigma Delta");
  EXPECT_EQ(SCHWARTZ_model.ModelParams[SCHWARTZ_CORRELATION].Vtype, QUORVEL_PLUSMINUSONETYPE);
  EXPECT_EQ(find_model(models_g, "SCHWARTZ"), &SCHWARTZ_model);
  EXPECT_EQ(find_pricing(pricings_g, "SCHWARTZ_STDi"), &SCHWARTZ_STDi_pricing);
  EXPECT_NE(find_method(SCHWARTZ_STDi_methods, "AP_LARSSON"), nullptr);
}

// Only the payer swaption is priced; its maturities are checked, and no
// other option is.
TEST(Schwartz, OptionAndConsistencyChecks) {
  InitErrorMsg();
  SCHWARTZ_model.init = 0;
  SCHWARTZ_Init(&SCHWARTZ_model);
  for (Option **o = STDi_family; *o != nullptr; o++) {
    free_quorvel_option(*o);
    (*o)->Init(*o, &SCHWARTZ_model);
    EXPECT_EQ(SCHWARTZ_STDi_AP_SCHWARTZ.ChkOpt(*o, &SCHWARTZ_model) == 0,
              std::strcmp((*o)->Name, "PayerSwaption") == 0)
        << (*o)->Name;
  }
  VAR *ps = STDi_PayerSwaption.OptionParams;
  EXPECT_EQ(SCHWARTZ_STDi_ChkMix(&STDi_PayerSwaption, &SCHWARTZ_model), 0);
  ps[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE = ps[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SCHWARTZ_STDi_ChkMix(&STDi_PayerSwaption, &SCHWARTZ_model), 1);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("Option maturity greater than Bond maturity!"),
      std::string::npos);
  // A current date on or after the option's maturity is refused (the
  // approximation would price the expired option as alive), each date
  // fault with its message.
  for (double now : {ps[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE, 1e6}) {
    SCHWARTZ_model.ModelParams[SCHWARTZ_CURRENT_DATE].Vvalue.V_DOUBLE = now;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SCHWARTZ_STDi_ChkMix(&STDi_PayerSwaption, &SCHWARTZ_model), 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Current date greater than maturity!"), std::string::npos) << out;
    EXPECT_NE(out.find("Option maturity greater than Bond maturity!"), std::string::npos) << out;
  }
  ps[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE = 2.0;
  SCHWARTZ_model.ModelParams[SCHWARTZ_CURRENT_DATE].Vvalue.V_DOUBLE = 1.5;
  EXPECT_EQ(SCHWARTZ_STDi_ChkMix(&STDi_PayerSwaption, &SCHWARTZ_model), 0);
  SCHWARTZ_model.ModelParams[SCHWARTZ_CURRENT_DATE].Vvalue.V_DOUBLE = 0.0;
  // The receiver swaption with the same dates passes: the check is the
  // payer swaption's only.
  VAR *rs = STDi_ReceiverSwaption.OptionParams;
  rs[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE = rs[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(SCHWARTZ_STDi_ChkMix(&STDi_ReceiverSwaption, &SCHWARTZ_model), 0);
  for (Option **o = STDi_family; *o != nullptr; o++) free_quorvel_option(*o);
}

// The variance of the closed sums equals a quadrature of the instantaneous
// variance, over several parameter sets; the price is the Black form on it.
TEST(Schwartz, VarianceAndPriceAgainstQuadrature) {
  struct Case {
    double t, T0, Tn, tau, K, Rr, Rd, rho, alpha;
  };
  const Case cases[] = {{0.0, 2.0, 7.0, 0.5, 0.0578, 4.0, 0.0, 0.882, 1.829},
                        {0.0, 1.0, 3.0, 0.25, 1.0, 4.0, 2.0, 0.882, 1.829},
                        {0.5, 2.0, 5.0, 1.0, 0.9, 3.0, 1.0, -0.4, 0.3},
                        {0.0, 0.5, 10.0, 0.5, 1.2, 0.0, 5.0, 0.0, 4.0}};
  for (const Case &c : cases) {
    SchwartzSwaptionInputs in = defaults();
    in.t = c.t;
    in.T0 = c.T0;
    in.Tn = c.Tn;
    in.tau = c.tau;
    in.strike = c.K;
    in.r = std::log(1.0 + c.Rr / 100.0);
    in.d = std::log(1.0 + c.Rd / 100.0);
    in.rho = c.rho;
    in.alpha = c.alpha;
    double price = 0.0, v = 0.0;
    ASSERT_EQ(schwartz_payer_swaption(in, &price, &v), 0);
    const double V = variance_by_quadrature(in);
    EXPECT_NEAR(v * v, V, 1e-10 * V) << c.T0 << " " << c.alpha;
    const double sd = std::sqrt(V);
    const double h = sd / 2.0 - std::log(c.K) / sd;
    const double expected =
        in.nominal * annuity(in, in.d) * (kova_cdfnor(h) - c.K * kova_cdfnor(h - sd));
    EXPECT_NEAR(price, expected, 1e-10) << c.T0 << " " << c.alpha;
  }
}

// K = 1: h = v/2 and the price is N B (Phi(v/2) - Phi(-v/2)); the first
// payment is at T0 - t + tau, so moving the current date and both
// maturities together changes nothing.
TEST(Schwartz, AtTheMoneyAndCurrentDate) {
  SchwartzSwaptionInputs in = defaults();
  in.strike = 1.0;
  in.nominal = 3.0;
  in.d = std::log(1.02);
  double price = 0.0, v = 0.0;
  ASSERT_EQ(schwartz_payer_swaption(in, &price, &v), 0);
  const double B = annuity(in, in.d);
  EXPECT_NEAR(price, 3.0 * B * (kova_cdfnor(v / 2.0) - kova_cdfnor(-v / 2.0)), 1e-12);
  // First payment at T0 + tau with t = 0: B's first term is e^(-d 2.5).
  EXPECT_NEAR(B,
              std::exp(-in.d * 2.5) * (1.0 - std::exp(-in.d * 5.0)) / (1.0 - std::exp(-in.d * 0.5)),
              1e-12);
  SchwartzSwaptionInputs shifted = in;
  shifted.t = 0.75;
  shifted.T0 += 0.75;
  shifted.Tn += 0.75;
  double shifted_price = 0.0;
  ASSERT_EQ(schwartz_payer_swaption(shifted, &shifted_price, nullptr), 0);
  EXPECT_NEAR(shifted_price, price, 1e-12);
  // With no volatility at all the price is the intrinsic value.
  in.sigma_s = 0.0;
  in.sigma_delta = 0.0;
  in.strike = 0.8;
  ASSERT_EQ(schwartz_payer_swaption(in, &price, &v), 0);
  EXPECT_EQ(v, 0.0);
  EXPECT_NEAR(price, 3.0 * B * 0.2, 1e-12);
}

// A contract shorter than one reset period has no payment and a zero speed
// divides by zero: both are refused instead of giving NaN.
TEST(Schwartz, UnusableInputsRefused) {
  InitErrorMsg();
  SchwartzSwaptionInputs in = defaults();
  in.Tn = in.T0 + 0.4;
  double price = -1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(schwartz_payer_swaption(in, &price, nullptr), COMPUTATION_FAILED);
  in = defaults();
  in.alpha = 0.0;
  EXPECT_EQ(schwartz_payer_swaption(in, &price, nullptr), COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("no payment date"), std::string::npos);
  EXPECT_NE(out.find("Alpha must be positive"), std::string::npos);
  EXPECT_EQ(price, -1.0);
}

// Through the record: the defaults price N B (1 - K), and a reset period so
// short that the payment dates exceed the memory budget is refused with
// MEMORY_ALLOCATION_FAILURE, not allocated.
TEST(Schwartz, RecordRunAndMemoryBudget) {
  InitErrorMsg();
  free_quorvel_model(&SCHWARTZ_model);
  SCHWARTZ_Init(&SCHWARTZ_model);
  free_quorvel_option(&STDi_PayerSwaption);
  STDi_PayerSwaption.Init(&STDi_PayerSwaption, &SCHWARTZ_model);
  PricingMethod &met = SCHWARTZ_STDi_AP_SCHWARTZ;
  met.Init(&met, &STDi_PayerSwaption);
  VAR *opt = STDi_PayerSwaption.OptionParams;
  ASSERT_EQ(met.Compute(opt, SCHWARTZ_model.ModelParams, &met), 0);
  EXPECT_NEAR(res_value<double>(met, "Price"), 10 * (1.0 - 0.0578), 1e-9);
  opt[STDI_RESET_PERIOD].Vvalue.V_DOUBLE = 1e-15;
  testing::internal::CaptureStdout();
  EXPECT_EQ(met.Compute(opt, SCHWARTZ_model.ModelParams, &met), MEMORY_ALLOCATION_FAILURE);
  testing::internal::GetCapturedStdout();
  free_quorvel_option(&STDi_PayerSwaption);
  free_quorvel_method(&met);
}

}  // namespace
