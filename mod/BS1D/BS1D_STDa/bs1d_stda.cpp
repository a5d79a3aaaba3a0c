// The pricing record BS1D_STDa: its method table in menu order and the
// mixing check.
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"

#include "common/error_msg.h"

// Every option of the family, for a maturity after the current date.
int BS1D_STDa_ChkMix(Option *opt, Model *mod) {
  const double now = kBs1dCurrentDate(mod->ModelParams);
  const double maturity = kStdaMaturity(opt->OptionParams);
  if (now >= maturity) {
    Fprintf(2, "The maturity must be after the current date!\n");
    return 1;
  }
  return 0;
}

PricingMethod *BS1D_STDa_methods[] = {&BS1D_STDa_FD_GLWB_BS,
                                      &BS1D_STDa_FD_GMWB_BS,
                                      &BS1D_STDa_AP_FOURIERCOSINE_GMMB_BS,
                                      &BS1D_STDa_AP_FOURIERCOSINE_GMDB_BS,
                                      &BS1D_STDa_AP_FOURIERCOSINE_GMIB_BS,
                                      nullptr};

DynamicTest *BS1D_STDa_tests[] = {nullptr};

Pricing BS1D_STDa_pricing = {"BS1D_STDa", BS1D_STDa_methods, BS1D_STDa_tests, BS1D_STDa_ChkMix};
