// DownOut and UpOut European calls and puts by the explicit-implicit PIDE
// solver on a barrier-aligned log-price grid: one body serves both records,
// the barrier side a template flag.
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

// A space step of 0.0005: the one-sided difference of the jump drift errs
// by about 1% of a knock-out put's price at 0.001.
constexpr QuorvelVarList kParams = pide_method_params(400, 0.0005);

constexpr char kUpHelp[] = "FD_ImpExpupout_nig";
constexpr char kDownHelp[] = "FD_ImpExpdownout_nig";

template <bool Up>
int CALC_NIG1D_LIM_FD_ImpExpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs in = nig1d_model_inputs(Mod);
  if (const int refused = nig1d_moment_check(in); refused != 0) return refused;
  return pide_knock_out_price(Opt, met, Up, in.t0, {in.S, in.r, in.q},
                              nig_measure_factory(in.theta, in.sigma, in.kappa, true));
}

}  // namespace

PricingMethod NIG1D_LIM_FD_ImpExpDownOut = quorvel_method(
    "FD_ImpExpDownOut", kParams, CALC_NIG1D_LIM_FD_ImpExpOut<false>, quorvel_price_delta,
    pide_knock_out_accepts<false>, CHK_split, quorvel_method_init_help<kParams, kDownHelp>);
PricingMethod NIG1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_NIG1D_LIM_FD_ImpExpOut<true>, quorvel_price_delta,
    pide_knock_out_accepts<true>, CHK_split, quorvel_method_init_help<kParams, kUpHelp>);
