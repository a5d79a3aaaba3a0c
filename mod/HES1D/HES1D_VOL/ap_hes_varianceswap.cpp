// Continuously sampled variance swap replicated by a strip of 34 European
// options (strikes 0.15 to 1.80 times the spot, step 0.05 times the spot),
// each by the Heston closed form: out-of-the-money puts below the spot,
// calls from the spot up.
#include <cmath>

#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr int kStrikes = 34;
constexpr double kLowest = 0.15, kStep = 0.05;
// Index of the strike equal to the spot, the first one priced as a call.
constexpr int kFirstCall = 17;

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike for variance swap"),
                  quorvel_result("Price in 10000 variance points")});

int HES1D_VOL_Init(PricingMethod *, Option *) { return 0; }

}  // namespace

int CALC_HES1D_VOL_AP_HES_VARIANCESWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double S0 = in.S, T = in.T;
  if (!(S0 > 0)) {
    Fprintf(0, "AP_HES_VARIANCESWAP: the strike strip needs a positive spot\n");
    return UNTREATED_CASE;
  }
  const double spot = S0 * std::exp(-in.r * T);
  const double dK = kStep * S0;
  // The puts from the strike just below the spot down, then the calls up.
  double sum = 0;
  for (int i = kFirstCall - 1; i >= 0; i--) {
    const double K = kLowest * S0 + i * dK;
    double price = 0, delta = 0;
    if (int err = CFPutHeston(&price, &delta, spot, K, T, in.r, in.q, in.V0, in.kappa, in.theta,
                              in.sigma, in.rho))
      return err;
    sum += price * dK / (K * K);
  }
  for (int i = kFirstCall; i < kStrikes; i++) {
    const double K = kLowest * S0 + i * dK;
    double price = 0, delta = 0;
    if (int err = CFCallHeston(&price, &delta, spot, K, T, in.r, in.q, in.V0, in.kappa, in.theta,
                               in.sigma, in.rho))
      return err;
    sum += price * dK / (K * K);
  }
  const double fair = 2 / T * sum * std::exp(in.r * T) * 10000.0;
  const double price = 2 / T * sum * 10000.0 - std::exp(-in.r * T) * in.K() * in.K();
  if (int err = hes1d_vol_finite("AP_HES_VARIANCESWAP", {fair, price})) return err;
  met->Res[HES1D_VOL_FAIR_STRIKE].Vvalue.V_DOUBLE = fair;
  met->Res[HES1D_VOL_SWAP_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_HES1D_VOL_AP_HES_VARIANCESWAP(Option *opt, Model *) {
  return hes1d_vol_option_is(opt, "VarianceSwap");
}

PricingMethod HES1D_VOL_AP_HES_VARIANCESWAP =
    quorvel_method("AP_HES_VARIANCESWAP", quorvel_no_params, CALC_HES1D_VOL_AP_HES_VARIANCESWAP,
                   kResults, CHK_OPT_HES1D_VOL_AP_HES_VARIANCESWAP, CHK_ok, HES1D_VOL_Init);
