// Kou barrier options: the first-passage closed forms against the European
// price, the Black-Scholes barrier formulas and the fast Wiener-Hopf
// pricer; the grid Monte Carlo with its likelihood-ratio delta; the
// Wiener-Hopf Monte Carlo; barriers at the spot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_transforms.h"
#include "kova/kova_normal.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// A run's price, delta and their errors ("Price_Error" for the Wiener-Hopf
// sampler); NaN where the method gives none.
struct Outcome {
  int status;
  double price, delta, price_error, delta_error;
};

class Kou1dLim : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {LIM_family, STD_family});
  }
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  static void set(Option *o, double K, double H, double Rb, double T) {
    VAR *p = o->OptionParams;
    p[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    p[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = H;
    p[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = Rb;
    p[LIM_MATURITY].Vvalue.V_DOUBLE = T;
  }
  static void set_std(Option *o, double K, double T) {
    o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
  }
  static Outcome run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, result("Price"), result("Delta"),
            has_res(met, "Price_Error") ? result("Price_Error") : result("Price Error"),
            result("Delta Error")};
  }
  static void set_long(PricingMethod &met, const char *label, long v) {
    met.Init(&met, nullptr);
    par_value<long>(met, label) = v;
  }
};

// Black-Scholes knock-out prices with continuous monitoring and no rebate:
// a down-and-out call (H <= K) and an up-and-out put (H >= K).
double bs(bool call, double S, double K, double T, double r, double q, double s) {
  const double d1 = (std::log(S / K) + (r - q + s * s / 2) * T) / (s * std::sqrt(T));
  const double d2 = d1 - s * std::sqrt(T);
  return call ? S * std::exp(-q * T) * cdf_nor(d1) - K * std::exp(-r * T) * cdf_nor(d2)
              : K * std::exp(-r * T) * cdf_nor(-d2) - S * std::exp(-q * T) * cdf_nor(-d1);
}
double bs_knock_out(bool call, double S, double K, double H, double T, double r, double q,
                    double s) {
  const double lam = (r - q + s * s / 2) / (s * s), sT = s * std::sqrt(T);
  const double y = std::log(H * H / (S * K)) / sT + lam * sT;
  const double a = std::pow(H / S, 2 * lam), b = std::pow(H / S, 2 * lam - 2);
  const double knock_in =
      call ? S * std::exp(-q * T) * a * cdf_nor(y) - K * std::exp(-r * T) * b * cdf_nor(y - sT)
           : -S * std::exp(-q * T) * a * cdf_nor(-y) + K * std::exp(-r * T) * b * cdf_nor(-y + sT);
  return bs(call, S, K, T, r, q, s) - knock_in;
}

Kou1dLimInputs inputs(Option *o, double S, double K, double H, double Rb, double T, double sigma,
                      double lambda) {
  Kou1dLimInputs in{};
  in.S = S;
  in.r = 0.05;
  in.d = 0.01;
  in.sigma = sigma;
  in.lambda = lambda;
  in.eta1 = 50;
  in.eta2 = 25;
  in.p = 0.6;
  in.T = T;
  in.H = H;
  in.Rb = Rb;
  in.payoff = o->OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  in.payoff->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  in.up = o->OptionParams[LIM_UP].Vvalue.V_INT;
  return in;
}

TEST_F(Kou1dLim, RegisteredAndOfferedToPlainEuropeanOptions) {
  const char *names[] = {"AP_FastWHBar_Kou",   "FD_ImpExpDownOut",  "FD_ImpExpUpOut",
                         "AP_Kou_Barrier_Out", "AP_Kou_Barrier_In", "MC_Kou_Out_LRM",
                         "MC_Kou_In_LRM",      "MC_WHBar_Kou"};
  for (const char *name : names) EXPECT_NE(find_method(KOU1D_LIM_methods, name), nullptr) << name;
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  const Offer offers[] = {{&KOU1D_LIM_AP_Kou_Out, &LIM_PutDownOutEuro, true},
                          {&KOU1D_LIM_AP_Kou_Out, &LIM_PutDownInEuro, false},
                          {&KOU1D_LIM_AP_Kou_Out, &LIM_PutDownOutAmer, false},
                          {&KOU1D_LIM_AP_Kou_Out, &LIM_ParisianPutDownOutEuro, false},
                          {&KOU1D_LIM_AP_Kou_In, &LIM_CallUpInEuro, true},
                          {&KOU1D_LIM_AP_Kou_In, &LIM_CallUpOutEuro, false},
                          {&KOU1D_LIM_MC_Kou_In_LRM, &LIM_CallUpInEuro, true},
                          {&KOU1D_LIM_MC_Kou_Out_LRM, &LIM_CallUpInEuro, false},
                          {&KOU1D_LIM_MC_mcwhout_kou, &LIM_CallUpOutEuro, true},
                          {&KOU1D_LIM_MC_mcwhout_kou, &LIM_CallUpInEuro, false},
                          {&KOU1D_LIM_AP_fastwhdownout_kou, &LIM_PutUpOutEuro, true},
                          {&KOU1D_LIM_AP_fastwhdownout_kou, &LIM_PutUpOutAmer, false}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &KOU1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
}

// Knock-out plus knock-in without rebate is the European option, for each
// payoff and barrier side; with 28 jumps a year too, 21 likely jumps over
// the nine months (a terminal series cut at 20 terms lost a large part of
// the probability there).
TEST_F(Kou1dLim, OutPlusInIsEuropean) {
  struct Case {
    Option *out, *in, *euro;
    double K, H, T, lambda;
  };
  const Case cases[] = {
      {&LIM_CallDownOutEuro, &LIM_CallDownInEuro, &STD_CallEuro, 100, 90, 0.25, 7},
      {&LIM_PutUpOutEuro, &LIM_PutUpInEuro, &STD_PutEuro, 100, 110, 0.25, 7},
      {&LIM_CallUpOutEuro, &LIM_CallUpInEuro, &STD_CallEuro, 95, 115, 0.25, 7},
      {&LIM_PutDownOutEuro, &LIM_PutDownInEuro, &STD_PutEuro, 105, 92, 0.25, 7},
      {&LIM_CallDownOutEuro, &LIM_CallDownInEuro, &STD_CallEuro, 100, 90, 0.75, 28}};
  for (const Case &c : cases) {
    const double T = c.T;
    model("Intensity of Jump Lambda") = c.lambda;
    set(c.out, c.K, c.H, 0, T);
    set(c.in, c.K, c.H, 0, T);
    set_std(c.euro, c.K, T);
    const Outcome out = run(KOU1D_LIM_AP_Kou_Out, c.out), in = run(KOU1D_LIM_AP_Kou_In, c.in);
    const Outcome eu = run(KOU1D_STD_AP_Kou_Eu, c.euro);
    ASSERT_EQ(out.status, 0) << c.out->Name << " T " << T;
    ASSERT_EQ(in.status, 0) << c.in->Name << " T " << T;
    EXPECT_NEAR(out.price + in.price, eu.price, 1e-6) << c.out->Name << " T " << T;
    EXPECT_GT(out.price, 0.0) << c.out->Name << " T " << T;
    EXPECT_GT(in.price, 0.0) << c.in->Name << " T " << T;
    // The forward-difference deltas add up to the European delta at the
    // shifted spot's mid-point.
    EXPECT_NEAR(out.delta + in.delta, eu.delta, 0.01) << c.out->Name;
  }
}

// At the default one-year maturity the closed form, the fast Wiener-Hopf
// grid and the Wiener-Hopf Monte Carlo agree. (The closed form integrates
// the first-passage density in steps of 0.01 year: over short maturities
// near the barrier it drifts, e.g. 0.594 against 0.528 for a put of strike
// 105 below 92 over three months, where both grid methods give 0.53.)
TEST_F(Kou1dLim, ClosedFormAgreesWithWienerHopfAtTheDefaults) {
  set(&LIM_PutDownOutEuro, 100, 90, 10, 1);
  const Outcome ap = run(KOU1D_LIM_AP_Kou_Out, &LIM_PutDownOutEuro);
  const Outcome wh = run(KOU1D_LIM_AP_fastwhdownout_kou, &LIM_PutDownOutEuro);
  ASSERT_EQ(ap.status, 0);
  ASSERT_EQ(wh.status, 0);
  // 7.3192 against 7.3013 (first order in the 100 time steps).
  EXPECT_NEAR(ap.price, wh.price, 0.03);
  EXPECT_NEAR(ap.delta, wh.delta, 0.005);
}

// The Wiener-Hopf grid holds the law of the log-price over the maturity:
// over three years the down-and-out call with its rebate of 10 agrees with
// refined finite differences (20.7128 and 20.7144 at steps 0.0005 and 0.001
// with 400 and 1600 dates; cut at the default reach it was 20.538), and
// over five years, where the damped grid cannot hold the law, the method
// refuses (it priced 20.46 against 22.40).
TEST_F(Kou1dLim, FastWienerHopfBarrierOverLongMaturities) {
  set(&LIM_CallDownOutEuro, 100, 90, 10, 3);
  const Outcome wh = run(KOU1D_LIM_AP_fastwhdownout_kou, &LIM_CallDownOutEuro);
  ASSERT_EQ(wh.status, 0);
  EXPECT_NEAR(wh.price, 20.714, 0.05);
  set(&LIM_CallDownOutEuro, 100, 90, 10, 5);
  testing::internal::CaptureStdout();
  const Outcome refused = run(KOU1D_LIM_AP_fastwhdownout_kou, &LIM_CallDownOutEuro);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused.status, COMPUTATION_FAILED) << refused.price;
  EXPECT_NE(said.find("more than the damped grid of the method can hold"), std::string::npos);
}

// Without jumps the first-passage closed forms are the Black-Scholes barrier
// formulas, to the accuracy of the first-passage quadrature (10.4895 against
// 10.4775 and 6.4752 against 6.4610 here).
TEST_F(Kou1dLim, WithoutJumpsTheClosedFormsAreBlackScholes) {
  struct Case {
    Option *o;
    bool call;
    double K, H;
  };
  const Case cases[] = {{&LIM_CallDownOutEuro, true, 100, 85},
                        {&LIM_PutUpOutEuro, false, 100, 115}};
  for (const Case &c : cases) {
    const double S = 100, T = 1, sigma = 0.25;
    const Kou1dLimInputs in = inputs(c.o, S, c.K, c.H, 0, T, sigma, 0.0);
    long double v = 0;
    ASSERT_EQ(kou_barrier_value(in, false, S, &v), 0);
    EXPECT_NEAR(static_cast<double>(v), bs_knock_out(c.call, S, c.K, c.H, T, 0.05, 0.01, sigma),
                0.02)
        << c.o->Name;
  }
}

// A rebate paid at the touch is worth Rb times the discounted first-passage
// probability, whatever the strike; a knock-in rebate is Rb e^(-rT) times
// the probability of never reaching the barrier.
TEST_F(Kou1dLim, RebatesAreDiscountedFirstPassageProbabilities) {
  const double S = 100, H = 90, T = 0.25, Rb = 7;
  std::vector<double> rebate_value;
  for (double K : {95.0, 105.0}) {
    const Kou1dLimInputs with = inputs(&LIM_CallDownOutEuro, S, K, H, Rb, T, 0.3, 7);
    Kou1dLimInputs without = with;
    without.Rb = 0;
    long double a = 0, b = 0;
    ASSERT_EQ(kou_barrier_value(with, false, S, &a), 0);
    ASSERT_EQ(kou_barrier_value(without, false, S, &b), 0);
    rebate_value.push_back(static_cast<double>(a - b));
  }
  EXPECT_NEAR(rebate_value[0], rebate_value[1], 1e-12);
  // The first-passage probability of the mirrored log-price under the
  // pricing measure, from the Laplace kit: e^(-rT) Rb (1 - P(tau <= T)) is
  // the knock-in rebate.
  const Kou1dLimInputs in = inputs(&LIM_CallDownInEuro, S, 100, H, Rb, T, 0.3, 7);
  Kou1dLimInputs zero = in;
  zero.Rb = 0;
  long double a = 0, b = 0;
  ASSERT_EQ(kou_barrier_value(in, true, S, &a), 0);
  ASSERT_EQ(kou_barrier_value(zero, true, S, &b), 0);
  const long double p = 0.6, q = 0.4, eta1 = 50, eta2 = 25, lambda = 7, sig = 0.3;
  const long double zeta = q * eta2 / (eta2 + 1) + p * eta1 / (eta1 - 1) - 1;
  const long double mu = 0.05L - 0.01L - sig * sig / 2 - lambda * zeta;
  const long double blk[8] = {-mu, sig, lambda, q, eta2, eta1, 0, std::log(S / H)};
  const double hit = static_cast<double>(psiM(blk, T));
  EXPECT_NEAR(static_cast<double>(a - b), Rb * std::exp(-0.05 * T) * (1 - hit), 1e-9);
  EXPECT_GT(hit, 0.05);
  // The knock-out rebate is below Rb times the undiscounted probability and
  // about its value discounted over the whole life (the first-passage
  // density is summed in steps of 0.01 year: 0.4 % under here).
  EXPECT_LT(rebate_value[0], Rb * hit);
  EXPECT_GT(rebate_value[0], 0.99 * Rb * hit * std::exp(-0.05 * T));
}

// A barrier at the spot, or an up barrier less than the delta's spot step
// above it, is a barrier already reached: the knock-out is worth its rebate,
// the knock-in the European option.
TEST_F(Kou1dLim, BarrierAtTheSpotIsAlreadyReached) {
  const double T = 0.25, Rb = 3;
  set(&LIM_PutDownOutEuro, 100, 100, Rb, T);
  const Outcome out = run(KOU1D_LIM_AP_Kou_Out, &LIM_PutDownOutEuro);
  ASSERT_EQ(out.status, 0);
  EXPECT_NEAR(out.price, Rb, 1e-12);
  set(&LIM_CallDownInEuro, 100, 100, 0, T);
  set_std(&STD_CallEuro, 100, T);
  const Outcome in = run(KOU1D_LIM_AP_Kou_In, &LIM_CallDownInEuro);
  ASSERT_EQ(in.status, 0);
  EXPECT_NEAR(in.price, run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro).price, 1e-9);
  set(&LIM_CallUpOutEuro, 95, 100.005, Rb, T);
  const Outcome near = run(KOU1D_LIM_AP_Kou_Out, &LIM_CallUpOutEuro);
  ASSERT_EQ(near.status, 0);
  EXPECT_TRUE(std::isfinite(near.delta));
  EXPECT_GT(near.price, 0.0);
}

// The grid Monte Carlo: with zero rebate the knock-out and knock-in values
// of each path add up to the vanilla value (one of them is 0), and their
// mean is the European price; the knock-out price and likelihood-ratio delta
// agree with the closed form within their error bounds.
TEST_F(Kou1dLim, GridMonteCarloSplitsTheVanillaAndMatchesTheClosedForm) {
  const double S = 100, K = 100, H = 90, T = 0.25;
  set(&LIM_CallDownOutEuro, K, H, 0, T);
  NumFunc_1 *payoff = LIM_CallDownOutEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double r = std::log(1.0512711), lambda = 7;
  std::vector<double> out, in;
  const long N = 20000;
  ASSERT_EQ(kou_barrier_lrm_paths(
                payoff,
                {.S = S,
                 .r = r,
                 .d = 0,
                 .sigma = 0.3,
                 .lambda = lambda,
                 .eta1 = 50,
                 .eta2 = 25,
                 .p = 0.6,
                 .t0 = 0.0},
                {.up = 0, .H = H, .Rb = 0, .T = T, .generator = 0, .n = 20, .N = N}, &out, &in),
            0);
  double sum = 0, sum2 = 0;
  int both = 0;
  for (long i = 0; i < N; i++) {
    if (out[i] != 0 && in[i] != 0) both++;
    const double v = out[i] + in[i];
    sum += v;
    sum2 += v * v;
  }
  EXPECT_EQ(both, 0);
  const double mean = sum / N, se = std::sqrt((sum2 / N - mean * mean) / (N - 1));
  set_std(&STD_CallEuro, K, T);
  const Outcome eu = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro);
  EXPECT_NEAR(mean, eu.price, 3 * se);

  set_long(KOU1D_LIM_MC_Kou_Out_LRM, "Number of discretization steps", 50);
  set_long(KOU1D_LIM_MC_Kou_Out_LRM, "N iterations", 20000);
  set(&LIM_PutDownOutEuro, 100, 90, 5, T);
  const Outcome mc = run(KOU1D_LIM_MC_Kou_Out_LRM, &LIM_PutDownOutEuro);
  const Outcome ap = run(KOU1D_LIM_AP_Kou_Out, &LIM_PutDownOutEuro);
  ASSERT_EQ(mc.status, 0);
  EXPECT_NEAR(mc.price, ap.price, 1.5 * mc.price_error + 0.02);
  EXPECT_NEAR(mc.delta, ap.delta, 1.5 * mc.delta_error + 0.01);
  // A down barrier within the monitoring shift below the spot is hit on
  // every path: the rebate at the start.
  set(&LIM_PutDownOutEuro, 100, 99.9, 5, T);
  const Outcome at = run(KOU1D_LIM_MC_Kou_Out_LRM, &LIM_PutDownOutEuro);
  ASSERT_EQ(at.status, 0);
  EXPECT_NEAR(at.price, 5.0, 1e-12);
  EXPECT_NEAR(at.price_error, 0.0, 1e-12);
}

// Without jumps the shifted discrete barrier approaches the continuous
// Black-Scholes barrier price.
TEST_F(Kou1dLim, GridMonteCarloWithoutJumpsIsTheContinuousBarrier) {
  set(&LIM_CallDownOutEuro, 100, 92, 0, 0.25);
  NumFunc_1 *payoff = LIM_CallDownOutEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  KouBarrierMcResult res{};
  ASSERT_EQ(kou_barrier_lrm(
                false, payoff,
                {.S = 100,
                 .r = 0.05,
                 .d = 0.0,
                 .sigma = 0.25,
                 .lambda = 0.0,
                 .eta1 = 50,
                 .eta2 = 25,
                 .p = 0.6,
                 .t0 = 0.0},
                {.up = 0, .H = 92, .Rb = 0, .T = 0.25, .generator = 0, .n = 100, .N = 20000}, &res),
            0);
  const double ref = bs_knock_out(true, 100, 100, 92, 0.25, 0.05, 0.0, 0.25);
  EXPECT_NEAR(res.price, ref, res.price_error * 1.5 + 0.02);
}

// With lambda T far below 1/1000 a few paths still draw jumps: their
// storage grows to the drawn count (the sanitizers watch the writes), and
// the price is the Black-Scholes one.
TEST_F(Kou1dLim, RareJumpsAreStored) {
  NumFunc_1 *payoff = LIM_PutUpOutEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  payoff->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  KouBarrierMcResult res{};
  ASSERT_EQ(kou_barrier_lrm(
                false, payoff,
                {.S = 100,
                 .r = 0.05,
                 .d = 0.0,
                 .sigma = 0.25,
                 .lambda = 2e-3,
                 .eta1 = 50,
                 .eta2 = 25,
                 .p = 0.6,
                 .t0 = 0.0},
                {.up = 1, .H = 130, .Rb = 0, .T = 0.25, .generator = 0, .n = 20, .N = 20000}, &res),
            0);
  EXPECT_NEAR(res.price, bs_knock_out(false, 100, 100, 130, 0.25, 0.05, 0, 0.25),
              1.5 * res.price_error);
  double price = 0, err = 0, delta = 0;
  NumFunc_1 *digit = STD_DigitEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  ASSERT_EQ(Kou_Mc_Digital_saddlepoint(digit, 0, 20000,
                                       Kou1dModelInputs{100, 0.05, 0, 0.25, 2e-3, 50, 25, 0.6, 0},
                                       0.25, &price, &err, &delta),
            0);
  EXPECT_GT(price, 0.0);
}

TEST_F(Kou1dLim, MonteCarloRefusesTooFewPathsOrSteps) {
  NumFunc_1 *payoff = LIM_CallDownOutEuro.OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1;
  KouBarrierMcResult res{};
  double price = 0, err = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      kou_barrier_lrm(false, payoff,
                      {.S = 100,
                       .r = 0.05,
                       .d = 0,
                       .sigma = 0.3,
                       .lambda = 7,
                       .eta1 = 50,
                       .eta2 = 25,
                       .p = 0.6,
                       .t0 = 0.0},
                      {.up = 0, .H = 90, .Rb = 0, .T = 1, .generator = 0, .n = 10, .N = 1}, &res),
      UNTREATED_CASE);
  EXPECT_EQ(
      kou_barrier_lrm(true, payoff,
                      {.S = 100,
                       .r = 0.05,
                       .d = 0,
                       .sigma = 0.3,
                       .lambda = 7,
                       .eta1 = 50,
                       .eta2 = 25,
                       .p = 0.6,
                       .t0 = 0.0},
                      {.up = 0, .H = 90, .Rb = 0, .T = 1, .generator = 0, .n = 0, .N = 100}, &res),
      UNTREATED_CASE);
  EXPECT_EQ(kou_wh_barrier_mc(true, 100,
                              {.S = 100,
                               .r = 0.05,
                               .d = 0,
                               .sigma = 0.3,
                               .lambda = 7,
                               .eta1 = 50,
                               .eta2 = 25,
                               .p = 0.6,
                               .t0 = 0.0},
                              {.up = 0, .H = 90, .Rb = 0, .T = 1, .generator = 0, .n = 10, .N = 1},
                              &price, &err),
            UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
}

// The Wiener-Hopf Monte Carlo: without periods each path is worth the
// discounted payoff at the spot; a barrier at the spot is reached in the
// first period; otherwise it agrees with the closed form.
TEST_F(Kou1dLim, WienerHopfMonteCarlo) {
  const double r = 0.05, T = 0.25, Rb = 4;
  double price = 0, err = 0;
  ASSERT_EQ(
      kou_wh_barrier_mc(false, 110,
                        {.S = 100,
                         .r = r,
                         .d = 0,
                         .sigma = 0.3,
                         .lambda = 7,
                         .eta1 = 50,
                         .eta2 = 25,
                         .p = 0.6,
                         .t0 = 0.0},
                        {.up = 0, .H = 90, .Rb = Rb, .T = T, .generator = 0, .n = 0, .N = 100},
                        &price, &err),
      0);
  EXPECT_NEAR(price, std::exp(-r * T) * 10, 1e-12);
  EXPECT_NEAR(err, 0.0, 1e-12);
  ASSERT_EQ(
      kou_wh_barrier_mc(true, 90,
                        {.S = 100,
                         .r = r,
                         .d = 0,
                         .sigma = 0.3,
                         .lambda = 7,
                         .eta1 = 50,
                         .eta2 = 25,
                         .p = 0.6,
                         .t0 = 0.0},
                        {.up = 1, .H = 100, .Rb = Rb, .T = T, .generator = 0, .n = 0, .N = 100},
                        &price, &err),
      0);
  EXPECT_NEAR(price, Rb, 1e-12);
  ASSERT_EQ(
      kou_wh_barrier_mc(true, 90,
                        {.S = 100,
                         .r = r,
                         .d = 0,
                         .sigma = 0.3,
                         .lambda = 7,
                         .eta1 = 50,
                         .eta2 = 25,
                         .p = 0.6,
                         .t0 = 0.0},
                        {.up = 0, .H = 100, .Rb = Rb, .T = T, .generator = 0, .n = 20, .N = 100},
                        &price, &err),
      0);
  EXPECT_NEAR(price, Rb * std::exp(-r * T / 20), 1e-12);

  set(&LIM_PutUpOutEuro, 100, 110, 3, T);
  KOU1D_LIM_MC_mcwhout_kou.Init(&KOU1D_LIM_MC_mcwhout_kou, nullptr);
  par_value<long>(KOU1D_LIM_MC_mcwhout_kou, "N iterations") = 20000;
  par_value<long>(KOU1D_LIM_MC_mcwhout_kou, "Number of discretization steps") = 100;
  const Outcome mc = run(KOU1D_LIM_MC_mcwhout_kou, &LIM_PutUpOutEuro);
  const Outcome ap = run(KOU1D_LIM_AP_Kou_Out, &LIM_PutUpOutEuro);
  ASSERT_EQ(mc.status, 0);
  EXPECT_NEAR(mc.price, ap.price, 1.5 * mc.price_error + 0.02);
}

// The Wiener-Hopf barrier pricer: a spot outside its grid is refused rather
// than priced 0; its parameters keep the values last stored in them.
TEST_F(Kou1dLim, FastWienerHopfOutOfRangeAndKeptParameters) {
  set(&LIM_CallDownOutEuro, 100, 20, 0, 0.25);
  testing::internal::CaptureStdout();
  const Outcome far = run(KOU1D_LIM_AP_fastwhdownout_kou, &LIM_CallDownOutEuro);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(far.status, COMPUTATION_FAILED);
  PricingMethod &met = KOU1D_LIM_AP_fastwhdownout_kou;
  met.Init(&met, nullptr);
  par_value<int>(met, "TimeStepNumber") = 37;
  met.init = 0;
  met.Init(&met, nullptr);
  EXPECT_EQ(par_value<int>(met, "TimeStepNumber"), 37);
  par_value<int>(met, "TimeStepNumber") = 100;
}

}  // namespace
