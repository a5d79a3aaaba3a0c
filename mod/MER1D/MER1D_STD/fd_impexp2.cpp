// European and American calls and puts by the explicit-implicit PIDE solver
// on a log-price grid sized from the mean and variance of the log-return.
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

constexpr QuorvelVarList kParams = pide_method_params(400);

}  // namespace

int CALC_MER1D_STD_FD_ImpExp2(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dInputs in = mer1d_inputs(Opt, Mod);
  return pide_std_price(Opt, met, in.payoff, in.K(), in.T, {in.S, in.r, in.d},
                        merton_measure_factory(in.m, in.v, in.lambda, in.sigma));
}

PricingMethod MER1D_STD_FD_ImpExp2 =
    quorvel_method("FD_ImpExp2", kParams, CALC_MER1D_STD_FD_ImpExp2, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init<kParams>);
