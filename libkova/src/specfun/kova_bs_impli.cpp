// Black-Scholes in forward form and its implied-volatility search.
#include "kova/kova_bs_impli.h"

#include <cmath>

#include "kova/kova_func.h"
#include "kova/kova_normal.h"
#include "kova/kova_roots.h"

namespace {

// Prices options from a discount factor D and a forward F, and inverts the price for sigma. D12
// carries the total deviation s = sigma * sqrt(T) with d1 and d2, so the greeks can reuse it. The
// pricing functions settle K, sigma or T equal to zero before calling d1d2, which would otherwise
// divide by zero or take the log of an infinite ratio. For the inversion, bound_vol first sorts
// out prices that no finite volatility can produce, and search_vol hands the price error and its
// slope to the root finder.
struct D12 {
  double s, d1, d2;
};

inline D12 d1d2(double sigma, double F, double K, double T) {
  D12 r;
  r.s = sigma * std::sqrt(T);
  r.d1 = (std::log(F / K) + 0.5 * r.s * r.s) / r.s;
  r.d2 = r.d1 - r.s;
  return r;
}

// The search bracket runs from 0.1% to 1000% volatility. kVolMax is also the value bound_vol
// reports for a price at or above its upper bound.
constexpr double kVolMin = 0.001;
constexpr double kVolMax = 10.0;
constexpr double kVolTol = 0.0001;
constexpr int kVolIter = 20;

// 0 or 10.0 at the no-arbitrage bounds (*at_bound = 1), else *at_bound = 0.
double bound_vol(int iscall, double price, double D, double F, double K, int *at_bound) {
  *at_bound = 1;
  // An undiscounted call lies between max(F - K, 0) and F, a put between max(K - F, 0) and K. With
  // D = 1, F = 100 and K = 90, a call price of 10 or less yields 0 and one of 100 or more yields
  // 10.0.
  if (iscall) {
    if (price <= D * std::fmax(F - K, 0.0)) return 0.0;
    if (price >= D * F) return kVolMax;
  } else {
    if (price <= D * std::fmax(K - F, 0.0)) return 0.0;
    if (price >= D * K) return kVolMax;
  }
  *at_bound = 0;
  return 0.0;
}

int search_vol(int iscall, double price, double D, double F, double K, double T, double *res) {
  // ctx lives on this stack frame and f holds a pointer to it, so both are valid only during the
  // call below.
  KovaBsImpliSearch ctx = {iscall ? 1 : 0, price, D, F, K, T};
  KovaFuncDeriv f = {kova_bs_impli_increment_call_put, &ctx};
  return kova_root_newton_bisection(&f, kVolMin, kVolMax, kVolTol, kVolIter, res);
}

}  // namespace

double kova_forward_price(double S, double r, double q, double T) {
  return S * std::exp((r - q) * T);
}

double kova_bs_impli_call(double sigma, double D, double F, double K, double T) {
  if (K == 0.0) return D * F;
  // Without any variance the option is worth its discounted intrinsic value on the forward.
  if (sigma == 0.0 || T == 0.0) return D * std::fmax(F - K, 0.0);
  const D12 d = d1d2(sigma, F, K, T);
  return D * (F * cdf_nor(d.d1) - K * cdf_nor(d.d2));
}

double kova_bs_impli_put(double sigma, double D, double F, double K, double T) {
  if (K == 0.0) return 0.0;
  if (sigma == 0.0 || T == 0.0) return D * std::fmax(K - F, 0.0);
  const D12 d = d1d2(sigma, F, K, T);
  return D * (K * cdf_nor(-d.d2) - F * cdf_nor(-d.d1));
}

double kova_bs_impli_call_put(int iscall, double sigma, double D, double F, double K, double T) {
  return iscall ? kova_bs_impli_call(sigma, D, F, K, T) : kova_bs_impli_put(sigma, D, F, K, T);
}

// The derivative is taken with respect to F, not the spot. Without variance it is a step, and F ==
// K falls on the zero side.
double kova_bs_impli_call_delta_forward(double sigma, double D, double F, double K, double T) {
  if (K == 0.0) return D;
  if (sigma == 0.0 || T == 0.0) return K < F ? D : 0.0;
  return D * cdf_nor(d1d2(sigma, F, K, T).d1);
}

double kova_bs_impli_put_delta_forward(double sigma, double D, double F, double K, double T) {
  if (K == 0.0) return 0.0;
  if (sigma == 0.0 || T == 0.0) return F < K ? -D : 0.0;
  return -D * cdf_nor(-d1d2(sigma, F, K, T).d1);
}

double kova_bs_impli_call_put_delta_forward(int iscall, double sigma, double D, double F, double K,
                                            double T) {
  return iscall ? kova_bs_impli_call_delta_forward(sigma, D, F, K, T)
                : kova_bs_impli_put_delta_forward(sigma, D, F, K, T);
}

double kova_bs_impli_vega(double sigma, double D, double F, double K, double T) {
  if (K == 0.0 || sigma == 0.0 || T == 0.0) return 0.0;
  // K * n(d2) equals F * n(d1), so this is the usual vega written with the strike. It holds for
  // calls and puts alike.
  return D * K * std::sqrt(T) * kova_normal_density(d1d2(sigma, F, K, T).d2);
}

double kova_bs_impli_gamma_forward(double sigma, double D, double F, double K, double T) {
  if (K == 0.0 || sigma == 0.0 || T == 0.0) return 0.0;
  const D12 d = d1d2(sigma, F, K, T);
  return D * kova_normal_density(d.d1) / (F * d.s);
}

double kova_bs_impli_s_square_gamma(double sigma, double D, double F, double K, double T) {
  if (K == 0.0 || sigma == 0.0 || T == 0.0) return 0.0;
  const D12 d = d1d2(sigma, F, K, T);
  // This is F * F times the forward gamma, with one factor F cancelled against the denominator.
  return D * F * kova_normal_density(d.d1) / d.s;
}

void kova_bs_impli_increment_call_put(double sigma, double *fx, double *dfx, void *params) {
  // params must point to a KovaBsImpliSearch. The slope is minus vega because only the model
  // price, which is subtracted, depends on sigma.
  const KovaBsImpliSearch *c = static_cast<const KovaBsImpliSearch *>(params);
  *fx = c->price - kova_bs_impli_call_put(c->iscall, sigma, c->D, c->F, c->K, c->T);
  *dfx = -kova_bs_impli_vega(sigma, c->D, c->F, c->K, c->T);
}

double kova_bs_impli_implicit_vol(int iscall, double price, double D, double F, double K,
                                  double T) {
  int at_bound;
  const double b = bound_vol(iscall, price, D, F, K, &at_bound);
  if (at_bound) return b;
  double vol;
  // A nonzero status from the root finder becomes NaN, so callers must test for it.
  if (search_vol(iscall, price, D, F, K, T, &vol) != 0) return std::nan("");
  return vol;
}

int kova_bs_impli_matrix_implicit_vol(const KovaMatInt *iscall, const KovaMat *prices,
                                      const KovaVect *strikes, const KovaVect *maturities,
                                      KovaMat *vols, double S_0, double r, double q) {
  const int nk = strikes->size, nt = maturities->size;
  // Rows are strikes and columns are maturities. Larger matrices are accepted, and their cells
  // outside nk by nt stay untouched; a smaller one returns -1 before anything is written.
  if (iscall->m < nk || prices->m < nk || vols->m < nk) return -1;
  if (iscall->n < nt || prices->n < nt || vols->n < nt) return -1;
  int failed = 0;
  for (int i = 0; i < nt; ++i) {
    const double T = maturities->array[i];
    // D and F depend on the maturity alone, so they are computed once per column.
    const double D = std::exp(-r * T);
    const double F = S_0 * std::exp((r - q) * T);
    for (int j = 0; j < nk; ++j) {
      const double target = kova_mat_get(prices, j, i);
      const int flag = kova_mat_int_get(iscall, j, i);
      const double K = strikes->array[j];
      int at_bound;
      const double b = bound_vol(flag, target, D, F, K, &at_bound);
      if (at_bound) kova_mat_set(vols, j, i, b);
      double vol;
      if (search_vol(flag, target, D, F, K, T, &vol) == 0)
        kova_mat_set(vols, j, i, vol);
      else
        ++failed;
    }
  }
  return failed;
}

double kova_bs_impli_implicit_vol_2(...) { return 1.0; }
