// The Heston bundling method against independent values at the model's
// defaults: without dividends the American call is the European call (its
// Fourier price 9.658413) whatever the number of dates; the put exercisable
// at T/2 and T against explicit finite differences in (ln S, V) with the
// same two exercise dates (0.9355 +- 0.001).
#include <cmath>

#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dBundlingAccuracy : public Hes1dHarness {
 protected:
  static NumFunc_1 *payoff(Option &o) { return o.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }
  // Direct and path estimators at the model's defaults, MERSENNE draws,
  // recursive bifurcation into 4 bundles, monomials of degree 2.
  static void price(Option &o, int dates, long paths, double *direct, double *path) {
    ASSERT_EQ(MCJainOosterlee({.S0 = 100.0,
                               .V0 = 0.01,
                               .r = std::log(1.1),
                               .q = 0.0,
                               .kappa = 2.0,
                               .theta = 0.01,
                               .xi = 0.2,
                               .rho = 0.5,
                               .T = 1.0,
                               .K = 100.0,
                               .call = payoff(o)->Compute == Call,
                               .dates = dates,
                               .M1 = paths,
                               .M2 = paths,
                               .generator = 6,
                               .order = 3,
                               .rule = 2,
                               .clusters = 8},
                              direct, path, nullptr),
              0);
  }
};

// The paths cross each period between dates in short steps: with one step
// per period the call came out 1.2% low at 10 dates and further off at 2.
TEST_F(Hes1dBundlingAccuracy, CallWithoutDividendsIsTheEuropeanCall) {
  const double european = 9.658413;
  for (int dates : {2, 10}) {
    double direct = 0, path = 0;
    price(STD_CallAmer, dates, 20000, &direct, &path);
    // Standard error of the paths' mean about 0.07.
    EXPECT_NEAR(path, european, 0.2) << dates;
    EXPECT_NEAR(direct, european, 0.2) << dates;
  }
}

// The direct estimator takes the larger of the exercise value and the
// continuation estimate at the first date: averaging the continuation
// estimate alone drops the right to exercise at T/2 and falls toward the
// European put (0.5675).
TEST_F(Hes1dBundlingAccuracy, TwoDatePutAgainstFiniteDifferences) {
  const double bermudan = 0.9355;
  double direct = 0, path = 0;
  price(STD_PutAmer, 2, 20000, &direct, &path);
  // Standard error about 0.01; the path estimator is a lower bound.
  EXPECT_NEAR(direct, bermudan, 0.04);
  EXPECT_NEAR(path, bermudan, 0.04);
}

}  // namespace
