// Projected SOR theta scheme for American options: each relaxed value is
// projected onto the payoff.
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->Par[0].Vvalue.V_INT = 100;
    met->Par[1].Vvalue.V_INT = 100;
    met->Par[2].Vvalue.V_DOUBLE = 0.5;
    met->Par[3].Vvalue.V_DOUBLE = 1.5;
    met->Par[4].Vvalue.V_DOUBLE = 1e-6;
  }
  return 0;
}

}  // namespace

int CALC_BS1D_STD_FD_Psor(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_fd_sor_method(Opt, Mod, met, true, "FD_Psor");
}

int CHK_OPT_BS1D_STD_FD_Psor(Option *opt, Model *) { return bs1d_std_american_only(opt); }

PricingMethod BS1D_STD_FD_Psor = {
    "FD_Psor",
    {BS1D_FD_INT("SpaceStepNumber"), BS1D_FD_INT("TimeStepNumber"),
     BS1D_FD_REAL("Theta", QUORVEL_HALFTOONETYPE), BS1D_FD_REAL("Omega", QUORVEL_ONETOTWOTYPE),
     BS1D_FD_REAL("Epsilon", QUORVEL_UNITRANGETYPE), {}},
    CALC_BS1D_STD_FD_Psor,
    BS1D_PRICE_DELTA,
    CHK_OPT_BS1D_STD_FD_Psor,
    CHK_psor,
    BS1D_STD_Init,
    0,
    nullptr};
