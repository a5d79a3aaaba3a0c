// Sizes of the Bromwich inversion of a put on a non-negative variable X
// (a realised variance) from its Laplace transform L(s) = E[exp(-s X)]:
//   P(x0) = E[(x0 - X)^+] = (1/2 pi) int Re(exp(s x0) L(s)/s^2) dy,
// s = c + i y, sampled at 2^n points of step h over |y| <= Y = 2^n h/2 with
// the composite weights 1/3, 4/3, 2/3, ..., 4/3, 1/3.
//
// Two errors bound what a size resolves:
//  - truncation: the integrand beyond |y| > Y is at most
//    exp(c x0)/pi |L(c + iY)|/Y (|L| falls along the line, like
//    exp(-const sqrt(y)) for a square-root variance, so the tail is slow
//    where the variance is small or its volatility large, and the points
//    needed follow the law, not one set of defaults);
//  - sampling: a step h folds in the put at x0 + 2 pi k/h damped by
//    exp(-2 pi k c/h) (the weights are 4/3 of a sum at step h less 1/3 of
//    one at 2h), and the put at x is at most x.
// An inversion whose two bounds exceed kBromwichShare of the option's value
// is refused. The bound overstates the truncation error of a square-root
// variance by five to ten times, less so with jumps: a share of 0.3 let a
// Bates inversion at maturity 0.25 through 9 % off, 0.1 keeps each tested
// case (volatility of variance 0.1 to 0.4, maturity 0.25 to 3, with and
// without jumps) within 3 % of a fine inversion.
#ifndef QUORVEL_COMMON_MATH_FOURIER_BROMWICH_PUT_H
#define QUORVEL_COMMON_MATH_FOURIER_BROMWICH_PUT_H

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "common/size_limits.h"

constexpr double kBromwichShare = 0.1;

// The truncation bound at the half-width Y, from the largest |L| seen at
// eight points over [Y, 2Y] (where jumps make |L| flatten or ripple, its
// value at Y alone understates the tail).
template <class Laplace>
double quorvel_bromwich_tail(const Laplace &laplace, double c, double x0, double Y) {
  double most = 0.0;
  for (int k = 0; k < 8; k++)
    most = std::max(most, std::abs(laplace(std::complex<double>(c, Y * (1.0 + k / 7.0)))));
  return std::exp(c * x0) / M_PI * most / Y;
}

// The sampling bound of the step h.
inline double quorvel_bromwich_aliasing(double c, double x0, double h) {
  const double a1 = std::exp(-2.0 * M_PI * c / h) * (x0 + 2.0 * M_PI / h);
  const double a2 = std::exp(-M_PI * c / h) * (x0 + M_PI / h);
  // At step 2h the put at x0 - pi/h (at most x0) folds in undamped.
  return 4.0 / 3.0 * a1 + (a2 + (x0 >= M_PI / h ? x0 : 0.0)) / 3.0;
}

// The put by the composite sum of 2^n points of step h on the line Re s = c.
template <class Laplace>
double quorvel_bromwich_put(const Laplace &laplace, double c, double x0, double h, int n) {
  using cplx = std::complex<double>;
  const long long N = 1LL << n;
  const double half = N * h / 2.0;
  double sum = 0.0;
  for (long long j = 0; j < N; j++) {
    const double w = (j == 0 || j == N - 1) ? 1.0 / 3.0 : (j % 2 == 1 ? 4.0 / 3.0 : 2.0 / 3.0);
    const cplx s(c, -half + static_cast<double>(j) * h);
    sum += w * (std::exp(s * x0) * laplace(s) / (s * s)).real();
  }
  return h / (2.0 * M_PI) * sum;
}

// 0 when the inversion with shift c, step h (parameter step_param) and
// 2^n points (parameter points_param, n up to n_max) resolves the option:
// both bounds within kBromwichShare of its undiscounted value, which is
// `value` as the method computed it, or the put plus `offset` (the call's
// E[X] - x0, 0 for the put). Otherwise the refusal with
// COMPUTATION_FAILED: the step's largest value when the sampling alone
// exceeds half the share, else the range of n the truncation needs at this
// step, judged against the value at a count the bound accepts (so that the
// range does not follow the error of a short inversion); "no count" when
// none up to n_max settles a positive value.
template <class Laplace>
int quorvel_bromwich_sizes_check(const char *method, const char *step_param,
                                 const char *points_param, const Laplace &laplace, double c,
                                 double x0, double h, int n, int n_max, double value,
                                 double offset) {
  const double alias = quorvel_bromwich_aliasing(c, x0, h);
  const auto fits = [&](int m, double v) {
    return alias + quorvel_bromwich_tail(laplace, c, x0, std::ldexp(h, m - 1)) <=
           kBromwichShare * (v > 0.0 ? v : 0.0);
  };
  if (fits(n, value)) return QUORVEL_OK;
  char why[256];
  if (value > 0.0 && alias > 0.5 * kBromwichShare * value) {
    // The value again at a step whose sampling bound is negligible (the
    // half-width kept), then the largest step whose sampling bound stays
    // within half the share of it.
    const double fine = std::min(h, M_PI * c / 20.0);
    const int more = fine > 0.0 ? static_cast<int>(std::ceil(std::log2(h / fine))) : 0;
    double v = value;
    if (fine > 0.0 && n + more <= n_max)
      v = quorvel_bromwich_put(laplace, c, x0, std::ldexp(h, -more), n + more) + offset;
    if (alias > 0.5 * kBromwichShare * v) {
      double lo = 0.0, hi = h;
      for (int it = 0; it < 200 && hi - lo > 1e-6 * hi; it++) {
        const double mid = 0.5 * (lo + hi);
        (quorvel_bromwich_aliasing(c, x0, mid) <= 0.5 * kBromwichShare * v ? lo : hi) = mid;
      }
      std::snprintf(why, sizeof why,
                    "at most %.3g with the shift %g (a larger step folds in the option at distant "
                    "strikes beyond %g%% of its value %.4g)",
                    lo, c, 50.0 * kBromwichShare, v);
      return quorvel_refuse_param(method, step_param, h, why);
    }
  }
  // The value settled at a count the bound accepts for it: from the least
  // count for the value at hand, up (a count whose value is not positive,
  // or whose value asks for more, gives way to the next), at most n_max.
  const auto least_for = [&](double v) {
    int m = 1;
    while (m <= n_max && !fits(m, v)) m++;
    return m;
  };
  int m = value > 0.0 ? least_for(value) : n + 1;
  double v = value;
  bool settled = false;
  for (int round = 0; round < 64 && m <= n_max; round++) {
    v = quorvel_bromwich_put(laplace, c, x0, h, m) + offset;
    if (v > 0.0 && fits(m, v)) {
      settled = true;
      break;
    }
    m = v > 0.0 ? std::max(m + 1, least_for(v)) : m + 1;
  }
  const int least = settled ? least_for(v) : n_max + 1;
  if (least <= n) return QUORVEL_OK;  // the count resolves the settled value
  std::snprintf(why, sizeof why,
                "(with the step %g, fewer points leave the transform's tail beyond %g%% of the "
                "option's value %.4g)",
                h, 100.0 * kBromwichShare, v);
  return quorvel_count_range_check(method, points_param, n, least, least <= n_max ? n_max : 0,
                                   why);
}

#endif
