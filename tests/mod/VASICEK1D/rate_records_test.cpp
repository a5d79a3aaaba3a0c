// The kit the interest-rate records are built from: the option check of a
// record's mask, the records of a pair that share one body, the curve choice
// of the short-rate models (its defaults and the curve it gives), and the
// help documents of the records defined in tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/record_builder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/rate_records.h"
#include "opt/STDi/STDi.h"
#include "tests/mod/method_run.h"

extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor;
extern PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption;
extern PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor;
extern PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption;

namespace {

// Each bit accepts exactly the option of its name, and a mask the options
// of its bits: a name table out of step with the bits would hand a method
// options it cannot price.
TEST(RateRecords, OptionCheckAcceptsExactlyTheOptionsOfItsMask) {
  const struct {
    unsigned bit;
    Option *option;
  } bits[] = {
      {RATE_OPT_ZC_BOND, &STDi_ZeroCouponBond},
      {RATE_OPT_ZB_CALL_EURO, &STDi_ZeroCouponCallBondEuro},
      {RATE_OPT_ZB_PUT_EURO, &STDi_ZeroCouponPutBondEuro},
      {RATE_OPT_ZB_CALL_AMER, &STDi_ZeroCouponCallBondAmer},
      {RATE_OPT_ZB_PUT_AMER, &STDi_ZeroCouponPutBondAmer},
      {RATE_OPT_CAP, &STDi_Cap},
      {RATE_OPT_FLOOR, &STDi_Floor},
      {RATE_OPT_PAYER_SWAPTION, &STDi_PayerSwaption},
      {RATE_OPT_RECEIVER_SWAPTION, &STDi_ReceiverSwaption},
      {RATE_OPT_PAYER_BERMUDAN, &STDi_PayerBermudanSwaption},
      {RATE_OPT_RECEIVER_BERMUDAN, &STDi_ReceiverBermudanSwaption},
      {RATE_OPT_CAPLET, &STDi_Caplet},
      {RATE_OPT_COUPON_BEARING_CALL, &STDi_CouponBearingCallEuro},
  };
  int options = 0;
  for (Option **o = STDi_family; *o != nullptr; o++) options++;
  EXPECT_EQ(options, static_cast<int>(std::size(bits))) << "an option of the family has no bit";
  for (const auto &b : bits)
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(rate_option_check(*o, b.bit) == 0, *o == b.option) << b.bit << " " << (*o)->Name;

  const struct {
    unsigned mask;
    std::string accepted;
  } masks[] = {
      {RATE_OPT_ZBO,
       "ZeroCouponCallBondEuro ZeroCouponPutBondEuro ZeroCouponCallBondAmer "
       "ZeroCouponPutBondAmer "},
      {RATE_OPT_CAPFLOOR, "Cap Floor "},
      {RATE_OPT_SWAPTIONS, "PayerSwaption ReceiverSwaption "},
      {RATE_OPT_BERMUDANS, "PayerBermudanSwaption ReceiverBermudanSwaption "},
      {0, ""},
  };
  for (const auto &m : masks) {
    std::string accepted;
    for (Option **o = STDi_family; *o != nullptr; o++)
      if (rate_option_check(*o, m.mask) == 0) accepted += std::string((*o)->Name) + " ";
    // The family's menu order is not the bits' order: compare as sets.
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ(accepted.find(std::string((*o)->Name) + " ") != std::string::npos,
                m.accepted.find(std::string((*o)->Name) + " ") != std::string::npos)
          << m.mask << " " << (*o)->Name;
  }
  Option nameless = STDi_Cap;
  nameless.Name = nullptr;
  EXPECT_EQ(rate_option_check(&nameless, RATE_OPT_CAP), 1);
  EXPECT_EQ(rate_option_check(nullptr, RATE_OPT_CAP), 1);
}

// The records of a pair share one body: each passes its own flag, and a
// record's initialiser sets its own parameters' defaults once.
int g_flag = -1;
int flag_body(void *, void *, PricingMethod *met, bool flag) {
  g_flag = flag ? 1 : 0;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = flag ? 2.0 : 1.0;
  return 0;
}
constexpr QuorvelVarList kSteps = rate_steps_params("TimeStepNumber", 25);
PricingMethod g_floor = rate_flag_method<flag_body, true, RATE_OPT_FLOOR, kSteps>("Floor", "help");
PricingMethod g_cap = rate_flag_method<flag_body, false, RATE_OPT_CAP>("Cap");

TEST(RateRecords, PairRecordsPassTheirFlagAndKeepTheirOwnParameters) {
  g_cap.Compute(nullptr, nullptr, &g_cap);
  EXPECT_EQ(g_flag, 0);
  EXPECT_EQ(g_cap.Res[RES_PRICE].Vvalue.V_DOUBLE, 1.0);
  g_floor.Compute(nullptr, nullptr, &g_floor);
  EXPECT_EQ(g_flag, 1);
  EXPECT_EQ(g_floor.Res[RES_PRICE].Vvalue.V_DOUBLE, 2.0);

  EXPECT_STREQ(g_floor.HelpDocName, "help");
  EXPECT_EQ(g_cap.HelpDocName, nullptr);
  EXPECT_EQ(g_cap.ChkOpt(&STDi_Cap, nullptr), 0);
  EXPECT_EQ(g_cap.ChkOpt(&STDi_Floor, nullptr), 1);
  EXPECT_EQ(g_floor.ChkOpt(&STDi_Floor, nullptr), 0);

  EXPECT_EQ(labels(par_entries(g_floor)), std::vector<std::string>{"TimeStepNumber"});
  EXPECT_TRUE(par_entries(g_cap).empty());
  long &steps = par_value<long>(g_floor, "TimeStepNumber");
  g_floor.init = 0;
  steps = 7;
  g_floor.Init(&g_floor, &STDi_Floor);
  EXPECT_EQ(steps, 25);
  steps = 7;  // a user's value outlives later calls
  g_floor.Init(&g_floor, &STDi_Floor);
  EXPECT_EQ(steps, 7);
}

// A failed body's error index comes back; a non-finite price is a failure.
TEST(RateRecords, PriceStepReturnsTheBodysErrorOrRefusesANonFinitePrice) {
  PricingMethod met = g_cap;
  EXPECT_EQ(rate_price(&met, [](double *p) { return (*p = 3.0, 0); }), 0);
  EXPECT_EQ(met.Res[RES_PRICE].Vvalue.V_DOUBLE, 3.0);
  EXPECT_EQ(rate_price(&met, [](double *) { return static_cast<int>(UNTREATED_CASE); }),
            UNTREATED_CASE);
  EXPECT_EQ(rate_price(&met, [](double *p) { return (*p = NAN, 0); }), COMPUTATION_FAILED);
  EXPECT_EQ(rate_price(&met, [](double *) -> int { throw std::bad_alloc(); }),
            MEMORY_ALLOCATION_FAILURE);
}

// The help documents of the records defined in tables are those their
// records named before.
TEST(RateRecords, TableRecordsKeepTheirHelpDocuments) {
  const struct {
    PricingMethod *met;
    const char *help;
  } cases[] = {
      {&SG1D_STDi_CF_ZCBondSG1D, "cf_quadratic1d_zcbond"},
      {&SG1D_STDi_CF_ZCCallBondEuroSG1D, "cf_quadratic1d_zbcalleuro"},
      {&SG1D_STDi_CF_ZCPutBondEuroSG1D, "cf_quadratic1d_zbputeuro"},
      {&SG1D_STDi_CF_CapSG1D, "cf_quadratic1d_cap"},
      {&SG1D_STDi_CF_FloorSG1D, "cf_quadratic1d_cap"},
      {&SG1D_STDi_CF_PayerSwaptionSG1D, "cf_quadratic1d_payerswaption"},
      {&SG1D_STDi_CF_ReceiverSwaptionSG1D, "cf_quadratic1d_receiverswaption"},
      {&HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG, "cf_hullwhite1dgeneralized_zbcalleuro"},
      {&HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG, "cf_hullwhite1dgeneralized_zbputeuro"},
      {&HullWhite1DGeneralized_STDi_CF_CapHW1dG, "cf_hullwhite1dgeneralized_cap"},
      {&HullWhite1DGeneralized_STDi_CF_FloorHW1dG, "cf_hullwhite1dgeneralized_floor"},
      {&HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG,
       "cf_hullwhite1dgeneralized_payerswaption"},
      {&HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG,
       "cf_hullwhite1dgeneralized_receiverswaption"},
      {&HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, "CF_SwaptionHW2D"},
      {&Cir1D_STDi_FD_GaussCAPFLOOR, "fd_gauss_cir1d_capfloor"},
      {&LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor,
       "cf_libor_affine_cir1d_capfloor_fourier"},
      {&LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption,
       "cf_libor_affine_cir1d_swaption_fourier"},
      {&LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor,
       "cf_libor_affine_gou1d_capfloor_fourier"},
      {&LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption,
       "cf_libor_affine_gou1d_swaption_fourier"},
      {&Vasicek1D_STDi_CF_Cap, nullptr},
      {&HullWhite1D_STDi_CF_FloorHW1D, nullptr},
  };
  for (const auto &c : cases) {
    c.met->init = 0;
    c.met->Init(c.met, nullptr);
    if (c.help == nullptr)
      EXPECT_EQ(c.met->HelpDocName, nullptr) << c.met->Name;
    else
      EXPECT_STREQ(c.met->HelpDocName, c.help) << c.met->Name;
  }
}

// The short-rate models' curve choice: a flat "Yield Value" or the curve
// file, with the members shared by every model offering the choice.
class RateCurveChoice : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    HullWhite1D_model.init = 0;
    ASSERT_EQ(HullWhite1D_model.Init(&HullWhite1D_model), 0);
  }
  VAR *choice() { return &HullWhite1D_model.ModelParams[HW1D_INITIAL_YIELD_CURVE]; }
  VAR *member(int key) { return lookup_quorvel_enum_par(choice(), key); }
};

TEST_F(RateCurveChoice, DefaultsOnFirstUseAndTheUsersValuesAfterwards) {
  EXPECT_STREQ(member(HW1D_FLAT_CURVE)->Vname, "Yield Value");
  EXPECT_DOUBLE_EQ(member(HW1D_FLAT_CURVE)->Vvalue.V_DOUBLE, 0.03);
  EXPECT_STREQ(member(HW1D_FILE_CURVE)->Vname, "Yield Curve");
  EXPECT_EQ(member(HW1D_FILE_CURVE)->Vtype, QUORVEL_FILETYPE);
  const std::string path = member(HW1D_FILE_CURVE)->Vvalue.V_FILENAME;
  EXPECT_EQ(path, std::string(quorvel_data_dir) + path_sep + "initialyield.dat");

  // A later call keeps what the user set.
  member(HW1D_FLAT_CURVE)->Vvalue.V_DOUBLE = 0.07;
  ASSERT_EQ(HullWhite1D_model.Init(&HullWhite1D_model), 0);
  EXPECT_DOUBLE_EQ(member(HW1D_FLAT_CURVE)->Vvalue.V_DOUBLE, 0.07);

  // A fresh start releases the path it replaces (the sanitizer build sees a
  // leak otherwise) and names the default file again.
  free(member(HW1D_FILE_CURVE)->Vvalue.V_FILENAME);
  member(HW1D_FILE_CURVE)->Vvalue.V_FILENAME = strdup("/elsewhere/curve.dat");
  HullWhite1D_model.init = 0;
  ASSERT_EQ(HullWhite1D_model.Init(&HullWhite1D_model), 0);
  EXPECT_DOUBLE_EQ(member(HW1D_FLAT_CURVE)->Vvalue.V_DOUBLE, 0.03);
  EXPECT_EQ(std::string(member(HW1D_FILE_CURVE)->Vvalue.V_FILENAME), path);
}

TEST_F(RateCurveChoice, TheCurveOfEachChoiceAndItsRangeTest) {
  {
    RateCurve flat;
    ASSERT_EQ(rate_model_curve(choice(), HW1D_FLAT_CURVE, HW1D_FILE_CURVE, 1e6, true, &flat), 0);
    EXPECT_EQ(flat.zc.from_file, 0);
    EXPECT_DOUBLE_EQ(BondPrice(&flat.zc, 2.0), std::exp(-0.03 * 2.0));
    EXPECT_DOUBLE_EQ(rate_curve_short_rate(&flat.zc), 0.03);
  }
  choice()->Vvalue.V_INT = HW1D_FILE_CURVE;
  {
    RateCurve file;
    ASSERT_EQ(rate_model_curve(choice(), HW1D_FLAT_CURVE, HW1D_FILE_CURVE, 1.0, true, &file), 0);
    EXPECT_EQ(file.zc.from_file, 1);
    EXPECT_NEAR(rate_curve_short_rate(&file.zc), -std::log(BondPrice(&file.zc, 1e-5)) / 1e-5,
                1e-12);
  }
  {
    // Beyond the file's last maturity: refused when tested, taken when not.
    RateCurve far;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rate_model_curve(choice(), HW1D_FLAT_CURVE, HW1D_FILE_CURVE, 1e6, true, &far),
              TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
    testing::internal::GetCapturedStdout();
    RateCurve untested;
    EXPECT_EQ(rate_model_curve(choice(), HW1D_FLAT_CURVE, HW1D_FILE_CURVE, 1e6, false, &untested),
              0);
  }
  {
    // A file choice without a file name cannot be read.
    VAR *file = member(HW1D_FILE_CURVE);
    char *kept = file->Vvalue.V_FILENAME;
    file->Vvalue.V_FILENAME = nullptr;
    RateCurve none;
    EXPECT_EQ(rate_model_curve(choice(), HW1D_FLAT_CURVE, HW1D_FILE_CURVE, 1.0, true, &none),
              UNABLE_TO_OPEN_FILE);
    file->Vvalue.V_FILENAME = kept;
  }
  choice()->Vvalue.V_INT = HW1D_FLAT_CURVE;
}

}  // namespace
