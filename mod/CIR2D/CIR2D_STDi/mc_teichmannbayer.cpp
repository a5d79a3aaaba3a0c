// European call or put on a zero-coupon bond by the forward-curve cubature
// Monte Carlo, one forward curve per factor, the short rate their sum plus
// the shift.
#include "common/record_init.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"
#include "mod/rate_methods/cir_cubature_method.h"

int CALC_Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER(void *Opt, void *Mod, PricingMethod *met) {
  const Cir2dInputs m = cir2d_model_inputs(Mod);
  const CirFactor f[2] = {{m.f[0].x0, m.f[0].kappa, m.f[0].theta, m.f[0].sigma},
                          {m.f[1].x0, m.f[1].kappa, m.f[1].theta, m.f[1].sigma}};
  return cir_cubature_compute(f, 2, m.shift, m.t, Opt, met);
}

PricingMethod Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER = quorvel_method(
    "MC_CIR2D_TEICHMANNBAYER", kCirCubatureParams, CALC_Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER,
    kCirCubatureResults, quorvel_chk_accepts<cir_cubature_accepts>, CHK_ok,
    quorvel_method_init<kCirCubatureParams>);
