// Double-barrier pricing under Black-Scholes: the consistency check, the
// option checks, in-out parity, the Kunitomo-Ikeda series against the
// eigenfunction expansion of the killed transition density, and the Laplace
// inversion against the series.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Composite Simpson rule over n equal steps. The weights 4, 2, 4 alternate from the first inner
// node, so n has to be even for the pattern to close. An empty interval (a == b) gives h = 0 and
// returns 0, which killed_value relies on when the strike is at or beyond a limit.
double simpson(const std::function<double(double)> &f, double a, double b, int n = 2000) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; i++) sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
  return sum * h / 3;
}

// Value of a payoff paid at T when ln S stays inside (ln L, ln U): the
// density of a Brownian motion with drift killed at both ends, as a sine
// series, integrated against the payoff on both sides of the strike.
double killed_value(bool call, double S, double K, double L, double U, double T, double r, double q,
                    double sigma) {
  // nu is the drift of ln S under the pricing measure; l, u and w are the two log limits and the
  // width between them.
  const double nu = r - q - sigma * sigma / 2, l = std::log(L), u = std::log(U), w = u - l;
  const double x = std::log(S), var = sigma * sigma;
  auto density = [&](double y) {
    double sum = 0;
    // Terms die off like exp(-k^2). With limits 90 and 110, sigma 0.2 and T = 1 the exponent is
    // about -4.9 for k = 1 and -19.6 for k = 2, so 200 terms leave no visible truncation.
    for (int k = 1; k <= 200; k++)
      sum += std::exp(-var * k * k * M_PI * M_PI * T / (2 * w * w)) *
             std::sin(k * M_PI * (x - l) / w) * std::sin(k * M_PI * (y - l) / w);
    // The exponential factor turns the driftless killed density into the one with drift nu, and 2
    // / w normalises the sine functions on an interval of width w.
    return std::exp(nu * (y - x) / var - nu * nu * T / (2 * var)) * 2 / w * sum;
  };
  auto payoff = [&](double y) {
    return call ? std::max(std::exp(y) - K, 0.0) : std::max(K - std::exp(y), 0.0);
  };
  auto f = [&](double y) { return payoff(y) * density(y); };
  // The strike is clamped into [l, u] so that the payoff's kink falls on an end of an integral,
  // where it does not spoil Simpson's accuracy. With K = 85 and L = 90, k becomes l and the first
  // integral is empty.
  const double k = std::min(std::max(std::log(K), l), u);
  return std::exp(-r * T) * (simpson(f, l, k) + simpson(f, k, u));
}

// The model and the options are global objects that the tests write into directly, so each test
// depends on SetUp to restore them.
class Bs1dDoublim : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {DOUBLIM_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  // Returns a reference into the payoff's own parameter, so assigning to it changes the strike
  // that the next run prices.
  static double &strike(Option *o) {
    return o->OptionParams[DOUBLIM_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[DOUBLIM_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  // The results are marked between Init and Compute, so the values read back afterwards can be
  // told from leftovers of an earlier run.
  static Run run(PricingMethod &met, Option *o) {
    met.Init(&met, o);
    mark_results(met);
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), result_or(met, "Delta")};
  }
  static std::string mix(Option *o, int expected_count) {
    testing::internal::CaptureStdout();
    // A non-fatal check is needed here: the function returns a value, and the capture must still
    // be ended after a mismatch.
    EXPECT_EQ(BS1D_DOUBLIM_ChkMix(o, &BS1D_model), expected_count);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Bs1dDoublim, ConsistencyCheck) {
  Option *o = &DOUBLIM_DoubleCallOutEuro;  // limits 90 and 110, spot 100
  EXPECT_EQ(mix(o, 0), "");
  // A limit equal to the spot is accepted, since the check only reports a limit strictly on the
  // wrong side.
  doublim_lower(o) = 100;
  doublim_upper(o) = 100;  // both limits on the spot
  EXPECT_EQ(mix(o, 0), "");
  doublim_lower(o) = 105;  // lower above upper, spot between
  doublim_upper(o) = 95;
  EXPECT_EQ(mix(o, 2), "Limit Down greater than spot!\nLimit Up lower than spot!\n");
  model("Current Date") = 1;
  EXPECT_EQ(mix(o, 3),
            "Current date greater than maturity!\nLimit Down greater than spot!\n"
            "Limit Up lower than spot!\n");
  // The date is still 1 from the step above. The Parisian option gets the date message alone,
  // although its limits lie on the wrong sides of the spot in the same way.
  Option *parisian = &DOUBLIM_ParisianDoubleCallOutEuro;
  doublim_lower(parisian) = 105;
  doublim_upper(parisian) = 95;
  EXPECT_EQ(mix(parisian, 1), "Current date greater than maturity!\n");
}

TEST_F(Bs1dDoublim, OptionChecks) {
  // Each method is paired with the name of the single option in the family that it accepts.
  const std::pair<PricingMethod *, std::string> methods[] = {
      {&BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, "DoubleCallOutEuro"},
      {&BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, "DoublePutOutEuro"},
      {&BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda, "DoubleCallInEuro"},
      {&BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda, "DoublePutInEuro"},
      {&BS1D_DOUBLIM_AP_Out_Laplace, "DoubleCallOutEuro"}};
  for (const auto &[met, accepted] : methods)
    for (Option **o = DOUBLIM_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &BS1D_model) == 0, accepted == (*o)->Name)
          << met->Name << " on " << (*o)->Name;
  // A rebate the closed forms do not pay refuses them all.
  Option *o = &DOUBLIM_DoubleCallOutEuro;
  // This option was accepted by the call-out series and the Laplace method above, so for those two
  // the flag alone turns acceptance into refusal.
  o->OptionParams[DOUBLIM_REBATE_FLAG].Vvalue.V_INT = 0;
  for (const auto &m : methods) EXPECT_NE(m.first->ChkOpt(o, &BS1D_model), 0) << m.first->Name;
}

TEST_F(Bs1dDoublim, SeriesAgreesWithTheKilledDensityAndParityHolds) {
  struct Case {
    double S, K, L, U, annual_r, annual_q, sigma, T;
  } cases[] = {{100, 100, 90, 110, 10, 0, 0.2, 1},
               {100, 95, 80, 130, 5, 3, 0.3, 0.5},
               // Strikes beyond a limit: the payoff is integrated over the
               // part of (L, U) where it is positive.
               {100, 85, 90, 115, 6, 2, 0.3, 0.75},
               {100, 120, 90, 115, 6, 2, 0.3, 0.75},
               {105, 110, 70, 140, 2, 6, 0.25, 2}};
  for (const Case &c : cases) {
    model("Spot") = c.S;
    model("Annual Interest Rate") = c.annual_r;
    model("Annual Dividend Rate") = c.annual_q;
    model("Volatility") = c.sigma;
    // The model holds annual rates in percent, while the formulas take continuous ones: 10 becomes
    // ln(1.1), about 0.0953.
    const double r = std::log(1 + c.annual_r / 100), q = std::log(1 + c.annual_q / 100);
    SCOPED_TRACE(testing::Message() << "K " << c.K << " L " << c.L << " U " << c.U);
    // The four runs below each price their own option, so the case is written into the whole
    // family.
    for (Option **o = DOUBLIM_family; *o != nullptr; o++) {
      strike(*o) = c.K;
      doublim_lower(*o) = c.L;
      doublim_upper(*o) = c.U;
      (*o)->OptionParams[DOUBLIM_MATURITY].Vvalue.V_DOUBLE = c.T;
    }
    const Run call_out = run(BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, &DOUBLIM_DoubleCallOutEuro);
    const Run put_out = run(BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, &DOUBLIM_DoublePutOutEuro);
    const Run call_in = run(BS1D_DOUBLIM_CF_CallIn_KunitomoIkeda, &DOUBLIM_DoubleCallInEuro);
    const Run put_in = run(BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda, &DOUBLIM_DoublePutInEuro);
    EXPECT_NEAR(call_out.price, killed_value(true, c.S, c.K, c.L, c.U, c.T, r, q, c.sigma), 1e-7);
    EXPECT_NEAR(put_out.price, killed_value(false, c.S, c.K, c.L, c.U, c.T, r, q, c.sigma), 1e-7);
    double call = 0, put = 0, d = 0;
    kova_cf_call_bs(c.S, c.K, c.T, r, q, c.sigma, &call, &d);
    kova_cf_put_bs(c.S, c.K, c.T, r, q, c.sigma, &put, &d);
    // A path either touches a limit or stays inside, so the in and out prices add up to the plain
    // option, here up to rounding.
    EXPECT_NEAR(call_in.price + call_out.price, call, 1e-12);
    EXPECT_NEAR(put_in.price + put_out.price, put, 1e-12);
    EXPECT_DOUBLE_EQ(BS1D_DOUBLIM_Boundary_lib(
                         DOUBLIM_DoublePutInEuro.OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1,
                         c.S, c.T, r, q, c.sigma),
                     put);
  }
  // The series functions leave the delta at 0.
  Option *o = &DOUBLIM_DoubleCallOutEuro;
  // Delta starts at 7 so that reading 0 afterwards proves the function wrote it. The payoff still
  // carries the last case's strike, 110.
  double price = 0, delta = 7;
  const Bs1dDoublimInputs in{.S = 100,
                             .sigma = 0.2,
                             .r = 0.05,
                             .q = 0,
                             .t = 0,
                             .T = 1,
                             .payoff = o->OptionParams[DOUBLIM_PAYOFF].Vvalue.V_NUMFUNC_1,
                             .rebate = o->OptionParams[DOUBLIM_REBATE].Vvalue.V_NUMFUNC_1,
                             .lower = o->OptionParams[DOUBLIM_LOWER_LIMIT].Vvalue.V_NUMFUNC_1,
                             .upper = o->OptionParams[DOUBLIM_UPPER_LIMIT].Vvalue.V_NUMFUNC_1,
                             .in = 0,
                             .parisian = 0,
                             .two_step = 0,
                             .rebate_flag = 1,
                             .american = 0};
  BS1D_DOUBLIM_CallOut_KunitomoIkeda_91_lib(in, &price, &delta);
  EXPECT_EQ(delta, 0);
  EXPECT_GT(price, 0);
}

TEST_F(Bs1dDoublim, LaplaceInversionAgreesWithTheSeries) {
  // Strikes on both sides of the spot and on it, with the model left at its defaults.
  for (double K : {95.0, 100.0, 105.0}) {
    strike(&DOUBLIM_DoubleCallOutEuro) = K;
    const Run series = run(BS1D_DOUBLIM_CF_CallOut_KunitomoIkeda, &DOUBLIM_DoubleCallOutEuro);
    const Run laplace = run(BS1D_DOUBLIM_AP_Out_Laplace, &DOUBLIM_DoubleCallOutEuro);
    ASSERT_EQ(laplace.status, 0);
    EXPECT_NEAR(laplace.price, series.price, 1e-4) << K;
    EXPECT_NEAR(laplace.delta, series.delta, 1e-3) << K;
  }
  // The transform is exported as a function of a complex argument.
  const dcomplex f = fnRf_3(Complex(5, 1), 0.1, 0.1, 1, -0.5);
  EXPECT_TRUE(std::isfinite(f.r) && std::isfinite(f.i));
}

}  // namespace
