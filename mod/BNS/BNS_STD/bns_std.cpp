// The pricing record BNS_STD, its mixing check and the compute body its two
// Fourier methods share.
#include "mod/BNS/BNS_STD/bns_std.h"
#include "common/param_binder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/fourier/attari.h"
#include "common/math/fourier/carr.h"
#include "common/math/fourier/option_eqd.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BNS/bns.h"
#include "opt/STD/STD.h"

// Checks and prices European options under the BNS model. The mixing check compares the valuation
// date with the maturity, while the guard tests the model parameters and runs first in the shared
// Fourier body, as it does in the Monte Carlo method. The Fourier body then builds the process,
// the model over it and the option, runs the pricer its caller selected and stores price and delta
// in the method's results. The record at the end ties the check to the method and test tables.
int BNS_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBnsCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Stops at the first refused parameter. Each test negates the accepted condition, so a NaN, which
// fails every comparison, is refused too; a zero variance or a zero alpha passes.
int bns_std_guard(const VAR *mod) {
  if (!(kBnsCurrentVariance(mod) >= 0.0)) {
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  if (!(kBnsLambda(mod) > 0.0)) {
    Fprintf(0, "\"Lambda\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(kBnsAlpha(mod) >= 0.0)) {
    Fprintf(0, "\"Alpha\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  // With Rho at 3, a Beta of 2 is refused although positive; with a negative Rho the first
  // condition is the binding one.
  if (!(kBnsBeta(mod) > 0.0 && kBnsBeta(mod) > kBnsRho(mod))) {
    Fprintf(0, "\"Beta\" must be positive and greater than \"Rho\"\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int bns_std_fourier(void *Opt, void *Mod, PricingMethod *met, BnsFourierPricer pricer) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (int err = bns_std_guard(mod)) return err;
  std::int64_t status = 0;
  // The process takes a volatility, not a variance: 0.0433 goes in as about 0.208. The guard has
  // already excluded a negative argument to the root.
  BNS_diffusion *bns = BNS_diffusion_create(&status, kBnsLambda(mod), kBnsRho(mod), kBnsBeta(mod),
                                            kBnsAlpha(mod), std::sqrt(kBnsCurrentVariance(mod)));
  Levy_diffusion *model = bns == nullptr
                              ? nullptr
                              : Levy_diffusion_create(bns, BNS_diffusion_characteristic_exponent,
                                                      BNS_diffusion_ln_characteristic_function);
  NumFunc_1 *payoff = kStdPayoff(opt);
  const int code = payoff->Compute == Call ? 1 : (payoff->Compute == Put ? 2 : 3);
  const double K = kStdPayoffStrike(payoff->Par);
  const double T = kStdMaturity(opt) - kBnsCurrentDate(mod);
  option_eqd *option = model == nullptr ? nullptr
                                        : option_eqd_create(kStdExercise(opt), code, 1,
                                                            kBnsSpot(mod), K, T, 0.0, 0.0);
  // This value stands if any of the three creations gave null, since each later one is skipped
  // once an earlier one fails.
  int err = MEMORY_ALLOCATION_FAILURE;
  if (option != nullptr) {
    // Annual percentages become continuous rates: 10 gives ln(1.1), about 0.0953.
    option_eqd_set_rate(option, std::log(1.0 + kBnsInterest(mod) / 100.0),
                        std::log(1.0 + kBnsDividend(mod) / 100.0));
    // 0.1: volatility of the Black-Scholes control variate.
    err = pricer == BNS_CARR ? CarrMethod_Vanilla_option_LD(option, model, 0.1)
                             : AttariMethod_Vanilla_option_LD(option, model, 0.1);
    if (err == 0) {
      // The results are written before the finiteness test, so after a refusal they may hold
      // values that are not finite.
      kResPrice(met->Res) = option->price;
      kResDelta(met->Res) = option->delta;
      err = quorvel_finite({option->price, option->delta});
      if (err != 0) Fprintf(0, "The BNS transform has no finite value for these inputs\n");
    } else {
      err = COMPUTATION_FAILED;
    }
  }
  // Every path after the guard ends here, and free accepts null, so a partly built chain needs no
  // separate cleanup.
  std::free(option);
  std::free(model);
  std::free(bns);
  return err;
}

// Menu order.
PricingMethod *BNS_STD_methods[] = {&BNS_STD_CF_CarrBNS, &BNS_STD_CF_AttariBNS,
                                    &BNS_STD_MC_Davure_IS, nullptr};

namespace {
DynamicTest *BNS_STD_tests[] = {nullptr};
}  // namespace

Pricing BNS_STD_pricing = {"BNS_STD", BNS_STD_methods, BNS_STD_tests, BNS_STD_ChkMix};
