// The Fourier vanilla pricing of a model in the Levy_diffusion form.
#include "common/math/fourier/levy_diffusion_vanilla.h"

#include <cstdlib>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"

// Prices a vanilla option by copying the law into a temporary quote, running the supplied pricer
// on it and reading price and delta back. The method entry point wraps this with the law's error
// checks, directs the results into the method's result slots and then frees the law.
int levy_diffusion_fourier_vanilla(const LevyDiffusionLaw &law, LevyDiffusionVanillaPricer pricer,
                                   double *price, double *delta) {
  const NumFunc_1 *payoff = law.payoff;
  // A payoff function other than Call or Put is priced as code 3, the forward.
  const int code = payoff->Compute == Call ? 1 : (payoff->Compute == Put ? 2 : 3);
  option_eqd *option = option_eqd_create(law.american, code, 1, law.S, law.K, law.T, 0.0, 0.0);
  if (option == nullptr) return MEMORY_ALLOCATION_FAILURE;
  option_eqd_set_rate(option, law.r, law.q);
  int err = pricer(option, law.model, 0.1);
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

int levy_diffusion_fourier_method(const LevyDiffusionLaw &law, LevyDiffusionVanillaPricer pricer,
                                  PricingMethod *met) {
  int err = law.err;
  if (err == 0) err = law.model == nullptr ? MEMORY_ALLOCATION_FAILURE : 0;
  if (err == 0)
    err = levy_diffusion_fourier_vanilla(law, pricer, &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                                         &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
  // Reached on failure too, so the caller must not use or free either pointer afterwards; free
  // accepts null.
  std::free(law.model);
  std::free(law.record);
  return err;
}
