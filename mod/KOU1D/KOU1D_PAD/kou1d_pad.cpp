// The pricing record KOU1D_PAD and its consistency check.
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

#include "mod/lim_checks/lim_chkmix.h"

int KOU1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, m[KOU1D_CURRENT_DATE].Vvalue.V_DOUBLE,
                                 m[KOU1D_SPOT].Vvalue.V_DOUBLE);
}

// Menu order.
PricingMethod *KOU1D_PAD_methods[] = {&KOU1D_PAD_AP_Kou_Fixed,
                                      &KOU1D_PAD_MC_Kou_Fixed,
                                      &KOU1D_PAD_AP_Kou_Floating,
                                      &KOU1D_PAD_MC_Kou_Floating,
                                      &KOU1D_PAD_AP_Asian_FMMKOU,
                                      &KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU,
                                      &KOU1D_PAD_MC_FixedAsian_IS,
                                      &KOU1D_PAD_FFT_Kou_FixedLookback,
                                      &KOU1D_PAD_FFT_Kou_FloatingLookback,
                                      &KOU1D_PAD_AP_WH_KOU_Lookback,
                                      nullptr};

DynamicTest *KOU1D_PAD_tests[] = {nullptr};

Pricing KOU1D_PAD_pricing = {"KOU1D_PAD", KOU1D_PAD_methods, KOU1D_PAD_tests, KOU1D_PAD_ChkMix};
