// The two models held as records only: "sli" in the credit class and the
// spectrally negative jump model among the equity jump models. Both are found
// by name, list no method, stay out of the model menus, and show and check
// their parameters like any other model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/planning.h"
#include "common/var.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/BMSPECTRALY_NEGATIVE1D_STD/bmspectraly_negative1d_std.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"
#include "mod/SLI/SLI_STDNDc/sli_stdndc.h"
#include "mod/SLI/sli.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

extern Model *models_e_j[];

namespace {

TEST(RecordModels, FoundByNameWithoutMethods) {
  InitErrorMsg();
  struct Case {
    const char *asset, *name;
    Model *model;
    Pricing *pricing;
  };
  const Case cases[] = {{"credit", "sli", &SLI_model, &SLI_STDNDc_pricing},
                        {"equity_with_jumps", "Bmspectraly_negative1dim",
                         &BMSPECTRALY_NEGATIVE1D_model, &BMSPECTRALY_NEGATIVE1D_STD_pricing}};
  for (const Case &c : cases) {
    QuorvelAsset *asset = quorvel_get_asset_from_name(c.asset);
    ASSERT_NE(asset, nullptr) << c.asset;
    EXPECT_EQ(quorvel_get_model_from_name(asset, c.name), c.model) << c.name;
    bool listed = false;
    for (Pricing **p = asset->pricings; *p != nullptr; p++) listed |= *p == c.pricing;
    EXPECT_TRUE(listed) << c.name;
    EXPECT_EQ(method_count(c.pricing->Methods), 0) << c.name;
    // The menus offer a model only when some method prices one of its
    // options: these two are not offered.
    EXPECT_NE(Quorvel_model_has_products(c.model, asset->families, asset->pricings), 0) << c.name;
  }
  EXPECT_STREQ(SLI_model.Name, "sli");
  EXPECT_STREQ(BMSPECTRALY_NEGATIVE1D_model.Name, "Bmspectraly_negative1dim");
  EXPECT_EQ(SLI_STDNDc_ChkMix(nullptr, &SLI_model), 0);
}

// The jump model's parameters: "AlphaMinus" must lie strictly between 0 and
// 2; the consistency check refuses a current date at or after maturity.
TEST(RecordModels, SpectrallyNegativeChecks) {
  InitErrorMsg();
  Model *m = &BMSPECTRALY_NEGATIVE1D_model;
  free_quorvel_model(m);
  ASSERT_EQ(m->Init(m), 0);
  ASSERT_EQ(m->nvar, BMSN1D_NVAR);
  EXPECT_STREQ(m->ModelParams[BMSN1D_C_MINUS].Vname, "Cminus");
  EXPECT_DOUBLE_EQ(m->ModelParams[BMSN1D_INTEREST].Vvalue.V_DOUBLE, 2.020134003);
  Planning plan{};
  for (double alpha : {0.25, 1.999, 0.0, 2.0}) {
    m->ModelParams[BMSN1D_ALPHA_MINUS].Vvalue.V_DOUBLE = alpha;
    testing::internal::CaptureStdout();
    const int bad = m->Check(1, &plan, m);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bad != 0, alpha == 0.0 || alpha == 2.0) << alpha << out;
  }
  free_quorvel_model(m);
  m->Init(m);
  Option *call = nullptr;
  for (Option **o = STD_family; *o != nullptr; o++)
    if (std::strcmp((*o)->Name, "CallEuro") == 0) call = *o;
  ASSERT_NE(call, nullptr);
  free_quorvel_option(call);
  call->Init(call, m);
  EXPECT_EQ(BMSPECTRALY_NEGATIVE1D_STD_ChkMix(call, m), 0);
  m->ModelParams[BMSN1D_CURRENT_DATE].Vvalue.V_DOUBLE =
      call->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BMSPECTRALY_NEGATIVE1D_STD_ChkMix(call, m), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Current date greater than maturity!"),
            std::string::npos);
  free_quorvel_option(call);
  free_quorvel_model(m);
}

}  // namespace
