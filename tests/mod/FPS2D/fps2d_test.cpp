// The FPS2D finite differences: the grid covers the factors and puts the
// current state on a node, inputs the grid cannot hold are refused, calls
// and puts keep parity, with frozen factors the price approaches
// Black-Scholes as the grid is refined, and with moving factors it agrees
// with a Monte Carlo of the model.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

// The model's defaults in continuous rates.
const Fps2dParams kDefaults{100,  std::log(1.1), 0,    1,    -1,   -1,   0.8, 0.5,
                            0.01, 100,           -0.8, -0.8, -0.2, -0.2, 0};

// The grid covers each factor's start and mean with four standard
// deviations of the factor at T to either side, and puts the current state
// on a node.
TEST(Fps2dGridTest, CoversTheFactorsWithTheCurrentStateOnANode) {
  Fps2dGrid g{};
  // An even count is raised to odd: 40 gives the grid of 41.
  for (int n : {41, 40}) {
    ASSERT_EQ(fps2d_grid(161, n, 7, kDefaults, 100, &g), 0);
    EXPECT_EQ(g.n_y, 41u);
    EXPECT_NEAR(g.x_min + g.i_S * g.h_x, 100.0, 1e-9);
    EXPECT_NEAR(g.y_min + g.i_Y * g.h_y, -1.0, 1e-9);
    EXPECT_NEAR(g.z_min + g.i_Z * g.h_z, -1.0, 1e-9);
    // The fast factor is stationary by T: sd 0.8 about its mean -0.8.
    EXPECT_NEAR(g.y_min, -1 - 4 * 0.8, 1e-6);
    EXPECT_GE(g.y_max, -0.8 + 4 * 0.8 - 1e-9);
    // The slow one moves by 0.5 sqrt(1 - e^-0.02) over the year.
    const double sd_z = 0.5 * std::sqrt(-std::expm1(-0.02));
    EXPECT_NEAR(g.z_min, -1 - 4 * sd_z, 1e-9);
    EXPECT_GE(g.z_max, -0.8 + 4 * sd_z - 1e-9);
    EXPECT_LT(g.x_min, 50.0);
    EXPECT_GT(g.x_max, 200.0);
  }
  // Factors above their means, a spot and a strike far apart.
  Fps2dParams p = kDefaults;
  p.S0 = 80;
  p.Y0 = -0.3;
  p.Z0 = -0.5;
  ASSERT_EQ(fps2d_grid(81, 15, 11, p, 150, &g), 0);
  EXPECT_NEAR(g.x_min + g.i_S * g.h_x, 80.0, 1e-9);
  EXPECT_NEAR(g.y_min + g.i_Y * g.h_y, -0.3, 1e-9);
  EXPECT_NEAR(g.z_min + g.i_Z * g.h_z, -0.5, 1e-9);
  EXPECT_GT(g.x_max, 150.0);
}

// Counts too small to hold the current state as an interior node, and
// inputs outside their domain, are refused with an error index.
TEST(Fps2dGridTest, RefusesWhatTheGridCannotHold) {
  Fps2dGrid g{};
  EXPECT_EQ(fps2d_grid(1, 31, 31, kDefaults, 100, &g), 1);
  EXPECT_EQ(fps2d_grid(3, 31, 31, kDefaults, 100, &g), 1);  // no spot neighbours
  EXPECT_EQ(fps2d_grid(31, 3, 31, kDefaults, 100, &g), 1);  // Y0 on the first node
  InitErrorMsg();
  double price = -777, delta = -777;
  Fps2dParams bad = kDefaults;
  bad.sigma_Y = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(FDNataliniBrianiFPS2D(1, 100, 11, 11, 11, bad, &price, &delta), COMPUTATION_FAILED);
  bad = kDefaults;
  bad.rho12 = 1.5;
  EXPECT_EQ(FDNataliniBrianiFPS2D(1, 100, 11, 11, 11, bad, &price, &delta), COMPUTATION_FAILED);
  EXPECT_EQ(FDNataliniBrianiFPS2D(1, 100, 3, 11, 11, kDefaults, &price, &delta),
            COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(price, -777);
}

// Nearly frozen factors (slow reversion to their current values, small
// volatilities): a Black-Scholes model of volatility e^(Y0 + Z0). The error
// shrinks at second order as the spot grid is refined (measured 0.153 and
// 0.037); calls and puts keep parity.
TEST(Fps2dPricing, FrozenFactorsApproachBlackScholes) {
  InitErrorMsg();
  const double r = std::log(1.1);
  const Fps2dParams p{100, r, 0, 1, -1, -1, 0.01, 0.01, 0.01, 0.01, -1, -1, 0, 0, 0};
  const double bs = kova_bs_call(100, 100, 1, r, 0, std::exp(-2.0));
  double coarse = 0, fine = 0, put = 0, delta = 0;
  ASSERT_EQ(FDNataliniBrianiFPS2D(1, 100, 41, 7, 7, p, &coarse, &delta), 0);
  ASSERT_EQ(FDNataliniBrianiFPS2D(1, 100, 81, 7, 7, p, &fine, &delta), 0);
  EXPECT_LT(std::fabs(fine - bs), 0.35 * std::fabs(coarse - bs));
  EXPECT_NEAR(fine, bs, 0.005 * bs);
  EXPECT_GT(delta, 0.5);
  EXPECT_LT(delta, 1.0);
  ASSERT_EQ(FDNataliniBrianiFPS2D(0, 100, 81, 7, 7, p, &put, &delta), 0);
  EXPECT_NEAR(fine - put, 100 - 100 * std::exp(-r), 1e-3);
}

// Against a Monte Carlo of the model's equations (tools/references/fps2d_mc.cpp, an
// independent program: 400,000 paths of 1,000 steps, standard error 0.009),
//   fps2d_mc 400000 1000 1 90 100 2 3 0 -0.5 -1.5 0.5 0.3 0.2 20 -1.6 -0.7 0.4 -0.3 0
// gives call 5.4278 and put 9.6874. A small grid is within 1 % (measured
// -0.8 % and -0.5 %). The factors move here (fast reversion 20, slow 0.2)
// and are correlated with the spot both ways.
TEST(Fps2dPricing, NearAMonteCarloOfTheModel) {
  InitErrorMsg();
  const Fps2dParams p{90, std::log(1.03), 0,    2,   -0.5, -1.5, 0.5, 0.3, 0.2,
                      20, -1.6,           -0.7, 0.4, -0.3, 0};
  double call = 0, put = 0, delta = 0;
  ASSERT_EQ(FDNataliniBrianiFPS2D(1, 100, 81, 15, 5, p, &call, &delta), 0);
  EXPECT_NEAR(call, 5.4278, 0.01 * 5.4278);
  EXPECT_GT(delta, 0.3);
  EXPECT_LT(delta, 0.6);
  ASSERT_EQ(FDNataliniBrianiFPS2D(0, 100, 81, 15, 5, p, &put, &delta), 0);
  EXPECT_NEAR(put, 9.6874, 0.01 * 9.6874);
  EXPECT_NEAR(call - put, 90 - 100 * std::exp(-2 * std::log(1.03)), 1e-3);
}

TEST(Fps2dPricing, RecordsAndChecks) {
  InitErrorMsg();
  FPS2D_model.init = 0;
  FPS2D_Init(&FPS2D_model);
  EXPECT_EQ(FPS2D_model.nvar, FPS2D_NVAR);
  EXPECT_STREQ(FPS2D_model.ModelParams[FPS2D_SIGMA_Y].Vname, "Sigma Y");
  for (Option **o = STD_family; *o != nullptr; o++) {
    (*o)->init = 0;
    (*o)->Init(*o, &FPS2D_model);
  }
  PricingMethod &m = FPS2D_STD_FD_NataliniBrianiFPS2D;
  m.init = 0;
  m.Init(&m, &STD_CallEuro);
  EXPECT_EQ(
      labels(par_entries(m)),
      (std::vector<std::string>{"SpaceStepNumber 1 ", "SpaceStepNumber 2 ", "SpaceStepNumber 3"}));
  EXPECT_EQ(m.ChkOpt(&STD_PutEuro, &FPS2D_model), 0);
  EXPECT_NE(m.ChkOpt(&STD_PutAmer, &FPS2D_model), 0);
  FPS2D_model.ModelParams[FPS2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(FPS2D_STD_ChkMix(&STD_CallEuro, &FPS2D_model), 1);
}

}  // namespace
