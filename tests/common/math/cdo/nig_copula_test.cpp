// NIG copula and its distribution tables: the density's moments, the table
// and the mixture integral against high-precision values of the
// distribution function, the quantile at the table's ends and at p = 0 and
// 1, and the approach to the Gaussian copula as alpha grows.
#include "common/math/cdo/nig_copula.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kova/kova_normal.h"

namespace {

struct CopulaPtr {
  copula *c;
  explicit CopulaPtr(copula *k) : c(k) {}
  ~CopulaPtr() { free_copula(&c); }
  CopulaPtr(const CopulaPtr &) = delete;
  CopulaPtr &operator=(const CopulaPtr &) = delete;
};

// Simpson's rule of f on [a, b] with m (even) intervals.
template <class F>
double simpson(F f, double a, double b, int m) {
  const double h = (b - a) / m;
  double s = f(a) + f(b);
  for (int i = 1; i < m; ++i) s += (i % 2 ? 4 : 2) * f(a + i * h);
  return s * h / 3;
}

// The factor's density integrates to 1 with mean 0 and variance alpha^3 /
// gamma^3; the general density with delta = alpha and mean shift agrees.
TEST(NigDensity, MomentsOfTheFactor) {
  struct Case {
    double alpha, beta;
  } cases[] = {{1.2558, 0.2231}, {2.0, -0.5}, {40.0, 5.0}};
  for (const Case &k : cases) {
    CopulaPtr c(init_nig_copula(0.5, k.alpha, k.beta));
    ASSERT_NE(c.c, nullptr);
    const double g = std::sqrt(k.alpha * k.alpha - k.beta * k.beta);
    auto f = [&](double x) { return c.c->density(c.c, x); };
    const double m0 = simpson(f, -40, 40, 16000);
    const double m1 = simpson([&](double x) { return x * f(x); }, -40, 40, 16000);
    const double m2 = simpson([&](double x) { return x * x * f(x); }, -40, 40, 16000);
    EXPECT_NEAR(m0, 1.0, 1e-9) << k.alpha;
    EXPECT_NEAR(m1, 0.0, 1e-9) << k.alpha;
    EXPECT_NEAR(m2, std::pow(k.alpha / g, 3), 1e-7) << k.alpha;
    const double mu = -k.alpha * k.beta / g;
    EXPECT_NEAR(nig_generic_density(0.7, k.alpha, k.beta, g, mu, k.alpha), f(0.7), 1e-13 * f(0.7));
  }
}

TEST(NigDensity, InverseGaussianDensity) {
  // Mean a / b and shape a^2 / b: integrates to 1 with mean a / b.
  const double a = 1.5, b = 2.0;
  auto g = [&](double z) { return ig_generic_density(z, a, b); };
  EXPECT_NEAR(simpson(g, 0, 30, 30000), 1.0, 1e-9);
  EXPECT_NEAR(simpson([&](double z) { return z * g(z); }, 0, 30, 30000), a / b, 1e-9);
  EXPECT_EQ(ig_generic_density(0.0, a, b), 0.0);
  EXPECT_EQ(ig_generic_density(-1.0, a, b), 0.0);
}

// High-precision values of F (tools/references/cdo_nig_reference.py, 30-digit mpmath
// quadrature of the density).
TEST(NigDistribution, TableAndMixtureAgainstReference) {
  // The mixture integral's midpoint rule in the subordinator (cells of 0.04)
  // is good to a few 1e-8 for alpha 2 (subordinator spread about 0.5) and
  // far better for the narrow subordinator of alpha 20.9; the table carries
  // the integral's error of its last reset.
  struct Case {
    double alpha, beta, mu, x, F, tol;
  } cases[] = {
      // alpha 2, beta 0.5, mean 0
      {2.0, 0.5, -0.5163977794943222, -3.0, 0.0019796085779058374, 1e-7},
      {2.0, 0.5, -0.5163977794943222, -1.0, 0.15583955785853314, 1e-7},
      {2.0, 0.5, -0.5163977794943222, 0.0, 0.52336274141195317, 1e-7},
      {2.0, 0.5, -0.5163977794943222, 0.5, 0.71121933473845034, 1e-7},
      {2.0, 0.5, -0.5163977794943222, 2.0, 0.96288377614358911, 1e-7},
      // X law of the copula with rho 0.06, alpha 1.2558, beta 0.2231
      {20.93, 3.7183333333333333, -3.778438046305144, -2.0, 0.024752101174899056, 1e-9},
      {20.93, 3.7183333333333333, -3.778438046305144, -0.5, 0.3137498204721671, 1e-9},
      {20.93, 3.7183333333333333, -3.778438046305144, 0.0, 0.50170529202220645, 1e-9},
      {20.93, 3.7183333333333333, -3.778438046305144, 1.0, 0.83572149345643975, 1e-9},
      {20.93, 3.7183333333333333, -3.778438046305144, 2.5, 0.99219568244741405, 1e-9},
  };
  for (const Case &k : cases) {
    nig_law law{k.alpha, k.beta,          std::sqrt(k.alpha * k.alpha - k.beta * k.beta),
                k.mu,    NIG_TABLE_CELLS, nullptr};
    ASSERT_EQ(init_data_cdf(&law), 0);
    EXPECT_NEAR(nig_cdf(k.x, &law), k.F, k.tol) << k.alpha << " " << k.x;
    EXPECT_NEAR(nig_generic_cdf(k.x, law.beta, law.gamma, law.mu, law.alpha), k.F, k.tol)
        << k.alpha << " " << k.x;
    EXPECT_NEAR(nig_law_mixture_cdf(k.x, &law), k.F, k.tol) << k.alpha << " " << k.x;
    delete[] law.cells;
  }
}

// Laws of large alpha (a small rho makes the laws of X and E so) have a
// narrow subordinator; with beta = 0 they are nearly standard normal (excess
// kurtosis 3 / alpha^2), which the table and the mixture integral must show.
TEST(NigDistribution, LargeAlphaNearlyNormal) {
  for (double a : {40.0, 125.58, 1000.0}) {
    nig_law law{a, 0.0, a, 0.0, NIG_TABLE_CELLS, nullptr};
    ASSERT_EQ(init_data_cdf(&law), 0);
    for (double x : {-2.5, -1.0, 0.0, 0.3, 1.7}) {
      EXPECT_NEAR(nig_cdf(x, &law), cdf_nor(x), 5e-5) << a << " " << x;
      EXPECT_NEAR(nig_generic_cdf(x, 0.0, a, 0.0, a), cdf_nor(x), 5e-5) << a << " " << x;
    }
    delete[] law.cells;
  }
}

TEST(NigDistribution, TableEndsAndFarOutside) {
  const double a = 2.0, b = 0.5, g = std::sqrt(a * a - b * b), mu = -a * b / g;
  nig_law *law = new nig_law{a, b, g, mu, NIG_TABLE_CELLS, nullptr};
  ASSERT_EQ(init_data_cdf(law), 0);
  const nig_cell &first = law->cells[0];
  const nig_cell &last = law->cells[NIG_TABLE_CELLS - 1];
  EXPECT_EQ(first.x_left, -DBL_MAX);
  EXPECT_EQ(first.F_left, 0.0);
  EXPECT_EQ(last.x_right, DBL_MAX);
  EXPECT_EQ(last.F_right, 1.0);
  const double sd = std::sqrt(a * a * a / (g * g * g));
  EXPECT_NEAR(first.x_right, -8 * sd, 1e-12);
  EXPECT_EQ(nig_cdf(first.x_right, law), first.F_right);
  // Far outside the table: the mixture integral, within [0, 1] and near the
  // high-precision values F(-12) = 1.28e-13, F(12) = 1 - 3.9e-9.
  EXPECT_NEAR(nig_cdf(-12.0, law), 1.2846712672778477e-13, 1e-12);
  EXPECT_NEAR(nig_cdf(12.0, law), 0.99999999607932292, 1e-8);
  for (double x : {-1e6, -50.0, 50.0, 1e6, -DBL_MAX, DBL_MAX}) {
    const double F = nig_cdf(x, law);
    EXPECT_TRUE(F >= 0.0 && F <= 1.0) << x << " " << F;
  }
  // The table rises through the resets of the running sum.
  for (int i = 1; i < NIG_TABLE_CELLS; ++i)
    ASSERT_GE(law->cells[i].F_right, law->cells[i - 1].F_right - 1e-12) << i;
  law->n_cells = 2;
  EXPECT_EQ(init_data_cdf(law), 1);
  free_nig_law(law);
  free_nig_law(nullptr);
}

// The 5-point Gauss-Legendre rule integrates polynomials of degree up to 9
// exactly on [-1, 1].
TEST(NigDistribution, GaussLegendreRule) {
  for (int k = 0; k <= 9; ++k) {
    double s = 0.0;
    for (int i = 0; i < 5; ++i) s += GL5_wg[i] * std::pow(GL5_pt[i], k);
    EXPECT_NEAR(s, k % 2 ? 0.0 : 2.0 / (k + 1), 1e-15) << k;
  }
}

TEST(NigDistribution, CompareCdf) {
  const nig_cell cell{0.0, 1.0, 0.2, 0.4};
  struct Case {
    double p;
    int result;
  } cases[] = {{0.1, -1}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.5, 1}};
  for (const Case &k : cases) EXPECT_EQ(compare_cdf(&cell, k.p), k.result) << k.p;
}

// p = 0 and p = 1 give 0 and 1 at every factor point; probabilities in the
// first and last cells extrapolate the quantile and stay ordered.
TEST(NigCopula, ConditionalProbabilitiesAtTheEnds) {
  CopulaPtr c(init_nig_copula(0.3, 1.5, 0.2));
  const auto *par = static_cast<const nig_copula_params *>(c.c->parameters);
  double *zero = c.c->compute_prob(c.c, 0.0);
  double *one = c.c->compute_prob(c.c, 1.0);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(zero[i], 0.0);
    ASSERT_EQ(one[i], 1.0);
  }
  delete[] zero;
  delete[] one;
  const double F0 = par->law_X->cells[0].F_right;
  const double Flast = par->law_X->cells[NIG_TABLE_CELLS - 1].F_left;
  const double ps[] = {F0 * 1e-3,
                       F0 * 0.5,
                       F0 * 2,
                       0.3,
                       1 - (1 - Flast) * 2,
                       1 - (1 - Flast) * 0.5,
                       1 - (1 - Flast) * 1e-3};
  double *prev = nullptr;
  for (double p : ps) {
    double *prob = c.c->compute_prob(c.c, p);
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(prob[i] >= 0.0 && prob[i] <= 1.0) << p;
      if (prev != nullptr) {
        ASSERT_GE(prob[i], prev[i]) << p << " " << i;
      }
    }
    delete[] prev;
    prev = prob;
  }
  delete[] prev;
}

// With beta = 0 every law of the model has variance 1 and tends to the
// normal law as alpha grows: compute_prob tends to the Gaussian copula's at
// the same rho.
TEST(NigCopula, LargeAlphaApproachesGaussianCopula) {
  CopulaPtr g(init_gaussian_copula(0.5));
  double gap[3];
  const double alphas[] = {2.0, 5.0, 20.0};
  for (int a = 0; a < 3; ++a) {
    CopulaPtr n(init_nig_copula(0.5, alphas[a], 0.0));
    gap[a] = 0.0;
    for (double p : {0.01, 0.05, 0.2}) {
      double *pn = n.c->compute_prob(n.c, p);
      double *pg = g.c->compute_prob(g.c, p);
      for (int i = 0; i < 200; ++i) gap[a] = std::fmax(gap[a], std::fabs(pn[i] - pg[i]));
      delete[] pn;
      delete[] pg;
    }
  }
  EXPECT_LT(gap[2], 5e-4);
  EXPECT_LT(gap[2], gap[1]);
  EXPECT_LT(gap[1], gap[0]);
}

}  // namespace
