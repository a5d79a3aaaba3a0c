// Factor copulas: the factory, the factor grids, the conditional default
// probabilities against the unconditional ones (the quadrature of the factor
// must give back p), the Monte Carlo default times against the semi-analytic
// probabilities and closed forms (bivariate normal, Clayton copula), the
// Student helpers and the table of conditional probabilities.
#include "common/math/cdo/copula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/math/cdo/nig_copula.h"
#include "common/math/functions/special_functions.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

struct CopulaPtr {
  copula *c;
  explicit CopulaPtr(copula *k) : c(k) {}
  ~CopulaPtr() { free_copula(&c); }
  CopulaPtr(const CopulaPtr &) = delete;
  CopulaPtr &operator=(const CopulaPtr &) = delete;
};

// Sum over the factor grid of weight times the conditional probability
// raised to the power k (k = 1: the unconditional probability; k = 2: the
// probability that two names both default).
double integrate(const copula *c, const double *prob, int k) {
  double s = 0.0;
  if (c->nfactor == 1) {
    for (int i = 0; i < c->size; ++i) s += c->weights[i] * std::pow(prob[i], k);
    return s;
  }
  const int n = c->size;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      s += c->weights[n + i] * c->weights[j] * std::pow(prob[i * n + j], k);
  return s;
}

TEST(CopulaFactory, CodesNamesAndRefusedParameters) {
  struct Case {
    int code;
    double params[3];
    const char *name;
    int nfactor, size;
  } cases[] = {
      {1, {0.3, 0, 0}, "One-factor Gaussian Copula", 1, 200},
      {2, {0.2, 0, 0}, "One-factor Clayton Copula", 1, 200},
      {3, {0.3, 2.0, 0.5}, "One-factor NIG Copula", 1, 200},
      {4, {0.3, 5.0, 0}, "Two-factor Student Copula", 2, 22},
  };
  for (const Case &k : cases) {
    CopulaPtr c(init_copula(k.code, k.params));
    ASSERT_NE(c.c, nullptr) << k.code;
    EXPECT_STREQ(c.c->name, k.name);
    EXPECT_EQ(c.c->nfactor, k.nfactor);
    EXPECT_EQ(c.c->size, k.size);
  }
  const double p[3] = {0.3, 5.0, 7.0};
  for (int code : {0, 6, -1}) EXPECT_EQ(init_copula(code, p), nullptr) << code;
  struct Bad {
    int code;
    double params[3];
  } bad[] = {
      {1, {1.0, 0, 0}},      {1, {-1.0, 0, 0}},    {1, {NAN, 0, 0}},     {2, {0.0, 0, 0}},
      {2, {1.0, 0, 0}},      {2, {1.5, 0, 0}},     {3, {0.0, 2.0, 0.5}}, {3, {0.3, 0.5, 0.5}},
      {3, {0.3, 1.0, -2.0}}, {4, {0.3, 0.0, 0}},   {4, {0.3, 0.9, 0}},   {4, {1.2, 5.0, 0}},
      {5, {0.0, 5.0, 7.0}},  {5, {0.3, 2.0, 7.0}}, {5, {0.3, 5.0, 1.5}},
  };
  for (const Bad &b : bad)
    EXPECT_EQ(init_copula(b.code, b.params), nullptr) << b.code << " " << b.params[0];
  copula *none = nullptr;
  free_copula(&none);
  free_copula(nullptr);
}

TEST(CopulaGaussian, GridWeightsAndIndependence) {
  CopulaPtr g(init_gaussian_copula(0.0));
  EXPECT_EQ(g.c->points[0], -12.0);
  EXPECT_NEAR(g.c->points[199], 12.0, 1e-12);
  double sum = 0.0;
  for (int i = 0; i < 200; ++i) sum += g.c->weights[i];
  EXPECT_NEAR(sum, 1.0, 1e-12);
  double *prob = g.c->compute_prob(g.c, 0.137);
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(prob[i], 0.137, 1e-14) << i;
  delete[] prob;
  EXPECT_DOUBLE_EQ(g.c->density(g.c, 0.5), kova_normal_density(0.5));
}

// The quadrature of the factor gives back the unconditional probability:
// sum of w_i compute_prob(p)_i = p, to the accuracy of each model's grid.
TEST(CopulaOneFactor, QuadratureGivesBackTheUnconditionalProbability) {
  struct Case {
    const char *label;
    copula *c;
    double tol;
  } cases[] = {
      {"gaussian", init_gaussian_copula(0.6), 1e-10},
      {"clayton", init_clayton_copula(0.2), 2e-5},
      {"nig", init_nig_copula(0.4, 1.5, 0.3), 1e-5},
      {"nig default", init_nig_copula(0.06, 1.2558, 0.2231), 1e-6},
  };
  for (Case &k : cases) {
    ASSERT_NE(k.c, nullptr) << k.label;
    for (double p : {1e-3, 0.05, 0.3, 0.8}) {
      double *prob = k.c->compute_prob(k.c, p);
      EXPECT_NEAR(integrate(k.c, prob, 1), p, k.tol) << k.label << " " << p;
      delete[] prob;
    }
    free_copula(&k.c);
  }
}

// Where defaults are rare they happen at extreme factor values: a small
// Clayton frailty, a small Student mixing variable, a far tail of the
// double-t factor. Every grid reaches them, so that the quadrature gives
// back p to 1e-3 of p also for p down to 1e-5, for parameters across each
// model's domain (Student down to 1 degree of freedom, Clayton near 0 and
// 1, double t with heavy tails).
TEST(CopulaFactorGrids, RareDefaultsKeepTheirProbability) {
  struct Case {
    int code;
    double params[3];
  } cases[] = {
      {2, {0.01, 0, 0}},    {2, {0.5, 0, 0}},     {2, {0.95, 0, 0}},    {4, {0.02, 5.0, 0}},
      {4, {0.3, 1.0, 0}},   {4, {0.6, 1.5, 0}},   {4, {0.3, 200.0, 0}}, {5, {0.03, 5.0, 7.0}},
      {5, {0.6, 3.0, 3.0}}, {5, {0.3, 2.1, 2.1}},
  };
  for (const Case &k : cases) {
    CopulaPtr c(init_copula(k.code, k.params));
    ASSERT_NE(c.c, nullptr) << k.code << " " << k.params[0] << " " << k.params[1];
    for (double p : {1e-5, 1e-3, 0.05, 0.5, 0.95}) {
      double *prob = c.c->compute_prob(c.c, p);
      ASSERT_NE(prob, nullptr);
      EXPECT_NEAR(integrate(c.c, prob, 1), p, 1e-3 * p)
          << k.code << " " << k.params[0] << " " << k.params[1] << " p " << p;
      delete[] prob;
    }
  }
}

TEST(CopulaClayton, ExtremesAndMonotonicity) {
  CopulaPtr c(init_clayton_copula(0.3));
  EXPECT_GT(c.c->points[0], 0.0);
  for (int i = 1; i < 200; ++i) ASSERT_GT(c.c->points[i], c.c->points[i - 1]) << i;
  double *one = c.c->compute_prob(c.c, 1.0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(one[i], 1.0) << i;
  delete[] one;
  double *small = c.c->compute_prob(c.c, 0.01);
  for (int i = 1; i < 200; ++i) EXPECT_LT(small[i], small[i - 1]) << i;
  delete[] small;
}

TEST(CopulaStudent, GridShapeAndCertainProbabilities) {
  CopulaPtr c(init_student_copula(0.3, 5.0));
  double *p = c.c->compute_prob(c.c, 0.05);
  ASSERT_NE(p, nullptr);
  // 22 points per factor, 484 values: the last one is addressed without a
  // fault under ASan.
  ASSERT_EQ(c.c->size, 22);
  EXPECT_GE(p[483], 0.0);
  EXPECT_LE(p[483], 1.0);
  // Normal factor: a Gauss rule of the normal law, symmetric, integrating
  // its moments.
  double m0 = 0.0, m2 = 0.0, m4 = 0.0;
  for (int j = 0; j < 22; ++j) {
    EXPECT_NEAR(c.c->points[j], -c.c->points[21 - j], 1e-10) << j;
    const double x2 = c.c->points[j] * c.c->points[j];
    m0 += c.c->weights[j];
    m2 += c.c->weights[j] * x2;
    m4 += c.c->weights[j] * x2 * x2;
  }
  EXPECT_NEAR(m0, 1.0, 1e-12);
  EXPECT_NEAR(m2, 1.0, 1e-10);
  EXPECT_NEAR(m4, 3.0, 1e-9);
  // A name that cannot default keeps probability 0 at every factor pair, one
  // that surely defaults probability 1.
  struct Certain {
    double p, value;
  } certain[] = {{0.0, 0.0}, {-0.5, 0.0}, {1.0, 1.0}, {2.0, 1.0}};
  for (const Certain &k : certain) {
    double *a = c.c->compute_prob(c.c, k.p);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 484; ++i) ASSERT_EQ(a[i], k.value) << k.p << " " << i;
    delete[] a;
  }
  // Integrating the normal factor at each mixing point leaves the
  // distribution function of the Student quantile given the mixing value:
  // sum_j w_j Phi(sqrt(W/nu) c / s - rho/s V_j) = Phi(sqrt(W/nu) c).
  const double q = student_inv_cdf(5.0, 0.05);
  for (int i = 0; i < 22; ++i) {
    double s = 0.0;
    for (int j = 0; j < 22; ++j) s += c.c->weights[j] * p[i * 22 + j];
    EXPECT_NEAR(s, cdf_nor(std::sqrt(c.c->points[22 + i] / 5.0) * q), 2e-6) << i;
  }
  // The whole grid gives back p.
  EXPECT_NEAR(integrate(c.c, p, 1), 0.05, 2e-5);
  delete[] p;
}

// The mixing grid covers the whole chi-square law: its weights add up to 1
// and it integrates the law's moments E[W] = nu, E[W^2] = nu (nu + 2) and
// E[sqrt(W)] = sqrt(2) Gamma((nu + 1) / 2) / Gamma(nu / 2), for small and
// large nu alike (the points are spaced in log W, down to where rare
// defaults happen: the moments, which the bulk of the law carries, to 1e-3).
// Defaults come as often as the unconditional probability also where
// defaults are likely. Fewer degrees of freedom take more points.
TEST(CopulaStudent, MixingGridCoversTheChiSquareLaw) {
  for (double nu : {1.0, 3.0, 5.0, 12.5, 40.0}) {
    CopulaPtr c(init_student_copula(0.3, nu));
    ASSERT_NE(c.c, nullptr) << nu;
    const int n = c.c->size;
    EXPECT_GE(n, 22);
    EXPECT_LE(n, 48);
    double w = 0.0, m1 = 0.0, m2 = 0.0, root = 0.0;
    for (int i = 0; i < n; ++i) {
      const double x = c.c->points[n + i], wi = c.c->weights[n + i];
      EXPECT_GT(x, 0.0) << nu;
      EXPECT_GT(wi, 0.0) << nu;
      w += wi;
      m1 += wi * x;
      m2 += wi * x * x;
      root += wi * std::sqrt(x);
    }
    EXPECT_NEAR(w, 1.0, 1e-8) << nu;
    EXPECT_NEAR(m1, nu, 1e-3 * nu) << nu;
    EXPECT_NEAR(m2, nu * (nu + 2), 3e-3 * nu * (nu + 2)) << nu;
    const double sqrt_mean =
        std::sqrt(2.0) * std::exp(std::lgamma(0.5 * (nu + 1)) - std::lgamma(0.5 * nu));
    EXPECT_NEAR(root, sqrt_mean, 2e-3 * sqrt_mean) << nu;
    for (double p : {0.05, 0.5, 0.99}) {
      double *prob = c.c->compute_prob(c.c, p);
      ASSERT_NE(prob, nullptr);
      EXPECT_NEAR(integrate(c.c, prob, 1), p, 5e-4) << nu << " " << p;
      delete[] prob;
    }
  }
}

TEST(CopulaStudentHelpers, DistributionQuantileAndFailure) {
  struct Case {
    double nu, x, p;
  } cases[] = {
      {1.0, 1.0, 0.75},                                        // Cauchy
      {2.0, 1.5, 0.5 + 1.5 / (2 * std::sqrt(2 + 1.5 * 1.5))},  // closed form at 2
      {5.0, 2.015048372669157, 0.95},
      {5.0, 0.0, 0.5},
  };
  for (const Case &k : cases) {
    int status = -1;
    EXPECT_NEAR(student_cdf(k.nu, k.x, &status), k.p, 1e-9) << k.nu;
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(student_inv_cdf(k.nu, k.p, &status), k.x, 1e-7) << k.nu;
  }
  EXPECT_EQ(student_inv_cdf(5.0, 0.0), -INFINITY);
  EXPECT_EQ(student_inv_cdf(5.0, -0.5), -INFINITY);
  EXPECT_EQ(student_inv_cdf(5.0, 1.0), INFINITY);
  int status = 0;
  testing::internal::CaptureStdout();
  const double bad = student_cdf(-1.0, 0.5, &status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in kova_cdf_t\n");
  EXPECT_TRUE(std::isnan(bad));
  EXPECT_EQ(status, 1);
}

// simulate_student draws the Student law: P(T <= 1) against the
// distribution function, within 4 standard errors.
TEST(CopulaStudentHelpers, SimulatedStudentLaw) {
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  const int n = 20000;
  for (double nu : {3.0, 7.0}) {
    int below = 0;
    for (int k = 0; k < n; ++k) below += simulate_student(nu) <= 1.0;
    const double p = student_cdf(nu, 1.0);
    EXPECT_NEAR(static_cast<double>(below) / n, p, 4 * std::sqrt(p * (1 - p) / n)) << nu;
  }
  EXPECT_TRUE(std::isnan(simulate_student(0.0)));
}

TEST(CopulaDefaultTime, CommonRule) {
  const double x[] = {0.0, 2.0, 5.0}, lam[] = {0.1, 0.2, 0.2};
  step_fun *f = init_constant_sf(2, x, lam);
  step_fun *Lambda = integrate_sf(f);  // 0.2 at t = 2, 0.8 at t = 5
  struct Case {
    double U;
    int result;
    double tau;
  } cases[] = {
      {1 - std::exp(-0.1), 1, 1.0},
      {1 - std::exp(-0.5), 1, 3.5},
      {1 - std::exp(-0.8), 0, -7.0},  // exactly the horizon: no default
      {0.9, 0, -7.0},
      {0.0, 1, 0.0},
  };
  for (const Case &k : cases) {
    double tau = -7.0;
    EXPECT_EQ(copula_default_time(k.U, Lambda, &tau), k.result) << k.U;
    EXPECT_NEAR(tau, k.tau, 1e-12) << k.U;
  }
  free_step_fun(&Lambda);
  free_step_fun(&f);
}

// Two names of equal intensity: the Monte Carlo frequencies of one default
// and of both defaults by the horizon against the quadrature (and, for the
// Gaussian and Clayton models, the closed forms of the copula), within 4
// standard errors plus the model's quadrature error.
TEST(CopulaMonteCarlo, DefaultTimesMatchConditionalProbabilities) {
  const double T = 5.0, lambda = 0.03;
  const double p = 1 - std::exp(-lambda * T);
  const double x[] = {0.0, T}, lam[] = {lambda, lambda};
  step_fun *f = init_constant_sf(1, x, lam);
  step_fun *Lambda = integrate_sf(f);
  const double rho = 0.5, theta = 0.4;
  const double c = kova_inv_cdfnor(p);
  struct Case {
    const char *label;
    copula *cop;
    double closed_joint;  // NaN when there is none
    double quad_tol;
  } cases[] = {
      {"gaussian", init_gaussian_copula(rho), kova_cdf2nor(c, c, rho * rho), 1e-9},
      {"clayton", init_clayton_copula(theta), std::pow(2 * std::pow(p, -theta) - 1, -1 / theta),
       1.5e-4},
      {"nig", init_nig_copula(rho, 1.2, 0.3), NAN, 1e-5},
      {"student", init_student_copula(rho, 4.0), NAN, 5e-3},
      {"student, nu not whole", init_student_copula(rho, 2.5), NAN, 5e-3},
  };
  const int n = 40000;
  for (Case &k : cases) {
    ASSERT_NE(k.cop, nullptr) << k.label;
    ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
    int one = 0, both = 0;
    for (int s = 0; s < n; ++s) {
      k.cop->generate(k.cop);
      double t1 = -1, t2 = -1;
      const int d1 = k.cop->compute_dt(k.cop, Lambda, &t1);
      const int d2 = k.cop->compute_dt(k.cop, Lambda, &t2);
      ASSERT_GE(d1, 0);
      ASSERT_GE(d2, 0);
      if (d1) {
        ASSERT_TRUE(t1 >= 0.0 && t1 <= T) << t1;
      }
      one += d1;
      both += d1 && d2;
    }
    double *prob = k.cop->compute_prob(k.cop, p);
    const double joint = integrate(k.cop, prob, 2);
    delete[] prob;
    const double m1 = static_cast<double>(one) / n, m2 = static_cast<double>(both) / n;
    EXPECT_NEAR(m1, p, 4 * std::sqrt(p * (1 - p) / n)) << k.label;
    EXPECT_NEAR(m2, joint, 4 * std::sqrt(joint * (1 - joint) / n) + k.quad_tol) << k.label;
    if (!std::isnan(k.closed_joint)) {
      EXPECT_NEAR(joint, k.closed_joint, k.quad_tol) << k.label;
    }
    // Dependence shows: both default more often than independent names.
    EXPECT_GT(m2, p * p + 4 * std::sqrt(joint / n)) << k.label;
    free_copula(&k.cop);
  }
  free_step_fun(&Lambda);
  free_step_fun(&f);
}

// A name whose integrated intensity stays 0 never defaults, whatever the
// factor draw.
TEST(CopulaMonteCarlo, ZeroIntensityNeverDefaults) {
  const double x[] = {0.0, 5.0}, lam[] = {0.0, 0.0};
  step_fun *f = init_constant_sf(1, x, lam);
  step_fun *Lambda = integrate_sf(f);
  copula *cs[] = {init_gaussian_copula(0.5), init_clayton_copula(0.5),
                  init_nig_copula(0.5, 1.2, 0.3), init_student_copula(0.5, 3.0)};
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  for (copula *c : cs) {
    for (int s = 0; s < 2000; ++s) {
      c->generate(c);
      double tau = -1.0;
      ASSERT_EQ(c->compute_dt(c, Lambda, &tau), 0) << c->name;
      ASSERT_EQ(tau, -1.0);
    }
    free_copula(&c);
  }
  free_step_fun(&Lambda);
  free_step_fun(&f);
}

// The double-t copula: its table of the latent variable's distribution, the
// conditional probabilities, the Monte Carlo default times.
TEST(CopulaDoubleT, TableConditionalProbabilitiesAndMonteCarlo) {
  CopulaPtr owner(init_double_t_copula(0.4, 5.0, 7.0));
  copula *dt = owner.c;
  ASSERT_NE(dt, nullptr);
  const auto *par = static_cast<const double_t_copula_params *>(dt->parameters);
  for (int k = 1; k < DOUBLE_T_TABLE_SIZE; ++k) ASSERT_GE(par->F[k], par->F[k - 1]) << k;
  // F(x) = E[T_nu2((x - rho a1 V) / (s a2))], V Student(nu1), by Simpson's
  // rule in V on [-60, 60] with the library's Student distribution function
  // (and the factor's tails beyond).
  const double rho = 0.4, nu1 = 5.0, nu2 = 7.0;
  const double a1 = std::sqrt((nu1 - 2) / nu1), a2 = std::sqrt((nu2 - 2) / nu2);
  const double s = std::sqrt(1 - rho * rho);
  const double dens = std::tgamma(3.0) / (std::sqrt(5 * M_PI) * std::tgamma(2.5));
  auto F = [&](double x) {
    const int m = 2400;
    const double a = -60, h = 120.0 / m;
    double sum = 0.0;
    for (int i = 0; i <= m; ++i) {
      const double v = a + i * h;
      const double w = (i == 0 || i == m) ? 1 : (i % 2 ? 4 : 2);
      sum += w * dens * std::pow(1 + v * v / nu1, -3.0) *
             student_cdf(nu2, (x - rho * a1 * v) / (s * a2));
    }
    // Beyond -60 the name defaults almost surely, beyond 60 almost never.
    return sum * h / 3 + student_cdf(nu1, -60.0);
  };
  // The table holds the whole law (its ends beyond the 1e-12 quantiles of
  // both terms) and agrees with the independent integral, in its tails too.
  EXPECT_LT(par->F[0], 1e-11);
  EXPECT_GT(par->F[DOUBLE_T_TABLE_SIZE - 1], 1.0 - 1e-11);
  for (double x : {-8.0, -4.0, -1.5, 0.0, 0.7, 3.0}) {
    int k = 0;
    while (par->x[k + 1] <= x) ++k;
    EXPECT_NEAR(par->F[k], F(par->x[k]), 1e-4 * std::fmin(F(par->x[k]), 1.0 - F(par->x[k])))
        << par->x[k];
  }

  // A name that surely defaults does so at every factor value; the
  // probabilities fall as the factor rises and integrate back to p.
  double *a = dt->compute_prob(dt, 1.0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a[i], 1.0) << i;
  delete[] a;
  for (double p : {0.01, 0.1, 0.5}) {
    double *prob = dt->compute_prob(dt, p);
    for (int i = 1; i < 200; ++i) ASSERT_LE(prob[i], prob[i - 1]) << i;  // falls as V rises
    EXPECT_NEAR(integrate(dt, prob, 1), p, 1e-6 * p) << p;
    delete[] prob;
  }

  // Monte Carlo frequencies of one and of two defaults.
  const double T = 5.0, lambda = 0.03;
  const double p = 1 - std::exp(-lambda * T);
  const double x[] = {0.0, T}, lam[] = {lambda, lambda};
  step_fun *f = init_constant_sf(1, x, lam);
  step_fun *Lambda = integrate_sf(f);
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  const int n = 20000;
  int one = 0, both = 0;
  for (int s = 0; s < n; ++s) {
    dt->generate(dt);
    double t1, t2;
    const int d1 = dt->compute_dt(dt, Lambda, &t1);
    const int d2 = dt->compute_dt(dt, Lambda, &t2);
    one += d1;
    both += d1 && d2;
  }
  double *prob = dt->compute_prob(dt, p);
  const double joint = integrate(dt, prob, 2);
  delete[] prob;
  const double m1 = static_cast<double>(one) / n, m2 = static_cast<double>(both) / n;
  EXPECT_NEAR(m1, p, 4 * std::sqrt(p * (1 - p) / n) + 3e-3);
  EXPECT_NEAR(m2, joint, 4 * std::sqrt(joint / n) + 2e-3);
  free_step_fun(&Lambda);
  free_step_fun(&f);
}

// A portfolio of two names of different intensities: every entry of the table
// is compute_prob at 1 - exp(-Lambda_i(t_j)).
TEST(CopulaCondProb, TableOfEveryNameAndDate) {
  const double x[] = {0.0, 3.0}, l1[] = {0.01, 0.01}, l2[] = {0.05, 0.05};
  company **cs = new company *[2];
  cs[0] = init_company_cov_cst(1, x, l1, 0.5, 0.4);
  cs[1] = init_company_cov_cst(1, x, l2, 0.5, 0.4);
  const double dates[] = {1.0, 2.0, 3.0}, K[] = {0.0, 0.1, 1.0};
  CDO *cdo = init_CDO(2, cs, 3, dates, 3, K);
  loss_grid *t = init_fine_grid(cdo->dates, 2);
  CopulaPtr g(init_gaussian_copula(0.3));
  cond_prob *cp = init_cond_prob(cdo, g.c, t);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->n_companies, 2);
  EXPECT_EQ(cp->n_dates, 5);
  const double lams[] = {0.01, 0.05};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 5; ++j) {
      double *ref = g.c->compute_prob(g.c, 1 - std::exp(-lams[i] * t->data[j]));
      for (int v = 0; v < 200; v += 37) EXPECT_NEAR(cp->p[i][j][v], ref[v], 1e-14);
      delete[] ref;
    }
  free_cond_prob(cp);
  free_cond_prob(nullptr);
  free_grid(t);
  free_cdo(&cdo);
}

// Expected tranche losses of a homogeneous portfolio under the Gaussian
// copula: the semi-analytic route (conditional probabilities, a conditional
// binomial law of the number of defaults integrated over the factor, then
// mean_losses_from_numdef) against a Monte Carlo of the default times, at
// every payment date, within 3 standard errors.
TEST(CopulaHomogeneousPortfolio, SemiAnalyticAgainstMonteCarlo) {
  const int n = 20;
  const double T = 5.0, lambda = 0.02, R = 0.4, rho = 0.3;
  const double x[] = {0.0, T}, lam[] = {lambda, lambda};
  company **cs = new company *[n];
  for (int i = 0; i < n; ++i) cs[i] = init_company_cov_cst(1, x, lam, 1.0 / n, R);
  const double dates[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  const double K[] = {0.0, 0.03, 0.06, 0.12, 1.0};
  CDO *cdo = init_CDO(n, cs, 5, dates, 5, K);
  loss_grid *t = init_fine_grid(cdo->dates, 1);
  CopulaPtr g(init_gaussian_copula(rho));
  cond_prob *cp = init_cond_prob(cdo, g.c, t);
  std::vector<std::vector<double>> dist(t->size, std::vector<double>(n + 1, 0.0));
  for (int j = 0; j < t->size; ++j)
    for (int v = 0; v < g.c->size; ++v) {
      const double q = cp->p[0][j][v];
      for (int k = 0; k <= n; ++k)
        dist[j][k] +=
            g.c->weights[v] *
            std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0)) *
            std::pow(q, k) * std::pow(1 - q, n - k);
    }
  std::vector<const double *> rows;
  for (auto &r : dist) rows.push_back(r.data());
  loss_grid **EL = mean_losses_from_numdef(cdo, t, rows.data());

  const int paths = 20000, m = 4;
  std::vector<double> sum(m * 5, 0.0), sum2(m * 5, 0.0);
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  std::vector<double> tau(n);
  for (int s = 0; s < paths; ++s) {
    g.c->generate(g.c);
    for (int i = 0; i < n; ++i) {
      double ti;
      tau[i] = g.c->compute_dt(g.c, cs[i]->int_intensity, &ti) ? ti : INFINITY;
    }
    for (int j = 0; j < 5; ++j) {
      int k = 0;
      for (int i = 0; i < n; ++i) k += tau[i] <= dates[j];
      const double L = k * (1 - R) / n;
      for (int l = 0; l < m; ++l) {
        const double v = std::fmax(L - K[l], 0) - std::fmax(L - K[l + 1], 0);
        sum[l * 5 + j] += v;
        sum2[l * 5 + j] += v * v;
      }
    }
  }
  for (int l = 0; l < m; ++l)
    for (int j = 0; j < 5; ++j) {
      const double mean = sum[l * 5 + j] / paths;
      const double se = std::sqrt((sum2[l * 5 + j] / paths - mean * mean) / paths);
      EXPECT_NEAR(EL[l]->data[j], mean, 3 * se) << "tranche " << l << " date " << dates[j];
    }
  free_mean_losses(cdo, EL);
  free_cond_prob(cp);
  free_grid(t);
  free_cdo(&cdo);
}

}  // namespace
