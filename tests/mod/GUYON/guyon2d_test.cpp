// The particle Monte Carlo of GUYON2D: no step gives the intrinsic value,
// the default run is reproducible, and the price sits near the closed form
// of the put on the minimum with the volatilities and the correlation the
// calibration implies around the spots.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"
#include "mod/GUYON2D/guyon2d.h"
#include "opt/STD2D/STD2D.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Guyon2d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(GUYON2D_model, {STD2D_family});
    GUYON2D_STD2D_MC_Guyon2D.init = 0;
    GUYON2D_STD2D_MC_Guyon2D.Init(&GUYON2D_STD2D_MC_Guyon2D, &STD2D_PutMinimumEuro);
  }
};

TEST_F(Guyon2d, WithoutAStepThePriceIsTheIntrinsicValue) {
  struct Case {
    int f;
    double T, S1, S2, K, price;
  };
  for (const Case &c : {Case{12, 0.05, 90, 110, 100, 10}, Case{12, 0.05, 120, 95, 100, 5},
                        Case{12, 0.05, 90, 110, 80, 0}, Case{0, 1, 90, 110, 100, 10},
                        Case{12, -1, 0, 0, 100, 100}}) {
    double price = -1;
    EXPECT_EQ(MCGuyon2D(c.f, 100, 100, &price, c.S1, c.S2, c.K, c.T), 0);
    EXPECT_EQ(price, c.price) << "f " << c.f << " T " << c.T << " S1 " << c.S1;
  }
}

// The defaults: 10,001 particles over 12 steps, seeded, so two runs agree
// to the bit; only the put on the minimum is offered.
TEST_F(Guyon2d, DefaultRunIsReproducible) {
  PricingMethod &met = GUYON2D_STD2D_MC_Guyon2D;
  EXPECT_EQ(par_value<int>(met, "N Bins"), 100);
  EXPECT_EQ(par_value<int>(met, "Multiplier"), 100);
  double first = 0;
  for (int run = 0; run < 2; run++) {
    res_value<double>(met, "Price") = -1;
    ASSERT_EQ(met.Compute(STD2D_PutMinimumEuro.OptionParams, GUYON2D_model.ModelParams, &met), 0);
    if (run == 0) first = res_value<double>(met, "Price");
  }
  EXPECT_EQ(res_value<double>(met, "Price"), first);
  EXPECT_TRUE(std::isfinite(first) && first > 0 && first < 100);

  for (Option **o = STD2D_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &GUYON2D_model), *o == &STD2D_PutMinimumEuro ? 0 : 1) << (*o)->Name;
  EXPECT_EQ(GUYON2D_STD2D_pricing.ChkMix(&STD2D_ExchangeAmer, &GUYON2D_model), 0);
}

// Near S1 = S2 = 100 the local volatilities are almost flat (sigma_1 about
// 0.2495, sigma_2 about 0.3495, sigma_X near X = 1 about 0.225), so the
// calibrated correlation is close to rho = (s1^2 + s2^2 - sX^2)/(2 s1 s2).
// Under the simulation's measure S2 is driftless and S1 drifts at
// -s1 s2 rho: the closed form of the put on the minimum with those figures
// (no rate, S1 paying s1 s2 rho) is a reference up to the small variation
// of the volatilities.
TEST_F(Guyon2d, PriceIsNearTheFlatVolatilityClosedForm) {
  const double s1 = guyon2d_sigma1(100), s2 = guyon2d_sigma2(100), sx = guyon2d_sigma_ratio(1);
  const double rho = (s1 * s1 + s2 * s2 - sx * sx) / (2 * s1 * s2);
  struct Case {
    double S1, S2, K, T;
  };
  for (const Case &c : {Case{100, 100, 100, 1}, Case{100, 100, 90, 1}, Case{95, 105, 100, 0.5}}) {
    double price = 0, ref = 0, d1 = 0, d2 = 0;
    ASSERT_EQ(MCGuyon2D(12, 40, 50, &price, c.S1, c.S2, c.K, c.T), 0);
    PutMinAn({c.S1, c.S2, c.K, c.T, 0, s1 * s2 * rho, 0, s1, s2, rho}, &ref, &d1, &d2);
    EXPECT_NEAR(price, ref, 0.04 * ref) << "K " << c.K << " T " << c.T;
  }
}

TEST_F(Guyon2d, RefusesAZeroSecondSpot) {
  double price = -1;
  EXPECT_EQ(MCGuyon2D(12, 4, 10, &price, 100, 0, 100, 1), COMPUTATION_FAILED);
  EXPECT_EQ(MCGuyon2D(12, 4, 10, &price, 0, 100, 100, 1), 0);
  EXPECT_NEAR(price, 100, 1e-12);  // the first asset stays at 0
}

}  // namespace
