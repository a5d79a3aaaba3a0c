// Black-Scholes prices, delta, gamma and vega of European calls and puts.
#include "kova/kova_bs.h"

#include <cmath>

#include "kova/kova_normal.h"

namespace {

// Each quantity here is a closed formula in d1 and d2, which d1d2 derives from the spot, strike,
// rate and dividend yield. The two pricing functions fill price and delta together, and the
// price-only wrappers drop the delta. For a root finder in sigma, the increment function combines
// the price with vega as its slope. s, K, T and sigma must be positive, because d1 takes ln(s / K)
// and divides by sigma * sqrt(T).
inline void d1d2(double s, double K, double T, double r, double divid, double sigma, double *d1,
                 double *d2) {
  const double sst = sigma * std::sqrt(T);
  *d1 = (std::log(s / K) + (r - divid) * T + 0.5 * sigma * sigma * T) / sst;
  *d2 = *d1 - sst;
}

}  // namespace

int kova_cf_call_bs(double s, double K, double T, double r, double divid, double sigma,
                    double *price, double *delta) {
  double d1, d2;
  d1d2(s, K, T, r, divid, sigma, &d1, &d2);
  const double eq = std::exp(-divid * T);
  const double n1 = cdf_nor(d1);
  *price = s * eq * n1 - K * std::exp(-r * T) * cdf_nor(d2);
  *delta = eq * n1;
  return 0;
}

int kova_cf_put_bs(double s, double K, double T, double r, double divid, double sigma,
                   double *price, double *delta) {
  double d1, d2;
  d1d2(s, K, T, r, divid, sigma, &d1, &d2);
  const double eq = std::exp(-divid * T);
  // The negated arguments give the complements 1 - N(d1) and 1 - N(d2) without a subtraction that
  // would lose digits far in the tail.
  const double n1 = cdf_nor(-d1);
  *price = K * std::exp(-r * T) * cdf_nor(-d2) - s * eq * n1;
  *delta = -eq * n1;
  return 0;
}

double kova_bs_call(double s, double K, double T, double r, double divid, double sigma) {
  double price, delta;
  kova_cf_call_bs(s, K, T, r, divid, sigma, &price, &delta);
  return price;
}

double kova_bs_put(double s, double K, double T, double r, double divid, double sigma) {
  double price, delta;
  kova_cf_put_bs(s, K, T, r, divid, sigma, &price, &delta);
  return price;
}

double kova_bs_call_put(int is_call, double s, double K, double T, double r, double divid,
                        double sigma) {
  return is_call ? kova_bs_call(s, K, T, r, divid, sigma) : kova_bs_put(s, K, T, r, divid, sigma);
}

double kova_bs_gamma(double s, double K, double T, double r, double divid, double sigma) {
  double d1, d2;
  d1d2(s, K, T, r, divid, sigma, &d1, &d2);
  return kova_normal_density(d1) * std::exp(-divid * T) / (s * sigma * std::sqrt(T));
}

double kova_bs_vega(double s, double K, double T, double r, double divid, double sigma) {
  double d1, d2;
  d1d2(s, K, T, r, divid, sigma, &d1, &d2);
  // Call and put share this value, since their price difference does not depend on sigma. It is
  // per unit of sigma, so a move of 0.01 changes the price by about vega / 100.
  return kova_normal_density(d1) * s * std::exp(-divid * T) * std::sqrt(T);
}

void kova_bs_increment_call_put(double sigma, double *fx, double *dfx, void *params) {
  // params must point to a KovaBsIncrementParams. fx falls as sigma rises and is zero where the
  // model price meets p->price.
  const KovaBsIncrementParams *p = static_cast<const KovaBsIncrementParams *>(params);
  *fx = p->price - kova_bs_call_put(p->is_call, p->s, p->K, p->T, p->r, p->divid, sigma);
  *dfx = -kova_bs_vega(p->s, p->K, p->T, p->r, p->divid, sigma);
}
