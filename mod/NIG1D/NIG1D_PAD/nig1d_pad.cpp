// The pricing record NIG1D_PAD and its consistency check.
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"

#include "mod/jump_path_methods/lim_chkmix.h"

// The check needs both sides: the option's parameters are tested against the model's current date
// and spot, and the result of the shared check is returned unchanged.
int NIG1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kNig1dCurrentDate(m), kNig1dSpot(m));
}

// Menu order.
PricingMethod *NIG1D_PAD_methods[] = {&NIG1D_PAD_AP_Asian_FMMNIG,
                                      &NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG,
                                      &NIG1D_PAD_MC_Nig_Fixed,
                                      &NIG1D_PAD_MC_Nig_Floating,
                                      &NIG1D_PAD_MC_NIG_FixedAsian,
                                      &NIG1D_PAD_MC_NIG_FloatingAsian,
                                      &NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian,
                                      &NIG1D_PAD_AP_CernyKyriakou_NIG_FloatingAsian,
                                      &NIG1D_PAD_FFT_NIG_FloatingLookback,
                                      &NIG1D_PAD_FFT_NIG_FixedLookback,
                                      nullptr};

// Holds only the terminator, so the pricing has no dynamic tests.
DynamicTest *NIG1D_PAD_tests[] = {nullptr};

// Ties the menu, tests and check together; the lists store addresses only, so the order in which
// the records are initialised does not matter here.
Pricing NIG1D_PAD_pricing = {"NIG1D_PAD", NIG1D_PAD_methods, NIG1D_PAD_tests, NIG1D_PAD_ChkMix};
