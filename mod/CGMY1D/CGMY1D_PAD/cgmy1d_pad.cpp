// The pricing record CGMY1D_PAD and its consistency check.
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"

#include "mod/lim_checks/lim_chkmix.h"

int CGMY1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, m[CGMY1D_CURRENT_DATE].Vvalue.V_DOUBLE,
                                 m[CGMY1D_SPOT].Vvalue.V_DOUBLE);
}

// Menu order.
PricingMethod *CGMY1D_PAD_methods[] = {&CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian,
                                       &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian,
                                       &CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian,
                                       &CGMY1D_PAD_FFT_CGMY_FloatingLookback,
                                       &CGMY1D_PAD_FFT_CGMY_FixedLookback,
                                       &CGMY1D_PAD_AP_WH_Lookback,
                                       nullptr};

DynamicTest *CGMY1D_PAD_tests[] = {nullptr};

Pricing CGMY1D_PAD_pricing = {"CGMY1D_PAD", CGMY1D_PAD_methods, CGMY1D_PAD_tests,
                              CGMY1D_PAD_ChkMix};
