// Conditional law of the integrated CIR variance, and golden-section search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/math/stochastic_vol/cir_integrated_variance.h"
#include "kova/kova_bessel.h"

namespace {

using cplx = std::complex<double>;

cplx bessel_i(double nu, cplx z) {
  const dcomplex r = kova_complex_bessel_i(nu, dcomplex{z.real(), z.imag()});
  return {r.r, r.i};
}

// Characteristic function E[exp(i a I) | V_u, V_t] in its textbook form
// (exponentials rather than hyperbolic functions), for small a where the
// Bessel argument stays on the principal branch.
cplx phi(double a, double Vu, double Vt, double kappa, double theta, double sigma, double D) {
  const double s2 = sigma * sigma;
  const double nu = 2.0 * kappa * theta / s2 - 1.0;
  const cplx g = std::sqrt(cplx(kappa * kappa, -2.0 * s2 * a));
  const double ek = std::exp(-kappa * D);
  const cplx eg = std::exp(-g * D);
  const cplx first = g * std::exp(-(g - kappa) * D / 2.0) * (1.0 - ek) / (kappa * (1.0 - eg));
  const cplx second =
      std::exp((Vu + Vt) / s2 * (kappa * (1.0 + ek) / (1.0 - ek) - g * (1.0 + eg) / (1.0 - eg)));
  const double root = std::sqrt(Vu * Vt);
  const cplx num = bessel_i(nu, root * 4.0 * g * std::exp(-g * D / 2.0) / (s2 * (1.0 - eg)));
  const cplx den = bessel_i(nu, cplx(root * 4.0 * kappa * std::sqrt(ek) / (s2 * (1.0 - ek)), 0));
  return first * second * num / den;
}

struct Params {
  double kappa, theta, sigma, D, Vu, Vt;
};

class CirLaw : public ::testing::TestWithParam<Params> {};

TEST_P(CirLaw, MomentsAgreeWithDerivativesOfTheCharacteristicFunction) {
  const Params p = GetParam();
  const double d = 4.0 * p.kappa * p.theta / (p.sigma * p.sigma);
  ESM_update_const_char(p.kappa, p.sigma, p.D, d);
  double mean, var;
  const int terms = Moments_ESM(&mean, &var, p.Vu, p.Vt, p.sigma);
  EXPECT_GT(terms, 1);
  EXPECT_LE(terms, 20000);

  // Central differences at 0 with one Richardson step: Im phi(a)/a -> mean,
  // 2 (1 - Re phi(a))/a^2 -> second moment.
  const double a = 0.02 / (p.D * (p.Vu + p.Vt));
  auto m1 = [&](double s) { return phi(s, p.Vu, p.Vt, p.kappa, p.theta, p.sigma, p.D).imag() / s; };
  auto m2 = [&](double s) {
    return 2.0 * (1.0 - phi(s, p.Vu, p.Vt, p.kappa, p.theta, p.sigma, p.D).real()) / (s * s);
  };
  const double fd_mean = (4.0 * m1(a) - m1(2.0 * a)) / 3.0;
  const double fd_var = (4.0 * m2(a) - m2(2.0 * a)) / 3.0 - fd_mean * fd_mean;
  EXPECT_NEAR(mean, fd_mean, 1e-7 * fd_mean);
  EXPECT_NEAR(var, fd_var, 1e-4 * fd_var);

  // The tabulated Fourier values are Re phi(j h)/j.
  const double h = M_PI / (5.0 * std::sqrt(var) + mean);
  std::vector<double> values(10000);
  int count = -1;
  values_all_ESM(10000, &count, values.data(), p.Vu, p.Vt, p.kappa, p.sigma, p.D, 1e-6, h);
  ASSERT_GT(count, 5);
  ASSERT_LT(count, 10000);
  // (including values where Re Z < 0, beyond the first few).
  for (int j = 1; j <= std::min(count, 12); j++)
    EXPECT_NEAR(values[j - 1] * j, phi(j * h, p.Vu, p.Vt, p.kappa, p.theta, p.sigma, p.D).real(),
                1e-10)
        << j;

  // Inverting the series distribution function on a grid of u reproduces
  // the first two moments (midpoint rule in u).
  const int K = 400;
  double e1 = 0.0, e2 = 0.0;
  for (int k = 0; k < K; k++) {
    const double x = inverse_ESM(count, values.data(), (k + 0.5) / K, h);
    ASSERT_TRUE(x >= 0.0 && x <= M_PI / h);
    e1 += x / K;
    e2 += x * x / K;
  }
  EXPECT_NEAR(e1, mean, 2e-3 * mean);
  EXPECT_NEAR(e2 - e1 * e1, var, 3e-2 * var);
}

INSTANTIATE_TEST_SUITE_P(Cases, CirLaw,
                         ::testing::Values(Params{2.0, 0.04, 0.3, 0.5, 0.04, 0.05},
                                           Params{0.5, 0.09, 0.6, 1.0, 0.02, 0.12},
                                           Params{6.0, 0.02, 0.2, 0.1, 0.02, 0.018}));

TEST(CirLawTables, GridOfConditioningValuesFillsEveryTable) {
  const double kappa = 1.5, theta = 0.04, sigma = 0.4, D = 0.25;
  const double d = 4.0 * kappa * theta / (sigma * sigma);
  ESM_update_const_char(kappa, sigma, D, d);
  const int G = 4, N = 2000;
  std::vector<std::vector<double>> store(G, std::vector<double>(N));
  std::vector<double *> tables(G);
  for (int i = 0; i < G; i++) tables[i] = store[i].data();
  std::vector<double> means(G), vars(G), steps(G);
  std::vector<int> counts(G);
  values_all_AESM(N, G, 0.2, kappa, sigma, D, 1e-6,
                  {.means = means.data(),
                   .variances = vars.data(),
                   .steps = steps.data(),
                   .counts = counts.data(),
                   .tables = tables.data()});
  for (int i = 0; i < G; i++) {
    const double v = (i + 1) * 0.2 / G;
    double m, s2;
    Moments_ESM(&m, &s2, v, v, sigma);
    EXPECT_EQ(means[i], m);
    EXPECT_EQ(vars[i], s2);
    EXPECT_EQ(steps[i], M_PI / (5.0 * std::sqrt(s2) + m));
    std::vector<double> one(N);
    int count;
    values_all_ESM(N, &count, one.data(), v, v, kappa, sigma, D, 1e-6, steps[i]);
    EXPECT_EQ(counts[i], count);
    EXPECT_EQ(store[i][count], one[count]);
  }
  // Capacity 1: one value, count 0.
  double single = 0.0;
  int count = -1;
  values_all_ESM(1, &count, &single, 0.04, 0.04, kappa, sigma, D, 1e-6, steps[0]);
  EXPECT_EQ(count, 0);
  EXPECT_NE(single, 0.0);
}

struct Counter {
  int calls = 0;
};

double parabola(double x, void *params) {
  static_cast<Counter *>(params)->calls++;
  return (x - 1.0) * (x - 1.0);
}

TEST(Golden, MinimisesABracketedParabola) {
  Counter c;
  KovaFunc F{parabola, &c};
  double xmin = -1.0;
  const double fmin = golden(&F, &xmin, 0.0, 0.5, 3.0, 1e-8);
  EXPECT_NEAR(xmin, 1.0, 1e-7);
  EXPECT_LT(fmin, 1e-14);
  EXPECT_EQ(fmin, parabola(xmin, &c));
  // Reversed bracket.
  EXPECT_LT(golden(&F, &xmin, 3.0, 0.5, 0.0, 1e-8), 1e-14);
  EXPECT_NEAR(xmin, 1.0, 1e-7);

  // A bracket already narrower than the tolerance: two evaluations.
  c.calls = 0;
  const double f = golden(&F, &xmin, 0.9, 1.0, 1.2, 1.0);
  EXPECT_EQ(c.calls, 2);
  EXPECT_EQ(xmin, 1.0);  // x1 = 1 (bx), x2 = 1 + 0.38196601 * 0.2
  EXPECT_EQ(f, 0.0);

  // A zero tolerance cannot be met in floating point: the iteration cap ends
  // the search with a message.
  testing::internal::CaptureStderr();
  golden(&F, &xmin, 0.0, 0.5, 3.0, 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "golden: no convergence after 10000 iterations\n");
  EXPECT_NEAR(xmin, 1.0, 1e-7);
}

}  // namespace
