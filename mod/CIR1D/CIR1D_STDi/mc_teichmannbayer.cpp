// European call or put on a zero-coupon bond by the forward-curve cubature
// Monte Carlo: the CIR forward curve driven by straight Brownian lines of
// random sign on each cubature interval, each path with its mirror.
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/rate_methods/cir_cubature_method.h"

int CALC_Cir1D_STDi_MC_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const CirFactor f{m.r0, m.kappa, m.theta, m.sigma};
  return cir_cubature_compute(&f, 1, 0.0, m.t, Opt, met);
}

PricingMethod Cir1D_STDi_MC_TEICHMANNBAYER =
    quorvel_method("MC_TEICHMANNBAYER", kCirCubatureParams, CALC_Cir1D_STDi_MC_TEICHMANNBAYER,
                   kCirCubatureResults, cir_cubature_accepts, CHK_ok, cir_cubature_init);
