// European and American calls and puts by the explicit-implicit PIDE solver
// on a log-price grid sized from the mean and variance of the log-return.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

constexpr QuorvelVarList kParams = pide_method_params(400);

constexpr char kHelp[] = "FD_ImpExp_Kou";

}  // namespace

int CALC_KOU1D_STD_FD_ImpExp(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  return pide_std_price(Opt, met, in.payoff, in.K(), in.T, {in.S, in.r, in.d},
                        kou_measure_factory(in.lambda, in.eta1, in.eta2, in.p, in.sigma));
}

PricingMethod KOU1D_STD_FD_ImpExp = quorvel_method(
    "FD_ImpExp", kParams, CALC_KOU1D_STD_FD_ImpExp, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init_help<kParams, kHelp>);
