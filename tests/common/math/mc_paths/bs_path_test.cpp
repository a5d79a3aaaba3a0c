// Path builder of the d-dimensional Black-Scholes model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_paths/bs_path.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"

namespace {

// Checks quorvel_bs_path against closed forms of the log-normal path. Fixture builds the market
// vectors and a lower triangular factor, points the model at them and frees them when it goes, so
// the model must not be used after it. The function gaussians supplies one row of draws per step,
// and the path builder turns draws and model into a matrix of N + 1 rows by d columns whose row 0
// is the spot. The tests cover an optional drift vector, the mean of the one-step price, and the
// refusal of inputs that are too small.
struct Fixture {
  KovaVect *spot, *sigma, *divid;
  KovaMat *L;
  BsPathModel model;
  explicit Fixture(int d, int N) {
    std::vector<double> s(d), v(d), q(d);
    for (int i = 0; i < d; i++) {
      s[i] = 100.0 + 10.0 * i;
      v[i] = 0.2 + 0.05 * i;
      q[i] = 0.01 * i;
    }
    spot = kova_vect_create_from_ptr(d, s.data());
    sigma = kova_vect_create_from_ptr(d, v.data());
    divid = kova_vect_create_from_ptr(d, q.data());
    // Cholesky factor of the correlation 0.5 off the diagonal.
    L = kova_mat_create_from_zero(d, d);
    // Row i needs the finished entries of rows 0 to i - 1, so rows go from top to bottom and
    // columns from left to right. For d = 3 this gives L(1,0) = 0.5, L(1,1) = sqrt(0.75) = 0.866,
    // L(2,1) = (0.5 - 0.25) / 0.866 = 0.289 and L(2,2) = 0.816.
    for (int i = 0; i < d; i++)
      for (int j = 0; j <= i; j++) {
        double sum = i == j ? 1.0 : 0.5;
        for (int k = 0; k < j; k++) sum -= kova_mat_get(L, i, k) * kova_mat_get(L, j, k);
        kova_mat_set(L, i, j, i == j ? std::sqrt(sum) : sum / kova_mat_get(L, j, j));
      }
    model = BsPathModel{spot, L, sigma, 0.03, divid, d, N};
  }
  ~Fixture() {
    kova_vect_free(&spot);
    kova_vect_free(&sigma);
    kova_vect_free(&divid);
    kova_mat_free(&L);
  }
};

// The caller frees the matrix. Seeding just before drawing makes a given seed and shape reproduce
// the same draws.
KovaMat *gaussians(int N, int d, int seed) {
  kova_rand_init(6, 1, 0);
  kova_rand_sseed(6, seed);
  KovaMat *G = kova_mat_create(N, d);
  for (int k = 0; k < N * d; k++) G->array[k] = kova_rand_normal(6);
  return G;
}

TEST(BsPath, ZeroDriftIsNoDriftAndMatchesTheLogFormula) {
  const int d = 3, N = 12;
  const double T = 1.5;
  Fixture fx(d, N);
  KovaMat *G = gaussians(N, d, 11);
  KovaMat *a = kova_mat_new(), *b = kova_mat_new(), *c = kova_mat_new();
  KovaVect *zero = kova_vect_create_from_zero(d);
  std::vector<double> th = {0.3, -0.2, 0.5};
  KovaVect *theta = kova_vect_create_from_ptr(d, th.data());
  ASSERT_EQ(quorvel_bs_path(a, &fx.model, G, nullptr, T), 0);
  ASSERT_EQ(quorvel_bs_path(b, &fx.model, G, zero, T), 0);
  ASSERT_EQ(quorvel_bs_path(c, &fx.model, G, theta, T), 0);
  ASSERT_EQ(a->m, N + 1);
  ASSERT_EQ(a->n, d);
  // An all-zero drift must give the very same bits as a null drift, so the comparison has no
  // tolerance.
  EXPECT_EQ(kova_mat_eq(a, b), 1);
  // Closed form of the log of every entry: ln S0 + sum over steps.
  const double dt = T / N;
  for (int i = 0; i < d; i++) {
    EXPECT_EQ(kova_mat_get(a, 0, i), fx.spot->array[i]);
    double Lth = 0.0;
    // L is lower triangular, so component i of L theta stops at k = i. For i = 1 it is 0.5 x 0.3 -
    // 0.866 x 0.2 = -0.023.
    for (int k = 0; k <= i; k++) Lth += kova_mat_get(fx.L, i, k) * th[k];
    const double s = fx.sigma->array[i];
    double W = 0.0;
    for (int j = 1; j <= N; j++) {
      // W is not reset between steps: path row j depends on the draws of rows 0 to j - 1.
      for (int k = 0; k <= i; k++) W += kova_mat_get(fx.L, i, k) * kova_mat_get(G, j - 1, k);
      const double base = std::log(fx.spot->array[i]) + s * std::sqrt(dt) * W +
                          j * dt * (0.03 - fx.divid->array[i] - s * s / 2.0);
      EXPECT_NEAR(std::log(kova_mat_get(a, j, i)), base, 1e-12);
      EXPECT_NEAR(std::log(kova_mat_get(c, j, i)), base + j * dt * s * Lth, 1e-12);
    }
  }
  kova_mat_free(&a);
  kova_mat_free(&b);
  kova_mat_free(&c);
  kova_vect_free(&zero);
  kova_vect_free(&theta);
  kova_mat_free(&G);
}

TEST(BsPath, OneAssetIsOneDimensionalGbmAndUnbiasedAtT) {
  // d = 1, L = 1, one step (the importance-sampling use): S_T = S0
  // exp((r - q - s^2/2) T + s sqrt(T) G), whose mean is S0 e^((r - q) T).
  const int paths = 20000;
  Fixture fx(1, 1);
  KovaMat *G = gaussians(paths, 1, 5);
  KovaMat *path = kova_mat_new();
  KovaMat *g = kova_mat_create(1, 1);
  double sum = 0.0, sum2 = 0.0;
  for (int p = 0; p < paths; p++) {
    g->array[0] = G->array[p];
    ASSERT_EQ(quorvel_bs_path(path, &fx.model, g, nullptr, 2.0), 0);
    // With r = 0.03, no dividend and s = 0.2, the log drift is 0.03 - 0.2^2 / 2 = 0.03 - 0.02 per
    // unit of time.
    const double exact = 100.0 * std::exp((0.03 - 0.02) * 2.0 + 0.2 * std::sqrt(2.0) * G->array[p]);
    ASSERT_NEAR(kova_mat_get(path, 1, 0), exact, 1e-12 * exact);
    sum += kova_mat_get(path, 1, 0);
    sum2 += kova_mat_get(path, 1, 0) * kova_mat_get(path, 1, 0);
  }
  const double mean = sum / paths;
  const double se = std::sqrt((sum2 / paths - mean * mean) / paths);
  // The expected mean is about 106.18 with a standard error near 0.22, so the band is about 0.87
  // wide on each side.
  EXPECT_NEAR(mean, 100.0 * std::exp(0.03 * 2.0), 4.0 * se);
  kova_mat_free(&path);
  kova_mat_free(&g);
  kova_mat_free(&G);
}

TEST(BsPath, TooSmallInputsAreRefusedWithoutWriting) {
  Fixture fx(2, 4);
  KovaMat *G = kova_mat_create_from_zero(3, 2);  // 3 rows for 4 steps
  KovaMat *path = kova_mat_new();
  EXPECT_EQ(quorvel_bs_path(path, &fx.model, G, nullptr, 1.0), COMPUTATION_FAILED);
  EXPECT_EQ(path->m, 0);
  KovaVect *short_drift = kova_vect_create_from_zero(1);
  // Three steps now fit the 3 rows of G, so the next refusal can only come from the drift of size
  // 1 for two assets.
  fx.model.N = 3;
  EXPECT_EQ(quorvel_bs_path(path, &fx.model, G, short_drift, 1.0), COMPUTATION_FAILED);
  EXPECT_EQ(quorvel_bs_path(path, &fx.model, G, nullptr, 1.0), 0);
  EXPECT_EQ(path->m, 4);
  fx.model.d = 0;  // no asset: an empty row 0
  EXPECT_EQ(quorvel_bs_path(path, &fx.model, G, nullptr, 1.0), 0);
  EXPECT_EQ(path->n, 0);
  kova_vect_free(&short_drift);
  kova_mat_free(&path);
  kova_mat_free(&G);
}

}  // namespace
