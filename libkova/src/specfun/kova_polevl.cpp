#include "kova/kova_specfun.h"

// Horner's rule. Written as counted loops so that a degree below the
// documented minimum evaluates the obvious polynomial instead of running off
// the array.
double polevl(double x, const double coef[], int N) {
  double ans = coef[0];
  for (int i = 1; i <= N; i++) ans = ans * x + coef[i];
  return ans;
}

double p1evl(double x, const double coef[], int N) {
  if (N < 1) return 1.0;
  double ans = x + coef[0];
  for (int i = 1; i < N; i++) ans = ans * x + coef[i];
  return ans;
}

// Clenshaw recurrence for a Chebyshev series.
double chbevl(double x, const double coef[], int n) {
  double b0 = coef[0], b1 = 0.0, b2 = 0.0;
  for (int i = 1; i < n; i++) {
    b2 = b1;
    b1 = b0;
    b0 = x * b1 - b2 + coef[i];
  }
  return 0.5 * (b0 - b2);
}
