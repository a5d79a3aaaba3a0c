// Single-barrier pricing under Black-Scholes: the consistency check, the
// option checks of the closed forms, in-out parity against the vanilla
// price, deltas against differences of prices, and published values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Checks barrier option prices at two levels: the closed-form function called directly with
// numbers, and the option, model and method objects that reach it through their parameters. The
// direct tests compare it with an independently written vanilla formula, with price differences
// and with a table. The object tests write limits and dates into shared globals, which the fixture
// resets before each test, so they do not depend on run order.
double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes call (phi 1) or put (phi -1), written out here.
double vanilla(double phi, double S, double K, double tau, double r, double q, double sigma) {
  // Volatility over the remaining life; it divides below, so sigma and tau must be positive.
  const double s = sigma * std::sqrt(tau);
  const double d1 = (std::log(S / K) + (r - q) * tau) / s + s / 2;
  // One expression serves both types: phi -1 flips the signs and the normal arguments, giving K
  // e^(-r tau) N(-d2) - S e^(-q tau) N(-d1), with d2 = d1 - s.
  return phi *
         (S * std::exp(-q * tau) * ncdf(phi * d1) - K * std::exp(-r * tau) * ncdf(phi * (d1 - s)));
}

// Drops the delta, for the tests that need only prices to add or difference.
double price(Bs1dLimBarrierKind kind, double S, double K, double L, double R, double tau, double r,
             double q, double sigma) {
  double p = 0, d = 0;
  bs1d_lim_reiner_rubinstein(kind, S, K, L, R, tau, r, q, sigma, &p, &d);
  return p;
}

class Bs1dLim : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {LIM_family});
  }
  // Returns a reference into the global model, so tests assign through it and later calls see the
  // change.
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  // Checks the failure count here and hands the printed text back, so callers can compare messages
  // and their order.
  static std::string mix(Option *o, int expected_count) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(BS1D_LIM_ChkMix(o, &BS1D_model), expected_count);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Bs1dLim, ConsistencyCheckCountsAndNamesEachFailure) {
  // Defaults: down limit 90 below the spot 100.
  EXPECT_EQ(mix(&LIM_CallDownOutEuro, 0), "");
  limit(&LIM_CallDownOutEuro) = 100;  // at the spot: passes
  EXPECT_EQ(mix(&LIM_CallDownOutEuro, 0), "");
  limit(&LIM_CallDownOutEuro) = 101;
  EXPECT_EQ(mix(&LIM_CallDownOutEuro, 1), "Limit Down greater than spot!\n");
  // Unlike a limit at the spot, a date equal to the maturity fails. The limit is still 101, so
  // both failures count, the date's message first.
  model("Current Date") = 1;  // equal to the maturity
  EXPECT_EQ(mix(&LIM_CallDownOutEuro, 2),
            "Current date greater than maturity!\nLimit Down greater than spot!\n");
  // The date sits in the model both options share, so it goes back to 0 to leave the limit as the
  // up option's only failure.
  model("Current Date") = 0;
  limit(&LIM_CallUpOutEuro) = 99;
  EXPECT_EQ(mix(&LIM_CallUpOutEuro, 1), "Limit Up lower than spot!\n");
  limit(&LIM_CallUpOutEuro) = 100;
  EXPECT_EQ(mix(&LIM_CallUpOutEuro, 0), "");
  // A Parisian option is never refused for its limit.
  limit(&LIM_ParisianCallDownOutEuro) = 120;
  EXPECT_EQ(mix(&LIM_ParisianCallDownOutEuro, 0), "");
}

TEST_F(Bs1dLim, EachClosedFormAcceptsItsOneEuropeanOption) {
  const std::vector<std::pair<PricingMethod *, std::string>> methods = {
      {&BS1D_LIM_CF_CallDownIn, "CallDownInEuro"}, {&BS1D_LIM_CF_CallDownOut, "CallDownOutEuro"},
      {&BS1D_LIM_CF_CallUpIn, "CallUpInEuro"},     {&BS1D_LIM_CF_CallUpOut, "CallUpOutEuro"},
      {&BS1D_LIM_CF_PutDownIn, "PutDownInEuro"},   {&BS1D_LIM_CF_PutDownOut, "PutDownOutEuro"},
      {&BS1D_LIM_CF_PutUpIn, "PutUpInEuro"},       {&BS1D_LIM_CF_PutUpOut, "PutUpOutEuro"}};
  // The family array ends with a null pointer. Each method must return 0 for its own option's name
  // and nonzero for the rest.
  for (const auto &[met, accepted] : methods)
    for (Option **o = LIM_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &BS1D_model) == 0, accepted == (*o)->Name)
          << met->Name << " on " << (*o)->Name;
  for (const auto &[met, accepted] : methods)
    EXPECT_EQ(find_method(BS1D_LIM_methods, met->Name), met);
}

TEST_F(Bs1dLim, KnockInPlusKnockOutIsTheVanillaWithoutRebate) {
  const double S = 100, tau = 0.75, r = 0.06, q = 0.02, sigma = 0.3;
  struct Pair {
    Bs1dLimBarrierKind in, out;
    double phi, L;
  } pairs[] = {{BS1D_LIM_CALL_DOWN_IN, BS1D_LIM_CALL_DOWN_OUT, 1, 90},
               {BS1D_LIM_CALL_UP_IN, BS1D_LIM_CALL_UP_OUT, 1, 115},
               {BS1D_LIM_PUT_DOWN_IN, BS1D_LIM_PUT_DOWN_OUT, -1, 90},
               {BS1D_LIM_PUT_UP_IN, BS1D_LIM_PUT_UP_OUT, -1, 115}};
  // Without a rebate exactly one of the pair ends alive, so the sum is the vanilla. The strikes
  // fall below, on and above each limit: the up-and-out call struck at 130 over 115 is worthless,
  // leaving the knock-in the whole value.
  for (const Pair &p : pairs)
    for (double K : {70.0, 90.0, 100.0, 115.0, 130.0}) {
      const double sum = price(p.in, S, K, p.L, 0, tau, r, q, sigma) +
                         price(p.out, S, K, p.L, 0, tau, r, q, sigma);
      EXPECT_NEAR(sum, vanilla(p.phi, S, K, tau, r, q, sigma), 1e-10) << p.in << " K " << K;
    }
}

TEST_F(Bs1dLim, DeltaIsTheSpotDerivativeOfThePrice) {
  const double tau = 0.8, r = 0.05, q = 0.03, sigma = 0.25, R = 4;
  // Relies on the eight kinds being consecutive enum values, with these two as first and last.
  for (int k = BS1D_LIM_CALL_DOWN_IN; k <= BS1D_LIM_PUT_UP_OUT; k++) {
    const auto kind = static_cast<Bs1dLimBarrierKind>(k);
    const bool down = kind == BS1D_LIM_CALL_DOWN_IN || kind == BS1D_LIM_CALL_DOWN_OUT ||
                      kind == BS1D_LIM_PUT_DOWN_IN || kind == BS1D_LIM_PUT_DOWN_OUT;
    const double L = down ? 90 : 112, S = 101;
    for (double K : {85.0, 100.0, 120.0}) {  // both sides of the limit
      double p = 0, d = 0;
      bs1d_lim_reiner_rubinstein(kind, S, K, L, R, tau, r, q, sigma, &p, &d);
      // About 0.001, so both shifted spots stay between the limits 90 and 112 and the difference
      // does not straddle a barrier.
      const double h = 1e-5 * S;
      const double fd = (price(kind, S + h, K, L, R, tau, r, q, sigma) -
                         price(kind, S - h, K, L, R, tau, r, q, sigma)) /
                        (2 * h);
      EXPECT_NEAR(d, fd, 1e-6) << "kind " << k << " K " << K;
    }
  }
}

// The standard table of single-barrier values with rebate 3: S 100, T 0.5,
// r 0.08, cost of carry 0.04, volatility 0.25; barriers 95 (down) and 105
// (up); strikes 90, 100, 110.
TEST_F(Bs1dLim, PublishedValues) {
  struct Row {
    Bs1dLimBarrierKind kind;
    double L, values[3];
  } rows[] = {{BS1D_LIM_CALL_DOWN_OUT, 95, {9.0246, 6.7924, 4.8759}},
              {BS1D_LIM_CALL_DOWN_IN, 95, {7.7627, 4.0109, 2.0576}},
              {BS1D_LIM_CALL_UP_OUT, 105, {2.6789, 2.3580, 2.3453}},
              {BS1D_LIM_CALL_UP_IN, 105, {14.1112, 8.4482, 4.5910}},
              {BS1D_LIM_PUT_DOWN_OUT, 95, {2.2798, 2.2947, 2.6252}},
              {BS1D_LIM_PUT_DOWN_IN, 95, {2.9586, 6.5677, 11.9752}},
              {BS1D_LIM_PUT_UP_OUT, 105, {3.7760, 5.4932, 7.5187}},
              {BS1D_LIM_PUT_UP_IN, 105, {1.4653, 3.3721, 7.0846}}};
  // Same order as the columns of values.
  const double strikes[3] = {90, 100, 110};
  // The function takes a dividend yield, not a carry: 0.08 - 0.04 = 0.04. The tolerance just
  // exceeds the 5e-5 rounding of four-decimal values.
  for (const Row &row : rows)
    for (int j = 0; j < 3; j++)
      EXPECT_NEAR(price(row.kind, 100, strikes[j], row.L, 3, 0.5, 0.08, 0.04, 0.25), row.values[j],
                  6e-5)
          << "kind " << row.kind << " K " << strikes[j];
}

TEST_F(Bs1dLim, ComputeReadsTheOptionAndTheModel) {
  // Defaults: S 100, sigma 0.2, annual rate 10, limit 90, strike 100,
  // rebate 10, T 1; the limit and rebate are read at the current date.
  PricingMethod &met = BS1D_LIM_CF_CallDownOut;
  met.Init(&met, &LIM_CallDownOutEuro);
  ASSERT_EQ(met.Compute(LIM_CallDownOutEuro.OptionParams, BS1D_model.ModelParams, &met), 0);
  double p = 0, d = 0;
  // The annual rate of 10 percent becomes the continuous rate log(1.1), about 0.0953.
  bs1d_lim_reiner_rubinstein(BS1D_LIM_CALL_DOWN_OUT, 100, 100, 90, 10, 1, std::log(1.1), 0, 0.2, &p,
                             &d);
  EXPECT_DOUBLE_EQ(met.Res[RES_PRICE].Vvalue.V_DOUBLE, p);
  EXPECT_DOUBLE_EQ(met.Res[RES_DELTA].Vvalue.V_DOUBLE, d);
  // Leaves 1 - 0.25 = 0.75 to maturity; Compute must pick this up without another Init.
  model("Current Date") = 0.25;
  ASSERT_EQ(met.Compute(LIM_CallDownOutEuro.OptionParams, BS1D_model.ModelParams, &met), 0);
  bs1d_lim_reiner_rubinstein(BS1D_LIM_CALL_DOWN_OUT, 100, 100, 90, 10, 0.75, std::log(1.1), 0, 0.2,
                             &p, &d);
  EXPECT_DOUBLE_EQ(met.Res[RES_PRICE].Vvalue.V_DOUBLE, p);
}

}  // namespace
