// DownOut and UpOut European calls and puts by the explicit-implicit PIDE
// solver on a barrier-aligned log-price grid: one body serves both records,
// the barrier side a template flag.
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

constexpr QuorvelVarList kParams = pide_method_params(100);

constexpr char kUpHelp[] = "FD_ImpExpupout_KOU";
constexpr char kDownHelp[] = "FD_ImpExpdownout_kou";

template <bool Up>
int CALC_KOU1D_LIM_FD_ImpExpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs in = kou1d_model_inputs(Mod);
  return pide_knock_out_price(Opt, met, Up, in.t0, {in.S, in.r, in.d},
                              kou_measure_factory(in.lambda, in.eta1, in.eta2, in.p, in.sigma));
}

}  // namespace

PricingMethod KOU1D_LIM_FD_ImpExpDownOut = quorvel_method(
    "FD_ImpExpDownOut", kParams, CALC_KOU1D_LIM_FD_ImpExpOut<false>, quorvel_price_delta,
    pide_knock_out_accepts<false>, CHK_split, quorvel_method_init_help<kParams, kDownHelp>);
PricingMethod KOU1D_LIM_FD_ImpExpUpOut = quorvel_method(
    "FD_ImpExpUpOut", kParams, CALC_KOU1D_LIM_FD_ImpExpOut<true>, quorvel_price_delta,
    pide_knock_out_accepts<true>, CHK_split, quorvel_method_init_help<kParams, kUpHelp>);
