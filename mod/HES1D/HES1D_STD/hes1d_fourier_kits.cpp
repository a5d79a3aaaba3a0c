// The Heston model handed over to the Fourier vanilla pricers of the Levy
// kit as a Levy_diffusion.
#include <cmath>
#include <cstdint>

#include "common/error_msg.h"
#include "common/math/fourier/carr.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "mod/HES1D/HES1D_STD/hes1d_fourier_kits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

LevyDiffusionLaw hes1d_std_heston_law(void *Opt, void *Mod, bool carr_madan) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  LevyDiffusionLaw law;
  if ((law.err = hes1d_std_zero_vol_of_variance(in.sigma))) return law;
  // The kit's Heston record takes the initial volatility, sqrt(V0).
  if (!(in.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    law.err = COMPUTATION_FAILED;
    return law;
  }
  // The Carr-Madan sum needs a finite moment of order CARR_MOMENT_ORDER,
  // which long maturities with a large volatility of variance and a
  // positive correlation lose: there it would give a wrong price without a
  // sign (59.3 for 61.5 at ten years, sigma 1.5, rho 0.5), so it refuses.
  if (carr_madan &&
      !(in.T < heston_moment_explosion_time(CARR_MOMENT_ORDER, in.kappa, in.sigma, in.rho))) {
    Fprintf(0,
            "The moment of order %g of the price is infinite at this maturity: the Carr-Madan "
            "method cannot price it accurately (use \"%s\" or \"CF_Attari_Heston\")\n",
            CARR_MOMENT_ORDER, in.payoff->Compute == Put ? "CF_Put_Heston" : "CF_Call_Heston");
    law.err = COMPUTATION_FAILED;
    return law;
  }
  std::int64_t status = 0;
  Heston_diffusion *heston =
      Heston_diffusion_create(&status, in.theta, in.kappa, in.rho, in.sigma, std::sqrt(in.V0));
  law.record = heston;
  law.model = heston == nullptr
                  ? nullptr
                  : Levy_diffusion_create(heston, Heston_diffusion_characteristic_exponent,
                                          Heston_diffusion_ln_characteristic_function);
  law.american = in.american;
  law.payoff = in.payoff;
  law.S = in.S;
  law.K = in.K();
  law.T = in.T;
  law.r = in.r;
  law.q = in.q;
  return law;
}
