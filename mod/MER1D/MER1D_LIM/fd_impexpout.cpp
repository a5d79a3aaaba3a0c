// DownOut and UpOut European calls and puts by the explicit-implicit PIDE
// solver on a barrier-aligned log-price grid: one body serves both records,
// the barrier side a template flag.
#include "common/record_init.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

constexpr QuorvelVarList kParams = pide_method_params(400);

constexpr char kUpHelp[] = "FD_ImpExpUpOut_mer";
constexpr char kDownHelp[] = "FD_ImpExpDownOut_mer";

template <bool Up>
int CALC_MER1D_LIM_FD_ImpExpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs in = mer1d_model_inputs(Mod);
  return pide_knock_out_price(Opt, met, Up, in.t0, {in.S, in.r, in.d},
                              merton_measure_factory(in.m, in.v, in.lambda, in.sigma));
}

}  // namespace

PricingMethod MER1D_LIM_FD_ImpExpDownOut = quorvel_method(
    "FD_ImpExpDownOut", kParams, CALC_MER1D_LIM_FD_ImpExpOut<false>, quorvel_price_delta,
    pide_knock_out_accepts<false>, CHK_split, quorvel_method_init_help<kParams, kDownHelp>);
PricingMethod MER1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_MER1D_LIM_FD_ImpExpOut<true>, quorvel_price_delta,
    pide_knock_out_accepts<true>, CHK_split, quorvel_method_init_help<kParams, kUpHelp>);
