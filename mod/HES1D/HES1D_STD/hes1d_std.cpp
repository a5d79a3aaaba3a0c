// The pricing record HES1D_STD: its method table in menu order, the mixing
// check and the guard shared by the methods.
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

// Registers the standard options under the Heston model: one Pricing record ties together the
// name, the method table, the test table and the check that an option and a model may be combined.
// Control enters through that record: HES1D_STD_ChkMix compares the model's date with the option's
// maturity, and the pointers in the method table lead to records declared in the headers, with no
// pricing done here. The one other function is a guard for methods that cannot run at sigma 0.
// Both functions give 0 for acceptance and keep no state; both pointer tables end in nullptr.
int HES1D_STD_ChkMix(Option *opt, Model *mod) {
  // The compute functions work with maturity minus the model's date, so this check keeps that
  // difference positive: a date of 1 with a maturity of 1 would leave a time of 0 and gives 1
  // here.
  const double now = kHes1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// A method must return this code at once when it is not 0, before it divides by sigma; the message
// is already printed by then.
int hes1d_std_zero_vol_of_variance(double sigma) {
  // The comparison is exact, so a tiny sigma such as 1e-12 passes and only 0 (of either sign) is
  // turned away.
  if (sigma != 0.0) return 0;
  Fprintf(0, "BLACK-SCHOLES MODEL: \"Volatility of Variance\" must not be 0\n");
  return COMPUTATION_FAILED;
}

// Menu order.
PricingMethod *HES1D_STD_methods[] = {&HES1D_STD_CF_CallHeston,
                                      &HES1D_STD_CF_PutHeston,
                                      &HES1D_STD_CF_CarrHeston,
                                      &HES1D_STD_CF_AttariHeston,
                                      &HES1D_STD_MC_Alfonsi_Heston,
                                      &HES1D_STD_MC_Multilevel,
                                      &HES1D_STD_MC_Andersen_Heston,
                                      &HES1D_STD_MC_Lord_Heston,
                                      &HES1D_STD_MC_KahlJackel_Heston,
                                      &HES1D_STD_MC_TwoLevel_ImportanceSampling,
                                      &HES1D_STD_MC_AlgerbiJourdain,
                                      &HES1D_STD_MC_RobbinsMonro_Heston,
                                      &HES1D_STD_MC_Pelsser_Heston,
                                      &HES1D_STD_MC_BroadieKaya_Heston,
                                      &HES1D_STD_MC_GlassermanKim_Heston,
                                      &HES1D_STD_MC_GlassermanKimMod_Heston,
                                      &HES1D_STD_MC_Joshi,
                                      &HES1D_STD_MC_Smith_Heston,
                                      &HES1D_STD_MC_Zhu_Heston,
                                      &HES1D_STD_MC_BaldiPisani_Heston,
                                      &HES1D_STD_MC_TseWan,
                                      &HES1D_STD_MC_HybridTree_Heston,
                                      &HES1D_STD_AP_Cosine_Euro,
                                      &HES1D_STD_AP_Alos_Heston,
                                      &HES1D_STD_AP_BGM_Heston,
                                      &HES1D_STD_AP_AntonelliScarlatti_Heston,
                                      &HES1D_STD_AP_SPM_Heston,
                                      &HES1D_STD_AP_Larsson,
                                      &HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston,
                                      &HES1D_STD_TR_QUANTIZATION_CFG,
                                      &HES1D_STD_AP_fastwhamer_hes,
                                      &HES1D_STD_FD_Hout_Heston,
                                      &HES1D_STD_FD_HYBRIDTREE_Heston,
                                      &HES1D_STD_FD_IkonenToivanen_Heston,
                                      &HES1D_STD_FD_NataliniBriani_Heston1,
                                      &HES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz,
                                      &HES1D_STD_MC_AM_Alfonsi_AndersenBroadie,
                                      &HES1D_STD_MC_AM_Alfonsi_Iterative,
                                      &HES1D_STD_MC_AM_Alfonsi_MLSM,
                                      &HES1D_STD_MC_MALLIAVIN_HESTON,
                                      &HES1D_STD_MC_JainOosterlee_Heston,
                                      &HES1D_STD_AP_CosineBermudan,
                                      &HES1D_STD_AP_ZhangCall_Heston,
                                      &HES1D_STD_AP_ZhangPut_Heston,
                                      &HES1D_STD_AP_SmallTime_ImpliedVolatility,
                                      &HES1D_STD_AP_Asymptotics_ImpliedVolatility,
                                      nullptr};

// Holds no test, just the terminator, which must stay because the array carries no count.
DynamicTest *HES1D_STD_tests[] = {nullptr};

// Filled by position, so the order name, methods, tests, check has to follow the fields of
// Pricing.
Pricing HES1D_STD_pricing = {"HES1D_STD", HES1D_STD_methods, HES1D_STD_tests, HES1D_STD_ChkMix};
