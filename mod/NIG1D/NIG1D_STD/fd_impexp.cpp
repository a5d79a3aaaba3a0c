// European and American calls and puts by the explicit-implicit PIDE solver
// on a log-price grid sized from the mean and variance of the log-return.

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

constexpr QuorvelVarList kParams = pide_method_params(400);

constexpr char kHelp[] = "FD_ImpExp_Nig";

}  // namespace

int CALC_NIG1D_STD_FD_ImpExp(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dInputs in = nig1d_inputs(Opt, Mod);
  if (const int refused = nig1d_moment_check(in.m); refused != 0) return refused;
  return pide_std_price(Opt, met, in.payoff, in.K(), in.T, {in.m.S, in.m.r, in.m.q},
                        nig_measure_factory(in.m.theta, in.m.sigma, in.m.kappa));
}

PricingMethod NIG1D_STD_FD_ImpExp = quorvel_method(
    "FD_ImpExp", kParams, CALC_NIG1D_STD_FD_ImpExp, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put>, CHK_split, quorvel_method_init_help<kParams, kHelp>);
