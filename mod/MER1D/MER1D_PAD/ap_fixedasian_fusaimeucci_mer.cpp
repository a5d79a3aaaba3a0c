// European fixed-strike Asian call and put under the Merton model on the
// average of the price today and at N equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same N + 1 dates.
#include <cmath>

#include "common/math/levy/discrete_asian.h"
#include "common/record_init.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/jump_path_methods/fixed_asian_density.h"

namespace {

int CALC_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs m = mer1d_model_inputs(Mod);
  return fixed_asian_density_price(
      Opt, met, m.t0, m.S, m.r, m.d, nullptr, [&](const DiscreteAsianRun &run) {
        return Asian_MERTON_FusaiMeucci(run, m.sigma, m.m, m.lambda, std::sqrt(m.v));
      });
}

}  // namespace

PricingMethod MER1D_PAD_AP_FixedAsian_FusaiMeucciMER = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_Mer", kFixedAsianDensityParams,
    CALC_MER1D_PAD_AP_FixedAsian_FusaiMeucciMER, quorvel_price_delta, fixed_asian_density_accepts,
    CHK_ok, quorvel_method_init<kFixedAsianDensityParams>);
