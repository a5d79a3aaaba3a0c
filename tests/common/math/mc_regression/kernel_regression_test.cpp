// Gaussian-kernel regression operator: the kernel and the regularised
// reciprocal, the estimate against a direct sum, its derivatives against
// finite differences of the estimate, and the degenerate windows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/math/mc_regression/kernel_regression.h"

namespace {

struct Samples {
  KovaMat *X;
  KovaVect *T, *Y;
  Samples(int n, int d) {
    X = kova_mat_create(n, d);
    T = kova_vect_create(n);
    Y = kova_vect_create(n);
    // Deterministic scattered points in [0, 1]^d x [0, 1].
    double s = 0.137;
    auto next = [&s] {
      s = std::fmod(s * 9.7 + 0.3183, 1.0);
      return s;
    };
    for (int i = 0; i < n; ++i) {
      double y = 0;
      for (int j = 0; j < d; ++j) {
        const double v = next();
        kova_mat_set(X, i, j, v);
        y += (j + 1) * v * v;
      }
      T->array[i] = next();
      Y->array[i] = y + std::sin(3 * T->array[i]);
    }
  }
  ~Samples() {
    kova_mat_free(&X);
    kova_vect_free(&T);
    kova_vect_free(&Y);
  }
};

// The estimate summed directly over every sample, with the kernel and the
// reciprocal written out here.
double direct(const Samples &s, const std::vector<double> &x, double t, double hx, double ht,
              double N, double a, double b, double alpha) {
  const int d = static_cast<int>(x.size());
  auto K = [](double u) {
    return std::fabs(u) > 4 ? 0.0 : std::exp(-u * u / 2) / std::sqrt(2 * M_PI);
  };
  double D = 0, Nm = 0;
  for (int i = 0; i < static_cast<int>(N); ++i) {
    double w = K((t - s.T->array[i]) / ht);
    if (std::fabs(t - s.T->array[i]) >= 4 * ht) w = 0;
    for (int j = 0; j < d; ++j) {
      const double dx = x[j] - kova_mat_get(s.X, i, j);
      w *= std::fabs(dx) < 4 * hx ? K(dx / hx) : 0.0;
    }
    D += w;
    Nm += w * s.Y->array[i];
  }
  const double c = a * alpha * b / (std::pow(hx, d) * ht * N);
  const double p = c * D;
  const double g = p < 1e-7 ? 0.0 : p > 0.9999999 ? 1 / p : 2 * p - p * p * p;
  return c * Nm * g;
}

TEST(KernelRegression, KernelAndReciprocal) {
  EXPECT_GT(Kx(4.0), 0.0);
  EXPECT_EQ(Kx(4.000001), 0.0);
  EXPECT_EQ(Kx(-4.000001), 0.0);
  EXPECT_NEAR(Kx(0), 1 / std::sqrt(2 * M_PI), 1e-10);
  EXPECT_EQ(Kt(1.3), Kx(1.3));
  EXPECT_EQ(Kt_prime(-0.7), Kx_prime(-0.7));
  const double h = 1e-5;
  for (double u : {-3.5, -1.0, 0.0, 0.4, 2.2}) {
    EXPECT_NEAR(Kx_prime(u), (Kx(u + h) - Kx(u - h)) / (2 * h), 1e-9) << u;
    EXPECT_NEAR(Kx_seconde(u), (Kx_prime(u + h) - Kx_prime(u - h)) / (2 * h), 1e-9) << u;
  }
  EXPECT_EQ(Kx_prime(4.5), 0.0);
  EXPECT_EQ(Kx_seconde(-4.5), 0.0);
  // g0 is 0, then 2p - p^3, then 1/p, joined with its first derivative at 1.
  EXPECT_EQ(g0(5e-8), 0.0);
  EXPECT_EQ(g0(0.5), 2 * 0.5 - 0.125);
  EXPECT_EQ(g0(4.0), 0.25);
  EXPECT_NEAR(g0(0.9999999), g0(1.0000001), 1e-6);
  EXPECT_NEAR(g0_prime(0.9999999), g0_prime(1.0000001), 1e-6);
  for (double p : {0.3, 0.8, 1.5, 3.0}) {
    EXPECT_NEAR(g0_prime(p), (g0(p + h) - g0(p - h)) / (2 * h), 1e-8) << p;
    EXPECT_NEAR(g0_seconde(p), (g0_prime(p + h) - g0_prime(p - h)) / (2 * h), 1e-7) << p;
  }
  EXPECT_EQ(g0_prime(0.0), 0.0);
  EXPECT_EQ(g0_seconde(0.0), 0.0);
  EXPECT_EQ(init_alpha(3), 32.0);
  EXPECT_EQ(init_alpha(-2), 1.0);
}

TEST(KernelRegression, WindowTest) {
  double xr[2] = {0.0, 1.0}, xq[2] = {0.39, 0.7};
  KovaVect row = kova_vect_wrap_array(xr, 2), x = kova_vect_wrap_array(xq, 2);
  EXPECT_EQ(test(&row, &x, 0.0, 0.1, 0.1, 0.1), 1);
  EXPECT_EQ(test(&row, &x, 0.0, 0.4, 0.1, 0.1), 0);     // |t - t_i| = 4 h_t
  EXPECT_EQ(test(&row, &x, 0.0, 0.1, 0.0975, 0.1), 0);  // 0.39 > 4 h_x
}

TEST(KernelRegression, EstimateAgainstADirectSum) {
  Samples s(400, 2);
  const double alpha = init_alpha(0);
  double xq[2] = {0.4, 0.6};
  KovaVect x = kova_vect_wrap_array(xq, 2);
  // Small bandwidths (most samples outside the window); a and b move c D
  // through the three ranges of g0.
  for (double a : {1e-9, 0.02, 1.0, 50.0}) {
    const double m = operateur_noyau({s.X, s.T, s.Y, 400}, &x, 0.5, {0.08, 0.1, a, 1.0});
    EXPECT_NEAR(m, direct(s, {0.4, 0.6}, 0.5, 0.08, 0.1, 400, a, 1.0, alpha),
                1e-12 * (1 + std::fabs(m)))
        << a;
  }
  // Above the regularised range the estimate is the weighted mean of the
  // responses, whatever the scale.
  const double m1 = operateur_noyau({s.X, s.T, s.Y, 400}, &x, 0.5, {0.08, 0.1, 50.0, 1.0});
  const double m2 = operateur_noyau({s.X, s.T, s.Y, 400}, &x, 0.5, {0.08, 0.1, 500.0, 3.0});
  EXPECT_NEAR(m1, m2, 1e-13);
  // Fewer samples used: only the first 150 rows.
  EXPECT_NEAR(operateur_noyau({s.X, s.T, s.Y, 150}, &x, 0.5, {0.2, 0.2, 1.0, 1.0}),
              direct(s, {0.4, 0.6}, 0.5, 0.2, 0.2, 150, 1.0, 1.0, alpha), 1e-12);
}

TEST(KernelRegression, DerivativesAgainstFiniteDifferences) {
  // Bandwidths wide enough that every sample stays inside the window, so the
  // estimate is smooth; a = 0.3 keeps c D between 1e-7 and 1 (the cubic
  // range of g0) and a = 30 above it.
  Samples s(60, 3);
  init_alpha(1);
  const double hx = 0.4, ht = 0.5, N = 60, b = 1.0, t = 0.45;
  const std::vector<double> x0 = {0.35, 0.55, 0.6};
  for (double a : {0.3, 30.0}) {
    auto m = [&](std::vector<double> x, double tt) {
      KovaVect v = kova_vect_wrap_array(x.data(), 3);
      return operateur_noyau({s.X, s.T, s.Y, N}, &v, tt, {hx, ht, a, b});
    };
    std::vector<double> x = x0;
    KovaVect xv = kova_vect_wrap_array(x.data(), 3);
    const double h = 1e-5;
    const double dt = derive_t_operateur_noyau({s.X, s.T, s.Y, N}, &xv, t, {hx, ht, a, b});
    EXPECT_NEAR(dt, (m(x0, t + h) - m(x0, t - h)) / (2 * h), 1e-6 * (1 + std::fabs(dt))) << a;
    KovaVect *grad = kova_vect_create(0);
    derive_x_operateur_noyau(grad, {s.X, s.T, s.Y, N}, &xv, t, {hx, ht, a, b});
    ASSERT_EQ(grad->size, 3);
    KovaMat *hess = kova_mat_create(1, 1);
    derive_xx_operateur_noyau(hess, {s.X, s.T, s.Y, N}, &xv, t, {hx, ht, a, b});
    ASSERT_EQ(hess->m, 3);
    ASSERT_EQ(hess->n, 3);
    for (int k = 0; k < 3; ++k) {
      std::vector<double> up = x0, dn = x0;
      up[k] += h;
      dn[k] -= h;
      EXPECT_NEAR(grad->array[k], (m(up, t) - m(dn, t)) / (2 * h),
                  1e-6 * (1 + std::fabs(grad->array[k])))
          << a << " " << k;
      // Hessian row k: finite differences of the gradient.
      KovaVect *gu = kova_vect_create(0), *gd = kova_vect_create(0);
      KovaVect vu = kova_vect_wrap_array(up.data(), 3), vd = kova_vect_wrap_array(dn.data(), 3);
      derive_x_operateur_noyau(gu, {s.X, s.T, s.Y, N}, &vu, t, {hx, ht, a, b});
      derive_x_operateur_noyau(gd, {s.X, s.T, s.Y, N}, &vd, t, {hx, ht, a, b});
      for (int l = 0; l < 3; ++l) {
        const double fd = (gu->array[l] - gd->array[l]) / (2 * h);
        EXPECT_NEAR(kova_mat_get(hess, k, l), fd, 1e-5 * (1 + std::fabs(fd))) << a << " " << k << l;
        EXPECT_EQ(kova_mat_get(hess, k, l), kova_mat_get(hess, l, k));
      }
      kova_vect_free(&gu);
      kova_vect_free(&gd);
    }
    kova_vect_free(&grad);
    kova_mat_free(&hess);
  }
}

TEST(KernelRegression, EmptyWindowAndInconsistentArguments) {
  Samples s(50, 2);
  init_alpha(0);
  double far[2] = {5.0, 5.0}, bad[3] = {0.5, 0.5, 0.5};
  KovaVect x = kova_vect_wrap_array(far, 2), x3 = kova_vect_wrap_array(bad, 3);
  EXPECT_EQ(operateur_noyau({s.X, s.T, s.Y, 50}, &x, 0.5, {0.1, 0.1, 1, 1}), 0.0);
  EXPECT_EQ(derive_t_operateur_noyau({s.X, s.T, s.Y, 50}, &x, 0.5, {0.1, 0.1, 1, 1}), 0.0);
  KovaVect *grad = kova_vect_create_from_scalar(5, 9.0);
  KovaMat *hess = kova_mat_create(0, 0);
  derive_x_operateur_noyau(grad, {s.X, s.T, s.Y, 50}, &x, 0.5, {0.1, 0.1, 1, 1});
  derive_xx_operateur_noyau(hess, {s.X, s.T, s.Y, 50}, &x, 0.5, {0.1, 0.1, 1, 1});
  ASSERT_EQ(grad->size, 2);
  ASSERT_EQ(hess->mn, 4);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(grad->array[k], 0.0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(hess->array[k], 0.0);
  // Samples only in time: far in time gives 0 as well.
  double mid[2] = {0.5, 0.5};
  KovaVect xm = kova_vect_wrap_array(mid, 2);
  EXPECT_EQ(operateur_noyau({s.X, s.T, s.Y, 50}, &xm, 9.0, {0.5, 0.1, 1, 1}), 0.0);
  // A query of another dimension, or more samples than rows: NaN.
  EXPECT_TRUE(std::isnan(operateur_noyau({s.X, s.T, s.Y, 50}, &x3, 0.5, {0.1, 0.1, 1, 1})));
  EXPECT_TRUE(std::isnan(operateur_noyau({s.X, s.T, s.Y, 51}, &xm, 0.5, {0.1, 0.1, 1, 1})));
  derive_x_operateur_noyau(grad, {s.X, s.T, s.Y, 60}, &xm, 0.5, {0.1, 0.1, 1, 1});
  EXPECT_TRUE(std::isnan(grad->array[0]));
  kova_vect_free(&grad);
  kova_mat_free(&hess);
}

}  // namespace
