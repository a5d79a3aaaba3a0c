// The pricing record DPS_STD, its mixing check and the compute body its two
// Fourier methods share.
#include "mod/DPS/DPS_STD/dps_std.h"
#include "common/param_binder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/fourier/attari.h"
#include "common/math/fourier/carr.h"
#include "common/math/fourier/option_eqd.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/DPS/dps.h"
#include "opt/STD/STD.h"

// The dates sit in two different records, which is why this test belongs to the pricing and not to
// the model's domain check. No mode is passed, so the callee's default decides how a current date
// equal to the maturity is treated.
int DPS_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kDpsCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

// Builds a chain of three objects, the DPS exponent, the diffusion wrapping it and the option,
// then runs the chosen pricer on the last two. Each object is created only if the one before it
// exists, so a failed creation falls through to the common release at the end.
int dps_std_fourier(void *Opt, void *Mod, PricingMethod *met, DpsFourierPricer pricer) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double V0 = kDpsCurrentVariance(mod);
  // The kit's record holds the initial volatility and squares it.
  if (!(V0 >= 0.0)) {
    // The negated test also catches a NaN, which V0 < 0.0 would let through to the square root
    // below.
    Fprintf(0, "\"Current Variance\" must not be negative\n");
    return COMPUTATION_FAILED;
  }
  // Only an exact zero is refused. Both input checks come before the first creation, so they can
  // return without releasing anything.
  if (kDpsVolOfVol(mod) == 0.0) {
    Fprintf(0, "\"Volatility of Volatility\" must not be 0\n");
    return COMPUTATION_FAILED;
  }
  std::int64_t status = 0;
  // Mind the letters: eta takes the long-run variance and theta the volatility of volatility,
  // whereas the double Heston inputs use theta for the long-run level. sigma is the initial
  // volatility, so a current variance of 0.01 goes in as 0.1.
  const DpsParams params{.eta = kDpsLongRunVariance(mod),
                         .kappa = kDpsMeanReversion(mod),
                         .rho = kDpsRho(mod),
                         .theta = kDpsVolOfVol(mod),
                         .sigma = std::sqrt(V0),
                         .mu_y = kDpsMeanSpotJump(mod),
                         .sigma_y = kDpsVarianceSpotJump(mod),
                         .lambda_y = kDpsLambdaSpotJump(mod),
                         .mu_v = kDpsMeanVarianceJump(mod),
                         .lambda_v = kDpsLambdaVarianceJump(mod),
                         .mu_cy = kDpsMeanSpotJumpCorrelated(mod),
                         .sigma_cy = kDpsVarianceSpotJumpCorrelated(mod),
                         .mu_cv = kDpsMeanVarianceJumpCorrelated(mod),
                         .lambda_c = kDpsLambdaCorrelatedJump(mod),
                         .rho_j = kDpsRhoJump(mod)};
  DPS_diffusion *dps = DPS_diffusion_create(&status, params);
  // The wrapper is given dps together with the two functions that evaluate it, so dps is kept
  // until the pricer has returned.
  Levy_diffusion *model = dps == nullptr
                              ? nullptr
                              : Levy_diffusion_create(dps, DPS_diffusion_characteristic_exponent,
                                                      DPS_diffusion_ln_characteristic_function);
  NumFunc_1 *payoff = kStdPayoff(opt);
  // The payoff is recognised by comparing its function pointer: 1 for the call, 2 for the put, 3
  // for anything else.
  const int code = payoff->Compute == Call ? 1 : (payoff->Compute == Put ? 2 : 3);
  const double K = kStdPayoffStrike(payoff->Par);
  const double T = kStdMaturity(opt) - kDpsCurrentDate(mod);
  option_eqd *option = model == nullptr ? nullptr
                                        : option_eqd_create(kStdExercise(opt), code, 1,
                                                            kDpsSpot(mod), K, T, 0.0, 0.0);
  // Preset so that a null from any of the three creations is reported as an allocation failure
  // without a branch for each.
  int err = MEMORY_ALLOCATION_FAILURE;
  if (option != nullptr) {
    // Converts annual percentages to continuous rates: an interest rate of 10 gives ln(1.1), about
    // 0.0953. This must precede the pricer call, which receives the rates only through option.
    option_eqd_set_rate(option, std::log(1.0 + kDpsInterest(mod) / 100.0),
                        std::log(1.0 + kDpsDividend(mod) / 100.0));
    err = pricer == DPS_CARR ? CarrMethod_Vanilla_option_LD(option, model, 0.1)
                             : AttariMethod_Vanilla_option_LD(option, model, 0.1);
    if (err == 0) {
      // Both results are stored before the finiteness test, so after a nonzero return they may
      // hold an infinity or a NaN.
      kResPrice(met->Res) = option->price;
      kResDelta(met->Res) = option->delta;
      err = quorvel_finite({option->price, option->delta});
      if (err != 0) Fprintf(0, "The DPS transform has no finite value for these inputs\n");
    } else {
      // The pricer's own code is dropped; callers see one general failure code.
      err = COMPUTATION_FAILED;
    }
  }
  // Every path past the input checks ends here, and free accepts the null pointers left by a
  // failed creation.
  std::free(option);
  std::free(model);
  std::free(dps);
  return err;
}

// Menu order.
PricingMethod *DPS_STD_methods[] = {&DPS_STD_CF_CarrDPS, &DPS_STD_CF_AttariDPS, nullptr};

namespace {
DynamicTest *DPS_STD_tests[] = {nullptr};
}  // namespace

Pricing DPS_STD_pricing = {"DPS_STD", DPS_STD_methods, DPS_STD_tests, DPS_STD_ChkMix};
