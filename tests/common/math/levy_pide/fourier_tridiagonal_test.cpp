/*
 * Checks Fourier transforms, small dense matrix products and two tridiagonal solvers against
 * answers found independently. The transforms are compared with a direct sum in long double on
 * seeded random vectors, so a failure repeats from run to run. The products are compared with
 * element sums, and the solvers with known solutions, residuals or a multiply-then-solve round
 * trip. Matrices come from dmatrix with inclusive index bounds, and each is released with the
 * bounds it was created with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "common/math/levy_pide/fourier_helpers.h"
#include "common/math/levy_pide/tridiagonal.h"
#include "common/math/utilities/index_range_arrays.h"

namespace {

using cplx = std::complex<double>;

// Direct transform sum_j x_j exp(s 2 pi i jk/n) in long double.
std::vector<cplx> naive_dft(const std::vector<cplx> &x, int s) {
  const int n = static_cast<int>(x.size());
  std::vector<cplx> X(n);
  for (int k = 0; k < n; k++) {
    std::complex<long double> acc = 0;
    for (int j = 0; j < n; j++) {
      // Reducing jk modulo n first keeps the angle within one turn, where cosl and sinl lose
      // least: for n = 8, j = 3, k = 5, 15 becomes 7, or 7/8 of a turn. The 1LL factor makes the
      // product long long before it can overflow int.
      const long double a =
          s * 2.0L * 3.14159265358979323846264338327950288L * ((1LL * j * k) % n) / n;
      acc += std::complex<long double>(x[j].real(), x[j].imag()) *
             std::complex<long double>(cosl(a), sinl(a));
    }
    X[k] = cplx(static_cast<double>(acc.real()), static_cast<double>(acc.imag()));
  }
  return X;
}

std::vector<cplx> random_vector(int n, bool real, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> x(n);
  // With real set the imaginary part is exactly 0.0, so fft1d sees purely real data.
  for (auto &z : x) z = cplx(u(rng), real ? 0.0 : u(rng));
  return x;
}

}  // namespace

TEST(Fft1dTest, ForwardMatchesDirectSumAndRoundTrips) {
  std::mt19937_64 rng(11);
  std::vector<int> sizes;
  for (int n = 1; n <= 17; n++) sizes.push_back(n);
  // Powers of two, then 100 = 2^2 5^2 and 243 = 3^5, so lengths with other factors are covered
  // beyond the small ones too.
  for (int n : {32, 64, 256, 1024, 100, 243}) sizes.push_back(n);
  for (int n : sizes)
    for (bool real : {true, false}) {
      const std::vector<cplx> x = random_vector(n, real, rng);
      std::vector<double> re(n), im(n);
      for (int j = 0; j < n; j++) {
        re[j] = x[j].real();
        im[j] = x[j].imag();
      }
      ASSERT_EQ(fft1d(re.data(), im.data(), n, -1), 0);
      const std::vector<cplx> X = naive_dft(x, -1);
      for (int k = 0; k < n; k++) {
        ASSERT_NEAR(re[k], X[k].real(), 1e-12 * n) << "n=" << n << " real=" << real << " k=" << k;
        ASSERT_NEAR(im[k], X[k].imag(), 1e-12 * n) << "n=" << n << " real=" << real << " k=" << k;
      }
      // The forward result matches the plain sum, so getting x back in place requires the +1
      // direction to divide by n.
      ASSERT_EQ(fft1d(re.data(), im.data(), n, 1), 0);
      for (int j = 0; j < n; j++) {
        // Complex data must come back complex for every n, including n = 2, 3
        // and the middle term of even n.
        ASSERT_NEAR(re[j], x[j].real(), 1e-13 * n) << "n=" << n << " real=" << real;
        ASSERT_NEAR(im[j], x[j].imag(), 1e-13 * n) << "n=" << n << " real=" << real;
      }
    }
}

TEST(Fft1dTest, NegativeZeroCountsAsRealAndComplexConstantSurvives) {
  // A spectrum with imaginary parts -0.0 is real data: same result as +0.0.
  std::vector<double> a{1, 2, 3, 4, 5}, ai{0, -0.0, 0, 0, 0};
  std::vector<double> b{1, 2, 3, 4, 5}, bi(5, 0.0);
  fft1d(a.data(), ai.data(), 5, -1);
  fft1d(b.data(), bi.data(), 5, -1);
  for (int k = 0; k < 5; k++) {
    // Equality is exact, not within a tolerance: the sign of a zero must not change the
    // arithmetic. EXPECT_EQ itself treats -0.0 and 0.0 as equal.
    EXPECT_EQ(a[k], b[k]);
    EXPECT_EQ(ai[k], bi[k]);
  }
  // The inverse of a constant complex spectrum is a complex spike.
  std::vector<double> re(6, 2.0), im(6, 1.0);
  fft1d(re.data(), im.data(), 6, 1);
  EXPECT_NEAR(re[0], 2.0, 1e-15);
  EXPECT_NEAR(im[0], 1.0, 1e-15);
  for (int j = 1; j < 6; j++) EXPECT_NEAR(std::hypot(re[j], im[j]), 0.0, 1e-15);
}

TEST(FftRowsTest, RadixTwoMatchesDirectAndReportsBadSizes) {
  std::mt19937_64 rng(5);
  for (int n : {2, 4, 8, 64})
    for (int sign : {-1, 1}) {
      const std::vector<cplx> x = random_vector(n, false, rng);
      double **rows = dmatrix(0, n - 1, 0, 1);
      std::vector<double> packed(2 * n), out(2 * n);
      for (int j = 0; j < n; j++) {
        // The same data in two layouts: one row {re, im} per element for fft, which overwrites it,
        // and interleaved re, im pairs for dft, which writes to out.
        rows[j][0] = packed[2 * j] = x[j].real();
        rows[j][1] = packed[2 * j + 1] = x[j].imag();
      }
      EXPECT_EQ(fft(n, rows, sign), 0);
      EXPECT_EQ(dft(n, packed.data(), out.data(), sign), 0);
      // Both signs are compared with the undivided sum, so unlike fft1d neither routine scales by
      // 1/n for sign +1.
      const std::vector<cplx> X = naive_dft(x, sign >= 0 ? 1 : -1);
      for (int k = 0; k < n; k++) {
        EXPECT_NEAR(rows[k][0], X[k].real(), 1e-12 * n);
        EXPECT_NEAR(rows[k][1], X[k].imag(), 1e-12 * n);
        EXPECT_NEAR(out[2 * k], X[k].real(), 1e-12 * n);
        EXPECT_NEAR(out[2 * k + 1], X[k].imag(), 1e-12 * n);
      }
      free_dmatrix(rows, 0, n - 1, 0, 1);
    }
  double **rows = dmatrix(0, 5, 0, 1);
  for (int j = 0; j < 6; j++) rows[j][0] = rows[j][1] = j;
  // 6 is not a power of two and 1 is too short to transform; each gets its own nonzero status.
  EXPECT_EQ(fft(6, rows, -1), 631);
  EXPECT_EQ(fft(1, rows, -1), 611);
  EXPECT_EQ(rows[0][0], 0.0);
  EXPECT_EQ(rows[0][1], 0.0);
  double in[2] = {1, 2}, out[2];
  EXPECT_EQ(dft(1, in, out, 1), 611);
  free_dmatrix(rows, 0, 5, 0, 1);
}

TEST(DenseProductsTest, AgreeWithElementSums) {
  // Three different dimensions, so that swapped row and column counts show up in the results.
  const int n = 3, m = 4, p = 2;
  double **A = dmatrix(0, n - 1, 0, m - 1), **B = dmatrix(0, m - 1, 0, p - 1);
  double **C = dmatrix(0, n - 1, 0, p - 1), **T = dmatrix(0, m - 1, 0, n - 1),
         **D = dmatrix(0, n - 1, 0, n - 1);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < m; k++) A[i][k] = 1 + i * m + k;
  for (int k = 0; k < m; k++)
    for (int j = 0; j < p; j++) B[k][j] = (k + 1) * (j % 2 ? -1.0 : 0.5);
  matmat(A, n, m, B, p, C);
  transpose(A, n, m, T);
  const double x[4] = {1, -1, 2, 0.5}, z[3] = {0.5, 2, -1};
  double y[3], yt[4];
  matvec(A, n, m, x, y);
  vecmat(z, A, n, m, yt);
  for (int i = 0; i < n; i++) {
    double s = 0;
    for (int k = 0; k < m; k++) s += A[i][k] * x[k];
    EXPECT_DOUBLE_EQ(y[i], s);
    for (int j = 0; j < p; j++) {
      double c = 0;
      for (int k = 0; k < m; k++) c += A[i][k] * B[k][j];
      EXPECT_DOUBLE_EQ(C[i][j], c);
    }
    for (int k = 0; k < m; k++) EXPECT_EQ(T[k][i], A[i][k]);
  }
  for (int k = 0; k < m; k++) {
    double s = 0;
    for (int i = 0; i < n; i++) s += A[i][k] * z[i];
    EXPECT_DOUBLE_EQ(yt[k], s);
  }
  EXPECT_EQ(vecvec(x, x, z), 1.0);  // empty range
  // vecvec starts from 1, not 0, and stops before its second pointer: 1 + 1*0.5 + (-1)*2 + 2*(-1)
  // = -2.5.
  EXPECT_DOUBLE_EQ(vecvec(x, x + 3, z), 1.0 + 0.5 - 2.0 - 2.0);
  // D[i][j] = z[i] - x[j]: D[2][0] = -1 - 1 = -2 and D[0][1] = 0.5 + 1 = 1.5. Only the first n
  // entries of x have a column in D.
  pairwdiff(n, z, x, D);
  EXPECT_EQ(D[2][0], -2.0);
  EXPECT_EQ(D[0][1], 1.5);
  free_dmatrix(A, 0, n - 1, 0, m - 1);
  free_dmatrix(B, 0, m - 1, 0, p - 1);
  free_dmatrix(C, 0, n - 1, 0, p - 1);
  free_dmatrix(T, 0, m - 1, 0, n - 1);
  free_dmatrix(D, 0, n - 1, 0, n - 1);
}

TEST(ProgonkaTest, SolvesConstantSystemsExactly) {
  // Identity: a copy of rhs.
  const std::vector<double> rhs{3, -1, 4, 1, -5};
  EXPECT_EQ(progonka(5, 0.0, 1.0, 0.0, rhs), rhs);
  // n = 2: 2 x0 + x1 = 4, 3 x0 + 2 x1 = 7 -> x = (1, 2).
  const std::vector<double> x2 = progonka(2, 3.0, 2.0, 1.0, {4.0, 7.0});
  ASSERT_EQ(x2.size(), 2u);
  EXPECT_NEAR(x2[0], 1.0, 1e-15);
  EXPECT_NEAR(x2[1], 2.0, 1e-15);
  // A diffusion-like system: the residual vanishes.
  const int n = 50;
  std::vector<double> b(n);
  for (int i = 0; i < n; i++) b[i] = std::sin(0.3 * i);
  // The arguments run subdiagonal, diagonal, superdiagonal. Here 2.5 exceeds 0.7 + 0.9, so
  // elimination without row exchanges stays stable.
  const double a = -0.7, d = 2.5, c = -0.9;
  const std::vector<double> x = progonka(n, a, d, c, b);
  for (int i = 0; i < n; i++) {
    double lhs = d * x[i];
    if (i > 0) lhs += a * x[i - 1];
    if (i + 1 < n) lhs += c * x[i + 1];
    EXPECT_NEAR(lhs, b[i], 1e-13);
  }
  // A single equation has no neighbours, so 5 and 7 play no part: 3 / 2 = 1.5.
  EXPECT_EQ(progonka(1, 5.0, 2.0, 7.0, {3.0}), std::vector<double>{1.5});
  EXPECT_TRUE(progonka(0, 1.0, 1.0, 1.0, {}).empty());
}

TEST(TridiagSolveTest, MultiplyThenSolveAndZeroPivot) {
  const int n = 6;
  double **A = dmatrix(0, n - 1, 0, n - 1);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) A[i][j] = 1000.0 + i + j;  // outside the band: ignored
  for (int i = 0; i < n; i++) {
    // The diagonal outweighs its neighbours in each row (row 1: 5 against 1.1 + 2), which keeps
    // the pivots away from zero.
    A[i][i] = 4.0 + i;
    if (i > 0) A[i][i - 1] = -1.0 - 0.1 * i;
    if (i + 1 < n) A[i][i + 1] = -2.0;
  }
  const double x[n] = {1, -2, 3, 0.5, -1, 2};
  double y[n], z[n];
  multiplytridiag(A, x, y, n);
  // The end rows have one neighbour only: 4*1 + (-2)*(-2) = 8.
  EXPECT_DOUBLE_EQ(y[0], A[0][0] * 1 + A[0][1] * -2);
  EXPECT_DOUBLE_EQ(y[3], A[3][2] * 3 + A[3][3] * 0.5 + A[3][4] * -1);
  EXPECT_EQ(tridiagsolve(A, z, y, n), 0);
  for (int i = 0; i < n; i++) EXPECT_NEAR(z[i], x[i], 1e-13);

  // A zero in the corner is the first pivot, and the solver reports it instead of exchanging rows.
  A[0][0] = 0.0;
  testing::internal::CaptureStdout();
  const int st = tridiagsolve(A, z, y, n);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 1);
  EXPECT_EQ(out,
            "FATALE ERREUR, DIVION PAR ZERO LORS DE L'INVERSION DE LA MATRICE PAR tridiagsolve()");
  bool nonfinite = false;
  // z held the finite solution from the solve above, so a non-finite entry shows that the failed
  // call still writes to it. A caller has to check the status before using z.
  for (int i = 0; i < n; i++) nonfinite |= !std::isfinite(z[i]);
  EXPECT_TRUE(nonfinite);
  free_dmatrix(A, 0, n - 1, 0, n - 1);
}
