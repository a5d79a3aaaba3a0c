// Laplace inversion of transforms with known originals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "kova/kova_laplace.h"

namespace {

struct Calls {
  int n = 0;
};

// 1/(s + 1) <-> exp(-t), complex and real forms.
dcomplex exp_hat(dcomplex s, void *p) {
  if (p) ++static_cast<Calls *>(p)->n;
  const std::complex<double> z = 1.0 / (std::complex<double>(s.r, s.i) + 1.0);
  return dcomplex{z.real(), z.imag()};
}
double exp_hat_real(double s, void *p) {
  if (p) ++static_cast<Calls *>(p)->n;
  return 1.0 / (s + 1.0);
}

// 1/(s^2 + 1) <-> sin(t).
dcomplex sin_hat(dcomplex s, void *) {
  const std::complex<double> z(s.r, s.i);
  const std::complex<double> v = 1.0 / (z * z + 1.0);
  return dcomplex{v.real(), v.imag()};
}

// (1 - exp(-s))/s: the transform of the uniform density on [0, 1].
dcomplex uniform_hat(dcomplex s, void *) {
  const std::complex<double> z(s.r, s.i);
  const std::complex<double> v = (1.0 - std::exp(-z)) / z;
  return dcomplex{v.real(), v.imag()};
}

TEST(LaplaceEuler, ExponentialToOneInAMillion) {
  KovaCmplxFunc f = {exp_hat, nullptr};
  for (double t = 0.5; t <= 5.0; t += 0.25) {
    const double v = kova_ilap_euler(&f, t, 15, 15);
    EXPECT_NEAR(v / std::exp(-t), 1.0, 1e-6) << t;
  }
  KovaCmplxFunc g = {sin_hat, nullptr};
  for (double t : {0.5, 1.0, 2.0, 3.0})
    EXPECT_NEAR(kova_ilap_euler(&g, t, 15, 15), std::sin(t), 5e-6);
}

TEST(LaplaceEuler, OrdersAndEvaluationCounts) {
  Calls c;
  KovaCmplxFunc f = {exp_hat, &c};
  EXPECT_EQ(kova_ilap_euler(&f, 1.0, 15, -1), 0.0);
  c.n = 0;
  kova_ilap_euler(&f, 1.0, 15, 15);
  EXPECT_EQ(c.n, 1 + 15 + 15);
  // N = 0: the average starts from half the value at the abscissa alone.
  const double a = 6.5;
  EXPECT_DOUBLE_EQ(kova_ilap_euler(&f, 1.0, 0, 0), std::exp(6.5) * 0.5 / (a + 1));
  // Orders whose 32-bit weights would overflow work with double weights...
  EXPECT_NEAR(kova_ilap_euler(&f, 1.0, 20, 40) / std::exp(-1.0), 1.0, 1e-6);
  // ...and orders beyond any double weight are rejected.
  EXPECT_TRUE(std::isnan(kova_ilap_euler(&f, 1.0, 15, KOVA_ILAP_MAX_ORDER + 1)));
  EXPECT_TRUE(std::isnan(kova_ilap_euler(&f, 1.0, -1, 15)));
}

TEST(LaplaceCdfEuler, UniformDistribution) {
  KovaCmplxFunc f = {uniform_hat, nullptr};
  for (double t : {0.25, 0.5, 0.75})
    EXPECT_NEAR(kova_ilap_cdf_euler(&f, t, M_PI / 2, 15, 15), t, 1e-3);
  EXPECT_EQ(kova_ilap_cdf_euler(&f, 0.3, M_PI / 2, 15, -1), 0.3 * (M_PI / 2) / M_PI);
  EXPECT_NEAR(kova_ilap_cdf_euler(&f, 0.5, M_PI / 2, 15, 35), 0.5, 1e-3);
  EXPECT_TRUE(std::isnan(kova_ilap_cdf_euler(&f, 0.5, M_PI / 2, 15, KOVA_ILAP_MAX_ORDER + 1)));
}

TEST(LaplaceGaverStehfest, ExponentialWithEightTerms) {
  Calls c;
  KovaFunc f = {exp_hat_real, &c};
  EXPECT_NEAR(kova_ilap_gs(&f, 1.0, 8) / std::exp(-1.0), 1.0, 1e-6);
  EXPECT_EQ(c.n, 16);  // the transform at r ln2 / t, r = 1 .. 2n, once each
  // The same sum in 50-digit arithmetic (tools/gen_quad_laplace_refs.py): the
  // method's truncation error grows with t (2e-3 relative at t = 5), but the
  // double-precision evaluation matches the exact sum closely.
  const double refs[][2] = {{0.5, 0.60653065484606749}, {1, 0.36787936594221498},
                            {2, 0.13533686685706917},   {3, 0.049789061045289572},
                            {4, 0.018308775575853554},  {5, 0.0067251821075885942}};
  for (const auto &r : refs) {
    EXPECT_NEAR(kova_ilap_gs(&f, r[0], 8) / r[1], 1.0, 1e-5) << r[0];
    EXPECT_NEAR(r[1] / std::exp(-r[0]), 1.0, 2e-3) << r[0];
  }
  // Double precision degrades quickly beyond about ten terms.
  EXPECT_GT(std::fabs(kova_ilap_gs(&f, 1.0, 14) - std::exp(-1.0)),
            std::fabs(kova_ilap_gs(&f, 1.0, 8) - std::exp(-1.0)));
}

TEST(LaplaceGaverStehfest, SmallOrdersAndFunctional) {
  KovaFunc f = {exp_hat_real, nullptr};
  const double t = 0.7, tau = M_LN2 / t;
  const double one = 2 * tau * (exp_hat_real(tau, nullptr) - exp_hat_real(2 * tau, nullptr));
  EXPECT_DOUBLE_EQ(kova_ilap_gs(&f, t, 1), one);
  EXPECT_DOUBLE_EQ(kova_ilap_gs_basic(&f, t, 1), one);
  EXPECT_EQ(kova_ilap_gs(&f, t, 0), 0.0);
  EXPECT_EQ(kova_ilap_gs(&f, t, -3), 0.0);
  EXPECT_EQ(kova_ilap_gs_basic(&f, t, -1), 0.0);
  EXPECT_DOUBLE_EQ(kova_ilap_gs_basic(&f, t, 0), tau * exp_hat_real(0, nullptr));
  // The n-th functional converges to f(t) like 1/n: Richardson-free check of the trend.
  const double e5 = std::fabs(kova_ilap_gs_basic(&f, 1.0, 5) - std::exp(-1.0));
  const double e10 = std::fabs(kova_ilap_gs_basic(&f, 1.0, 10) - std::exp(-1.0));
  EXPECT_LT(e10, e5);
  EXPECT_NEAR(e5 / e10, 2.0, 0.3);
  EXPECT_TRUE(std::isnan(kova_ilap_gs(&f, t, KOVA_ILAP_GS_MAX_N + 1)));
  EXPECT_TRUE(std::isnan(kova_ilap_gs_basic(&f, t, 400)));
}

TEST(LaplaceFft, ExponentialOnAGrid) {
  KovaCmplxFunc f = {exp_hat, nullptr};
  KovaVect *res = kova_vect_create(3);
  const double T = 2.0, eps = 1e-6;
  kova_ilap_fft(res, &f, T, eps);
  const double h = M_PI / (2 * T);
  const double sigma = h * std::log(1 + 1 / eps) / (2 * M_PI);
  // L is a power of two, dt = 2 pi / (h L) and the grid has floor(T/dt) + 1 points.
  const int L = static_cast<int>(std::exp2(
      std::ceil(std::log2(std::fmax(std::sqrt(std::exp(sigma * T) / eps), h / (2 * M_PI * eps))))));
  const double dt = 2 * M_PI / (h * L);
  const int m = static_cast<int>(std::floor(T / dt));
  ASSERT_EQ(res->size, m + 1);
  for (int j : {0, 1, 100, m / 2, m}) {
    // The damped trapezoidal sum evaluated directly, without the FFT.
    const double t = (j + 1) * dt;
    std::complex<double> acc = 0;
    for (int k = 1; k <= L; ++k) {
      const std::complex<double> s(sigma, k * h);
      acc += (1.0 / (s + 1.0)) * std::exp(std::complex<double>(0, k * h * t));
    }
    const double direct = (h / M_PI) * std::exp(sigma * t) * (0.5 / (sigma + 1) + acc.real());
    EXPECT_NEAR(res->array[j], direct, 1e-10) << j;
    // Away from the jump at t = 0 the grid values approach exp(-t).
    if (t > 0.2) {
      EXPECT_NEAR(res->array[j], std::exp(-t), 1e-4) << t;
    }
  }
  // A length beyond 2^30 is rejected with an empty grid, not allocated.
  kova_ilap_fft(res, &f, 0.01, 1e-8);
  EXPECT_EQ(res->size, 0);
  kova_vect_resize(res, 4);
  kova_ilap_fft(res, &f, 1.0, 0.0);
  EXPECT_EQ(res->size, 0);
  kova_vect_free(&res);
}

}  // namespace
