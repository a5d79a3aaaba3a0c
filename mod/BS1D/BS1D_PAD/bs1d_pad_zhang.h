// What the two methods of Zhang's expansion share: the time functions of
// the reduced state variable and the Crank-Nicolson integration of the
// first-order correction on its fixed grid.
#ifndef QUORVEL_MOD_BS1D_BS1D_PAD_BS1D_PAD_ZHANG_H
#define QUORVEL_MOD_BS1D_BS1D_PAD_BS1D_PAD_ZHANG_H

#include <array>
#include <cmath>

#include "kova/kova_normal.h"

namespace bs1d_pad_zhang {

constexpr double SQRT_PI = 1.7724538509055159;

// Below this |b t| the time functions take their power series: the closed
// forms divide by b^2 or b^3 and lose every digit as b goes to 0, while the
// series are exact at b = 0 (the forms of equal rates).
constexpr double SMALL_CARRY = 0.1;

// O(t) = (1 - exp(-b t))/b, and t when b = 0.
inline double O(double b, double t) { return b == 0 ? t : -std::expm1(-b * t) / b; }

// (2 x - 3 + 4 exp(-x) - exp(-2 x))/(4 x^3), 1/6 at x = 0.
inline double cubic_ratio(double x) {
  if (std::fabs(x) >= SMALL_CARRY)
    return (2 * x - 3 + 4 * std::exp(-x) - std::exp(-2 * x)) / (4 * x * x * x);
  // Sum over n >= 3 of (4 (-1)^n - (-2)^n)/(4 n!) x^(n - 3).
  double sum = 0, term = 1.0 / 6, m = -1, p = -8;  // term = x^(n-3)/n!, m = (-1)^n, p = (-2)^n
  for (int n = 3; n < 25; n++) {
    sum += (4 * m - p) / 4 * term;
    term *= x / (n + 1);
    m = -m;
    p *= -2;
  }
  return sum;
}

// (exp(-x) - 1 + x)/x^2, 1/2 at x = 0.
inline double square_ratio(double x) {
  if (std::fabs(x) >= SMALL_CARRY) return (std::expm1(-x) + x) / (x * x);
  double sum = 0, term = 0.5;  // (-x)^(n-2)/n!
  for (int n = 2; n < 22; n++) {
    sum += term;
    term *= -x / (n + 1);
  }
  return sum;
}

constexpr int NODES = 100;
using Grid = std::array<double, NODES>;

// The grid: NODES interior nodes of NODES + 1 equal steps on [-L, L], L =
// 5 sigma tau^1.5, and NODES time steps over [0, tau].
struct Mesh {
  double L, dx, dt;
  Grid x;
  Mesh(double sigma, double tau)
      : L(5 * sigma * std::pow(tau, 1.5)), dx(2 * L / (NODES + 1)), dt(tau / NODES), x{} {
    for (int i = 0; i < NODES; i++) x[i] = -L + (i + 1) * dx;
  }
  // Index k with x[k-1] <= xi < x[k]; -1 when the interpolation (k in
  // 1..NODES-1) or, with central, the central difference at k (k <= NODES -
  // 2) would leave the grid.
  int bracket(double xi, bool central) const {
    const double k = std::floor((L + xi) / dx);
    return k >= 1 && k <= NODES - (central ? 2 : 1) ? static_cast<int>(k) : -1;
  }
  // The linear interpolation of u between the nodes k - 1 and k.
  double interpolate(const Grid &u, int k, double xi) const {
    return u[k] + (xi - x[k]) * (u[k - 1] - u[k]) / (x[k - 1] - x[k]);
  }
};

// The correction u1: from u = 0, NODES Crank-Nicolson steps of
// u_t = a(x, t) u_xx + f(x, t) with zero values outside the grid, the
// coefficient and the source taken at the middle of each step. step(tm)
// gives what the step needs: the coefficient coef(x) and the source fixe(x)
// at that time.
template <class Step>
Grid correction(const Mesh &m, Step step) {
  Grid u{}, lower{}, diag{}, upper{}, rhs{};
  const double lam = m.dt / (m.dx * m.dx);
  for (int j = 0; j < NODES; j++) {
    const auto s = step(j * m.dt + m.dt / 2);
    for (int i = 0; i < NODES; i++) {
      const double c = lam * s.coef(m.x[i]);
      const double left = i > 0 ? u[i - 1] : 0, right = i + 1 < NODES ? u[i + 1] : 0;
      lower[i] = i > 0 ? -c / 2 : 0;
      upper[i] = i + 1 < NODES ? -c / 2 : 0;
      diag[i] = 1 + c;
      rhs[i] = (1 - c) * u[i] + c / 2 * (left + right) + m.dt * s.fixe(m.x[i]);
    }
    // Elimination from the last row upwards, then substitution downwards:
    // the matrix is diagonally dominant, no pivoting is needed.
    for (int i = NODES - 1; i > 0; i--) {
      const double w = upper[i - 1] / diag[i];
      diag[i - 1] -= w * lower[i];
      rhs[i - 1] -= w * rhs[i];
    }
    u[0] = rhs[0] / diag[0];
    for (int i = 1; i < NODES; i++) u[i] = (rhs[i] - lower[i] * u[i - 1]) / diag[i];
  }
  return u;
}

// One step of the correction: the coefficient (sigma^2/2)(x + shift)^2 and
// the source (sigma^2/2) x (x + 2 shift) exp(-x^2/(4 V))/(2 sqrt(pi V)),
// shift and V taken at the step's middle time.
struct Step {
  double half_s2, shift, inv4V, norm;
  Step(double sigma, double shift_, double V)
      : half_s2(sigma * sigma / 2),
        shift(shift_),
        inv4V(1 / (4 * V)),
        norm(1 / (2 * SQRT_PI * std::sqrt(V))) {}
  double coef(double x) const { return half_s2 * (x + shift) * (x + shift); }
  double fixe(double x) const {
    return half_s2 * x * (x + 2 * shift) * std::exp(-x * x * inv4V) * norm;
  }
};

// The zeroth-order term: E[(Z - xi)+] for Z normal with mean 0 and
// variance 2 V.
inline double zeroth_order(double xi, double V) {
  return std::sqrt(V) / SQRT_PI * std::exp(-xi * xi / (4 * V)) -
         xi * cdf_nor(-xi / std::sqrt(2 * V));
}

}  // namespace bs1d_pad_zhang

#endif
