// The pricing record CGMY1D_PAD and its consistency check.
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"

#include "common/error_msg.h"
#include "mod/jump_path_methods/lim_chkmix.h"

// Assembles the pricing record that ties the method list and an empty test list to a check of
// option against model. That check takes just the current date and the spot from the model and
// leaves the counting of failures to the shared path-dependent routine. The test on the law's
// parameters stands apart: the record does not refer to it, so a pricer that needs it has to call
// it itself.
int CGMY1D_PAD_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return pad_date_extreme_chkmix(opt->OptionParams, kCgmy1dCurrentDate(m), kCgmy1dSpot(m));
}

int cgmy1d_pad_law_check(const Cgmy1dModelInputs &m) {
  // The chain stops at the first failing condition, so M = 1 with Y = 1 reports M alone. Writing
  // each test as a negated comparison makes a NaN parameter fail too.
  const char *bad = !(m.C > 0)                          ? "C must be positive"
                    : !(m.G > 0)                        ? "G must be positive"
                    : !(m.M > 1)                        ? "M must exceed 1"
                    : !(m.Y > 0 && m.Y < 2 && m.Y != 1) ? "Y must lie in (0, 2) and differ from 1"
                                                        : nullptr;
  if (bad == nullptr) return 0;
  Fprintf(0, "%s for this Asian pricer\n", bad);
  return COMPUTATION_FAILED;
}

// Menu order.
PricingMethod *CGMY1D_PAD_methods[] = {&CGMY1D_PAD_AP_Asian_FMMCGMY,
                                       &CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY,
                                       &CGMY1D_PAD_MC_CGMY_FixedLookback,
                                       &CGMY1D_PAD_MC_CGMY_FloatingLookback,
                                       &CGMY1D_PAD_MC_CGMY_FloatingAsian,
                                       &CGMY1D_PAD_MC_CGMY_FixedAsian,
                                       &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FixedAsian,
                                       &CGMY1D_PAD_AP_CernyKyriakou_CGMY_FloatingAsian,
                                       &CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian,
                                       &CGMY1D_PAD_FFT_CGMY_FloatingLookback,
                                       &CGMY1D_PAD_FFT_CGMY_FixedLookback,
                                       &CGMY1D_PAD_AP_WH_Lookback,
                                       nullptr};

DynamicTest *CGMY1D_PAD_tests[] = {nullptr};

Pricing CGMY1D_PAD_pricing = {"CGMY1D_PAD", CGMY1D_PAD_methods, CGMY1D_PAD_tests,
                              CGMY1D_PAD_ChkMix};
