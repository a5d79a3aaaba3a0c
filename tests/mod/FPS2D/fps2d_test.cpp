// The FPS2D finite differences: the stretched grid puts the current state
// on a node, inputs the grid cannot hold are refused, calls and puts keep
// parity, and with frozen factors the price approaches Black-Scholes as the
// grid is refined.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "opt/STD/STD.h"

namespace {

TEST(Fps2dGridTest, CurrentStateIsANode) {
  Fps2dGrid g{};
  // An even count is raised to odd: 30 gives the grid of 31.
  for (int n : {31, 30}) {
    ASSERT_EQ(fps2d_grid(n, n, n, 100.0, -1.0, -1.0, &g), 0);
    EXPECT_EQ(g.n_x, 31u);
    EXPECT_EQ(g.i_S, 14);
    EXPECT_NEAR(g.x_max, 1 + 30.0 * 99 / 14, 1e-12);
    EXPECT_EQ(g.i_Y, 21);
    EXPECT_EQ(g.i_Z, 21);
    EXPECT_NEAR(g.x_min + g.i_S * g.h_x, 100.0, 1e-9);
    EXPECT_NEAR(g.y_min + g.i_Y * g.h_y, -1.0, 1e-9);
    EXPECT_NEAR(g.z_min + g.i_Z * g.h_z, -1.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.y_max, -1e-6);
  }
  ASSERT_EQ(fps2d_grid(21, 15, 11, 80.0, -0.5, -2.0, &g), 0);
  EXPECT_NEAR(g.x_min + g.i_S * g.h_x, 80.0, 1e-9);
  EXPECT_NEAR(g.y_min + g.i_Y * g.h_y, -0.5, 1e-9);
  EXPECT_NEAR(g.z_min + g.i_Z * g.h_z, -2.0, 1e-9);
}

// A factor at or above the grid's upper end, or a spot without interior
// neighbours, has no node: refused rather than an infinite grid end.
TEST(Fps2dGridTest, RefusesStatesOffTheGrid) {
  Fps2dGrid g{};
  const struct {
    double S0, Y0, Z0;
  } bad[] = {{100, 0.0, -1}, {100, -1, 0.5}, {100, -1e-7, -1}, {1.5, -1, -1}, {199.9, -1, -1}};
  for (const auto &b : bad) EXPECT_EQ(fps2d_grid(31, 31, 31, b.S0, b.Y0, b.Z0, &g), 1) << b.S0;
  EXPECT_EQ(fps2d_grid(1, 31, 31, 100, -1, -1, &g), 1);
  const Fps2dParams p{100, 0.05, 0, 1, 0.0, -1, 0.8, 0.5, 0.01, 100, -0.8, -0.8, -0.2, -0.2, 0};
  double price = -777, delta = -777;
  InitErrorMsg();
  EXPECT_EQ(FDNataliniBrianiFPS2D(1, 100, 11, 11, 11, p, &price, &delta), COMPUTATION_FAILED);
  EXPECT_EQ(price, -777);
}

// Nearly frozen factors (slow reversion to their current values, small
// volatilities): a Black-Scholes model of volatility e^(Y0 + Z0). The error
// shrinks as the grid is refined; calls and puts keep parity.
TEST(Fps2dPricing, FrozenFactorsApproachBlackScholes) {
  InitErrorMsg();
  const double r = std::log(1.1);
  const Fps2dParams p{100, r, 0, 1, -1, -1, 0.01, 0.01, 0.01, 0.01, -1, -1, 0, 0, 0};
  const double bs = kova_bs_call(100, 100, 1, r, 0, std::exp(-2.0));
  double coarse = 0, fine = 0, put = 0, delta = 0;
  ASSERT_EQ(FDNataliniBrianiFPS2D(1, 100, 11, 7, 7, p, &coarse, &delta), 0);
  ASSERT_EQ(FDNataliniBrianiFPS2D(1, 100, 21, 7, 7, p, &fine, &delta), 0);
  EXPECT_LT(std::fabs(fine - bs), 0.6 * std::fabs(coarse - bs));
  EXPECT_NEAR(fine, bs, 0.08 * bs);
  EXPECT_GT(delta, 0.5);
  EXPECT_LT(delta, 1.0);
  ASSERT_EQ(FDNataliniBrianiFPS2D(0, 100, 21, 7, 7, p, &put, &delta), 0);
  EXPECT_NEAR(fine - put, 100 - 100 * std::exp(-r), 0.01);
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
  EXPECT_STREQ(m.Par[0].Vname, "SpaceStepNumber 1 ");
  EXPECT_STREQ(m.Par[2].Vname, "SpaceStepNumber 3");
  EXPECT_EQ(m.ChkOpt(&STD_PutEuro, &FPS2D_model), 0);
  EXPECT_NE(m.ChkOpt(&STD_PutAmer, &FPS2D_model), 0);
  FPS2D_model.ModelParams[FPS2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(FPS2D_STD_ChkMix(&STD_CallEuro, &FPS2D_model), 1);
}

}  // namespace
