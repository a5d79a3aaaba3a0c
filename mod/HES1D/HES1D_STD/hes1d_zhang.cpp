// Zhang's second-order expansion of European prices around the Black-Scholes
// price at the integrated expected variance, for zero interest and dividend
// rates, with the implied volatility and the delta it gives.
#include "mod/HES1D/HES1D_STD/hes1d_zhang.h"

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

// The expansion is written for zero rates: percentages above this are
// refused.
constexpr double kRateTolerance = 1e-5;

// Relative spot step of the delta.
constexpr double kDeltaStep = 1e-4;

// Price and implied volatility of the expansion.
// At the spot S (the inputs' spot or a shifted one).
void zhang_price(bool is_call, const Hes1dInputs &in, double S, double *ptprice, double *ptvol) {
  const NumFunc_1 *p = in.payoff;
  const double T = in.T, V0 = in.V0, kappa = in.kappa, theta = in.theta, sigma = in.sigma;
  const double rho = in.rho;
  const double K = kStdPayoffStrike(p->Par);
  const double e = std::exp(-kappa * T), a = 1.0 - e;
  const double Sigma = (V0 - theta) * a / kappa + theta * T, s = std::sqrt(Sigma);
  const double lsk = std::log(S / K);
  const double d1 = (lsk + Sigma / 2.0) / s, d2 = (lsk - Sigma / 2.0) / s;
  const double p2 = kova_normal_density(d2);
  const double kT = kappa * T;
  const double P = (kT * T * e / a - a / kappa) * theta + (1.0 - kT * e / a) * Sigma;
  const double Mp = kT + kT * kT / 2.0;
  const double M = (Mp * T * e / a - 2.0 * a / kappa + T * e) * theta + (1.0 - Mp * e / a) * Sigma;
  const double d22 = d2 * d2;
  const double G = d1 * d2 * d22 + 3.0 - 3.0 * d22 - 3.0 * d1 * d2;
  const double rs2 = rho * rho * sigma * sigma, k2 = kappa * kappa;
  const double B = -(rs2 / (2.0 * k2)) * K * p2 * (1.0 - d22) * M / (Sigma * s) +
                   G * (rs2 / (4.0 * k2)) * K * p2 / (Sigma * Sigma * s) * P * P / 2.0;
  const double F = -(rho * sigma / (2.0 * kappa)) * d2 * K * p2 * P / Sigma;
  const double r2 = M_SQRT2;
  if (is_call)
    *ptprice = S * std::erfc(-d1 / r2) / 2.0 - K * std::erfc(-d2 / r2) / 2.0 + F + B;
  else
    *ptprice = K * std::erfc(d2 / r2) / 2.0 - S * std::erfc(d1 / r2) / 2.0 + F + B;
  // The price corrections divided by the Black-Scholes vega K p2 sqrt(T),
  // then the second-order term of the inversion (volga over vega d1 d2 / v).
  const double sqT = std::sqrt(T);
  const double l = -(rho * sigma / (2.0 * kappa)) * P * d2 / (Sigma * sqT);
  const double v = std::sqrt(Sigma / T);
  *ptvol = l + v + B / (K * p2 * sqT) - l * l * d1 * d2 / (2.0 * v);
}

// The delta is the spot derivative of the expansion's price, by a central
// difference.
int zhang(bool is_call, const Hes1dInputs &in, double *ptprice, double *ptvol, double *ptdelta) {
  const double S = in.S;
  zhang_price(is_call, in, S, ptprice, ptvol);
  const double h = kDeltaStep * S;
  double up = 0.0, dn = 0.0, vol = 0.0;
  zhang_price(is_call, in, S + h, &up, &vol);
  zhang_price(is_call, in, S - h, &dn, &vol);
  *ptdelta = (up - dn) / (2.0 * h);
  return 0;
}

}  // namespace

int ApZhangCallHeston(const Hes1dInputs &in, double *ptprice, double *ptvol, double *ptdelta) {
  return zhang(true, in, ptprice, ptvol, ptdelta);
}

int ApZhangPutHeston(const Hes1dInputs &in, double *ptprice, double *ptvol, double *ptdelta) {
  return zhang(false, in, ptprice, ptvol, ptdelta);
}

int hes1d_std_zhang(void *Opt, void *Mod, PricingMethod *met, bool is_call) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (std::fabs(kHes1dInterest(mod)) > kRateTolerance ||
      std::fabs(kHes1dDividend(mod)) > kRateTolerance) {
    Fprintf(0, "This expansion needs \"Annual Interest Rate\" and \"Annual Dividend Rate\" 0\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  double price = 0.0, vol = 0.0, delta = 0.0;
  zhang(is_call, in, &price, &vol, &delta);
  kZhangPrice(met->Res) = price;
  kZhangImpliedVol(met->Res) = vol;
  kZhangDelta(met->Res) = delta;
  return quorvel_finite({price, vol, delta});
}
