// European call or put on a zero-coupon bond by the forward-curve cubature
// Monte Carlo: the CIR forward curve driven by straight Brownian lines of
// random sign on each cubature interval, each path with its mirror.
#include "common/record_init.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/rate_methods/cir_cubature_method.h"

namespace {

// 200 paths (and their mirrors) give the default put a standard error
// within 1% of its price (20 left it at 1.8%), in a fraction of a second.
constexpr QuorvelVarList kParams = cir_cubature_params(200);

}  // namespace

int CALC_Cir1D_STDi_MC_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const CirFactor f{m.r0, m.kappa, m.theta, m.sigma};
  return cir_cubature_compute(&f, 1, 0.0, m.t, Opt, met);
}

PricingMethod Cir1D_STDi_MC_TEICHMANNBAYER = quorvel_method(
    "MC_TEICHMANNBAYER", kParams, CALC_Cir1D_STDi_MC_TEICHMANNBAYER, kCirCubatureResults,
    quorvel_chk_accepts<cir_cubature_accepts>, CHK_ok, quorvel_method_init<kParams>);
