// Merton jump-diffusion: the records and their place in the catalogue, the
// consistency checks, and the series closed forms against the Fourier
// method, Black-Scholes (no jumps), put-call parity and differences of
// prices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER1D/mer1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Model *models_a[];
extern Pricing *pricings_e[];

namespace {

class Mer1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER1D_model, {STD_family, LIM_family});
  }
  static double &model(const char *label) { return model_par<double>(MER1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(opt->OptionParams, MER1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
};

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Merton's call written out here and summed past the mode of the Poisson
// law until the weights fall below 1e-20: the call and its delta.
std::pair<double, double> merton_call(double S, double K, double T, double r, double d,
                                      double sigma, double lambda, double m, double v) {
  const double k = std::exp(m + v / 2) - 1, L = lambda * T;
  double price = 0, delta = 0;
  for (int n = 0; n < 100000; n++) {
    const double w = std::exp(-L + n * std::log(L > 0 ? L : 1) - std::lgamma(n + 1.0));
    const double s = std::sqrt(sigma * sigma * T + n * v);
    const double mu = (r - d - lambda * k) * T + n * (m + v / 2);
    const double d1 = (std::log(S / K) + mu + s * s / 2) / s;
    const double a = std::exp(-d * T - lambda * k * T + n * (m + v / 2));
    price += w * (S * a * ncdf(d1) - K * std::exp(-r * T) * ncdf(d1 - s));
    delta += w * a * ncdf(d1);
    if (L == 0 || (n > L && w < 1e-20)) break;
  }
  return {price, delta};
}

TEST_F(Mer1d, RegisteredWithItsMethods) {
  EXPECT_EQ(find_model(models_e_j, "MER1D"), &MER1D_model);
  EXPECT_EQ(find_model(models_a, "MER1D"), &MER1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "MER1D_STD"), &MER1D_STD_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "MER1D_LIM"), &MER1D_LIM_pricing);
  const char *names[] = {"CF_Call_Merton",
                         "CF_Put_Merton",
                         "AP_Carr_Mer",
                         "MC_Merton",
                         "MC_Privault",
                         "FD_ImpExp2",
                         "TR_MSS_MER",
                         "FD_AndersenAndreasen",
                         "FD_ImpExp",
                         "FD_Explicit",
                         "AP_STATICHEDGING_CARRWU"};
  for (const char *name : names) EXPECT_NE(find_method(MER1D_STD_methods, name), nullptr) << name;
  EXPECT_NE(find_method(MER1D_LIM_methods, "FD_ImpExpDownOut"), nullptr);
  EXPECT_NE(find_method(MER1D_LIM_methods, "FD_ImpExpUpOut"), nullptr);
  // Offered by option name.
  struct Offer {
    PricingMethod *met;
    Option *opt;
    int refused;
  };
  const Offer offers[] = {
      {&MER1D_STD_CF_Call_Merton, &STD_CallEuro, 0}, {&MER1D_STD_CF_Call_Merton, &STD_PutEuro, 1},
      {&MER1D_STD_CF_Call_Merton, &STD_CallAmer, 1}, {&MER1D_STD_CF_Put_Merton, &STD_PutEuro, 0},
      {&MER1D_STD_CF_Put_Merton, &STD_CallEuro, 1},  {&MER1D_STD_AP_Carr, &STD_CallEuro, 0},
      {&MER1D_STD_AP_Carr, &STD_PutEuro, 0},         {&MER1D_STD_AP_Carr, &STD_DigitEuro, 1},
      {&MER1D_STD_AP_Carr, &STD_PutAmer, 1}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &MER1D_model) != 0, o.refused != 0)
        << o.met->Name << " " << o.opt->Name;
}

TEST_F(Mer1d, NegativeIntensityOrJumpVarianceIsRefused) {
  EXPECT_EQ(chk_model_gen(1, nullptr, &MER1D_model), 0);
  model("Lambda") = 0;
  model("Variance of Jumps") = 0;
  EXPECT_EQ(chk_model_gen(1, nullptr, &MER1D_model), 0);
  testing::internal::CaptureStdout();
  model("Lambda") = -0.1;
  model("Variance of Jumps") = -0.01;
  EXPECT_NE(chk_model_gen(1, nullptr, &MER1D_model), 0);
  testing::internal::GetCapturedStdout();
}

TEST_F(Mer1d, ConsistencyChecksCountEachFailure) {
  auto mix_std = [](Option *o, int expected) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(MER1D_STD_ChkMix(o, &MER1D_model), expected);
    return testing::internal::GetCapturedStdout();
  };
  auto mix_lim = [](Option *o, int expected) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(MER1D_LIM_ChkMix(o, &MER1D_model), expected);
    return testing::internal::GetCapturedStdout();
  };
  auto limit = [](Option *o) -> double & {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  };
  EXPECT_EQ(mix_std(&STD_CallEuro, 0), "");
  limit(&LIM_CallDownOutEuro) = 100;  // at the spot: passes
  EXPECT_EQ(mix_lim(&LIM_CallDownOutEuro, 0), "");
  limit(&LIM_CallDownOutEuro) = 100.01;
  EXPECT_EQ(mix_lim(&LIM_CallDownOutEuro, 1), "Limit Down greater than spot!\n");
  limit(&LIM_PutUpOutEuro) = 99.99;
  EXPECT_EQ(mix_lim(&LIM_PutUpOutEuro, 1), "Limit Up lower than spot!\n");
  model("Current Date") = maturity(&STD_CallEuro);
  EXPECT_EQ(mix_std(&STD_CallEuro, 1), "Current date greater than maturity!\n");
  model("Current Date") = LIM_CallDownOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(mix_lim(&LIM_CallDownOutEuro, 2),
            "Current date greater than maturity!\nLimit Down greater than spot!\n");
}

TEST_F(Mer1d, WithoutJumpsEveryMethodIsBlackScholes) {
  // The series keeps only its first term; with the volatility of the
  // Fourier method's control its integrand vanishes.
  model("Lambda") = 0;
  const double sigmas[] = {0.2, 0.35};
  const double dividends[] = {0, 3};
  for (double sigma : sigmas)
    for (double D : dividends) {
      model("Volatility") = sigma;
      model("Annual Dividend Rate") = D;
      const double S = 100, K = 95, T = maturity(&STD_CallEuro);
      const double r = rate(model("Annual Interest Rate")), d = rate(D);
      strike(&STD_CallEuro) = K;
      strike(&STD_PutEuro) = K;
      double cp = 0, cd = 0, pp = 0, pd = 0;
      kova_cf_call_bs(S, K, T, r, d, sigma, &cp, &cd);
      kova_cf_put_bs(S, K, T, r, d, sigma, &pp, &pd);
      const Run call = run(MER1D_STD_CF_Call_Merton, &STD_CallEuro);
      const Run put = run(MER1D_STD_CF_Put_Merton, &STD_PutEuro);
      EXPECT_EQ(call.status, 0);
      EXPECT_NEAR(call.price, cp, 1e-12);
      EXPECT_NEAR(call.delta, cd, 1e-12);
      EXPECT_NEAR(put.price, pp, 1e-12);
      EXPECT_NEAR(put.delta, pd, 1e-12);
      // The control's volatility: the integrand vanishes.
      if (sigma == 0.2) {
        const Run fc = run(MER1D_STD_AP_Carr, &STD_CallEuro);
        const Run fp = run(MER1D_STD_AP_Carr, &STD_PutEuro);
        EXPECT_NEAR(fc.price, cp, 1e-12);
        EXPECT_NEAR(fc.delta, cd, 1e-12);
        EXPECT_NEAR(fp.price, pp, 1e-12);
        EXPECT_NEAR(fp.delta, pd, 1e-12);
      }
    }
}

struct JumpCase {
  double K, T, sigma, D, lambda, m, v;
};

// Jump intensities from the default to several jumps a year, jumps up and
// down, strikes in and out of the money, short and long maturities.
const JumpCase kCases[] = {
    {100, 1, 0.2, 0, 0.1, 0, 0.16},     {80, 0.5, 0.15, 2, 1.0, -0.1, 0.04},
    {120, 2, 0.25, 0, 3.0, 0.05, 0.01}, {100, 0.1, 0.3, 1, 0.5, -0.2, 0.09},
    {60, 1, 0.1, 0, 5.0, -0.05, 0.02},
};

TEST_F(Mer1d, SeriesAndFourierAgree) {
  for (const JumpCase &c : kCases) {
    model("Volatility") = c.sigma;
    model("Annual Dividend Rate") = c.D;
    model("Lambda") = c.lambda;
    model("Mean of Jumps") = c.m;
    model("Variance of Jumps") = c.v;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      strike(o) = c.K;
      maturity(o) = c.T;
    }
    const Run call = run(MER1D_STD_CF_Call_Merton, &STD_CallEuro);
    const Run put = run(MER1D_STD_CF_Put_Merton, &STD_PutEuro);
    const Run fc = run(MER1D_STD_AP_Carr, &STD_CallEuro);
    const Run fp = run(MER1D_STD_AP_Carr, &STD_PutEuro);
    const std::string at = "K " + std::to_string(c.K) + " lambda " + std::to_string(c.lambda);
    EXPECT_EQ(call.status | put.status | fc.status | fp.status, 0) << at;
    const double r = rate(model("Annual Interest Rate")), d = rate(c.D), S = 100;
    const auto [ref, ref_delta] = merton_call(S, c.K, c.T, r, d, c.sigma, c.lambda, c.m, c.v);
    // The Fourier sum and the method's series against the full series: the
    // method leaves out a Poisson mass below 1e-13, nothing visible.
    EXPECT_NEAR(fc.price, ref, 1e-6) << at;
    EXPECT_NEAR(fc.delta, ref_delta, 1e-7) << at;
    EXPECT_NEAR(call.price, ref, 1e-9) << at;
    EXPECT_NEAR(call.delta, ref_delta, 1e-11) << at;
    EXPECT_NEAR(fp.price, put.price, 1e-6) << at;
    // Parity: exact for the Fourier method, to rounding for the series.
    const double forward_gap = c.K * std::exp(-r * c.T) - S * std::exp(-d * c.T);
    EXPECT_NEAR(fp.price - fc.price, forward_gap, 1e-10) << at;
    EXPECT_NEAR(fc.delta - fp.delta, std::exp(-d * c.T), 1e-12) << at;
    EXPECT_NEAR(put.price - call.price, forward_gap, 1e-9) << at;
  }
}

TEST_F(Mer1d, SeriesDeltaIsTheSlopeOfItsPrice) {
  for (const JumpCase &c : kCases) {
    model("Volatility") = c.sigma;
    model("Annual Dividend Rate") = c.D;
    model("Lambda") = c.lambda;
    model("Mean of Jumps") = c.m;
    model("Variance of Jumps") = c.v;
    for (auto [met, o] : {std::pair{&MER1D_STD_CF_Call_Merton, &STD_CallEuro},
                          std::pair{&MER1D_STD_CF_Put_Merton, &STD_PutEuro}}) {
      strike(o) = c.K;
      maturity(o) = c.T;
      const double h = 1e-3;
      model("Spot") = 100 + h;
      const double up = run(*met, o).price;
      model("Spot") = 100 - h;
      const double down = run(*met, o).price;
      model("Spot") = 100;
      // The truncation point moves with nothing here (lambda T is fixed).
      EXPECT_NEAR(run(*met, o).delta, (up - down) / (2 * h), 1e-6) << met->Name << " " << c.K;
    }
  }
}

TEST_F(Mer1d, ManyJumpsKeepTheSeriesFinite) {
  // e^(-lambda T) underflows beyond lambda T ~ 745; small jumps keep the
  // total variance moderate so that the Fourier method stays a reference.
  model("Volatility") = 0.2;
  model("Mean of Jumps") = -0.001;
  model("Variance of Jumps") = 0.0001;
  for (double lambda : {800.0, 5000.0}) {
    model("Lambda") = lambda;
    const Run call = run(MER1D_STD_CF_Call_Merton, &STD_CallEuro);
    const Run put = run(MER1D_STD_CF_Put_Merton, &STD_PutEuro);
    const Run fc = run(MER1D_STD_AP_Carr, &STD_CallEuro);
    const double r = rate(model("Annual Interest Rate"));
    const auto [ref, ref_delta] = merton_call(100, 100, 1, r, 0, 0.2, lambda, -0.001, 0.0001);
    EXPECT_EQ(call.status | put.status, 0) << lambda;
    EXPECT_NEAR(fc.price, ref, 1e-6) << lambda;
    EXPECT_NEAR(call.price, ref, 1e-8) << lambda;
    EXPECT_NEAR(call.delta, ref_delta, 1e-10) << lambda;
    EXPECT_NEAR(put.price - call.price, 100 * std::exp(-r) - 100, 1e-8) << lambda;
  }
}

// Many jumps of the default size: the spot terms of the series follow a
// Poisson law of mean lambda T e^(m + v/2), away from lambda T, and are
// summed over their own range (the call at 1e6 jumps a year was 0 for a
// value of 100). The Fourier sum refuses a law its grid cannot carry
// (58.6 for 99.9997 at 500 jumps) and agrees where it can.
TEST_F(Mer1d, ManyLargeJumps) {
  const double r = rate(model("Annual Interest Rate"));
  for (double lambda : {40.0, 100.0, 500.0, 1e6}) {
    SCOPED_TRACE(lambda);
    model("Lambda") = lambda;
    const Run call = run(MER1D_STD_CF_Call_Merton, &STD_CallEuro);
    const Run put = run(MER1D_STD_CF_Put_Merton, &STD_PutEuro);
    ASSERT_EQ(call.status | put.status, 0);
    // At 1e6 jumps the log-weights are differences of numbers near 1e7:
    // their rounding leaves about 1e-9 of relative error.
    const double tol = lambda < 1e5 ? 1e-8 : 1e-6;
    EXPECT_NEAR(call.price - put.price, 100 - 100 * std::exp(-r), tol);
    if (lambda < 1e5) {
      const auto [ref, ref_delta] = merton_call(100, 100, 1, r, 0, 0.2, lambda, 0.0, 0.16);
      EXPECT_NEAR(call.price, ref, 1e-8);
      EXPECT_NEAR(call.delta, ref_delta, 1e-10);
    } else {
      EXPECT_NEAR(call.price, 100.0, tol);
      EXPECT_NEAR(call.delta, 1.0, tol / 100);
    }
    const Run fc = run(MER1D_STD_AP_Carr, &STD_CallEuro);
    if (lambda == 40.0) {
      EXPECT_EQ(fc.status, 0);
      EXPECT_NEAR(fc.price, call.price, 1e-4);
    } else {
      EXPECT_EQ(fc.status, COMPUTATION_FAILED);
    }
  }
  model("Lambda") = 500;
  EXPECT_NEAR(run(MER1D_STD_CF_Call_Merton, &STD_CallEuro).price, 99.9997, 1e-4);
  model("Lambda") = 100;
  EXPECT_NEAR(run(MER1D_STD_CF_Call_Merton, &STD_CallEuro).price, 96.343, 1e-3);
}

}  // namespace
