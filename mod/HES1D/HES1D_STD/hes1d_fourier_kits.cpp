// European call or put by the Carr-Madan and the Attari Fourier pricers of
// the Levy kit, the model handed over as a Heston Levy_diffusion.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/math/levy/attari.h"
#include "common/math/levy/carr.h"
#include "common/math/levy/levy_diffusion.h"
#include "common/math/levy/option_eqd.h"
#include "mod/HES1D/HES1D_STD/hes1d_fourier_kits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

int hes1d_std_fourier_kit(void *Opt, void *Mod, PricingMethod *met, Hes1dFourierKit kit) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  // The kit's Heston record takes the initial volatility, sqrt(V0).
  if (!(in.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  std::int64_t status = 0;
  Heston_diffusion *heston =
      Heston_diffusion_create(&status, in.theta, in.kappa, in.rho, in.sigma, std::sqrt(in.V0));
  Levy_diffusion *model =
      heston == nullptr ? nullptr
                        : Levy_diffusion_create(heston, Heston_diffusion_characteristic_exponent,
                                                Heston_diffusion_ln_characteristic_function);
  const int payoff = in.payoff->Compute == Call ? 1 : (in.payoff->Compute == Put ? 2 : 3);
  option_eqd *option =
      model == nullptr ? nullptr
                       : option_eqd_create(in.american, payoff, 1, in.S, in.K(), in.T, 0.0, 0.0);
  int err = MEMORY_ALLOCATION_FAILURE;
  if (option != nullptr) {
    option_eqd_set_rate(option, in.r, in.q);
    err = kit == HES1D_CARR ? CarrMethod_Vanilla_option_LD(option, model, 0.1)
                            : AttariMethod_Vanilla_option_LD(option, model, 0.1);
    if (err == 0) {
      met->Res[RES_PRICE].Vvalue.V_DOUBLE = option->price;
      met->Res[RES_DELTA].Vvalue.V_DOUBLE = option->delta;
      err = quorvel_finite({option->price, option->delta});
    } else {
      err = COMPUTATION_FAILED;
    }
  }
  std::free(option);
  std::free(model);
  std::free(heston);
  return err;
}
