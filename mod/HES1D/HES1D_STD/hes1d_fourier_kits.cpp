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

int levy_diffusion_fourier_vanilla(Levy_diffusion *model, int american, NumFunc_1 *payoff, double S,
                                   double K, double T, double r, double q, Hes1dFourierKit kit,
                                   double *price, double *delta) {
  const int code = payoff->Compute == Call ? 1 : (payoff->Compute == Put ? 2 : 3);
  option_eqd *option = option_eqd_create(american, code, 1, S, K, T, 0.0, 0.0);
  if (option == nullptr) return MEMORY_ALLOCATION_FAILURE;
  option_eqd_set_rate(option, r, q);
  int err = kit == HES1D_CARR ? CarrMethod_Vanilla_option_LD(option, model, 0.1)
                              : AttariMethod_Vanilla_option_LD(option, model, 0.1);
  if (err == 0)
    err = quorvel_finite({option->price, option->delta});
  else
    err = COMPUTATION_FAILED;
  if (err == 0) {
    *price = option->price;
    *delta = option->delta;
  }
  std::free(option);
  return err;
}

int hes1d_std_fourier_kit(void *Opt, void *Mod, PricingMethod *met, Hes1dFourierKit kit) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  // The kit's Heston record takes the initial volatility, sqrt(V0).
  if (!(in.V0 >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  // The Carr-Madan sum needs a finite moment of order CARR_MOMENT_ORDER,
  // which long maturities with a large volatility of variance and a
  // positive correlation lose: there it would give a wrong price without a
  // sign (59.3 for 61.5 at ten years, sigma 1.5, rho 0.5), so it refuses.
  if (kit == HES1D_CARR &&
      !(in.T < heston_moment_explosion_time(CARR_MOMENT_ORDER, in.kappa, in.sigma, in.rho))) {
    Fprintf(0,
            "The moment of order %g of the price is infinite at this maturity: the Carr-Madan "
            "method cannot price it accurately (use \"%s\" or \"CF_Attari_Heston\")\n",
            CARR_MOMENT_ORDER, in.payoff->Compute == Put ? "CF_Put_Heston" : "CF_Call_Heston");
    return COMPUTATION_FAILED;
  }
  std::int64_t status = 0;
  Heston_diffusion *heston =
      Heston_diffusion_create(&status, in.theta, in.kappa, in.rho, in.sigma, std::sqrt(in.V0));
  Levy_diffusion *model =
      heston == nullptr ? nullptr
                        : Levy_diffusion_create(heston, Heston_diffusion_characteristic_exponent,
                                                Heston_diffusion_ln_characteristic_function);
  int err = MEMORY_ALLOCATION_FAILURE;
  if (model != nullptr)
    err = levy_diffusion_fourier_vanilla(model, in.american, in.payoff, in.S, in.K(), in.T, in.r,
                                         in.q, kit, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                                         &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
  std::free(model);
  std::free(heston);
  return err;
}
