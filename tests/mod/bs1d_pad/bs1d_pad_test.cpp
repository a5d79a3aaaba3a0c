// Path-dependent pricing under Black-Scholes: the compatibility check, the
// four continuous lookback closed forms against an integral over the law of
// the running extreme (reflection principle), their deltas, the zero-carry
// forms, and the guards and fallback the Asian methods share.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Simpson's rule with n (even) intervals.
double simpson(const std::function<double(double)> &f, double a, double b, int n = 4000) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; i++) sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
  return sum * h / 3;
}

// X_t = ln(S_t/S) is a Brownian motion with drift nu and volatility sigma.
// P(max X over [0, T] > z) for z >= 0 and P(min X over [0, T] <= y) for y <= 0.
struct Extremes {
  double nu, sigma, T;
  double max_above(double z) const {
    const double s = sigma * std::sqrt(T);
    return ncdf((-z + nu * T) / s) +
           std::exp(2 * nu * z / (sigma * sigma)) * ncdf((-z - nu * T) / s);
  }
  double min_below(double y) const {
    const double s = sigma * std::sqrt(T);
    return ncdf((y - nu * T) / s) + std::exp(2 * nu * y / (sigma * sigma)) * ncdf((y + nu * T) / s);
  }
  // Integral of S e^x times the tail of the maximum over [from, infinity)
  // and times the law of the minimum over (-infinity, to]: the parts of
  // E[h(max X)] and E[g(min X)] beyond their value at 0 for payoffs that
  // follow S e^x past a point and are flat before it.
  double above(double S, double from) const {
    const double top = from + 12 * sigma * std::sqrt(T) + std::fabs(nu) * T;
    return simpson([&](double z) { return S * std::exp(z) * max_above(z); }, from, top);
  }
  double below(double S, double to) const {
    const double bottom = to - 12 * sigma * std::sqrt(T) - std::fabs(nu) * T;
    return simpson([&](double y) { return S * std::exp(y) * min_below(y); }, bottom, to);
  }
};

class Bs1dPad : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &running(Option *o) {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *o) {
    met.Init(&met, o);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  static std::string mix(Option *o, int expected_count) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(BS1D_PAD_ChkMix(o, &BS1D_model), expected_count);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Bs1dPad, CompatibilityCheck) {
  EXPECT_EQ(mix(&PAD_LookBackCallFixedEuro, 0), "");
  running(&PAD_LookBackCallFixedEuro) = 99;
  EXPECT_EQ(mix(&PAD_LookBackCallFixedEuro, 1), "Maximum lower than spot!\n");
  running(&PAD_LookBackPutFixedEuro) = 101;
  model("Current Date") = 1;
  EXPECT_EQ(mix(&PAD_LookBackPutFixedEuro, 2),
            "Current date greater than maturity!\nMinimum greater than spot!\n");
  model("Current Date") = 0;
  running(&PAD_AsianCallFixedEuro) = 1000;  // an average: no extreme to test
  EXPECT_EQ(mix(&PAD_AsianCallFixedEuro, 0), "");
}

TEST_F(Bs1dPad, ReviewedFixedCallValues) {
  // S = M = K = 100, T 1, annual interest 10, dividend 0, sigma 0.2.
  Run r = run(BS1D_PAD_CF_Fixed_CallLookBack, &PAD_LookBackCallFixedEuro);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, 21.318, 5e-4);
  running(&PAD_LookBackCallFixedEuro) = 110;
  r = run(BS1D_PAD_CF_Fixed_CallLookBack, &PAD_LookBackCallFixedEuro);
  EXPECT_NEAR(r.price, 22.472, 5e-4);
  EXPECT_NEAR(r.delta, 0.8757, 5e-5);
  // A spot above the running maximum is no error: 0 and 0.
  running(&PAD_LookBackCallFixedEuro) = 99;
  r = run(BS1D_PAD_CF_Fixed_CallLookBack, &PAD_LookBackCallFixedEuro);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.price, 0);
  EXPECT_EQ(r.delta, 0);
}

struct Case {
  double S, extreme, K, annual_r, annual_q, sigma, T;
};

// Each closed form against the same expectation computed from the law of
// the running extreme, for carries of both signs and zero.
TEST_F(Bs1dPad, ClosedFormsAgreeWithTheLawOfTheRunningExtreme) {
  const Case cases[] = {{100, 100, 100, 10, 0, 0.2, 1},
                        {95, 110, 100, 5, 8, 0.3, 0.5},
                        {100, 104, 90, 4, 4, 0.25, 2},
                        {120, 125, 130, 3, 1, 0.15, 1.5}};
  for (const Case &c : cases) {
    model("Spot") = c.S;
    model("Annual Interest Rate") = c.annual_r;
    model("Annual Dividend Rate") = c.annual_q;
    model("Volatility") = c.sigma;
    const double r = std::log(1 + c.annual_r / 100), q = std::log(1 + c.annual_q / 100);
    const Extremes law{r - q - c.sigma * c.sigma / 2, c.sigma, c.T};
    const double dr = std::exp(-r * c.T), dq = std::exp(-q * c.T), S = c.S, K = c.K;
    SCOPED_TRACE(testing::Message() << "S " << c.S << " extreme " << c.extreme << " r "
                                    << c.annual_r << " q " << c.annual_q);
    // Maximum-based: running maximum M = extreme >= S; minimum-based:
    // running minimum m <= S (the extreme mirrored below S).
    const double M = c.extreme, m = S * S / c.extreme;
    for (Option *o : {&PAD_LookBackCallFixedEuro, &PAD_LookBackPutFloatingEuro}) running(o) = M;
    for (Option *o : {&PAD_LookBackPutFixedEuro, &PAD_LookBackCallFloatingEuro}) running(o) = m;
    strike(&PAD_LookBackCallFixedEuro) = K;
    strike(&PAD_LookBackPutFixedEuro) = K;
    for (Option *o : {&PAD_LookBackCallFixedEuro, &PAD_LookBackPutFloatingEuro,
                      &PAD_LookBackPutFixedEuro, &PAD_LookBackCallFloatingEuro})
      o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = c.T;

    // E[(max(M, S e^Z) - K)^+], E[max(M, S e^Z)], E[(K - min(m, S e^Y))^+]
    // and E[min(m, S e^Y)].
    const double fixed_call = std::max(M - K, 0.0) + law.above(S, std::log(std::max(K, M) / S));
    const double e_max = M + law.above(S, std::log(M / S));
    const double fixed_put = std::max(K - m, 0.0) + law.below(S, std::log(std::min(K, m) / S));
    const double e_min = m - law.below(S, std::log(m / S));
    EXPECT_NEAR(run(BS1D_PAD_CF_Fixed_CallLookBack, &PAD_LookBackCallFixedEuro).price,
                dr * fixed_call, 2e-6);
    EXPECT_NEAR(run(BS1D_PAD_CF_Floating_PutLookBack, &PAD_LookBackPutFloatingEuro).price,
                dr * e_max - S * dq, 2e-6);
    EXPECT_NEAR(run(BS1D_PAD_CF_Fixed_PutLookBack, &PAD_LookBackPutFixedEuro).price, dr * fixed_put,
                2e-6);
    EXPECT_NEAR(run(BS1D_PAD_CF_Floating_CallLookBack, &PAD_LookBackCallFloatingEuro).price,
                S * dq - dr * e_min, 2e-6);
  }
}

TEST_F(Bs1dPad, DeltasAreSpotDerivativesAndZeroCarryIsTheLimit) {
  struct Item {
    PricingMethod *met;
    Option *opt;
    double extreme;
  } items[] = {{&BS1D_PAD_CF_Fixed_CallLookBack, &PAD_LookBackCallFixedEuro, 108},
               {&BS1D_PAD_CF_Fixed_PutLookBack, &PAD_LookBackPutFixedEuro, 93},
               {&BS1D_PAD_CF_Floating_CallLookBack, &PAD_LookBackCallFloatingEuro, 93},
               {&BS1D_PAD_CF_Floating_PutLookBack, &PAD_LookBackPutFloatingEuro, 108}};
  for (double annual_q : {0.0, 10.0, 13.0}) {  // 10: r = q exactly
    model("Annual Dividend Rate") = annual_q;
    for (const Item &it : items) {
      running(it.opt) = it.extreme;
      model("Spot") = 100;
      const Run at = run(*it.met, it.opt);
      const double h = 1e-5 * 100;
      model("Spot") = 100 + h;
      const double up = run(*it.met, it.opt).price;
      model("Spot") = 100 - h;
      const double down = run(*it.met, it.opt).price;
      model("Spot") = 100;
      EXPECT_NEAR(at.delta, (up - down) / (2 * h), 1e-6) << it.met->Name << " q " << annual_q;
    }
  }
  // The b = 0 forms are the limit of the general ones.
  for (const Item &it : items) {
    model("Annual Dividend Rate") = 10;
    const Run zero = run(*it.met, it.opt);
    model("Annual Dividend Rate") = 10.0001;
    const Run near = run(*it.met, it.opt);
    EXPECT_NEAR(zero.price, near.price, 1e-4) << it.met->Name;
    EXPECT_NEAR(zero.delta, near.delta, 1e-5) << it.met->Name;
  }
}

TEST_F(Bs1dPad, AsianGuardsAndTheAnalyticFallback) {
  Option *o = &PAD_AsianCallFixedEuro;
  double price = -1, delta = -1;
  Bs1dPadAsian eff{};
  // Before the window starts.
  path_par(o, "StartingDate") = 0.5;
  testing::internal::CaptureStdout();
  Bs1dPadInputs in = bs1d_pad_inputs(o->OptionParams, BS1D_model.ModelParams);
  EXPECT_EQ(bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, &price, &delta, &eff), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "T_0 < t_0, untreated case\n\n\n");
  EXPECT_EQ(price, -1);

  // Inside the window with a positive effective strike: compute.
  path_par(o, "StartingDate") = 0;
  model("Current Date") = 0.25;
  path_value(o) = 100;
  in = bs1d_pad_inputs(o->OptionParams, BS1D_model.ModelParams);
  EXPECT_EQ(bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, &price, &delta, &eff),
            BS1D_PAD_COMPUTE);
  EXPECT_DOUBLE_EQ(eff.g, 0.25);
  EXPECT_DOUBLE_EQ(eff.k_eff, 100 - 25);
  EXPECT_DOUBLE_EQ(eff.s_eff, 75);

  // A running average so high that the effective strike is negative: the
  // payoff is linear, priced by the discounted forward of the average.
  path_value(o) = 500;
  in = bs1d_pad_inputs(o->OptionParams, BS1D_model.ModelParams);
  testing::internal::CaptureStdout();
  EXPECT_EQ(bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &price, &delta, &eff), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FORMULE ANALYTIQUE\n\n\n");
  const double r = std::log(1.1), tau = 0.75, x = r * tau;
  EXPECT_NEAR(price, (75 * (std::exp(x) - 1) / x - (100 - 125)) * std::exp(-r * tau), 1e-12);
  EXPECT_NEAR(delta, 0.75 * (std::exp(x) - 1) / x * std::exp(-r * tau), 1e-12);
  // Equal rates: no growth factor.
  EXPECT_EQ(
      BS1D_PAD_Analytic_KemnaVorst_lib(in.payoff, &price, &delta, 75, -25, 0.25, 0.75, 0.05, 0.05),
      0);
  EXPECT_DOUBLE_EQ(price, 100 * std::exp(-0.05 * 0.75));
  // A put can only end out of the money.
  NumFunc_2 *put = PAD_AsianPutFixedEuro.OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2;
  EXPECT_EQ(BS1D_PAD_Analytic_KemnaVorst_lib(put, &price, &delta, 75, -25, 0.25, 0.75, 0.1, 0), 0);
  EXPECT_EQ(price, 0);
  EXPECT_EQ(delta, 0);
}

}  // namespace
