/*
 * Prices a zero-coupon bond option by carrying the option record and the method's parameters into
 * cir_forward_cubature, which is handed references into the result record for its outputs. The
 * payoff's construction and the cubature both run inside quorvel_guard.
 */
#include "mod/rate_methods/cir_cubature_method.h"
#include "common/record_init.h"

#include <cstring>

#include "common/compute_guard.h"
#include "mod/rate_methods/stdi_inputs.h"

CirCubatureInputs cir_cubature_inputs(const PricingMethod *met) {
  // The values fill the struct by position, so their order must follow its fields.
  return {kCirCubatureGenerator(met->Par), kCirCubaturePerInterval(met->Par),
          kCirCubatureSteps(met->Par), kCirCubatureSpace(met->Par), kCirCubaturePaths(met->Par)};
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
