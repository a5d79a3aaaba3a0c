// The Bates model records, their place in the catalogue, the method menus
// and the mixing checks.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"
#include "mod/MERHES1D_DEFAULT/MERHES1D_DEFAULT_STDr/merhes1d_default_stdr.h"
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"
#include "opt/STDr/STDr.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

// The linker does not check the type of a variable, so these declarations have to be kept in step
// with the definitions of the tables by hand.
extern Model *models_e_sv[];
extern Model *models_r[];
extern Pricing *pricings_e[];
extern Pricing *pricings_r[];

namespace {

using Merhes1dRecords = Merhes1dHarness;

TEST_F(Merhes1dRecords, InitKeepsTheUsersValuesAndTheTwinAddsTwoParameters) {
  EXPECT_EQ(MERHES1D_model.nvar, 12);
  EXPECT_STREQ(MERHES1D_model.HelpDocName, "MERHES1D");
  // Labels and defaults are paired by position. Rho comes last here, after the jump entries,
  // whereas the harness's Params lists put it before lambda, so values cannot be copied across in
  // order.
  const char *names[] = {
      "Current Variance", "Mean Reversion", "Long-Run Variance", "Volatility of Variance",
      "Lambda",           "Mean of Jumps",  "Variance of Jumps", "Rho"};
  const double defaults[] = {0.01, 2.0, 0.01, 0.2, 0.1, 0.0, 0.16, 0.5};
  // The Bates entries follow the four leading ones, in this order.
  const std::span<VAR> params = model_entries(MERHES1D_model);
  ASSERT_EQ(params.size(), 12u);
  int i = 0;
  // Of the 12 entries the last 8 are indices 4 to 11. Each is checked by position through its
  // label, then by lookup under that label, so a swapped pair or a wrong default both show.
  for (VAR &v : params.last(8)) {
    EXPECT_STREQ(v.Vname, names[i]);
    EXPECT_EQ(model_par<double>(MERHES1D_model, names[i]), defaults[i]) << names[i];
    i++;
  }
  // A second Init on a record already set up must leave its values alone: -0.7 differs from the
  // default 0.5, so a reset would show, and nvar staying at 12 shows that no entry is counted
  // twice.
  model("Rho") = -0.7;
  MERHES1D_Init(&MERHES1D_model);
  EXPECT_EQ(model("Rho"), -0.7);
  EXPECT_EQ(MERHES1D_model.nvar, 12);

  // The flag is cleared first so that the checks below see what Init itself fills in, whatever
  // state the record was in before.
  MERHES1D_DEFAULT_model.init = 0;
  MERHES1D_DEFAULT_Init(&MERHES1D_DEFAULT_model);
  EXPECT_EQ(MERHES1D_DEFAULT_model.nvar, 14);
  EXPECT_STREQ(MERHES1D_DEFAULT_model.HelpDocName, "MERHES1D_DEFAULT");
  const std::vector<std::string> twin = labels(model_entries(MERHES1D_DEFAULT_model));
  // This has to stop the test on failure, because the range below runs to begin() + 12 and would
  // pass the end of a shorter list.
  ASSERT_GE(twin.size(), 12u);
  // The twin must start with the same twelve labels in the same order; its two additions bring the
  // count to 14.
  EXPECT_EQ(std::vector<std::string>(twin.begin(), twin.begin() + 12),
            labels(model_entries(MERHES1D_model)));
  EXPECT_STREQ(MERHES1D_DEFAULT_model.ModelParams[MERHES1D_DEFAULT_RECOVERY].Vname,
               "Recovery Rate");
}

TEST_F(Merhes1dRecords, RegisteredWithTheirMethods) {
  // Comparing addresses requires the catalogue to list this very record, not another one with the
  // same name.
  EXPECT_EQ(find_model(models_e_sv, "MERHES1D"), &MERHES1D_model);
  EXPECT_EQ(find_model(models_r, "MERHES1D_DEFAULT"), &MERHES1D_DEFAULT_model);
  EXPECT_NE(find_pricing(pricings_r, "MERHES1D_DEFAULT_STDr"), nullptr);
  for (const char *id : {"MERHES1D_STD", "MERHES1D_LIM", "MERHES1D_PAD", "MERHES1D_VOL"})
    EXPECT_NE(find_pricing(pricings_e, id), nullptr) << id;

  const char *std_names[] = {"CF_Call_MerHes",
                             "CF_Put_MerHes",
                             "CF_Carr_MertonHeston",
                             "CF_Attari_MerHes",
                             "MC_Polynomial",
                             "MC_Alfonsi_Bates",
                             "MC_HybridTree",
                             "FD_BRIANICARAMELLINOZANETTE",
                             "FD_NataliniBriani_MERHES",
                             "MC_AM_Alfonsi_LongstaffSchwartz_Bates",
                             "MC_AM_Alfonsi_AndersenBroadie_MerHes",
                             "AP_Alos_Bates"};
  // The lookup goes by the registered name, which need not resemble the C++ identifier of the
  // record, so renaming either one does not rename the other.
  for (const char *name : std_names)
    EXPECT_NE(find_method(MERHES1D_STD_methods, name), nullptr) << name;
  EXPECT_NE(find_method(MERHES1D_LIM_methods, "MC_Alfonsi_Bates_Out"), nullptr);
  PricingMethod *asian = find_method(MERHES1D_PAD_methods, "MC_Alfonsi_Asian_Bates");
  PricingMethod *asian_ls =
      find_method(MERHES1D_PAD_methods, "MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates");
  PricingMethod *asian_ab =
      find_method(MERHES1D_PAD_methods, "MC_Am_Asian_Alfonsi_AndersenBroadie_Bates");
  // The three pointers are dereferenced below, so a missing method must end the test here instead
  // of crashing it.
  ASSERT_NE(asian, nullptr);
  ASSERT_NE(asian_ls, nullptr);
  ASSERT_NE(asian_ab, nullptr);
  EXPECT_STREQ(MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates.HelpDocName,
               "mc_am_alfonsi_longstaffschwartz_merhes");
  EXPECT_STREQ(asian_ls->HelpDocName, "mc_am_asian_alfonsi_longstaffschwartz_merhes");
  EXPECT_STREQ(asian_ab->HelpDocName, "mc_am_asian_alfonsi_andersenbroadie_merhes");
  // Help names are not unique: the plain Asian method shares its page with the Andersen-Broadie
  // one, and the Carr method below shares the call's. They also end in merhes where the method
  // names end in Bates.
  EXPECT_STREQ(asian->HelpDocName, "mc_am_asian_alfonsi_andersenbroadie_merhes");
  EXPECT_STREQ(MERHES1D_STD_CF_CallMertonHeston.HelpDocName, "cf_call_merhes");
  EXPECT_STREQ(MERHES1D_STD_CF_CarrMertonHeston.HelpDocName, "cf_call_merhes");

  // The defaultable twin pairs with STDr but offers nothing.
  EXPECT_EQ(method_count(MERHES1D_DEFAULT_STDr_methods), 0);
  // The family is a null-terminated array, so the loop needs no count. Every option in it must
  // pass the mixing check even though the method menu is empty.
  for (Option **o = STDr_family; *o != nullptr; o++)
    EXPECT_EQ(MERHES1D_DEFAULT_STDr_ChkMix(*o, &MERHES1D_DEFAULT_model), 0);
}

TEST_F(Merhes1dRecords, MenusOfferEachMethodItsOptions) {
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool accepted;
  };
  // Most methods appear with both accepted and refused options, since a check that accepted
  // everything would pass a table of accepted pairs alone. The refusals vary one trait at a time
  // where possible, such as put for call, American for European, or floating for fixed strike.
  const Offer offers[] = {{&MERHES1D_STD_CF_CallMertonHeston, &STD_CallEuro, true},
                          {&MERHES1D_STD_CF_CallMertonHeston, &STD_PutEuro, false},
                          {&MERHES1D_STD_CF_PutMertonHeston, &STD_PutEuro, true},
                          {&MERHES1D_STD_CF_PutMertonHeston, &STD_CallEuro, false},
                          {&MERHES1D_STD_CF_CarrMertonHeston, &STD_PutEuro, true},
                          {&MERHES1D_STD_CF_AttariMertonHeston, &STD_CallAmer, false},
                          {&MERHES1D_STD_MC_Alfonsi_Bates, &STD_CallEuro, true},
                          {&MERHES1D_STD_MC_Alfonsi_Bates, &STD_DigitEuro, false},
                          {&MERHES1D_STD_MC_HybridTree_Bates, &STD_PutEuro, true},
                          {&MERHES1D_STD_MC_HybridTree_Bates, &STD_PutAmer, false},
                          {&MERHES1D_STD_FD_HybridTree_Bates, &STD_CallAmer, true},
                          {&MERHES1D_STD_FD_HybridTree_Bates, &STD_PutAmer, true},
                          {&MERHES1D_STD_FD_HybridTree_Bates, &STD_DigitEuro, false},
                          {&MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallEuro, true},
                          {&MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_PutEuro, true},
                          {&MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_CallAmer, false},
                          {&MERHES1D_STD_FD_NataliniBriani_MERHES, &STD_DigitEuro, false},
                          {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownOutEuro, true},
                          {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_PutUpOutEuro, true},
                          {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownInEuro, false},
                          {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownOutAmer, false},
                          {&MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_ParisianCallDownOutEuro, false},
                          {&MERHES1D_PAD_MC_AsianAlfonsi_Bates, &PAD_AsianCallFixedEuro, true},
                          {&MERHES1D_PAD_MC_AsianAlfonsi_Bates, &PAD_AsianPutFixedEuro, true},
                          {&MERHES1D_PAD_MC_AsianAlfonsi_Bates, &PAD_AsianCallFloatingEuro, false},
                          {&MERHES1D_PAD_MC_AsianAlfonsi_Bates, &PAD_AsianCallFixedAmer, false}};
  // ChkOpt returns 0 for an accepted option. Only zero against nonzero is compared, so the
  // particular refusal code is not pinned.
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &MERHES1D_model) == 0, o.accepted)
        << o.met->Name << " " << o.opt->Name;
}

TEST_F(Merhes1dRecords, MixingChecksCountEachFailure) {
  // Runs one check with stdout captured, compares its failure count and returns the printed text,
  // so each call below tests both the count and the messages. A wrong count is itself reported
  // while the capture is on, so that report lands in the returned text.
  auto mix = [](int (*check)(Option *, Model *), Option *o, int expected) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(check(o, &MERHES1D_model), expected) << o->Name;
    return testing::internal::GetCapturedStdout();
  };
  const std::string late = "Current date greater than maturity!\n";
  // The baseline: with nothing changed yet the check counts no failure and prints nothing.
  EXPECT_EQ(mix(MERHES1D_STD_ChkMix, &STD_CallEuro, 0), "");
  // A barrier above the spot is not compared with it.
  LIM_CallDownOutEuro.OptionParams[LIM_LIMIT]
      .Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL]
      .Vvalue.V_DOUBLE = 120;
  EXPECT_EQ(mix(MERHES1D_LIM_ChkMix, &LIM_CallDownOutEuro, 0), "");
  // A running maximum recorded below the spot.
  Option *lookback = &PAD_LookBackPutFloatingEuro;
  // The value is written into the shared option record and stays there; the later date check on
  // this lookback relies on the 90.
  lookback->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE =
      90;
  EXPECT_EQ(mix(MERHES1D_PAD_ChkMix, lookback, 1), "Maximum lower than spot!\n");
  Option *lookmin = &PAD_LookBackCallFloatingEuro;
  // The minimum is the mirror case: a recorded minimum can't exceed the current spot, and 100.5
  // does so by a small margin.
  lookmin->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE =
      100.5;
  EXPECT_EQ(mix(MERHES1D_PAD_ChkMix, lookmin, 1), "Minimum greater than spot!\n");
  // The date rule refuses an equal date too.
  model("Current Date") = maturity(&STD_CallEuro);
  // With the date equal to the maturity the count is already 1, although the message says "greater
  // than".
  EXPECT_EQ(mix(MERHES1D_STD_ChkMix, &STD_CallEuro, 1), late);
  model("Current Date") = LIM_CallDownOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(mix(MERHES1D_LIM_ChkMix, &LIM_CallDownOutEuro, 1), late);
  model("Current Date") = lookback->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE;
  // Two rules fail at once, the date and the maximum still at 90, so the count is 2 and the
  // messages are joined with the date first.
  EXPECT_EQ(mix(MERHES1D_PAD_ChkMix, lookback, 2), late + "Maximum lower than spot!\n");
  model("Current Date") = VOL_VarianceSwap.OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(mix(MERHES1D_VOL_ChkMix, &VOL_VarianceSwap, 1), late);
  // An average gets the date rule only.
  EXPECT_EQ(mix(MERHES1D_PAD_ChkMix, &PAD_AsianCallFixedEuro, 1), late);
}

}  // namespace
