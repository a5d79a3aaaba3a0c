// European up-and-out calls and puts by explicit-implicit finite
// differences for the tempered stable integro-differential equation, on a
// grid that has the barrier as a node; the rebate is imposed beyond it.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

// A step of 0.0005 and 800 time steps: the knock-out price is first order
// in both, and the up-and-out call next to its barrier needs this grid to
// come within 0.01 of its value (about a second).
constexpr QuorvelVarList kParams = pide_method_params(800, 0.0005);

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "FD_ImpExpupout_ts";
  return 0;
}

}  // namespace

int CALC_TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut(void *Opt, void *Mod, PricingMethod *met) {
  return ts1d_lim_fd_price(Opt, Mod, met, 2);
}

int CHK_OPT_TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut(Option *opt, Model *) {
  return pide_lim_accepts(opt, 1);
}

PricingMethod TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, quorvel_price_delta,
    CHK_OPT_TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut, CHK_split, Init);
