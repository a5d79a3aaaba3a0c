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

int zhang(bool is_call, double S, NumFunc_1 *p, double T, double V0, double kappa, double theta,
          double sigma, double rho, double *ptprice, double *ptvol, double *ptdelta) {
  const double K = p->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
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
  const double l = -(rho * sigma / (2.0 * kappa)) * P * d2 / (Sigma * T);
  const double v = std::sqrt(Sigma / T);
  *ptvol = l + v + B / (K * p2 * T) - l * l * d1 * d2 / (2.0 * v);
  const double S2 = Sigma * Sigma;
  double delta = M * (rs2 * K * d2 * p2 / (k2 * S * S2) +
                      rs2 * K * d2 * p2 * (1.0 - d22) / (2.0 * k2 * S * S2));
  delta += P * P / 2.0 *
           ((3.0 * d1 * d22 + d1 * d1 * d1 - 9.0 * d2 - 3.0 * d1) * rs2 * K * p2 /
                (4.0 * k2 * S2 * s * S * s) -
            rs2 * K * d2 * p2 * G / (4.0 * k2 * S * S2 * Sigma));
  delta += P * (rho * sigma / (2.0 * kappa)) * K * p2 * (d2 - 1.0) / (S * s * Sigma);
  const double pd1 = kova_normal_density(d1);
  if (is_call)
    delta += pd1 / s + std::erfc(-d1 / r2) / 2.0 - K * p2 / (S * s);
  else
    delta += pd1 / s - std::erfc(d1 / r2) / 2.0 - K * p2 / (S * s);
  *ptdelta = delta;
  return 0;
}

}  // namespace

int ApZhangCallHeston(double S, NumFunc_1 *p, double T, double V0, double kappa, double theta,
                      double sigma, double rho, double *ptprice, double *ptvol, double *ptdelta) {
  return zhang(true, S, p, T, V0, kappa, theta, sigma, rho, ptprice, ptvol, ptdelta);
}

int ApZhangPutHeston(double S, NumFunc_1 *p, double T, double V0, double kappa, double theta,
                     double sigma, double rho, double *ptprice, double *ptvol, double *ptdelta) {
  return zhang(false, S, p, T, V0, kappa, theta, sigma, rho, ptprice, ptvol, ptdelta);
}

int hes1d_std_zhang(void *Opt, void *Mod, PricingMethod *met, bool is_call) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (std::fabs(mod[HES1D_INTEREST].Vvalue.V_DOUBLE) > kRateTolerance ||
      std::fabs(mod[HES1D_DIVIDEND].Vvalue.V_DOUBLE) > kRateTolerance) {
    Fprintf(0, "This expansion needs \"Annual Interest Rate\" and \"Annual Dividend Rate\" 0\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  double price = 0.0, vol = 0.0, delta = 0.0;
  zhang(is_call, in.S, in.payoff, in.T, in.V0, in.kappa, in.theta, in.sigma, in.rho, &price, &vol,
        &delta);
  met->Res[ZHANG_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[ZHANG_IMPLIED_VOL].Vvalue.V_DOUBLE = vol;
  met->Res[ZHANG_DELTA].Vvalue.V_DOUBLE = delta;
  return quorvel_finite({price, vol, delta});
}
