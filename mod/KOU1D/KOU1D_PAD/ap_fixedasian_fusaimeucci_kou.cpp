// European fixed-strike Asian call and put under the Kou model on the
// average of the price today and at N equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same N + 1 dates.
#include "common/math/levy/discrete_asian.h"
#include "common/record_init.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/jump_path_methods/fixed_asian_density.h"

namespace {

int CALC_KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  return fixed_asian_density_price(
      Opt, met, m.t0, m.S, m.r, m.d, nullptr, [&](const DiscreteAsianRun &run) {
        return Asian_DE_FusaiMeucci(run, m.sigma, m.lambda, m.p, m.eta1, m.eta2);
      });
}

}  // namespace

PricingMethod KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_Kou", kFixedAsianDensityParams,
    CALC_KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU, quorvel_price_delta, fixed_asian_density_accepts,
    CHK_ok, quorvel_method_init<kFixedAsianDensityParams>);
