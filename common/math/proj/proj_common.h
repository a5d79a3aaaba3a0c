// Helpers shared by the frame-projection pricers' sources (not installed for
// other callers): refusals, size checks and the cubic-frame payoff constants.
#ifndef QUORVEL_COMMON_MATH_PROJ_PROJ_COMMON_H
#define QUORVEL_COMMON_MATH_PROJ_PROJ_COMMON_H

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/proj/proj_pricers.h"
#include "common/memory_budget.h"

inline int proj_refuse(const char *msg, const char *where, int code) {
  std::fprintf(stderr, "%s in function %s \n", msg, where);
  return code;
}

// n within 3..PROJ_MAX_LOG2_POINTS, L >= 1, and the maturity positive.
inline int proj_check_sizes(int n, int L, double T, const char *where) {
  if (n < 3 || n > PROJ_MAX_LOG2_POINTS)
    return proj_refuse("grid size exponent n must lie between 3 and 24", where,
                       STEP_NUMBER_TOO_SMALL);
  if (L < 1)
    return proj_refuse("truncation multiplier L must be at least 1", where, COMPUTATION_FAILED);
  if (!(T > 0.0) || !std::isfinite(T))
    return proj_refuse("maturity must be positive", where, COMPUTATION_FAILED);
  return 0;
}

// Integrals of the put payoff against the cubic frames near the strike, per
// unit of strike (Ca, Cb, Cc) and of exp (Cd), for the grid step dx. For a
// strike at grid point k the frames k-1, k and k+1 take
// 23/24 K - Ca S e^(x_k - dx), K/2 - Cb S e^(x_k), K/24 - Cc S e^(x_k + dx),
// and the frames wholly below take K - Cd S e^(x_j).
struct ProjPayoffConstants {
  double Ca, Cb, Cc, Cd;
};

inline ProjPayoffConstants proj_payoff_constants(double dx) {
  const double e = std::exp(-dx), E = std::exp(dx);
  auto ch = [dx](double u) { return std::cosh(u * dx); };
  ProjPayoffConstants c;
  c.Cd = (4.666666666666667 * (2.0 + ch(1.0)) + (ch(1.5) + 9.0 * ch(1.25) + 23.0 * ch(0.5)) / 2.0 +
          (ch(1.75) + 121.0 * ch(0.75) + 235.0 * ch(0.25)) / 6.0) /
         90.0;
  c.Ca = ((28.0 + 7.0 * e) / 3.0 +
          (14.0 * E + std::exp(-1.75 * dx) + 242.0 * ch(0.75) + 470.0 * ch(0.25)) / 12.0 +
          (std::exp(-1.5 * dx) + 9.0 * std::exp(-1.25 * dx) + 46.0 * ch(0.5)) / 4.0) /
         90.0;
  c.Cb = (1.037037037037037 + 14.0 * e / 27.0 + std::exp(-1.75 * dx) / 54.0 +
          std::exp(-1.5 * dx) / 18.0 + std::exp(-1.25 * dx) / 2.0 +
          2.240740740740741 * std::exp(-0.75 * dx) + 1.2777777777777777 * std::exp(-0.5 * dx) +
          4.351851851851852 * std::exp(-0.25 * dx)) /
         20.0;
  c.Cc = (7.0 * e / 27.0 + std::exp(-1.75 * dx) / 54.0 + std::exp(-1.5 * dx) / 18.0 +
          std::exp(-1.25 * dx) / 2.0) /
         20.0;
  return c;
}

// Symbol of the cubic B-spline Gram matrix at xi dx.
inline double proj_cubic_gram(double xd) {
  return 0.4793650793650794 + 0.4726190476190476 * std::cos(xd) +
         0.047619047619047616 * std::cos(2.0 * xd) + 0.0003968253968253968 * std::cos(3.0 * xd);
}

#endif
