// American call and put: the Barone-Adesi-Whaley quadratic approximation.
// The premium is a power of the spot; the critical price solves the
// smooth-pasting equation by a fixed-point iteration.
#include <cmath>
#include <cstring>

#include "BS1D/BS1D_STD/bs1d_std.h"
#include "error_msg.h"
#include "kova_bs.h"
#include "kova_normal.h"

namespace {

int BS1D_STD_Init(PricingMethod *met, Option *) {
  if (met->init == 0) {
    met->init = 1;
    met->HelpDocName = "AP_Waley";
  }
  return 0;
}

// Far above any converging run: the iterate may move by a small fraction of
// K per step when exercise is barely worthwhile.
constexpr int kMaxIterations = 100000;

// Coefficient under the square root of the exponent.
double coefficient_W(double r, double sigma, double T) {
  if (r == 0.0) return 8.0 / (sigma * sigma * T);
  return 8.0 * r / (sigma * sigma * (1.0 - std::exp(-r * T)));
}

// Price of the American call or put into *price; 0, or 1 when the critical
// price does not settle. Any other payoff prices 0.
int Formula_Whaley(NumFunc_1 *p, double r, double q, double sigma, double T, double S,
                     double K, double *price) {
  const double b = r - q, s2 = sigma * sigma, sT = sigma * std::sqrt(T);
  const double M_b = 2.0 * b / s2, W = coefficient_W(r, sigma, T);
  auto d1 = [&](double x) { return (std::log(x / K) + (b + s2 / 2.0) * T) / sT; };
  double v, d;
  if (p->Compute == Call) {
    // Exercise never pays: the critical price is infinite.
    if (q <= 0.0 && r >= 0.0) return kova_cf_call_bs(S, K, T, r, q, sigma, price, &d);
    const double q2 = (1.0 - M_b + std::sqrt((M_b - 1.0) * (M_b - 1.0) + W)) / 2.0;
    double x = K, x_prev;
    int it = 0;
    do {
      if (++it > kMaxIterations) return 1;
      x_prev = x;
      kova_cf_call_bs(x_prev, K, T, r, q, sigma, &v, &d);
      x = q2 * (K + v) / (q2 - (1.0 - std::exp(-q * T) * cdf_nor(d1(x_prev))));
      if (!std::isfinite(x)) return 1;
    } while (std::fabs((x_prev - x) / x) > 1e-5);
    if (x <= S) {
      *price = S - K;
      return 0;
    }
    const double A2 = (1.0 - std::exp(-q * T) * cdf_nor(d1(x))) * x / q2;
    kova_cf_call_bs(S, K, T, r, q, sigma, &v, &d);
    *price = v + A2 * std::pow(S / x, q2);
    return 0;
  }
  if (p->Compute == Put) {
    const double q1 = (1.0 - M_b - std::sqrt((M_b - 1.0) * (M_b - 1.0) + W)) / 2.0;
    double x = K, x_prev;
    int it = 0;
    do {
      if (++it > kMaxIterations) return 1;
      x_prev = x;
      kova_cf_put_bs(x_prev, K, T, r, q, sigma, &v, &d);
      x = -q1 * (K - v) / (1.0 - std::exp(-q * T) * cdf_nor(-d1(x_prev)) - q1);
      if (!std::isfinite(x)) return 1;
    } while (std::fabs((x_prev - x) / x) > 1e-5);
    if (x > S) {
      *price = K - S;
      return 0;
    }
    const double A = (1.0 - std::exp(-q * T) * cdf_nor(-d1(x))) * x / q1;
    kova_cf_put_bs(S, K, T, r, q, sigma, &v, &d);
    *price = v - A * std::pow(S / x, q1);
    return 0;
  }
  *price = 0.0;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_AP_Whaley(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (!(in.sigma > 0.0)) return COMPUTATION_FAILED;
  const double S = in.S, K = in.K();
  double price, up, dn;
  if (Formula_Whaley(in.payoff, in.r, in.q, in.sigma, in.T, S, K, &price) != 0 ||
      Formula_Whaley(in.payoff, in.r, in.q, in.sigma, in.T, 1.00001 * S, K, &up) != 0 ||
      Formula_Whaley(in.payoff, in.r, in.q, in.sigma, in.T, 0.99999 * S, K, &dn) != 0)
    return COMPUTATION_FAILED;
  const double delta = (up - dn) / (2e-5 * S);
  if (!std::isfinite(price) || !std::isfinite(delta)) return COMPUTATION_FAILED;
  met->Res[0].Vvalue.V_DOUBLE = price;
  met->Res[1].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_BS1D_STD_AP_Whaley(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallAmer") == 0 || std::strcmp(opt->Name, "PutAmer") == 0) ? 0 : 1;
}

PricingMethod BS1D_STD_AP_Whaley = {"AP_Whaley", {{}}, CALC_BS1D_STD_AP_Whaley, BS1D_PRICE_DELTA,
                                    CHK_OPT_BS1D_STD_AP_Whaley, CHK_ok, BS1D_STD_Init, 0, nullptr};
