// Tridiagonal sweeps.
#include "common/math/levy_pide/tridiagonal.h"

#include <cstdio>

#include "common/error_msg.h"

// Solves and multiplies tridiagonal systems in time linear in n, keeping no state between calls.
// Both solvers eliminate downward from row 0 and substitute back up from row n-1; one takes three
// constant coefficients, the other copies the bands out of full rows and reports zero pivots.
std::vector<double> progonka(int n, double a, double b, double c, const std::vector<double> &rhs) {
  if (n <= 0 || rhs.size() < static_cast<std::size_t>(n)) return {};
  std::vector<double> x(n);
  if (n == 1) {
    x[0] = rhs[0] / b;
    return x;
  }
  std::vector<double> p(n - 1), q(n - 1);
  p[0] = -c / b;
  q[0] = rhs[0] / b;
  // Putting x[i-1] = p[i-1] x[i] + q[i-1] into row i gives x[i] = p[i] x[i+1] + q[i].
  for (int i = 1; i <= n - 2; i++) {
    const double den = a * p[i - 1] + b;
    p[i] = -c / den;
    q[i] = (rhs[i] - a * q[i - 1]) / den;
  }
  x[n - 1] = (rhs[n - 1] - a * q[n - 2]) / (a * p[n - 2] + b);
  for (int i = n - 2; i >= 0; i--) x[i] = p[i] * x[i + 1] + q[i];
  return x;
}

// y must not overlap x: y[0] is stored before row 1 reads x[0].
void multiplytridiag(double **A, const double *x, double *y, int n) {
  if (n <= 0) return;
  if (n == 1) {
    y[0] = A[0][0] * x[0];
    return;
  }
  y[0] = A[0][0] * x[0] + A[0][1] * x[1];
  for (int i = 1; i < n - 1; i++)
    y[i] = A[i][i - 1] * x[i - 1] + A[i][i] * x[i] + A[i][i + 1] * x[i + 1];
  y[n - 1] = A[n - 1][n - 2] * x[n - 2] + A[n - 1][n - 1] * x[n - 1];
}

int tridiagsolve(double **A, double *x, const double *rhs, int n) {
  if (n <= 0) return COMPUTATION_FAILED;
  std::vector<double> d(n), s(n), e(n), u(n), m(n);
  for (int i = 0; i < n; i++) d[i] = A[i][i];
  for (int i = 0; i + 1 < n; i++) {
    s[i] = A[i + 1][i];
    e[i] = A[i][i + 1];
  }
  int status = 0;
  auto check = [&status](double pivot) {
    if (pivot == 0.0) {
      std::fputs(
          "FATALE ERREUR, DIVION PAR ZERO LORS DE L'INVERSION DE LA MATRICE PAR tridiagsolve()",
          stdout);
      std::fflush(stdout);
      status = COMPUTATION_FAILED;
    }
  };
  u[0] = d[0];
  check(u[0]);
  // With diagonal 2 and off-diagonals 1, m[0] = 0.5 and u[1] = 1.5.
  for (int i = 1; i < n; i++) {
    m[i - 1] = s[i - 1] / u[i - 1];
    u[i] = d[i] - m[i - 1] * e[i - 1];
    check(u[i]);
  }
  x[0] = rhs[0];
  // x may be the same array as rhs, since rhs[i] is read before x[i] is written.
  for (int i = 1; i < n; i++) x[i] = rhs[i] - m[i - 1] * x[i - 1];
  x[n - 1] = x[n - 1] / u[n - 1];
  for (int i = n - 2; i >= 0; i--) x[i] = (x[i] - e[i] * x[i + 1]) / u[i];
  return status;
}
