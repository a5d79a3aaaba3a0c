// Discretely sampled variance swap on simple returns: 252 samplings over the
// remaining life, each squared return's expectation from the affine
// transform of the log-price and variance. The returns grow at the rate
// r - q: a dividend yield lowers the drift of the price, not the discount
// of the swap.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr int kSamplings = 252;

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Fair strike for variance swap"),
                  quorvel_result("Price in 10000 variance points")});
constexpr auto kResultHes1dVolFairStrike =
    quorvel_param<double>(kResults, HES1D_VOL_FAIR_STRIKE, "Fair strike for variance swap");
constexpr auto kResultHes1dVolSwapPrice =
    quorvel_param<double>(kResults, HES1D_VOL_SWAP_PRICE, "Price in 10000 variance points");

constexpr char kHelp[] = "ap_hes_zhou";

}  // namespace

int CALC_HES1D_VOL_AP_HES_VS_ZHOU(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  const double kappa = in.kappa, theta = in.theta, sigma = in.sigma, r = in.r;
  const double mu = in.r - in.q;
  const double d = in.T / kSamplings;
  const double s2 = sigma * sigma;
  const double kt = kappa - 2 * in.rho * sigma;
  // The exponents are real only when kt^2 >= 2 sigma^2.
  if (kt * kt < 2 * s2) {
    Fprintf(0, "AP_HES_VS_ZHOU: the formula needs (kappa - 2 rho sigma)^2 >= 2 sigma^2\n");
    return UNTREATED_CASE;
  }
  const double D = std::sqrt(kt * kt - 2 * s2);
  const double ks = kt / sigma;
  const double g = ks * std::sqrt(ks * ks - 2) + ks * ks - 1;
  const double O = std::exp(D * d);
  const double B = (1 - O) * (kt + D) / (s2 * (1 - O * g));
  const double A =
      mu * d + kappa * theta / s2 * ((kt + D) * d - 2 * std::log((1 - O * g) / (1 - g)));
  const double power = 2 * kappa * theta / s2;
  const double ed = std::exp(-mu * d);
  double sum = std::exp(A + B * in.V0) + ed - 2;
  for (int i = 1; i < kSamplings; i++) {
    const double e = std::exp(-kappa * i * d);
    const double a = 2 * kappa / ((1 - e) * s2);
    sum += std::pow(a / (a - B), power) * std::exp(A + B * in.V0 * e * a / (a - B)) + ed - 2;
  }
  const double fair = std::exp(mu * d) / in.T * 10000.0 * sum;
  // The swap pays at maturity: its value is discounted like the other
  // variance-swap prices of the pricing.
  const double price = (fair - in.K() * in.K()) * std::exp(-r * in.T);
  if (int err = hes1d_vol_finite("AP_HES_VS_ZHOU", {fair, price})) return err;
  kResultHes1dVolFairStrike(met->Res) = fair;
  kResultHes1dVolSwapPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HES_VS_ZHOU_accepts =
    quorvel_accepts({"VarianceSwap"});

PricingMethod HES1D_VOL_AP_HES_VS_ZHOU =
    quorvel_method("AP_HES_VS_ZHOU", quorvel_no_params, CALC_HES1D_VOL_AP_HES_VS_ZHOU, kResults,
                   quorvel_chk_accepts<HES1D_VOL_AP_HES_VS_ZHOU_accepts>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
