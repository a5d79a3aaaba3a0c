// European fixed-strike Asian call and put under the normal inverse Gaussian model on the
// average of the price today and at n equally spaced dates up to maturity:
// the call by the density recursion of the Levy-model kit on a quadrature
// grid, the put by parity on the same n + 1 dates.
#include "common/math/levy/discrete_asian.h"
#include "common/record_init.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/jump_path_methods/fixed_asian_density.h"

namespace {

int CALC_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG(void *Opt, void *Mod, PricingMethod *met) {
  const Nig1dModelInputs m = nig1d_model_inputs(Mod);
  return fixed_asian_density_price(
      Opt, met, m.t0, m.S, m.r, m.q, [&] { return nig1d_moment_check(m); },
      [&](const DiscreteAsianRun &run) {
        const NigAsianLaw nig = nig1d_pad_law(m);
        return Asian_NIG_FusaiMeucci(run, nig.alpha, nig.beta, nig.delta);
      });
}

}  // namespace

PricingMethod NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG = quorvel_method(
    "AP_FixedAsian_FusaiMeucci_NIG", kFixedAsianDensityParams,
    CALC_NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG, quorvel_price_delta, fixed_asian_density_accepts,
    CHK_ok, quorvel_method_init<kFixedAsianDensityParams>);
