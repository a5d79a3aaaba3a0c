// Kou standard options by Monte Carlo (European and digital) and by the
// fast Wiener-Hopf pricers (American and first-touch digital): against
// Black-Scholes, the series closed forms, a finite-difference solution and
// the first-passage kit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_transforms.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "kova/kova_normal.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// A run's price, delta and price error ("Error Price", or "Price Error" for
// the digital sampler); NaN where the method gives none.
struct Outcome {
  int status;
  double price, delta, error;
};

class Kou1dStdMcWh : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {STD_family});
  }
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  // The amount a digit pays.
  static double &rebate(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  static Outcome run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, result("Price"), result("Delta"),
            has_res(met, "Price Error") ? result("Price Error") : result("Error Price")};
  }
};

double bs(bool call, double S, double K, double T, double r, double q, double s, double *delta) {
  const double d1 = (std::log(S / K) + (r - q + s * s / 2) * T) / (s * std::sqrt(T));
  const double d2 = d1 - s * std::sqrt(T);
  *delta = call ? std::exp(-q * T) * cdf_nor(d1) : -std::exp(-q * T) * cdf_nor(-d1);
  return call ? S * std::exp(-q * T) * cdf_nor(d1) - K * std::exp(-r * T) * cdf_nor(d2)
              : K * std::exp(-r * T) * cdf_nor(-d2) - S * std::exp(-q * T) * cdf_nor(-d1);
}

TEST_F(Kou1dStdMcWh, Registered) {
  const char *names[] = {"AP_FastWH_Kou", "AP_FastWHDig_Kou", "FD_ImpExp", "AP_Carr_Kou",
                         "AP_Kou_Eu",     "AP_Kou_Am",        "MC_Kou",    "MC_Kou_Digital_LRM"};
  for (const char *name : names) EXPECT_NE(find_method(KOU1D_STD_methods, name), nullptr) << name;
  EXPECT_EQ(KOU1D_STD_MC_Kou.ChkOpt(&STD_DigitEuro, &KOU1D_model), 1);
  EXPECT_EQ(KOU1D_STD_MC_Kou_Digital_LRM.ChkOpt(&STD_DigitEuro, &KOU1D_model), 0);
  EXPECT_EQ(KOU1D_STD_AP_fastwhamer_kou.ChkOpt(&STD_PutAmer, &KOU1D_model), 0);
  EXPECT_EQ(KOU1D_STD_AP_fastwhamer_kou.ChkOpt(&STD_DigitAmer, &KOU1D_model), 1);
  EXPECT_EQ(KOU1D_STD_AP_fastwhamerdig_kou.ChkOpt(&STD_DigitAmer, &KOU1D_model), 0);
}

// The series closed forms against the Fourier price and the Wiener-Hopf
// American put as the jumps over the maturity grow (lambda T from 3.5 to
// 21 at the default jumps): the series takes the terms the jumps need, and
// the early-exercise boundary is found on the full series.
TEST_F(Kou1dStdMcWh, SeriesClosedFormsAsTheJumpsOverTheMaturityGrow) {
  for (double T : {0.5, 1.0, 1.5, 3.0}) {
    maturity(&STD_PutEuro) = T;
    maturity(&STD_PutAmer) = T;
    const Outcome eu = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
    const Outcome carr = run(KOU1D_STD_AP_CarrKou, &STD_PutEuro);
    ASSERT_EQ(eu.status, 0);
    ASSERT_EQ(carr.status, 0);
    EXPECT_NEAR(eu.price, carr.price, 1e-6 * carr.price) << T;
    if (T > 1.5) continue;
    const Outcome am = run(KOU1D_STD_AP_Kou_Am, &STD_PutAmer);
    const Outcome wh = run(KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer);
    ASSERT_EQ(am.status, 0);
    ASSERT_EQ(wh.status, 0);
    // The approximation sits 0.1 % to 0.4 % above the American value here.
    EXPECT_NEAR(am.price, wh.price, 0.006 * wh.price) << T;
    EXPECT_GT(am.price, eu.price) << T;
  }
}

// Without jumps the simulated put and the call from parity are the
// Black-Scholes prices; with the default jumps, the series closed form.
TEST_F(Kou1dStdMcWh, MonteCarloEuropeanAgainstClosedForms) {
  const double S = 100, K = 105, T = 0.5, r = 0.05, d = 0.02, sigma = 0.3;
  for (bool call : {true, false}) {
    KouMcResult res{};
    ASSERT_EQ(kou_mc_european(call, 0, 5, 40000,
                              Kou1dModelInputs{S, r, d, sigma, 0.0, 50, 25, 0.6, 0}, K, T, &res),
              0);
    double delta = 0;
    const double ref = bs(call, S, K, T, r, d, sigma, &delta);
    EXPECT_NEAR(res.price, ref, 3 * res.std_error) << call;
    EXPECT_NEAR(res.delta, delta, 0.01) << call;
  }
  maturity(&STD_PutEuro) = 0.5;
  strike(&STD_PutEuro) = 95;
  KOU1D_STD_MC_Kou.Init(&KOU1D_STD_MC_Kou, nullptr);
  par_value<long>(KOU1D_STD_MC_Kou, "Number of discretization steps") = 5;
  par_value<long>(KOU1D_STD_MC_Kou, "N iterations") = 40000;
  const Outcome mc = run(KOU1D_STD_MC_Kou, &STD_PutEuro);
  const Outcome ap = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
  ASSERT_EQ(mc.status, 0);
  KouMcResult res{};
  const double r0 = std::log(1.0512711);
  ASSERT_EQ(kou_mc_european(false, 0, 5, 40000,
                            Kou1dModelInputs{100, r0, 0, 0.3, 7, 50, 25, 0.6, 0}, 95, 0.5, &res),
            0);
  EXPECT_DOUBLE_EQ(res.price, mc.price);
  EXPECT_NEAR(mc.price, ap.price, 3 * res.std_error);
  EXPECT_NEAR(mc.delta, ap.delta, 0.01);
}

// The digital: its price within the reported 95 % half-width (doubled) of
// the closed form, the saddlepoint delta close to the closed-form delta; a
// strike every path ends above gives no error.
TEST_F(Kou1dStdMcWh, DigitalMonteCarloAndSaddlepointDelta) {
  for (double K : {90.0, 100.0, 115.0}) {
    strike(&STD_DigitEuro) = K;
    KOU1D_STD_MC_Kou_Digital_LRM.Init(&KOU1D_STD_MC_Kou_Digital_LRM, nullptr);
    par_value<long>(KOU1D_STD_MC_Kou_Digital_LRM, "N iterations") = 20000;
    const Outcome mc = run(KOU1D_STD_MC_Kou_Digital_LRM, &STD_DigitEuro);
    const Outcome ap = run(KOU1D_STD_AP_Kou_Eu, &STD_DigitEuro);
    ASSERT_EQ(mc.status, 0) << K;
    EXPECT_NEAR(mc.price, ap.price, 1.5 * mc.error) << K;
    EXPECT_NEAR(mc.delta, ap.delta, 0.03 * ap.delta) << K;
  }
  double price = 0, err = 0, delta = 0;
  strike(&STD_DigitEuro) = 1e-3;
  NumFunc_1 *pf = STD_DigitEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  ASSERT_EQ(Kou_Mc_Digital_saddlepoint(pf, 0, 1000,
                                       Kou1dModelInputs{100, 0.05, 0, 0.3, 7, 50, 25, 0.6, 0}, 1,
                                       &price, &err, &delta),
            0);
  EXPECT_NEAR(price, std::exp(-0.05), 1e-12);
  EXPECT_EQ(err, 0.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      Kou_Mc_Digital_saddlepoint(pf, 0, 1, Kou1dModelInputs{100, 0.05, 0, 0.3, 7, 50, 25, 0.6, 0},
                                 1, &price, &err, &delta),
      UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
}

// The damping exponent and the damped discount rate r - psi(omega), psi the
// Laplace exponent of the log-price.
TEST_F(Kou1dStdMcWh, WienerHopfDampingFollowsTheJumpRates) {
  struct Case {
    double eta1, eta2;
    bool positive;
    double omega;
  };
  const Case cases[] = {{50, 25, true, 2},  {50, 25, false, -1},     {1.5, 25, true, 1.25},
                        {2, 25, true, 1.5}, {50, 0.5, false, -0.25}, {50, 1, false, -0.5}};
  for (const Case &c : cases) {
    Kou1dModelInputs m{100, 0.05, 0.01, 0.3, 7, c.eta1, c.eta2, 0.6, 0};
    const KouWienerHopfInputs w = kou1d_wh_inputs(m, c.positive);
    EXPECT_DOUBLE_EQ(w.omega, c.omega) << c.eta1 << " " << c.eta2;
    const double x = w.omega, q = 0.4;
    const double zeta = 0.6 * c.eta1 / (c.eta1 - 1) + q * c.eta2 / (c.eta2 + 1) - 1;
    const double mu = 0.05 - 0.01 - 0.045 - 7 * zeta;
    EXPECT_NEAR(w.mu, mu, 1e-12);
    const double psi =
        mu * x + 0.045 * x * x + 7 * (0.6 * c.eta1 / (c.eta1 - x) + q * c.eta2 / (c.eta2 + x) - 1);
    EXPECT_NEAR(w.rw, 0.05 - psi, 1e-12);
  }
}

// American options by the Wiener-Hopf grid: without dividends the call is
// the European call; the put agrees with an implicit-explicit
// finite-difference solution (corrected by that scheme's European error).
TEST_F(Kou1dStdMcWh, FastWienerHopfAmerican) {
  model("Annual Dividend Rate") = 0;
  strike(&STD_CallAmer) = 100;
  strike(&STD_CallEuro) = 100;
  const Outcome am_call = run(KOU1D_STD_AP_fastwhamer_kou, &STD_CallAmer);
  const Outcome eu_call = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro);
  ASSERT_EQ(am_call.status, 0);
  // 14.9583 against 14.9605.
  EXPECT_NEAR(am_call.price, eu_call.price, 0.01);
  EXPECT_NEAR(am_call.delta, eu_call.delta, 0.002);

  model("Sigma") = 0.2;
  model("Intensity of Jump Lambda") = 3;
  model("LambdaPlus") = 20;
  model("LambdaMinus") = 10;
  model("Probability of Positive Jump") = 0.3;
  const double r = std::log(1 + model("Annual Interest Rate") / 100), T = 0.5, K = 100;
  strike(&STD_PutAmer) = K;
  strike(&STD_PutEuro) = K;
  maturity(&STD_PutAmer) = T;
  maturity(&STD_PutEuro) = T;
  const Kou_measure m(3, 20, 10, 0.3, 0.2, 0.01);
  double fd_am = 0, fd_eu = 0, d_am = 0, d_eu = 0;
  int st = 0;
  testing::internal::CaptureStdout();
  PideInputs put{.american = true,
                 .product = PideProduct::Put,
                 .r = r,
                 .S0 = 100,
                 .K = K,
                 .Al = -2,
                 .Ar = 2,
                 .N = 401,
                 .T = T,
                 .M = 100};
  price2(m, put, fd_am, d_am, &st);
  put.american = false;
  price2(m, put, fd_eu, d_eu, &st);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(st, 0);
  const Outcome wh = run(KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer);
  const Outcome eu = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
  ASSERT_EQ(wh.status, 0);
  EXPECT_NEAR(wh.price, fd_am - (fd_eu - eu.price), 0.02);
  EXPECT_NEAR(wh.delta, d_am, 0.01);
  EXPECT_GT(wh.price, eu.price);

  // A spot beyond the grid where the put is nearly worthless is refused; the
  // grid that holds the law of the year's log-return reaches the deep
  // in-the-money call, worth S - K e^(-rT) without dividends (the exercise
  // value 300 a grid cut at the default reach gave is below it).
  model("Spot") = 400;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer).status, COMPUTATION_FAILED);
  const Outcome deep = run(KOU1D_STD_AP_fastwhamer_kou, &STD_CallAmer);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(deep.status, 0);
  EXPECT_NEAR(deep.price, 400 - 100 * std::exp(-r * maturity(&STD_CallAmer)), 0.01);
}

// The grid holds the law of the log-price over the maturity: over five
// years the put agrees with a refined finite-difference solution (18.603 at
// steps 0.0005 and 0.001 with 1600 dates; cut at the default reach it was
// 18.25), and where the damped grid cannot hold the law (ten and fifteen
// years) the method refuses instead of pricing 12.05 and 0.
TEST_F(Kou1dStdMcWh, FastWienerHopfAmericanOverLongMaturities) {
  strike(&STD_PutAmer) = 100;
  maturity(&STD_PutAmer) = 5;
  const Outcome put = run(KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer);
  ASSERT_EQ(put.status, 0);
  EXPECT_NEAR(put.price, 18.603, 0.1);
  for (const double T : {10.0, 15.0}) {
    maturity(&STD_PutAmer) = T;
    maturity(&STD_CallAmer) = T;
    testing::internal::CaptureStdout();
    const Outcome p = run(KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer);
    const Outcome c = run(KOU1D_STD_AP_fastwhamer_kou, &STD_CallAmer);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.status, COMPUTATION_FAILED) << T << " " << p.price;
    EXPECT_EQ(c.status, COMPUTATION_FAILED) << T << " " << c.price;
    EXPECT_NE(said.find("more than the damped grid of the method can hold"), std::string::npos);
  }
}

// The first-touch digital pays its amount at the first passage over the
// strike: the amount times the discounted first-passage probability of the
// Laplace kit. Once the spot has reached the strike it is worth the amount.
TEST_F(Kou1dStdMcWh, FastWienerHopfDigital) {
  const double K = 115, A = 10, T = 1;
  strike(&STD_DigitAmer) = K;
  rebate(&STD_DigitAmer) = A;
  maturity(&STD_DigitAmer) = T;
  const Outcome wh = run(KOU1D_STD_AP_fastwhamerdig_kou, &STD_DigitAmer);
  ASSERT_EQ(wh.status, 0);
  const long double p = 0.6, q = 0.4, eta1 = 50, eta2 = 25, lambda = 7, s = 0.3;
  const long double r = std::log(1.0512711L);
  const long double zeta = q * eta2 / (eta2 + 1) + p * eta1 / (eta1 - 1) - 1;
  const long double blk[8] = {r - s * s / 2 - lambda * zeta, s, lambda, p, eta1, eta2, 0,
                              std::log(K / 100.0L)};
  const double ref = A * static_cast<double>(rebateproba(blk, r, T));
  // 0.4 % apart (the kit sums the first-passage density in steps of 0.01).
  EXPECT_NEAR(wh.price, ref, 0.01 * ref);
  EXPECT_GT(wh.delta, 0.0);
  strike(&STD_DigitAmer) = 100;
  const Outcome at = run(KOU1D_STD_AP_fastwhamerdig_kou, &STD_DigitAmer);
  ASSERT_EQ(at.status, 0);
  EXPECT_DOUBLE_EQ(at.price, A);
}

}  // namespace
