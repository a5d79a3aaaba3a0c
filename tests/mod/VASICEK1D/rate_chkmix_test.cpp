// The date check of the rate pricings: each group's comparisons, messages and
// counts, the options no group names, and the restricted swaption groups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_reset.h"

namespace {

constexpr const char *kPastMaturity = "Current date greater than maturity!\n";
constexpr const char *kBondMaturity = "Option maturity greater than Bond maturity!\n";
constexpr const char *kFirstCoupon = "Current date greater than first coupon date!\n";
constexpr const char *kFirstReset = "First reset date greater than contract maturity!\n";

class RateChkMix : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(Vasicek1D_model, {STDi_family});
  }
  struct Dates {
    double now, maturity, contract, first_reset;
  };
  static void set(Option &o, const Dates &d) {
    Vasicek1D_model.ModelParams[VASICEK1D_CURRENT_DATE].Vvalue.V_DOUBLE = d.now;
    o.OptionParams[STDI_OPTION_MATURITY].Vvalue.V_DOUBLE = d.maturity;
    o.OptionParams[STDI_CONTRACT_MATURITY].Vvalue.V_DOUBLE = d.contract;
    o.OptionParams[STDI_FIRST_RESET_DATE].Vvalue.V_DOUBLE = d.first_reset;
  }
  // The count and the messages printed.
  static std::pair<int, std::string> check(Option &o, const Dates &d, unsigned groups) {
    set(o, d);
    testing::internal::CaptureStdout();
    const int n = rate_stdi_chkmix(&o, &Vasicek1D_model, groups);
    return {n, testing::internal::GetCapturedStdout()};
  }
};

TEST_F(RateChkMix, EveryGroupCountsEachFailedComparisonWithItsMessage) {
  const double nan = std::nan("");
  struct Case {
    Option *opt;
    Dates d;
    int count;
    std::string messages;
  } cases[] = {
      // Bond options: both comparisons run even when the first fails.
      {&STDi_ZeroCouponCallBondEuro, {0, 6, 5, 1}, 1, kBondMaturity},
      {&STDi_ZeroCouponCallBondEuro, {7, 6, 5, 1}, 2, std::string(kPastMaturity) + kBondMaturity},
      {&STDi_ZeroCouponPutBondAmer, {1, 1, 5, 1}, 1, kPastMaturity},  // equality fails
      {&STDi_ZeroCouponPutBondEuro, {0, 1, 5, 1}, 0, ""},
      {&STDi_ZeroCouponCallBondAmer, {nan, 1, 5, 1}, 0, ""},  // a NaN never fails
      // Zero-coupon bond.
      {&STDi_ZeroCouponBond, {2, 9, 2, 9}, 1, kPastMaturity},
      {&STDi_ZeroCouponBond, {0, 9, 2, 9}, 0, ""},
      // Swaptions, European and Bermudan.
      {&STDi_PayerSwaption, {9, 7, 7, 9}, 1, kBondMaturity},
      {&STDi_ReceiverBermudanSwaption, {0, 8, 7, 0}, 1, kBondMaturity},
      {&STDi_PayerSwaption, {9, 2, 7, 9}, 0, ""},
      // Caps and floors.
      {&STDi_Cap, {0.5, 7, 7, 0.5}, 1, kFirstCoupon},
      {&STDi_Floor, {1, 7, 7, 8}, 1, kFirstReset},
      {&STDi_Floor, {8, 7, 7, 7}, 2, std::string(kFirstCoupon) + kFirstReset},
      {&STDi_Cap, {0, 7, 7, 0.5}, 0, ""},
      // No group names a caplet or a coupon-bearing bond option.
      {&STDi_Caplet, {9, 8, 1, 9}, 0, ""},
      {&STDi_CouponBearingCallEuro, {9, 8, 1, 9}, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.opt->Name) + " now " + std::to_string(c.d.now));
    const auto [n, out] = check(*c.opt, c.d, RATE_CHK_ALL);
    EXPECT_EQ(n, c.count);
    // Each message is followed by the line saying what the dates take.
    std::string fixed;
    int takes = 0;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end - at + 1);
      if (line.find(" must be before ") != std::string::npos)
        takes++;
      else
        fixed += line;
      at = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(fixed, c.messages);
    EXPECT_EQ(takes, c.count) << out;
  }
}

// The refusal says what the dates take, with both values, so that the
// question that set either date says how to answer it.
TEST_F(RateChkMix, EachRefusalNamesTheDatesItTakes) {
  EXPECT_EQ(check(STDi_ZeroCouponCallBondEuro, {0, 6, 5, 1}, RATE_CHK_ALL).second,
            std::string(kBondMaturity) +
                "Option Maturity must be before Contract Maturity: Option Maturity is 6.000000, "
                "Contract Maturity is 5.000000\n");
  const std::string reset = check(STDi_Cap, {1, 7, 7, 0.5}, RATE_CHK_ALL).second;
  EXPECT_NE(reset.find(" must be before First Reset Date: "), std::string::npos) << reset;
  EXPECT_NE(reset.find("First Reset Date is 0.500000"), std::string::npos) << reset;
}

TEST_F(RateChkMix, GroupMasksOfThePricings) {
  const Dates late{0, 8, 7, 8};  // option after contract, reset after contract
  struct Case {
    const char *check;
    unsigned groups;
    Option *opt;
    int count;
  } cases[] = {
      // Swaptions and caps only.
      {"stochastic volatility", RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS,
       &STDi_ZeroCouponCallBondEuro, 0},
      {"stochastic volatility", RATE_CHK_SWAPTIONS | RATE_CHK_CAPS_FLOORS, &STDi_Cap, 1},
      // Caps only.
      {"affine", RATE_CHK_CAPS_FLOORS, &STDi_PayerSwaption, 0},
      {"affine", RATE_CHK_CAPS_FLOORS, &STDi_Floor, 1},
      // European swaptions only: a Bermudan payer passes; all four groups
      // refuse it.
      {"CGMY", RATE_CHK_SWAPTIONS | RATE_CHK_SWAPTIONS_EUROPEAN, &STDi_PayerBermudanSwaption, 0},
      {"CGMY", RATE_CHK_SWAPTIONS | RATE_CHK_SWAPTIONS_EUROPEAN, &STDi_ReceiverSwaption, 1},
      {"all", RATE_CHK_ALL, &STDi_PayerBermudanSwaption, 1},
      // The payer swaption only.
      {"commodity", RATE_CHK_SWAPTIONS | RATE_CHK_SWAPTIONS_PAYER, &STDi_ReceiverSwaption, 0},
      {"commodity", RATE_CHK_SWAPTIONS | RATE_CHK_SWAPTIONS_PAYER, &STDi_PayerSwaption, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.check) + " " + c.opt->Name);
    EXPECT_EQ(check(*c.opt, late, c.groups).first, c.count);
  }
}

TEST_F(RateChkMix, BothModelsRunAllFourGroups) {
  set(STDi_ZeroCouponCallBondEuro, {7, 6, 5, 1});
  testing::internal::CaptureStdout();
  EXPECT_EQ(Vasicek1D_STDi_ChkMix(&STDi_ZeroCouponCallBondEuro, &Vasicek1D_model), 2);
  EXPECT_EQ(Vasicek1D_STDi_pricing.ChkMix, Vasicek1D_STDi_ChkMix);
  SG1D_model.init = 0;
  SG1D_Init(&SG1D_model);
  SG1D_model.ModelParams[SG1D_CURRENT_DATE].Vvalue.V_DOUBLE = 0.5;
  set(STDi_Cap, {0, 7, 7, 0.5});
  EXPECT_EQ(SG1D_STDi_ChkMix(&STDi_Cap, &SG1D_model), 1);
  testing::internal::GetCapturedStdout();
  free_quorvel_model(&SG1D_model);
}

}  // namespace
