// Fixed-strike Asian option on the average of n equally spaced dates: a
// lower bound in the manner of Carmona and Durrleman's bound for baskets,
// and an upper bound from conditioning on the Brownian value at one date.
// The option is one on a basket of n + 1 lognormal terms (the strike is
// one of them); exercising on a half-space {<u, Z> >= -d |u|} of the
// driving normals gives a lower bound for every direction u and threshold
// d, which a conjugate-gradient minimisation with line searches maximises.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/optimisation/conjugate_gradient.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum CarmonaDurlemannParam { MONITORING_DATES = 0 };
enum CarmonaDurlemannResult { RES_LOWER_PRICE = 0, RES_LOWER_DELTA = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 200)});
constexpr auto kMonitoringDates =
    quorvel_param<int>(kParams, MONITORING_DATES, "Nb of Monitoring Dates");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Lower Price"), quorvel_result("Lower Delta")});
constexpr auto kResultLowerPrice = quorvel_param<double>(kResults, RES_LOWER_PRICE, "Lower Price");
constexpr auto kResultLowerDelta = quorvel_param<double>(kResults, RES_LOWER_DELTA, "Lower Delta");

}  // namespace

void AsianBasket::rows(const std::vector<double> &v, std::vector<double> &p) const {
  double prefix = 0;
  p[0] = 0;
  for (int i = 1; i <= n; i++) {
    prefix += v[i];
    p[i] = prefix * inv_root[i];
  }
}

double AsianBasket::norm(const std::vector<double> &v) const {
  double s = 0;
  for (int j = 0; j <= n; j++) s += v[j] * v[j];
  return std::sqrt(s);
}

AsianBasket asian_basket(int put, int n, double sigma, double s, double r, double q, double k,
                         double tau) {
  AsianBasket B;
  B.n = n;
  B.root_tau = std::sqrt(tau);
  B.X.resize(n + 1);
  B.Eps.resize(n + 1);
  B.Sigma.resize(n + 1);
  B.inv_root.resize(n + 1);
  const double sign = put != 0 ? -1 : 1;
  B.X[0] = k * std::exp(-r * tau);
  B.Eps[0] = -sign;
  B.Sigma[0] = 0;
  for (int i = 1; i <= n; i++) {
    const double t = i * tau / n;
    B.X[i] = s / n * std::exp((r - q) * t - r * tau);
    B.Eps[i] = sign;
    B.Sigma[i] = sigma * std::sqrt(static_cast<double>(i) / n);
    B.inv_root[i] = 1 / std::sqrt(static_cast<double>(i));
  }
  return B;
}

namespace {

double cost(const AsianBasket &B, const std::vector<double> &v, std::vector<double> &p) {
  B.rows(v, p);
  const double nu = B.norm(v), d = v[B.n + 1];
  double sum = 0;
  for (int i = 0; i <= B.n; i++)
    sum += B.Eps[i] * B.X[i] * cdf_nor(B.root_tau * B.Sigma[i] * p[i] / nu + d);
  return -sum;
}

// O(n) by suffix sums over the factor's columns.
void gradcost(const AsianBasket &B, const std::vector<double> &v, std::vector<double> &grad,
              std::vector<double> &p) {
  const int n = B.n;
  B.rows(v, p);
  const double nu = B.norm(v), d = v[n + 1];
  double cp = 0, gd = 0;
  std::vector<double> &c = grad;  // c_i, overwritten below from the last index down
  for (int i = 0; i <= n; i++) {
    const double phi = kova_normal_density(B.root_tau * B.Sigma[i] * p[i] / nu + d);
    gd += B.Eps[i] * B.X[i] * phi;
    c[i] = B.Eps[i] * B.X[i] * phi * B.root_tau * B.Sigma[i] / nu;
    cp += c[i] * p[i];
  }
  // Column l of R: 1/sqrt(i) for i >= l >= 1, nothing for l = 0.
  double suffix = 0;
  for (int l = n; l >= 0; l--) {
    const double cl = c[l];
    if (l >= 1) suffix += cl * B.inv_root[l];
    grad[l] = -(l >= 1 ? suffix : 0) + v[l] / (nu * nu) * cp;
  }
  grad[n + 1] = -gd;
}

// The derivative of the bound of the half-space of v with respect to s:
// the terms of the dates are linear in s, the direction and threshold stay.
double bound_delta(const AsianBasket &B, const std::vector<double> &v, std::vector<double> &p,
                   double s) {
  B.rows(v, p);
  const double nu = B.norm(v), d = v[B.n + 1];
  double sum = 0;
  for (int i = 1; i <= B.n; i++)
    sum += B.Eps[i] * cdf_nor(B.root_tau * B.Sigma[i] * p[i] / nu + d) * B.X[i] / s;
  return sum;
}

}  // namespace

double Cost(const AsianBasket &B, const std::vector<double> &v) {
  std::vector<double> p(B.n + 1);
  return cost(B, v, p);
}

void Gradcost(const AsianBasket &B, const std::vector<double> &v, std::vector<double> &grad) {
  std::vector<double> p(B.n + 1);
  grad.resize(B.n + 2);
  gradcost(B, v, grad, p);
}

int lower_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta) {
  if (n < 1) {
    Fprintf(0, "AP_FixedAsian_CarmonaDurlemann: %d monitoring dates; it takes 1 or more\n", n);
    return COMPUTATION_FAILED;
  }
  // Basket (4 n), point, trial point, row products, gradient and the
  // conjugate-gradient vectors (7 n), all of about n entries.
  if (const int c = quorvel_check_budget(quorvel_bytes(11LL * (n + 2LL), sizeof(double))); c != 0)
    return c;
  return quorvel_guard([&]() -> int {
    const AsianBasket B = asian_basket(put, n, sigma, s, r, q, k, tau);
    std::vector<double> v(n + 2, 1 / std::sqrt(n + 1.0));
    v[n + 1] = 0;
    std::vector<double> rows(n + 1);  // row products of the cost
    const double F = conjugate_gradient::polak_ribiere(
        [&](const std::vector<double> &x) { return cost(B, x, rows); },
        [&](const std::vector<double> &x, std::vector<double> &g) { gradcost(B, x, g, rows); }, v,
        [](const char *text) { std::fputs(text, stderr); });
    price = -F;
    delta = bound_delta(B, v, rows, s);
    return quorvel_finite({price, delta});
  });
}

namespace {

// Expands [lo, hi] by the factor 1.6 until f changes sign over it (at most
// 100 times), then bisects (at most 100 times, down to a half width of
// 1e-10 or a zero value). A cap reached is written to the error stream and
// the current point is used.
template <class F>
double threshold_root(F f) {
  double lo = -1, hi = 1, flo = f(lo), fhi = f(hi);
  int i = 0;
  for (; i < 100 && flo * fhi > 0; i++) {
    if (std::fabs(flo) < std::fabs(fhi)) {
      lo += 1.6 * (lo - hi);
      flo = f(lo);
    } else {
      hi += 1.6 * (hi - lo);
      fhi = f(hi);
    }
  }
  if (i == 100) std::fputs("zerenc : too many iterations\n", stderr);
  double mid = (lo + hi) / 2;
  for (i = 0; i < 100; i++) {
    mid = (lo + hi) / 2;
    const double fm = f(mid);
    if (fm == 0 || (hi - lo) / 2 < 1e-10) break;
    if (flo * fm < 0) {
      hi = mid;
    } else {
      lo = mid;
      flo = fm;
    }
  }
  if (i == 100) std::fputs("zerobisec : too many iterations\n", stderr);
  return mid;
}

}  // namespace

int upper_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta) {
  if (n < 1) {
    Fprintf(0, "AP_FixedAsian_CarmonaDurlemann: %d monitoring dates; it takes 1 or more\n", n);
    return COMPUTATION_FAILED;
  }
  if (const int c = quorvel_check_budget(quorvel_bytes(8LL * (n + 2LL), sizeof(double))); c != 0)
    return c;
  return quorvel_guard([&]() -> int {
    const AsianBasket B = asian_basket(put, n, sigma, s, r, q, k, tau);
    const double sign = put != 0 ? -1 : 1;
    std::vector<double> vol(n + 1), v(n + 2), p(n + 1);
    for (int i = 1; i <= n; i++) vol[i] = B.root_tau * B.Sigma[i];
    // Gauss-Legendre nodes on [-8, 8] for the expectation over the date's
    // normalised Brownian value.
    constexpr int kNodes = 64;
    double gx[kNodes + 1], gw[kNodes + 1];
    gauleg(gx, gw, kNodes, -8.0, 8.0);
    std::vector<double> a(n + 1), e(n + 1), M(static_cast<size_t>(n + 1) * (n + 1));
    double best = HUGE_VAL, best_delta = 0;
    for (int j = 1; j <= n; j++) {
      // Conditioning on the Brownian value L at date j: a_i = sqrt(tau)
      // Sigma_i corr_i, corr_i its correlation with the value at date i.
      auto corr = [&](int i) {
        return std::sqrt(static_cast<double>(std::min(i, j)) / std::max(i, j));
      };
      for (int i = 1; i <= n; i++) a[i] = vol[i] * corr(i);
      // The level lambda where the dates' conditional mean equals the strike.
      const double lambda = threshold_root([&](double x) {
        double sum = 0;
        for (int i = 1; i <= n; i++) sum += B.X[i] * std::exp(a[i] * x - a[i] * a[i] / 2);
        return sum - B.X[0];
      });
      // Exercise when the date's value is beyond lambda: the half-space of
      // the direction of that value gives E[(E[A | L] - k)+].
      for (int l = 0; l <= n; l++) v[l] = l >= 1 && l <= j ? sign : 0;
      v[n + 1] = -sign * lambda;
      const double exercise = -cost(B, v, p);
      // What conditioning leaves out: given L, with d = E[A | L] - k and s^2
      // = Var(A | L), E[(A - k)+ | L] <= (d + sqrt(d^2 + s^2))/2 (the largest
      // value over all laws of that mean and variance), which exceeds d+ by
      // (sqrt(d^2 + s^2) - |d|)/2; the same holds for the put.
      // Var(A | L) = sum X_i X_l e_i e_l (exp(vol_i vol_l (C_il - corr_i corr_l)) - 1).
      for (int i = 1; i <= n; i++)
        for (int l = 1; l <= n; l++) {
          const double C = std::sqrt(static_cast<double>(std::min(i, l)) / std::max(i, l));
          M[static_cast<size_t>(i) * (n + 1) + l] =
              B.X[i] * B.X[l] * std::expm1(vol[i] * vol[l] * C - a[i] * a[l]);
        }
      double gap = 0, gap_ds = 0;  // the gap and its derivative in s
      for (int g = 1; g <= kNodes; g++) {
        double mean = 0, var = 0;
        for (int i = 1; i <= n; i++) {
          e[i] = std::exp(a[i] * gx[g] - a[i] * a[i] / 2);
          mean += B.X[i] * e[i];
        }
        for (int i = 1; i <= n; i++) {
          double row = 0;
          for (int l = 1; l <= n; l++) row += M[static_cast<size_t>(i) * (n + 1) + l] * e[l];
          var += e[i] * row;
        }
        // The dates' terms are proportional to s: the mean to s, the
        // variance to s^2.
        const double d = mean - B.X[0], v2 = std::max(var, 0.0), root = std::sqrt(d * d + v2);
        const double weight = gw[g] * kova_normal_density(gx[g]) * 0.5;
        gap += weight * (root - std::fabs(d));
        if (root > 0) gap_ds += weight * ((d * mean + v2) / root - (d < 0 ? -mean : mean)) / s;
      }
      if (exercise + gap < best) {
        best = exercise + gap;
        // With the date and the level held (the bound is stationary in the
        // level).
        best_delta = bound_delta(B, v, p, s) + gap_ds;
      }
    }
    price = best;
    delta = best_delta;
    return quorvel_finite({price, delta});
  });
}

int CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  double *price = &kResultLowerPrice(met->Res);
  double *delta = &kResultLowerDelta(met->Res);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, price, delta, &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  double p = 0, d = 0;
  const int status = lower_asian(in.fixed_call() ? 0 : 1, kMonitoringDates(met->Par), in.sigma,
                                 eff.s_eff, in.r, in.q, eff.k_eff, in.tau, p, d);
  if (status != 0) return status;
  *price = p;
  *delta = d;
  return 0;
}

PricingMethod BS1D_PAD_AP_FixedAsian_CarmonaDurlemann = quorvel_method(
    "AP_FixedAsian_CarmonaDurlemann", kParams, CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann,
    kResults, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<kParams>);
