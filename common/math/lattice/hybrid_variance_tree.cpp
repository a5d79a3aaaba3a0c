// The variance tree of the hybrid Heston schemes.
#include "common/math/lattice/hybrid_variance_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

// n^2 N of the defaults (200 steps, 600 points) takes about 0.2 s.
constexpr double kMostWork = 6e9;

}  // namespace

int hes1d_hybrid_sizes_check(const Hes1dHybridSizes &in) {
  const double x = in.kappa * in.T;
  // The mean variance over T is theta + (V0 - theta)(1 - e^-x)/x; expm1 keeps the digits for small
  // x, and next to zero the limit V0 avoids 0/0.
  const double Vm =
      std::fabs(x) < 1e-8 ? in.V0 : in.theta + (in.V0 - in.theta) * -std::expm1(-x) / x;
  const double c2 = hes1d_cosine_c2(in.T, in.V0, in.kappa, in.theta, in.sigma, in.rho);
  const double sd = std::sqrt(std::fabs(c2));
  char why[240];
  // Time: h <= Vm / (4 sigma^2) and kappa h <= 1/5.
  double n_least = 1.0;
  // sigma sqrt(Vm h) <= Vm/2 rearranges to n >= 4 sigma^2 T / Vm: sigma 0.5, T 1 and Vm 0.04 need
  // 25 steps. The 1e-9 stops rounding from adding a step to an exact quotient.
  if (Vm > 0.0 && std::isfinite(Vm))
    n_least = std::max(n_least, std::ceil(4.0 * in.sigma * in.sigma * in.T / Vm - 1e-9));
  if (in.kappa > 0.0 && in.kappa_step > 0.0)
    n_least = std::max(n_least, std::ceil(in.kappa * in.T / in.kappa_step - 1e-9));
  n_least = std::min(n_least, 1e9);
  // The time steps against the law and, for the work, the space steps N.
  const auto time_check = [&](long long N) {
    const double N_for_most = std::max(static_cast<double>(N), 3.0);
    // Solves n^(1 + factors) N <= kMostWork for n: 600 space steps with one factor allow 3162 time
    // steps.
    const double n_most = std::min(
        std::floor(std::pow(kMostWork / N_for_most, 1.0 / (1.0 + in.factors)) + 1e-9), 1e6);
    std::snprintf(why, sizeof why,
                  "(a step's standard deviation of the variance within half of its mean %g and "
                  "%g of the mean-reversion time; n^%d times the %lld space steps within about "
                  "a minute)",
                  Vm, in.kappa_step, 1 + in.factors, N);
    return quorvel_count_range_check(in.method, in.time_param, in.n,
                                     static_cast<long long>(n_least),
                                     static_cast<long long>(n_most), why);
  };
  // A count of time steps out of every range is named first.
  if (in.n < static_cast<long long>(n_least) || in.n > 1000000)
    return time_check(std::clamp(in.N, 3LL, 100000000LL));
  double N_least = 3.0;
  if (sd > 0.0 && std::isfinite(sd) && in.length > 0.0 && std::isfinite(in.length))
    N_least = std::max(N_least, std::ceil(in.per_sd * in.length / sd - 1e-9));
  N_least = std::min(N_least, 1e9);
  const double n_at = std::max(static_cast<double>(in.n), n_least);
  const double nn = std::pow(n_at, 1.0 + in.factors);
  // The same work bound solved for N: 200 time steps with one factor leave at most 150000 space
  // steps.
  const double N_most = std::min(std::floor(kMostWork / nn), 1e8);
  std::snprintf(why, sizeof why,
                "(a step within 1/%g of the log-price's standard deviation %g over the "
                "maturity, on a grid of length %g; the %.0f time steps to the power %d times it "
                "within about a minute)",
                in.per_sd, sd, in.length, n_at, 1 + in.factors);
  if (const int err = quorvel_count_range_check(in.method, in.space_param, in.N,
                                                static_cast<long long>(N_least),
                                                static_cast<long long>(N_most), why))
    return err;
  return time_check(in.N);
}

void hes1d_hybrid_tree(int n, double T, double V0, double kappa, double theta, double sigma,
                       Hes1dHybridTree *tree) {
  const size_t w = static_cast<size_t>(n) + 1;
  // The budget is checked before the four arrays are sized, so a tree that is too large throws
  // with *tree unchanged.
  quorvel_reserve(
      quorvel_size_product({static_cast<long long>(w), static_cast<long long>(w),
                            static_cast<long long>(2 * sizeof(double) + 2 * sizeof(int))}));
  tree->n = n;
  tree->h = T / n;
  tree->V.assign(w * w, 0.0);
  tree->pu.assign(w * w, 0.0);
  tree->up.assign(w * w, 0);
  tree->down.assign(w * w, 0);
  const double h = tree->h, sh = std::sqrt(h), Y0 = 2.0 * std::sqrt(V0) / sigma;
  for (size_t i = 0; i < w; i++)
    for (size_t k = 0; k <= i; k++) {
      // From node k, the next slice's node k lies sqrt(h) lower in Y and node k + 1 sqrt(h)
      // higher, so the slices recombine. V0 0.04, sigma 0.4 and h 0.25 start at Y = 1; slice 1
      // holds Y = 0.5 and 1.5, variances 0.01 and 0.09.
      const double Y = Y0 + (2.0 * static_cast<double>(k) - static_cast<double>(i)) * sh;
      tree->V[i * w + k] = Y > 0.0 ? sigma * sigma * Y * Y / 4.0 : 0.0;
    }
  for (int i = 0; i < n; i++) {
    const double *next = &tree->V[(i + 1) * w];
    for (int k = 0; k <= i; k++) {
      const double v = tree->V[i * w + k];
      const double m = v + kappa * (theta - v) * h;
      int kd = -1, ku = i + 1;
      double p;
      // Variances never decrease with j, so the first hit is the closest from below; kd stays -1
      // when even node 0 exceeds m.
      for (int j = k; j >= 0; j--)
        if (next[j] <= m) {
          kd = j;
          break;
        }
      if (m > next[i + 1] + 1e-9) {
        // Above the whole next slice.
        ku = i + 1;
        kd = i;
        p = 1.0;
      } else if (kd < 0) {
        // Under the whole next slice (from k down).
        kd = 0;
        ku = 1;
        p = 0.0;
      } else {
        // When kd is below k, the downward scan has already shown node k to lie above m, so it can
        // serve as the up successor.
        for (int j = kd == k ? k + 1 : k; j <= i + 1; j++)
          if (next[j] >= m) {
            ku = j;
            break;
          }
        // Solves p V_up + (1 - p) V_down = m: nodes 0.01 and 0.09 around m = 0.04 give p = 0.375.
        // The gap closes where both nodes sit on the zero floor, and either branch then carries
        // the same variance.
        const double gap = next[ku] - next[kd];
        p = gap > 0.0 ? (m - next[kd]) / gap : 0.0;
        // An m within 1e-9 above the top node also comes here, with ku left at i + 1, and would
        // give p slightly over 1.
        p = std::fmin(std::fmax(p, 0.0), 1.0);
      }
      // Stored relative to k, as k_up and k_down add k back; both offsets can be negative when m
      // falls under the next slice.
      tree->up[i * w + k] = ku - k;
      tree->down[i * w + k] = kd - k;
      tree->pu[i * w + k] = p;
    }
  }
}
