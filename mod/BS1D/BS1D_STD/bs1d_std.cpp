// The pricing record BS1D_STD: its method table in menu order and the
// mixing check.
#include "BS1D/BS1D_STD/bs1d_std.h"

#include "error_msg.h"

int BS1D_STD_ChkMix(Option *opt, Model *mod) {
  if (mod->ModelParams[BS1D_CURRENT_DATE].Vvalue.V_DOUBLE >=
      opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

// Menu order; methods not built yet are absent and later ones keep their
// relative order.
PricingMethod *BS1D_STD_methods[] = {
    &BS1D_STD_CF_Call,
    &BS1D_STD_CF_Put,
    &BS1D_STD_CF_CallSpread,
    &BS1D_STD_CF_Digit,
    &BS1D_STD_TR_ThirdMoment,
    &BS1D_STD_TR_LnThirdMoment,
    &BS1D_STD_TR_CoxRossRubinstein,
    &BS1D_STD_TR_Euler,
    &BS1D_STD_TR_KamradRitchken,
    &BS1D_STD_TR_ExtendedCRR,
    &BS1D_STD_TR_HullWhite,
    &BS1D_STD_MC_LongstaffSchwartz,
    &BS1D_STD_MC_TsitsiklisVanRoy,
    &BS1D_STD_MC_Rogers,
    nullptr};

// The hedging tests belong to a later part of the catalogue.
DynamicTest *BS1D_STD_tests[] = {nullptr};

Pricing BS1D_STD_pricing = {"BS1D_STD", BS1D_STD_methods, BS1D_STD_tests, BS1D_STD_ChkMix};
