// Volatility swap from the Laplace transform of the integrated variance I:
// E[sqrt(I)] = (1/sqrt(pi)) int_0^inf (1 - E[exp(-I/l^2)]) dl, integrated
// piecewise over [0, 2020] with the tail beyond it in closed form.
#include <cmath>

#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

constexpr int kPieces = 101;
constexpr double kPiece = 20.0;

constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Fair strike in annual volatility points"), quorvel_result("Price")});
constexpr auto kResultHes1dVolFairStrike = quorvel_param<double>(
    kResults, HES1D_VOL_FAIR_STRIKE, "Fair strike in annual volatility points");
constexpr auto kResultHes1dVolSwapPrice =
    quorvel_param<double>(kResults, HES1D_VOL_SWAP_PRICE, "Price");

// The model parameters the integrand reads (the quadrature takes a plain
// function of one variable, so the method is not re-entrant).
struct {
  double kappa, V0, theta, sigma, T;
} params;

// 1 - E[exp(-I/l^2)]; 1 at l = 0 and below the range where l^2 underflows.
double funct(double l) {
  if (l < 1e-150) return 1.0;
  const double kappa = params.kappa, sigma = params.sigma, T = params.T;
  const double gamma = std::sqrt(2 * sigma * sigma / (l * l) + kappa * kappa);
  const double eg = std::exp(-gamma * T);
  const double G = (1 - kappa / gamma) * eg + kappa / gamma + 1;
  const double J = std::exp(2 * kappa * params.theta / (sigma * sigma) *
                                (std::log(2 / G) + (kappa - gamma) * T / 2) -
                            (1 - eg) * 2 * params.V0 / (l * l * gamma * G));
  return 1 - J;
}

}  // namespace

int CALC_HES1D_VOL_AP_HES_VOLATILITYSWAP(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dVolInputs in = hes1d_vol_inputs(Opt, Mod);
  params = {in.kappa, in.V0, in.theta, in.sigma, in.T};
  // Each piece to an absolute tolerance of 1e-14 (the default number of
  // subintervals).
  double sum = 0;
  for (int k = 1; k <= kPieces; k++) {
    double piece = 0, error = 0;
    intg(kPiece * (k - 1), kPiece * k, funct, 1e-14, 0, &piece, &error);
    sum += piece;
  }
  // Beyond the last piece the integrand is E[I]/l^2 to leading order.
  const double mean = hes1d_vol_mean_variance(in.V0, in.kappa, in.theta, in.T);
  sum += mean * in.T / (kPieces * kPiece);
  const double fair = sum / (std::sqrt(M_PI) * std::sqrt(in.T)) * 100.0;
  const double price = (fair - in.K()) * std::exp(-in.r * in.T);
  if (int err = hes1d_vol_finite("AP_HES_VOLATILITYSWAP", {fair, price})) return err;
  kResultHes1dVolFairStrike(met->Res) = fair;
  kResultHes1dVolSwapPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts HES1D_VOL_AP_HES_VOLATILITYSWAP_accepts =
    quorvel_accepts({"VolatilitySwap"});

PricingMethod HES1D_VOL_AP_HES_VOLATILITYSWAP =
    quorvel_method("AP_HES_VOLATILITYSWAP", quorvel_no_params, CALC_HES1D_VOL_AP_HES_VOLATILITYSWAP,
                   kResults, quorvel_chk_accepts<HES1D_VOL_AP_HES_VOLATILITYSWAP_accepts>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
