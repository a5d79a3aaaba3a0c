// European fixed-strike Asian call and put under the CGMY model on the
// average of the price today and at N equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same N + 1 dates.
#include "common/math/levy/discrete_asian.h"
#include "common/record_init.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/jump_path_methods/fixed_asian_density.h"

namespace {

int CALC_CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY(void *Opt, void *Mod, PricingMethod *met) {
  const Cgmy1dModelInputs m = cgmy1d_model_inputs(Mod);
  return fixed_asian_density_price(
      Opt, met, m.t0, m.S, m.r, m.q, [&] { return cgmy1d_pad_law_check(m); },
      [&](const DiscreteAsianRun &run) { return Asian_CGMY_FusaiMeucci(run, m.C, m.G, m.M, m.Y); });
}

}  // namespace

PricingMethod CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_CGMY", kFixedAsianDensityParams,
    CALC_CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY, quorvel_price_delta, fixed_asian_density_accepts,
    CHK_ok, quorvel_method_init<kFixedAsianDensityParams>);
