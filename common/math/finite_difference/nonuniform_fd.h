// Three-point difference weights on a non-uniform grid, and the band solver
// of the alternating-direction schemes (two sub- and two super-diagonals).
#ifndef QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_NONUNIFORM_FD_H
#define QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_NONUNIFORM_FD_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Weights of three consecutive grid points, in grid order.
struct Weights {
  double m1, z, p1;
};

// Central derivatives at x_m with backward spacing a = x_m - x_(m-1) and
// forward spacing b = x_(m+1) - x_m (points m - 1, m, m + 1).
inline Weights first_central(double a, double b) {
  return {-b / (a * (a + b)), (b - a) / (a * b), a / (b * (a + b))};
}
inline Weights second_central(double a, double b) {
  return {2.0 / (a * (a + b)), -2.0 / (a * b), 2.0 / (b * (a + b))};
}
// One-sided first derivatives of second order. Forward at x_0 with
// a = x_1 - x_0, b = x_2 - x_1 (points 0, 1, 2); backward at x_m with
// a = x_m - x_(m-1), c = x_(m-1) - x_(m-2) (points m - 2, m - 1, m).
inline Weights first_forward(double a, double b) {
  return {-(2.0 * a + b) / (a * (a + b)), (a + b) / (a * b), -a / (b * (a + b))};
}
inline Weights first_backward(double a, double c) {
  return {a / (c * (a + c)), -(a + c) / (c * a), (2.0 * a + c) / (a * (a + c))};
}

// Band matrix of order n with two sub- and two super-diagonals, factored in
// place without pivoting (for the diagonally dominant implicit matrices
// I - theta dt A of the schemes); row i holds columns i - 2 .. i + 2.
struct Band5 {
  int n = 0;
  std::vector<double> a;  // a[5 i + (c - i + 2)]
  void resize(int n_) {
    n = n_;
    a.assign(static_cast<std::size_t>(5) * n, 0.0);
  }
  double &at(int i, int c) { return a[5 * i + (c - i + 2)]; }
  // 0, or 1 on a zero or non-finite pivot.
  int factor() {
    for (int p = 0; p < n; p++) {
      const double piv = at(p, p);
      if (piv == 0.0 || !std::isfinite(piv)) return 1;
      for (int i = p + 1; i <= std::min(p + 2, n - 1); i++) {
        const double l = at(i, p) / piv;
        at(i, p) = l;
        for (int c = p + 1; c <= std::min(p + 2, n - 1); c++) at(i, c) -= l * at(p, c);
      }
    }
    return 0;
  }
  // x := the solution of the factored system with right side x (stride apart).
  void solve(double *x, int stride) {
    for (int i = 1; i < n; i++)
      for (int c = std::max(0, i - 2); c < i; c++) x[i * stride] -= at(i, c) * x[c * stride];
    for (int i = n - 1; i >= 0; i--) {
      double s = x[i * stride];
      for (int c = i + 1; c <= std::min(i + 2, n - 1); c++) s -= at(i, c) * x[c * stride];
      x[i * stride] = s / at(i, i);
    }
  }
};

#endif
