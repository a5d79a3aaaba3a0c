// American Monte Carlo methods at their default exercise dates, on the
// American call spread: without dividends it is exercised when the spot
// first reaches the cap, a boundary the Bermudan right on few dates crosses
// between dates and exercises late (7% low on 20 dates, a loss that falls
// like 1/sqrt(dates)). Path counts are reduced; the dates are the methods'
// own.
#include <gtest/gtest.h>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/mod/bs1d_harness.h"

namespace {

// The call spread 100/110 over one year at the model's defaults (spot 100,
// volatility 0.2, rate 10%): the up-and-out call with the cap paid at the
// hit, in closed form.
constexpr double kCallSpreadAmer = 7.322108;

using DefaultDatesTest = Bs1dHarness;

TEST_F(DefaultDatesTest, CallSpreadNearItsAmericanValue) {
  struct Case {
    PricingMethod *method;
    const char *paths;
    long n;
    double low, high;  // relative band around the American value
  };
  const Case cases[] = {
      // Regression policy, a little low on top of the dates. Each lower
      // bound fails on the method's previous, smaller date count (at these
      // paths: 200 dates 2.6% low, 50 dates 4.4% low, 20 dates 7.2% low).
      {&BS1D_STD_MC_LongstaffSchwartz, "N iterations", 5000, -0.025, 0.01},
      {&BS1D_STD_MC_MLSM_WANGCAFLISCH, "N Simulations", 20000, -0.035, 0.01},
      // Quantization on its 200 dates.
      {&BS1D_STD_MC_RandomQuantization, "N iterations", 10000, -0.045, 0.01},
  };
  for (const Case &c : cases) {
    reset({c.method});
    par_value<long>(c.method, c.paths) = c.n;
    const Run r = run(*c.method, &STD_CallSpreadAmer);
    ASSERT_EQ(r.status, 0) << c.method->Name;
    EXPECT_GT(r.price, (1 + c.low) * kCallSpreadAmer) << c.method->Name;
    EXPECT_LT(r.price, (1 + c.high) * kCallSpreadAmer) << c.method->Name;
  }
}

}  // namespace
