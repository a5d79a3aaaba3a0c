// Fourier transforms and small dense products.
#include "common/math/levy_pide/fourier_helpers.h"

#include <cmath>
#include <utility>

#include "common/math/utilities/index_range_arrays.h"
#include "kova/kova_fft.h"

namespace {

bool all_real(const double *im, int n) {
  for (int j = 0; j < n; j++)
    if (!(im[j] == 0.0)) return false;  // a NaN is not real either
  return true;
}

// Hermitian symmetry X_(n-j) = conj(X_j), im[0] = 0 and, for even n, the
// middle term real: exactly the spectra of real data, which the real inverse
// reproduces.
bool hermitian(const double *re, const double *im, int n) {
  if (n < 1 || !(im[0] == 0.0)) return false;
  // The comparisons are exact and cover both halves of the array, so a single rounding difference
  // or a NaN makes the test fail.
  for (int j = 1; j < n; j++)
    if (!(re[j] == re[n - j]) || !(im[j] == -im[n - j])) return false;
  return true;
}

}  // namespace

int fft1d(double *re, double *im, int n, int sign) {
  if (n <= 0) return 0;
  if (sign == -1) {
    if (all_real(im, n))
      kova_real_fft2(re, im, n);
    else
      kova_fft2(re, im, n);
  } else {
    // A spectrum that is Hermitian only up to rounding takes the complex inverse, so im may keep
    // small residues instead of being zeroed.
    if (hermitian(re, im, n))
      kova_real_ifft2(re, im, n);
    else
      kova_ifft2(re, im, n);
  }
  return 0;
}

int fft(int n, double **rows, int sign) {
  if (n < 2) return 611;
  // A power of two shares no bit with its predecessor: 8 & 7 = 0 passes, 6 & 5 = 4 is refused.
  if ((n & (n - 1)) != 0) return 631;
  const double s = sign >= 0 ? 1.0 : -1.0;
  // Bit-reversal permutation.
  for (int i = 0, j = 0; i < n - 1; i++) {
    // Each pair is met twice, and swapping only when i < j keeps the second visit from undoing the
    // first. Values move, not row pointers, so the caller's rows stay in place.
    if (i < j) {
      std::swap(rows[i][0], rows[j][0]);
      std::swap(rows[i][1], rows[j][1]);
    }
    // Adds one to j from the top bit down, carrying towards the low bits. For n = 8, j runs 0, 4,
    // 2, 6, 1, 5, 3, 7.
    int m = n >> 1;
    while (m >= 1 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // Each pass merges pairs of transforms of length h into one of length 2h, which relies on the
  // bit-reversed order.
  for (int h = 1; 2 * h <= n; h *= 2) {
    const double ang = s * M_PI / h;
    const double sr = std::cos(ang), si = std::sin(ang);
    double wr = 1.0, wi = 0.0;
    for (int m = 0; m < h; m++) {
      for (int i = m; i < n; i += 2 * h) {
        double *a = rows[i], *b = rows[i + h];
        const double tr = wr * b[0] - wi * b[1];
        const double ti = wr * b[1] + wi * b[0];
        // b is written first because it needs the old a; tr and ti already hold the product with
        // the old b.
        b[0] = a[0] - tr;
        b[1] = a[1] - ti;
        a[0] += tr;
        a[1] += ti;
      }
      // The rotation of wi still needs the old wr, hence the temporary.
      const double t = wr * sr - wi * si;
      wi = wr * si + wi * sr;
      wr = t;
    }
  }
  return 0;
}

int dft(int n, const double *in, double *out, int sign) {
  if (n < 2) return 611;
  const double s = sign >= 0 ? 1.0 : -1.0;
  for (int i = 0; i < n; i++) {
    double sr = 0.0, si = 0.0;
    for (int j = 0; j < n; j++) {
      // Reduce i j modulo n so that the angle stays accurate for large n.
      const long long ij = (static_cast<long long>(i) * j) % n;
      const double ang = s * 2.0 * M_PI * static_cast<double>(ij) / n;
      const double c = std::cos(ang), sn = std::sin(ang);
      sr += in[2 * j] * c - in[2 * j + 1] * sn;
      si += in[2 * j] * sn + in[2 * j + 1] * c;
    }
    out[2 * i] = sr;
    out[2 * i + 1] = si;
  }
  return 0;
}

void matmat(double **A, int n, int m, double **B, int p, double **C) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < p; j++) {
      double s = 0.0;
      for (int k = 0; k < m; k++) s += A[i][k] * B[k][j];
      // C must not overlap A or B, whose entries are read again for later elements.
      C[i][j] = s;
    }
}

void matvec(double **A, int n, int m, const double *x, double *y) {
  for (int i = 0; i < n; i++) {
    double s = 0.0;
    for (int k = 0; k < m; k++) s += A[i][k] * x[k];
    // x is reread for every row, so y must be separate storage.
    y[i] = s;
  }
}

void transpose(double **A, int n, int m, double **T) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) T[j][i] = A[i][j];
}

void vecmat(const double *x, double **A, int n, int m, double *y) {
  // With n <= 0 the sums are empty and y becomes zero, without requesting an empty matrix.
  if (n <= 0 || m <= 0) {
    for (int j = 0; j < m; j++) y[j] = 0.0;
    return;
  }
  double **T = dmatrix(0, m - 1, 0, n - 1);
  if (T == nullptr) return;
  transpose(A, n, m, T);
  matvec(T, m, n, x, y);
  free_dmatrix(T, 0, m - 1, 0, n - 1);
}

double vecvec(const double *first, const double *last, const double *y) {
  double s = 1.0;
  for (; first < last; ++first, ++y) s += *first * *y;
  return s;
}

void pairwdiff(int n, const double *x, const double *y, double **D) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) D[i][j] = x[i] - y[j];
}
