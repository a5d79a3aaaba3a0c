// Quadrature, interpolation and band-product helpers of the FMM Asian methods.
#include "common/math/fourier/fmm_asian_helpers.h"

#include <algorithm>
#include <cmath>

#include "kova/kova_vector_ops.h"

void gauleg_pn(KovaVect *x, KovaVect *w, int n, double a, double b) {
  if (n <= 0) return;
  const double pi = 3.14159265358979323846;
  const int m = (n + 1) / 2;
  const double xm = 0.5 * (a + b), xl = 0.5 * (b - a);
  for (int i = 0; i < m; ++i) {
    // The cosine is a close first guess at the i-th largest root of P_n, so Newton's iteration
    // settles on that root and not a neighbour. For n = 2 and i = 0 it gives about 0.588, against
    // the root 0.577.
    double z = std::cos(pi * (i + 0.75) / (n + 0.5));
    double pp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p1 = 1.0, p2 = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      // The recurrence leaves P_n(z) in p1 and P_(n-1)(z) in p2, which together give the
      // derivative without a second recurrence.
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      const double z1 = z;
      z = z1 - p1 / pp;
      if (std::fabs(z - z1) <= 3e-11) break;
    }
    // Recompute the derivative at the final z, so that the weight belongs to
    // the node it is stored with.
    double p1 = 1.0, p2 = 0.0;
    for (int j = 1; j <= n; ++j) {
      const double p3 = p2;
      p2 = p1;
      p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
    }
    pp = n * (z * p1 - p2) / (z * z - 1.0);
    x->array[i] = xm - xl * z;
    // Roots come in pairs of opposite sign, so half of them suffice. For odd n the last pass
    // writes the middle entry twice.
    x->array[n - 1 - i] = xm + xl * z;
    const double wi = 2.0 * xl / ((1.0 - z * z) * pp * pp);
    w->array[i] = wi;
    w->array[n - 1 - i] = wi;
  }
}

double interp_lin(int n, int *cursor, const double *x, const double *y, double t) {
  // Resuming at the cursor lets a run of increasing t sweep the table once; the scan does not go
  // back for a smaller t.
  const int c = std::max(*cursor, 0);
  for (int k = c + 1; k < n; ++k) {
    if (t <= x[k]) {
      *cursor = k - 1;
      return y[k - 1] + (t - x[k - 1]) * (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
    }
  }
  return 0.0;
}

double interp_lin1(int n, const double *x, const double *y, double t) {
  if (n < 2) return 0.0;
  for (int k = n - 1; k >= 1; --k)
    if (t >= x[k - 1]) return y[k - 1] + (t - x[k - 1]) * (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
  return 0.0;
}

void bmat_mult_vect(const KovaMat *B, const KovaVect *v, KovaVect *out, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    const double *row = B->array + static_cast<long>(i) * B->n;
    const long first = std::lround(row[0]);
    long len = std::lround(row[1]);
    len = std::min(len, static_cast<long>(cols) - 2);
    long k0 = 0;
    // Leading coefficients that fall before v[0] are skipped. With first = -2 and len = 5, k0 = 2
    // pairs row[4..6] with v[0..2].
    if (first < 0) k0 = -first;
    len = std::min(len, static_cast<long>(v->size) - first);
    double sum = 0.0;
    // A band lying wholly outside v leaves len <= k0, and the row's result is 0.
    if (len > k0) {
      const KovaVect coeffs = kova_vect_wrap_array(row + 2 + k0, static_cast<int>(len - k0));
      const KovaVect stretch =
          kova_vect_wrap_array(v->array + first + k0, static_cast<int>(len - k0));
      sum = kova_vect_scalar_prod(&coeffs, &stretch);
    }
    out->array[i] = sum;
  }
}
