// The region transforms of the Fourier-cosine recursions: the fast product
// against the direct Toeplitz plus Hankel sum on random inputs, and both
// against the cosine coefficients of the continuation value integrated by
// quadrature over the region.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "common/math/fourier/cosine_regions.h"

namespace {

using cplx = std::complex<double>;

// (D/pi) Im sum_j (m_{j-k} + m_{j+k}) u_j, u_0 halved, m_{-n} = -conj(m_n).
std::vector<double> direct(int N, const std::vector<cplx> &m, const std::vector<cplx> &u,
                           double D) {
  std::vector<double> C(N);
  for (int k = 0; k < N; k++) {
    cplx s = 0.0;
    for (int j = 0; j < N; j++) {
      const int d = j - k;
      const cplx toeplitz = d >= 0 ? m[d] : -std::conj(m[-d]);
      s += (toeplitz + m[j + k]) * (j == 0 ? 0.5 * u[j] : u[j]);
    }
    C[k] = D / M_PI * s.imag();
  }
  return C;
}

TEST(CosineRegions, FastProductEqualsTheDirectSumOnRandomInputs) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  struct Case {
    int N;
    double a, b, x1, x2, D;
  };
  const Case cases[] = {{1, 0.0, 1.0, 0.2, 0.7, 1.0},       {2, -1.0, 2.0, -1.0, 2.0, 0.9},
                        {5, 4.2, 4.9, 4.3, 4.6, 0.99},      {16, -3.0, 3.0, -0.5, 3.0, 1.0},
                        {33, -10.0, 5.0, -10.0, -2.0, 0.7}, {64, 0.0, 2.0, 1.999, 2.0, 1.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.N);
    std::vector<cplx> m(2 * c.N + 1), u(c.N);
    mbasic(c.N, c.a, c.b, c.x1, c.x2, m.data());
    for (cplx &z : u) z = cplx(U(gen), U(gen));
    std::vector<double> fast(c.N);
    CosineRegionFft fft(c.N);
    fft.c_fft(m.data(), u.data(), c.D, fast.data());
    const std::vector<double> want = direct(c.N, m, u, c.D);
    for (int k = 0; k < c.N; k++) EXPECT_NEAR(fast[k], want[k], 1e-12 * (1.0 + std::fabs(want[k])));
    // A second region with the same transforms: no state is carried over.
    mbasic(c.N, c.a, c.b, c.a, c.x1, m.data());
    fft.c_fft(m.data(), u.data(), c.D, fast.data());
    const std::vector<double> again = direct(c.N, m, u, c.D);
    for (int k = 0; k < c.N; k++)
      EXPECT_NEAR(fast[k], again[k], 1e-12 * (1.0 + std::fabs(again[k])));
  }
}

// C_k = 2/(b - a) int_{x1}^{x2} c(x) cos(k pi (x - a)/(b - a)) dx with
// c(x) = D Re[u_0/2 + sum_j u_j exp(i j pi (x - a)/(b - a))], by composite
// Simpson.
TEST(CosineRegions, CoefficientsAreTheProjectionOfTheContinuationOverTheRegion) {
  const int N = 12;
  const double a = -2.0, b = 3.0, x1 = -0.4, x2 = 1.7, D = 0.95;
  std::vector<cplx> u(N), m(2 * N + 1);
  for (int j = 0; j < N; j++) u[j] = cplx(std::cos(1.3 * j), std::sin(0.7 * j)) / (1.0 + j);
  mbasic(N, a, b, x1, x2, m.data());
  std::vector<double> C(N);
  CosineRegionFft fft(N);
  fft.c_fft(m.data(), u.data(), D, C.data());
  auto cont = [&](double x) {
    cplx s = 0.5 * u[0];
    for (int j = 1; j < N; j++) s += u[j] * std::exp(cplx(0.0, j * M_PI * (x - a) / (b - a)));
    return D * s.real();
  };
  const int n = 4000;
  const double h = (x2 - x1) / n;
  for (int k = 0; k < N; k++) {
    double s = 0.0;
    for (int i = 0; i <= n; i++) {
      const double x = x1 + i * h, w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      s += w * cont(x) * std::cos(k * M_PI * (x - a) / (b - a));
    }
    EXPECT_NEAR(C[k], 2.0 / (b - a) * s * h / 3.0, 1e-9) << k;
  }
}

}  // namespace
