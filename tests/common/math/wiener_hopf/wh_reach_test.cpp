// The reach of the fast Wiener-Hopf grids, through the methods of two
// models: a spot the grid does not reach is refused with one line that says
// how far the grid reaches and what to raise (a spot of 1000 used to leave
// 0 with a different message for each model, or an exercise value as a
// price), and a spot on the grid is priced as before the reach check
// moved into the pricers.
#include <gtest/gtest.h>

#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/wh_reach.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/kou1d.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class WhReachThroughMethods : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {STD_family, LIM_family});
    reset_model(NIG1D_model, {STD_family, LIM_family});
    limit(&LIM_CallDownOutEuro) = 90.0;
    rebate(&LIM_CallDownOutEuro) = 0.0;
  }
  struct Case {
    const char *what;
    Model *model;
    PricingMethod *met;
    Option *opt;
    double spot;
  };
  // The method at its defaults (scale 2: the grid around the strike 100
  // reaches from 30 to 320, around the barrier 90 from 27 to 288) with the
  // model's spot set.
  static MethodRun run(const Case &c, std::string *screen) {
    par_value<double>(*c.model, "Spot") = c.spot;
    c.met->init = 0;
    c.met->Init(c.met, c.opt);
    return compute_silenced(*c.met, c.opt, *c.model, screen);
  }
};

TEST_F(WhReachThroughMethods, SpotOffTheGridIsRefusedWithOneLine) {
  const std::string strike_grid =
      " lies outside the log-price grid, which reaches from 30 to 320: "
      "raise the scale of the log-price range\n";
  const std::string barrier_grid =
      " lies outside the log-price grid, which reaches from 27 to 288: "
      "raise the scale of the log-price range\n";
  struct Expected {
    Case c;
    std::string line;
  };
  const Expected cases[] = {
      {{"Kou American put", &KOU1D_model, &KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer, 1000.0},
       "Spot 1000" + strike_grid},
      {{"Kou American call", &KOU1D_model, &KOU1D_STD_AP_fastwhamer_kou, &STD_CallAmer, 5.0},
       "Spot 5" + strike_grid},
      {{"Kou digital", &KOU1D_model, &KOU1D_STD_AP_fastwhamerdig_kou, &STD_DigitAmer, 5.0},
       "Spot 5" + strike_grid},
      {{"Kou down-and-out call", &KOU1D_model, &KOU1D_LIM_AP_fastwhdownout_kou,
        &LIM_CallDownOutEuro, 1000.0},
       "Spot 1000" + barrier_grid},
      {{"NIG American put", &NIG1D_model, &NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer, 1000.0},
       "Spot 1000" + strike_grid},
      // Deep in the money too: the grid's exercise value is no price.
      {{"NIG American call", &NIG1D_model, &NIG1D_STD_AP_fastwhamer_nig, &STD_CallAmer, 1000.0},
       "Spot 1000" + strike_grid},
      {{"NIG digital", &NIG1D_model, &NIG1D_STD_AP_fastwhamerdig_nig, &STD_DigitAmer, 5.0},
       "Spot 5" + strike_grid},
      {{"NIG down-and-out call", &NIG1D_model, &NIG1D_LIM_AP_fastwhdownout_nig,
        &LIM_CallDownOutEuro, 1000.0},
       "Spot 1000" + barrier_grid},
  };
  for (const Expected &e : cases) {
    std::string screen;
    const MethodRun r = run(e.c, &screen);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << e.c.what;
    EXPECT_EQ(screen, e.line) << e.c.what;
  }
}

// A space step or a log-price range of 0 (or below) builds no grid: the
// methods refuse it with a line naming the parameter, where they used to
// fail without a word.
TEST_F(WhReachThroughMethods, StepOrRangeOfZeroIsRefusedByName) {
  const Case cases[] = {
      {"NIG American put", &NIG1D_model, &NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer, 100.0},
      {"NIG down-and-out call", &NIG1D_model, &NIG1D_LIM_AP_fastwhdownout_nig, &LIM_CallDownOutEuro,
       100.0},
  };
  for (const Case &c : cases) {
    c.met->init = 0;
    c.met->Init(c.met, c.opt);
    for (const char *par : {"Space Discretization Step", "Scale of logprice range"}) {
      const double kept = par_value<double>(*c.met, par);
      for (double bad : {0.0, -1.0}) {
        par_value<double>(*c.model, "Spot") = c.spot;
        par_value<double>(*c.met, par) = bad;
        std::string screen;
        const MethodRun r = compute_silenced(*c.met, c.opt, *c.model, &screen);
        EXPECT_NE(r.status, 0) << c.what << " " << par << " " << bad;
        EXPECT_NE(screen.find(std::string("\"") + par + "\" is "), std::string::npos)
            << c.what << ": " << screen;
      }
      par_value<double>(*c.met, par) = kept;
    }
  }
  EXPECT_EQ(wh_grid_check(0.01, 2.0), QUORVEL_OK);
}

// Prices at spots on the grid, as the methods gave them before the reach
// check moved into the pricers (the defaults otherwise, the barrier at 90;
// printed to six decimals by the batch program).
TEST_F(WhReachThroughMethods, SpotOnTheGridIsPricedAsBefore) {
  struct Stored {
    Case c;
    double price;
  };
  const Stored cases[] = {
      {{"Kou American put", &KOU1D_model, &KOU1D_STD_AP_fastwhamer_kou, &STD_PutAmer, 80.0},
       21.761945},
      {{"Kou down-and-out call", &KOU1D_model, &KOU1D_LIM_AP_fastwhdownout_kou,
        &LIM_CallDownOutEuro, 120.0},
       27.715840},
      {{"NIG American put", &NIG1D_model, &NIG1D_STD_AP_fastwhamer_nig, &STD_PutAmer, 120.0},
       1.110844},
      {{"NIG down-and-out call", &NIG1D_model, &NIG1D_LIM_AP_fastwhdownout_nig,
        &LIM_CallDownOutEuro, 120.0},
       29.881883},
  };
  for (const Stored &s : cases) {
    std::string screen;
    const MethodRun r = run(s.c, &screen);
    ASSERT_EQ(r.status, 0) << s.c.what << ": " << screen;
    EXPECT_NEAR(r.price, s.price, 6e-7) << s.c.what;
  }
}

TEST(WhReach, BandAroundTheLevel) {
  // Within 1.2 L 2^-scale .. 0.8 L 2^scale; each side is checked only when
  // asked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(wh_spot_reach(31.0, 100.0, 2.0, WhReachSide::Both), QUORVEL_OK);
  EXPECT_EQ(wh_spot_reach(319.0, 100.0, 2.0, WhReachSide::Both), QUORVEL_OK);
  EXPECT_EQ(wh_spot_reach(29.0, 100.0, 2.0, WhReachSide::Both), COMPUTATION_FAILED);
  EXPECT_EQ(wh_spot_reach(321.0, 100.0, 2.0, WhReachSide::Both), COMPUTATION_FAILED);
  EXPECT_EQ(wh_spot_reach(10.0, 100.0, 2.0, WhReachSide::Above), QUORVEL_OK);
  EXPECT_EQ(wh_spot_reach(1000.0, 100.0, 2.0, WhReachSide::Below), QUORVEL_OK);
  EXPECT_EQ(wh_spot_reach(1000.0, 100.0, 2.0, WhReachSide::Above), COMPUTATION_FAILED);
  EXPECT_EQ(wh_spot_reach(10.0, 100.0, 2.0, WhReachSide::Below), COMPUTATION_FAILED);
  // A wider scale reaches further.
  EXPECT_EQ(wh_spot_reach(1000.0, 100.0, 4.0, WhReachSide::Both), QUORVEL_OK);
  testing::internal::GetCapturedStdout();
}

}  // namespace
