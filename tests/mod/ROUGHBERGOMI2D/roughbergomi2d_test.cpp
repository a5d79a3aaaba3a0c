// The rough Bergomi record and the fractional Brownian generator: the
// covariance entries against direct integrals of the Riemann-Liouville
// kernel, the factor, the sample covariance of many draws, and the empty
// generator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_rng.h"
#include "mod/ROUGHBERGOMI2D/ROUGHBERGOMI2D_STD/roughbergomi2d_std.h"
#include "mod/ROUGHBERGOMI2D/rfbm.h"
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

using RngPtr = std::unique_ptr<KovaRng, void (*)(KovaRng *)>;
RngPtr make_rng() {
  return RngPtr(kova_rng_create(KOVA_RNG_KNUTH), [](KovaRng *r) { kova_rng_free(&r); });
}

// 2H times the integral over [0, a] of (a - s)^(H - 1/2) (b - s)^(H - 1/2),
// a <= b, with u = (a - s)^(H + 1/2) removing the end singularity; a^(2H)
// when a = b.
double rl_covariance(double H, double a, double b) {
  if (a == b) return std::pow(a, 2 * H);
  const double p = H + 0.5;
  const int n = 20000;
  const double top = std::pow(a, p), du = top / n;
  double sum = 0;
  for (int i = 0; i <= n; i++) {
    const double u = i * du, s = a - std::pow(u, 1 / p);
    const double w = (i == 0 || i == n) ? 1 : (i % 2 == 1 ? 4 : 2);
    sum += w * std::pow(b - s, H - 0.5);
  }
  return 2 * H / p * sum * du / 3;
}

TEST(RoughBergomi2d, RecordAndMaturityCheck) {
  InitErrorMsg();
  Model *m = &ROUGHBERGOMI2D_model;
  if (m->init == 1) free_quorvel_model(m);
  ASSERT_EQ(ROUGHBERGOMI2D_Init(m), 0);
  EXPECT_EQ(m->nvar, 6);
  EXPECT_EQ(method_count(ROUGHBERGOMI2D_STD_methods), 0);
  m->ModelParams[ROUGHBERGOMI2D_HURST].Vvalue.V_DOUBLE = 0.3;
  ASSERT_EQ(ROUGHBERGOMI2D_Init(m), 0);  // later calls keep the values
  EXPECT_EQ(m->ModelParams[ROUGHBERGOMI2D_HURST].Vvalue.V_DOUBLE, 0.3);
  Option *o = &STD_CallEuro;
  o->init = 0;
  o->Init(o, m);
  o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(ROUGHBERGOMI2D_STD_ChkMix(o, m), 0);
  m->ModelParams[ROUGHBERGOMI2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(ROUGHBERGOMI2D_STD_ChkMix(o, m), 1);
  free_quorvel_option(o);
  free_quorvel_model(m);
}

TEST(RfBm, CovarianceEntriesAgainstTheKernel) {
  RngPtr rng = make_rng();
  for (double H : {0.07, 0.3, 0.45}) {
    const int n = 4;
    RfBm g(n, H, rng.get());
    EXPECT_DOUBLE_EQ(g.gamma, 0.5 - H);
    // Variance of V at t_k: t_k^(2H) G(1), and G(1) = 1.
    EXPECT_NEAR(g.G(1.0), 1.0, 1e-6) << H;
    for (int k = 0; k < n; k++)
      EXPECT_NEAR(g.A(n + k, n + k), std::pow((k + 1.0) / n, 2 * H) * g.G(1.0), 1e-14);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        // The increments: identity; the value at t_j+1 does not depend on
        // later increments; otherwise the kernel integrated over the step.
        EXPECT_EQ(g.A(i, j), i == j ? 1.0 : 0.0);
        const double p = H + 0.5, tj = (j + 1.0) / n;
        const double want =
            j < i ? 0.0
                  : std::sqrt(2 * H * n) *
                        (std::pow(tj - double(i) / n, p) - std::pow(tj - (i + 1.0) / n, p)) / p;
        EXPECT_NEAR(g.cMixed(i, j), want, 1e-13);
        EXPECT_EQ(g.A(i, n + j), g.A(n + j, i));
        // Covariance of two fractional values by quadrature.
        const double a = (std::min(i, j) + 1.0) / n, b = (std::max(i, j) + 1.0) / n;
        EXPECT_NEAR(g.cfBm(i, j), rl_covariance(H, a, b), 2e-5 * std::max(1.0, g.cfBm(i, j)))
            << H << " " << i << " " << j;
      }
    // L L^T = A.
    const std::vector<std::vector<double>> A = g.GetA();
    for (int i = 0; i < 2 * n; i++)
      for (int j = 0; j <= i; j++) {
        double s = 0;
        for (int k = 0; k <= j; k++) s += g.L[i][k] * g.L[j][k];
        EXPECT_NEAR(s, A[i][j], 1e-12);
      }
  }
}

TEST(RfBm, SampleCovarianceMatchesA) {
  RngPtr rng = make_rng();
  const int n = 3, N = 100000, d = 2 * n;
  RfBm g(n, 0.1, rng.get());
  const std::vector<std::vector<double>> A = g.GetA();
  std::vector<double> w(n), v(n), x(d);
  std::vector<double> sum(d * d, 0.0);
  for (int p = 0; p < N; p++) {
    g(w, v);
    for (int i = 0; i < n; i++) {
      x[i] = w[i];
      x[n + i] = v[i];
    }
    for (int i = 0; i < d; i++)
      for (int j = 0; j < d; j++) sum[i * d + j] += x[i] * x[j];
  }
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++) {
      const double se = std::sqrt((A[i][i] * A[j][j] + A[i][j] * A[i][j]) / N);
      EXPECT_NEAR(sum[i * d + j] / N, A[i][j], 4 * se) << i << " " << j;
    }
}

TEST(RfBm, EmptyAndNegativeSizes) {
  RfBm empty;
  EXPECT_EQ(empty.n, 0);
  EXPECT_TRUE(empty.L.empty());
  RngPtr rng = make_rng();
  RfBm zero(0, 0.2, rng.get());
  EXPECT_TRUE(zero.L.empty());
  EXPECT_TRUE(zero.z.empty());
  std::vector<double> w, v;
  zero.generate(w, v);  // writes nothing
  EXPECT_TRUE(zero.GetA().empty());
  EXPECT_THROW(RfBm(-1, 0.2, rng.get()), std::length_error);
}

}  // namespace
