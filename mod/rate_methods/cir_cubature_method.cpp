#include "mod/rate_methods/cir_cubature_method.h"
#include "common/record_init.h"

#include <cstring>

#include "common/compute_guard.h"
#include "mod/rate_methods/stdi_inputs.h"

CirCubatureInputs cir_cubature_inputs(const PricingMethod *met) {
  return {met->Par[CIR_CUBATURE_GENERATOR].Vvalue.V_INT,
          met->Par[CIR_CUBATURE_PER_INTERVAL].Vvalue.V_INT,
          met->Par[CIR_CUBATURE_STEPS].Vvalue.V_INT, met->Par[CIR_CUBATURE_SPACE].Vvalue.V_INT,
          met->Par[CIR_CUBATURE_PATHS].Vvalue.V_INT};
}

int cir_cubature_compute(const CirFactor *factors, int nf, double shift, double t0, void *Opt,
                         PricingMethod *met) {
  const StdiInputs in = stdi_inputs(Opt);
  const CirCubatureInputs c = cir_cubature_inputs(met);
  double &price = kCirCubaturePrice(met->Res);
  double &error = kCirCubatureError(met->Res);
  return quorvel_guard([&]() -> int {
    StdiPayoff payoff(Opt, in.K);
    if (int err = cir_forward_cubature(
            factors, nf, shift, t0, in.T, in.S, [&](double P) { return payoff(P); }, c, &price,
            &error))
      return err;
    return quorvel_finite({price, error});
  });
}
