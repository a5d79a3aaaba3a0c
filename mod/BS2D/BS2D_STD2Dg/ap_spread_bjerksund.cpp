// Spread option: the closed-form approximation of Bjerksund and Stensland.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"

// Prices the call spread through three normal probabilities whose arguments share one volatility,
// that of asset 1 against a fraction b of asset 2's move. bs2d_spread_compute reaches this kernel
// through the CALC function below and passes put spreads with the assets swapped and K negated, so
// a negative K is ordinary input.
int Spread_BjerksundAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2) {
  const auto &[S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho] = in;
  const double F1 = S1 * std::exp((r - q1) * tau), F2 = S2 * std::exp((r - q2) * tau);
  // The approximation treats F2 + K as the strike of a one-asset option: it
  // has no meaning when that strike is not positive.
  if (!(F2 + K > 0)) {
    Fprintf(0, "AP_Spread_Bjerksund: the forward of asset 2 plus the strike is %g; the "
               "approximation takes a positive sum\n", F2 + K);
    // The three outputs are left unwritten on this path.
    return COMPUTATION_FAILED;
  }
  // b is above 1 when K is negative. With F2 = 100, K = 25, volatilities 0.3 and 0.25 and rho =
  // 0.5, b = 0.8 and var = 0.09 - 0.06 + 0.04 = 0.07.
  const double b = F2 / (F2 + K);
  const double var = sigma1 * sigma1 - 2 * b * rho * sigma1 * sigma2 + b * b * sigma2 * sigma2;
  // Rounding can take var just below zero when rho is near 1 and sigma1 near b sigma2; the floor
  // keeps the root real.
  const double sigma = std::sqrt(std::fmax(var, 0.0));
  const double L = std::log(F1 / (F2 + K));
  const double den = sigma * std::sqrt(tau);
  const double d1 = (L + var * tau / 2) / den;
  const double d2 = (L + (-sigma1 * sigma1 / 2 + rho * sigma1 * sigma2 +
                          b * b * sigma2 * sigma2 / 2 - b * sigma2 * sigma2) *
                             tau) /
                    den;
  const double d3 = (L + (-sigma1 * sigma1 / 2 + b * b * sigma2 * sigma2 / 2) * tau) / den;
  const double N1 = cdf_nor(d1), N2 = cdf_nor(d2);
  *price = std::fmax(0.0, std::exp(-r * tau) * (F1 * N1 - F2 * N2 - K * cdf_nor(d3)));
  *delta1 = std::exp(-q1 * tau) * N1;
  *delta2 = -std::exp(-q2 * tau) * N2;
  return quorvel_finite({*price, *delta1, *delta2});
}

int CALC_BS2D_STD2Dg_AP_Spread_Bjerksund(void *Opt, void *Mod, PricingMethod *met) {
  return bs2d_spread_compute(Opt, Mod, met, Spread_BjerksundAn);
}

PricingMethod BS2D_STD2Dg_AP_Spread_Bjerksund =
    quorvel_method("AP_Spread_Bjerksund", quorvel_no_params, CALC_BS2D_STD2Dg_AP_Spread_Bjerksund,
                   bs2d_price_deltas, quorvel_chk_accepts<bs2d_spread_options>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
