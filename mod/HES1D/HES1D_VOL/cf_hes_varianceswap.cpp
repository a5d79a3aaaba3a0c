// Continuously sampled variance swap in closed form: the fair strike is the
// expected average variance in variance points.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike for variance swap"),
                  quorvel_result("Price in 10000 variance points")});
constexpr auto kResultHes1dVolFairStrike =
    quorvel_param<double>(kResults, HES1D_VOL_FAIR_STRIKE, "Fair strike for variance swap");
constexpr auto kResultHes1dVolSwapPrice =
    quorvel_param<double>(kResults, HES1D_VOL_SWAP_PRICE, "Price in 10000 variance points");

}  // namespace

int CALC_HES1D_VOL_CF_HES_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double fair = hes1d_vol_mean_variance(in.V0, in.kappa, in.theta, in.T) * 10000.0;
  const double price = (fair - in.K() * in.K()) * std::exp(-in.r * in.T);
  if (int err = hes1d_vol_finite("CF_HES_VARIANCESWAP", {fair, price})) return err;
  kResultHes1dVolFairStrike(met->Res) = fair;
  kResultHes1dVolSwapPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_CF_HES_VARIANCESWAP_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod HES1D_VOL_CF_HES_VARIANCESWAP =
    quorvel_method("CF_HES_VARIANCESWAP", quorvel_no_params, CALC_HES1D_VOL_CF_HES_VARIANCESWAP,
                   kResults, quorvel_chk_accepts<HES1D_VOL_CF_HES_VARIANCESWAP_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
