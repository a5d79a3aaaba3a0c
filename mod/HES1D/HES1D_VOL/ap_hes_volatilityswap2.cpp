// Volatility swap by the second-order (convexity) expansion of the square
// root around the expected average variance.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultHes1dVolFairStrike = quorvel_param<double>(
    kResults, HES1D_VOL_FAIR_STRIKE, "Fair strike in annual volatility points");
constexpr auto kResultHes1dVolSwapPrice =
    quorvel_param<double>(kResults, HES1D_VOL_SWAP_PRICE, "Price");

}  // namespace

int CALC_HES1D_VOL_AP_HES_VOLATILITYSWAP2(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double m = hes1d_vol_mean_variance(in.V0, in.kappa, in.theta, in.T);
  const double x = in.kappa * in.T, e = std::exp(-x);
  // Variance of the average variance over [0, T].
  const double W =
      (in.theta * (x - 1.5 + 2 * e - e * e / 2) + (in.V0 - in.theta) * (1 - 2 * x * e - e * e)) *
      in.sigma * in.sigma * in.T / (x * x * x);
  const double fair = (std::sqrt(m) - W / (8 * std::pow(m, 1.5))) * 100.0;
  const double price = (fair - in.K()) * std::exp(-in.r * in.T);
  if (int err = hes1d_vol_finite("AP_HES_VOLATILITYSWAP2", {fair, price})) return err;
  kResultHes1dVolFairStrike(met->Res) = fair;
  kResultHes1dVolSwapPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HES_VOLATILITYSWAP2_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod HES1D_VOL_AP_HES_VOLATILITYSWAP2 = quorvel_method(
    "AP_HES_VOLATILITYSWAP2", quorvel_no_params, CALC_HES1D_VOL_AP_HES_VOLATILITYSWAP2, kResults,
    quorvel_chk_accepts<HES1D_VOL_AP_HES_VOLATILITYSWAP2_accepts>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
