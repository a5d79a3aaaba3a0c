// Reference dense linear algebra for the tests: row-major matrices held in
// std::vector, Gaussian elimination with partial pivoting, products.
#ifndef QUORVEL_TESTS_KOVA_SPARSE_DENSE_REF_H
#define QUORVEL_TESTS_KOVA_SPARSE_DENSE_REF_H

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace dense_ref {

struct Dense {
  int m = 0, n = 0;
  std::vector<double> a;
  // The size is computed in std::size_t so that a large product does not overflow int. Rows are
  // contiguous: with n = 4, element (1, 2) is a[6].
  Dense(int m_, int n_) : m(m_), n(n_), a(static_cast<std::size_t>(m_) * n_, 0.0) {}
  double &operator()(int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; }
  double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) * n + j]; }
};

// Solves A x = b by Gaussian elimination with partial pivoting.
inline std::vector<double> solve(Dense A, std::vector<double> b) {
  // A and b are passed by value, so elimination changes only local copies. A must be square and
  // nonsingular.
  const int n = A.n;
  for (int k = 0; k < n; k++) {
    int p = k;
    for (int i = k + 1; i < n; i++)
      if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
    if (p != k) {
      for (int j = 0; j < n; j++) std::swap(A(k, j), A(p, j));
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < n; i++) {
      // The multiplier is saved first because the loop below starts at column k and overwrites
      // A(i, k).
      const double f = A(i, k) / A(k, k);
      for (int j = k; j < n; j++) A(i, j) -= f * A(k, j);
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  // Runs upward from the last row, so each x[j] with j > i is already known.
  for (int i = n - 1; i >= 0; i--) {
    double s = b[i];
    for (int j = i + 1; j < n; j++) s -= A(i, j) * x[j];
    x[i] = s / A(i, i);
  }
  return x;
}

inline std::vector<double> mult(const Dense &A, const std::vector<double> &x) {
  std::vector<double> y(A.m, 0.0);
  for (int i = 0; i < A.m; i++)
    for (int j = 0; j < A.n; j++) y[i] += A(i, j) * x[j];
  return y;
}

// Largest difference divided by the largest magnitude in y, the reference: {1, 2.5} against {1, 2}
// gives 0.5 / 2 = 0.25. An all-zero y gives the absolute difference. y must be at least as long as
// x.
inline double max_rel_diff(const std::vector<double> &x, const std::vector<double> &y) {
  double num = 0, den = 0;
  for (std::size_t k = 0; k < x.size(); k++) {
    num = std::fmax(num, std::fabs(x[k] - y[k]));
    den = std::fmax(den, std::fabs(y[k]));
  }
  return den > 0 ? num / den : num;
}

inline std::vector<double> random_vector(int n, std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (auto &e : v) e = u(g);
  return v;
}

}  // namespace dense_ref

#endif
