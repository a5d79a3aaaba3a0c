// The other laws: goodness of fit against their distribution functions,
// moments, the sequence of uniforms each method consumes, quasi-random
// inversion and the Poisson and Bernoulli fills.
#include "kova/kova_cdf.h"
#include "kova/kova_normal.h"
#include "kova/kova_specfun.h"
#include "tests/kova/draws/draws_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Seeded pseudo-random generators feed large samples to Kolmogorov-Smirnov, chi-square and mean
// tests against the exact laws, with bounds wide enough that a correct law hardly ever fails them.
// Other tests copy a generator and run the two copies in step, one through the law or fill and one
// through the uniforms or single draws it should consume, so the order of calls on both sides
// matters. The quasi-random tests restart a one-dimensional HALTON sequence, recompute its points
// with vdc and check that each draw is the quantile of its point.
constexpr int N = 100000;

// Calls d once per element in index order, so the sample is the generator's stream as drawn. The
// callable holds a pointer to the generator, which therefore moves on by the whole sample.
template <class Draw>
std::vector<double> sample(Draw d, int n = N) {
  std::vector<double> x(n);
  for (double &v : x) v = d();
  return x;
}

// Mean within 5 standard errors of its exact value.
void expect_mean(const std::vector<double> &x, double mean, double var, const char *what) {
  double m, v;
  moments(x, &m, &v);
  // The standard error uses the exact variance passed in, not the sample variance v. For the
  // exponential law below, 5 * sqrt(0.16 / 100000) allows a deviation of about 0.0063.
  EXPECT_LT(std::fabs(m - mean), 5.0 * std::sqrt(var / x.size())) << what;
}

// All four laws draw from one generator, each sample starting where the previous one stopped.
// Reordering or resizing a sample changes the numbers behind every later check.
TEST(Laws, ContinuousLawsFitTheirDistributionFunctions) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 31337);
  KovaRng *r = g.get();

  const double m = 0.3, v = 0.25;
  auto ln = sample([&] { return kova_rng_lognormal(m, v, r); });
  // The second parameter is the variance of the logarithm, hence the division by sqrt(v) = 0.5 and
  // not by v.
  EXPECT_LT(ks_statistic(ln, [&](double x) { return cdf_nor((std::log(x) - m) / std::sqrt(v)); }),
            KS_LIMIT);
  const double lnm = std::exp(m + v / 2), lnv = (std::exp(v) - 1) * std::exp(2 * m + v);
  expect_mean(ln, lnm, lnv, "lognormal");

  const double mu = 1.5, lam = 2.0;
  auto ig = sample([&] { return kova_rng_invgauss(mu, lam, r); });
  // Closed form of the inverse Gaussian distribution function with mean mu and shape lam. Its
  // variance mu^3 / lam is 3.375 / 2 = 1.6875 here.
  auto ig_cdf = [&](double x) {
    const double s = std::sqrt(lam / x);
    return cdf_nor(s * (x / mu - 1)) + std::exp(2 * lam / mu) * cdf_nor(-s * (x / mu + 1));
  };
  EXPECT_LT(ks_statistic(ig, ig_cdf), KS_LIMIT);
  expect_mean(ig, mu, mu * mu * mu / lam, "inverse Gaussian");

  auto ex = sample([&] { return kova_rng_exp(2.5, r); });
  // expm1 keeps the digits that 1 - exp(-2.5 * x) would lose to cancellation for small x.
  EXPECT_LT(ks_statistic(ex, [](double x) { return -std::expm1(-2.5 * x); }), KS_LIMIT);
  expect_mean(ex, 0.4, 0.16, "exponential");

  const double lp = 2.0, lm = 3.0, p = 0.4;
  auto de = sample([&] { return kova_rng_dblexp(lp, lm, p, r); });
  // The negative side has weight 1 - p = 0.6 and rate lm, the positive side weight p and rate lp.
  // Both branches give 0.6 at x = 0, so the function is continuous there.
  auto de_cdf = [&](double x) {
    return x < 0 ? (1 - p) * std::exp(lm * x) : (1 - p) + p * -std::expm1(-lp * x);
  };
  EXPECT_LT(ks_statistic(de, de_cdf), KS_LIMIT);
  // The two sides cancel with these parameters: 0.4 / 2 - 0.6 / 3 = 0. The second moment is 0.2 +
  // 0.1333, so the variance is about 0.3333.
  const double dem = p / lp - (1 - p) / lm;
  const double de2 = 2 * p / (lp * lp) + 2 * (1 - p) / (lm * lm);
  expect_mean(de, dem, de2 - dem * dem, "double exponential");
}

// The shapes lie below, at and above 1 because a shape below 1 is drawn by a different route. The
// second parameter is a scale, so the mean is a * b and the distribution function is taken at t /
// b.
TEST(Laws, GammaAndChiSquareFit) {
  RngPtr g = make_pseudo(KOVA_RNG_LECUYER, 777);
  KovaRng *r = g.get();
  for (double a : {0.3, 0.5, 1.0, 2.5, 30.0}) {
    const double b = 2.0;
    auto x = sample([&] { return kova_rng_gamma(a, b, r); }, N / 2);
    EXPECT_LT(ks_statistic(x, [&](double t) { return kova_sf_gamma_inc_P(a, t / b); }), KS_LIMIT)
        << a;
    expect_mean(x, a * b, a * b * b, "gamma");
  }
  // Chi-square with nu degrees is a gamma law of shape nu / 2 and scale 2. One degree thus gives
  // shape 0.5, below 1.
  for (double nu : {1.0, 5.0}) {
    auto x = sample([&] { return kova_rng_chi2(nu, r); }, N / 2);
    EXPECT_LT(ks_statistic(x, [&](double t) { return kova_sf_gamma_inc_P(nu / 2, t / 2); }),
              KS_LIMIT)
        << nu;
    expect_mean(x, nu, 2 * nu, "chi-square");
  }
}

TEST(Laws, GammaDrawOrderAndBadShape) {
  // Shape below 1: one uniform first, then a gamma draw of shape a + 1.
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 5);
  // The copy is taken before any draw, so ref can replay by hand the steps that the gamma draw
  // takes on g.
  RngPtr ref(kova_rng_copy(g.get()));
  const double u = kova_rng_uni(ref.get());
  const double y = kova_rng_gamma(1.5, 3.0, ref.get());
  // The factor is u^(1/a), and 1 / 0.5 = 2 gives u * u. The uniform has to be read from ref before
  // the gamma draw, or both numbers would come from other places in the stream.
  EXPECT_DOUBLE_EQ(kova_rng_gamma(0.5, 3.0, g.get()), y * u * u);
  EXPECT_EQ(g->counter, ref->counter);
  // Shapes that are not positive have no gamma law: NaN, nothing drawn.
  const int c = g->counter;
  for (double a : {0.0, -0.5, -1e9, double(NAN)})
    EXPECT_TRUE(std::isnan(kova_rng_gamma(a, 1.0, g.get()))) << a;
  // A NaN scale is refused in the same way, also before the generator moves.
  EXPECT_TRUE(std::isnan(kova_rng_gamma(2.0, NAN, g.get())));
  EXPECT_EQ(g->counter, c);
}

// Chi-square statistic of Poisson draws against the Poisson(lambda) law, bins
// merged until each expects at least 20 draws.
double poisson_chi2(const std::vector<long> &k, double lambda, int *df) {
  // The table reaches 40 standard deviations plus 40 above the mean, for instance 68 for lambda =
  // 0.5. One further slot, kmax + 1, collects every larger draw.
  const long kmax = static_cast<long>(lambda + 40 * std::sqrt(lambda) + 40);
  std::vector<double> obs(kmax + 2, 0.0);
  for (long x : k) {
    EXPECT_GE(x, 0);
    obs[std::min(x, kmax + 1)] += 1;
  }
  const double n = static_cast<double>(k.size());
  double stat = 0.0, e = 0.0, o = 0.0, cum = 0.0;
  *df = -1;
  for (long j = 0; j <= kmax + 1; ++j) {
    // The probability is formed from logarithms because lambda^j and j! overflow for large means.
    // The last slot gets the mass left over, clamped at zero since rounding can push cum slightly
    // above 1.
    const double pj = j <= kmax ? std::exp(-lambda + j * std::log(lambda) - kova_lgamma(j + 1.0))
                                : std::max(0.0, 1.0 - cum);
    cum += pj;
    e += n * pj;
    o += obs[j];
    // A bin closes only if the mass still to come also expects 20 draws, so the final bin cannot
    // end up too thin. Starting df at -1 and adding one per bin leaves the number of bins minus
    // one.
    if (e >= 20 && (1.0 - cum) * n >= 20) {
      stat += (o - e) * (o - e) / e;
      ++*df;
      e = o = 0;
    }
  }
  stat += e > 0 ? (o - e) * (o - e) / e : 0.0;
  ++*df;
  return stat;
}

TEST(Laws, NonCentralChiSquare) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 2718);
  // Both methods: nu > 1 (normal plus gamma) and nu <= 1 (Poisson mixture).
  for (auto [k, lam] : {std::pair{3.0, 2.0}, {0.5, 4.0}, {1.0, 0.3}, {5.0, 50.0}}) {
    // The init-captures copy k and lam because C++17 lambdas cannot capture structured bindings
    // directly.
    auto x = sample([&, k = k, lam = lam] { return kova_rng_ncchi2(k, lam, g.get()); }, N / 5);
    EXPECT_LT(ks_statistic(x, [&, k = k, lam = lam](double t) { return kova_cdfchi2n(t, k, lam); }),
              KS_LIMIT)
        << k << " " << lam;
    // For k = 3 and lam = 2 the mean is 5 and the variance 2 * (3 + 4) = 14.
    expect_mean(x, k + lam, 2 * (k + 2 * lam), "non-central chi-square");
  }
  EXPECT_TRUE(std::isnan(kova_rng_ncchi2(0.0, 1.0, g.get())));
  EXPECT_TRUE(std::isnan(kova_rng_ncchi2(2.0, -1.0, g.get())));

  // Quasi-random: quantiles of the van der Corput points 1/2, 1/4, 3/4
  // against 40-digit references (tools/references/ncchi2_reference.py).
  RngPtr h = make_quasi(KOVA_RNG_HALTON, 1);
  EXPECT_NEAR(kova_rng_ncchi2(3.0, 2.0, h.get()), 4.1375151233991172479, 1e-9);
  EXPECT_NEAR(kova_rng_ncchi2(5.0, 50.0, h.get()), 44.734776397699472833, 1e-8);
  EXPECT_NEAR(kova_rng_ncchi2(2.0, 0.1, h.get()), 2.912214187143579583, 1e-9);
  // Restarting the sequence puts this draw at point 1/2 again, so the branch for nu <= 1 is
  // checked at the median.
  h = make_quasi(KOVA_RNG_HALTON, 1);
  EXPECT_NEAR(kova_rng_ncchi2(0.5, 4.0, h.get()), 3.4725485069141637116, 1e-9);
}

TEST(Laws, PoissonFitsBothMethods) {
  RngPtr g = make_pseudo(KOVA_RNG_TAUSWORTHE, 4242);
  // The means 9.99 and 10.0 sit on either side of the change of method, so each method is tested
  // at its boundary.
  for (double lambda : {0.5, 3.0, 9.99, 10.0, 45.5, 2000.0}) {
    std::vector<long> k(N);
    for (long &x : k) x = kova_rng_poisson(lambda, g.get());
    int df;
    const double stat = poisson_chi2(k, lambda, &df);
    ASSERT_GT(df, 0);
    // A chi-square statistic has mean df and variance 2 * df, so this is five standard deviations
    // above the mean: 28 for df = 8.
    EXPECT_LT(stat, df + 5.0 * std::sqrt(2.0 * df)) << lambda;
    std::vector<double> x(k.begin(), k.end());
    expect_mean(x, lambda, lambda, "Poisson");
  }
}

TEST(Laws, PoissonMethodSwitchesAtTen) {
  RngPtr g = make_pseudo(KOVA_RNG_MERSENNE, 8);
  for (int i = 0; i < 2000; ++i) {
    // Multiplication: k + 1 uniforms for the result k.
    int c = g->counter;
    const long k = kova_rng_poisson(9.99, g.get());
    // A result of 0 still costs one uniform.
    ASSERT_EQ(g->counter - c, k + 1);
    // Transformed rejection: pairs of uniforms.
    c = g->counter;
    kova_rng_poisson(10.0, g.get());
    ASSERT_EQ((g->counter - c) % 2, 0);
  }
  // A mean of zero or below gives 0, while NaN and infinity give -1, which no valid draw can
  // return.
  EXPECT_EQ(kova_rng_poisson(0.0, g.get()), 0);
  EXPECT_EQ(kova_rng_poisson(-3.0, g.get()), 0);
  EXPECT_EQ(kova_rng_poisson(NAN, g.get()), -1);
  EXPECT_EQ(kova_rng_poisson(INFINITY, g.get()), -1);
  EXPECT_GT(kova_rng_poisson(1e15, g.get()), 0);
}

TEST(Laws, BernoulliAndFills) {
  RngPtr g = make_pseudo(KOVA_RNG_MRGK3, 12);
  RngPtr ref(kova_rng_copy(g.get()));
  int ones = 0;
  for (int i = 0; i < N; ++i) ones += kova_rng_bernoulli(0.3, g.get());
  // The variance of one draw is 0.3 * 0.7 = 0.21, which allows a deviation of about 0.0072.
  EXPECT_LT(std::fabs(ones / double(N) - 0.3), 5 * std::sqrt(0.21 / N));
  // Each Bernoulli draw takes one uniform, so ref discards N of them to catch up with g.
  for (int i = 0; i < N; ++i) kova_rng_uni_ab(0, 1, ref.get());
  // Every pass makes two Bernoulli draws on g and reads two uniforms from ref, which keeps the
  // copies level for the exact comparisons below.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(kova_rng_bernoulli(0.0, g.get()), 0);
    const double u = kova_rng_uni_ab(0, 1, ref.get());
    ASSERT_EQ(kova_rng_bernoulli(1.0, g.get()), u < 1.0 ? 1 : 0);
    kova_rng_uni_ab(0, 1, ref.get());
  }
  KovaVect *V = kova_vect_create(0), *W = kova_vect_create(0);
  // A uniform below p selects the second value, 4, and any other the first, -1.
  kova_vect_rng_bernoulli(V, 6, -1.0, 4.0, 0.5, g.get());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(V->array[i], kova_rng_uni_ab(0, 1, ref.get()) < 0.5 ? 4.0 : -1.0);
  kova_vect_rng_poisson(V, 4, 2.0, g.get());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(V->array[i], double(kova_rng_poisson(2.0, ref.get())));
  // The means become 1, 20 and 0, so one fill goes through multiplication, rejection and the zero
  // case.
  KovaVect *lam = kova_vect_create_from_scalar(3, 1.0);
  lam->array[1] = 20.0;
  lam->array[2] = 0.0;
  kova_vect_rng_poisson_d(V, 3, lam, g.get());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(V->array[i], double(kova_rng_poisson(lam->array[i], ref.get())));
  KovaVect *a = kova_vect_create_from_scalar(3, 0.0), *b = kova_vect_create_from_scalar(3, 1.0);
  KovaVect *p = kova_vect_create_from_scalar(3, 0.5);
  p->array[0] = 0.0;
  p->array[2] = 1.0;
  kova_vect_rng_bernoulli_d(V, 3, a, b, p, g.get());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(V->array[i], kova_rng_uni_ab(0, 1, ref.get()) < p->array[i] ? 1.0 : 0.0);
  EXPECT_EQ(V->array[0], 0.0);
  KovaMat *M = kova_mat_create(0, 0);
  // The matrix is filled row by row with one mean per column: k = 4 is row 1, column 1, and uses
  // lam->array[1] = 20.
  kova_mat_rng_poisson(M, 2, 3, lam, g.get());
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(M->array[k], double(kova_rng_poisson(lam->array[k % 3], ref.get())));
  kova_mat_rng_bernoulli(M, 2, 3, a, b, p, g.get());
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(M->array[k], kova_rng_uni_ab(0, 1, ref.get()) < p->array[k % 3] ? 1.0 : 0.0);
  // Vectors shorter than the dimension are refused before any draw.
  const int c = g->counter;
  kova_vect_rng_poisson_d(V, 4, lam, g.get());
  kova_mat_rng_bernoulli(M, 2, 4, a, b, p, g.get());
  // A null vector is refused like a short one.
  kova_vect_rng_bernoulli_d(V, 3, a, nullptr, p, g.get());
  EXPECT_EQ(g->counter, c);
  for (KovaVect *x : {V, W, lam, a, b, p}) kova_vect_free(&x);
  kova_mat_free(&M);
}

// Van der Corput point number n (the one-dimensional HALTON sequence).
double vdc(int n) {
  // Mirrors the binary digits of n about the point. For n = 6, binary 110, the digits read from
  // the low end are 0, 1, 1, giving 0.25 + 0.125 = 0.375.
  double x = 0, f = 0.5;
  for (; n > 0; n /= 2, f /= 2) x += f * (n % 2);
  return x;
}

TEST(Laws, QuasiRandomInversion) {
  RngPtr h = make_quasi(KOVA_RNG_HALTON, 1);
  // P(X <= 2) = 0.423 is below 0.5 and P(X <= 3) = 0.647 is not.
  EXPECT_EQ(kova_rng_poisson(3.0, h.get()), 3);  // point 0.5

  // Every Poisson draw is the smallest k with P(X <= k) >= u.
  for (double lambda : {0.01, 3.0, 250.0, 1e6}) {
    h = make_quasi(KOVA_RNG_HALTON, 1);
    for (int n = 1; n <= 300; ++n) {
      const double u = vdc(n);
      const long k = kova_rng_poisson(lambda, h.get());
      ASSERT_GE(k, 0);
      // P(X <= k) equals Q(k + 1, lambda). The relative slack of 1e-12 absorbs rounding when u
      // falls almost on a step.
      EXPECT_GE(kova_sf_gamma_inc_Q(k + 1.0, lambda), u * (1 - 1e-12)) << lambda << " " << n;
      if (k > 0) {
        // The step below must not reach u, which proves k is the smallest. For k = 0 there is no
        // such step.
        EXPECT_LT(kova_sf_gamma_inc_Q(double(k), lambda), u * (1 + 1e-12));
      }
    }
  }
  // Gamma draws are the u-quantiles.
  for (double a : {0.4, 1.0, 7.5}) {
    h = make_quasi(KOVA_RNG_HALTON, 1);
    for (int n = 1; n <= 200; ++n) {
      const double x = kova_rng_gamma(a, 2.0, h.get());
      EXPECT_NEAR(kova_sf_gamma_inc_P(a, x / 2.0), vdc(n), 1e-9) << a << " " << n;
    }
  }
  h = make_quasi(KOVA_RNG_HALTON, 1);
  EXPECT_NEAR(kova_rng_chi2(3.0, h.get()), 2.365973884375338, 1e-9);  // median of chi2(3)

  // Fills of two-dimensional points invert coordinate by coordinate.
  RngPtr h2 = make_quasi(KOVA_RNG_HALTON, 2);
  KovaVect *lam = kova_vect_create_from_scalar(2, 3.0);
  lam->array[1] = 0.1;
  KovaVect *V = kova_vect_create(0);
  // Each row or vector takes one two-dimensional point, so the four fills below use points 1 to 4
  // in order. An extra draw between them would shift every later expectation.
  kova_vect_rng_poisson_d(V, 2, lam, h2.get());  // (1/2, 1/3)
  EXPECT_EQ(V->array[0], 3.0);
  EXPECT_EQ(V->array[1], 0.0);
  KovaMat *M = kova_mat_create(0, 0);
  kova_mat_rng_poisson(M, 1, 2, lam, h2.get());  // (1/4, 2/3)
  EXPECT_EQ(M->array[0], 2.0);                   // F(1) = 0.199 < 1/4 <= F(2) = 0.423
  EXPECT_EQ(M->array[1], 0.0);                   // F(0) = 0.905
  KovaVect *a = kova_vect_create_from_scalar(2, 0.0), *b = kova_vect_create_from_scalar(2, 1.0);
  KovaVect *p = kova_vect_create_from_scalar(2, 0.5);
  kova_mat_rng_bernoulli(M, 1, 2, a, b, p, h2.get());  // (3/4, 1/9)
  EXPECT_EQ(M->array[0], 0.0);
  EXPECT_EQ(M->array[1], 1.0);
  kova_vect_rng_bernoulli_d(V, 2, a, b, p, h2.get());  // (1/8, 4/9)
  EXPECT_EQ(V->array[0], 1.0);
  EXPECT_EQ(V->array[1], 1.0);
  for (KovaVect *x : {V, lam, a, b, p}) kova_vect_free(&x);
  kova_mat_free(&M);
}

// The quasi-random inversions against the distribution solvers: the
// ceiling of the Poisson solver's continuous value, the gamma and
// non-central chi-square quantiles (the solvers search to about 1e-8).
TEST(Laws, QuasiRandomInversionAgreesWithSolvers) {
  for (double lambda : {0.7, 3.0, 42.5}) {
    RngPtr h = make_quasi(KOVA_RNG_HALTON, 1);
    for (int n = 1; n <= 100; ++n) {
      const long k = kova_rng_poisson(lambda, h.get());
      // With which = 2 the solver finds s from p, q and the mean. Status 1 means the answer lies
      // below its search range: for lambda = 0.7, P(X = 0) = 0.497 already exceeds u = 0.25, so
      // the draw must be 0.
      int which = 2, status = 0;
      double p = vdc(n), q = 1.0 - p, s = 0.0, xl = lambda, bound = 0.0;
      kova_cdf_poi(&which, &p, &q, &s, &xl, &status, &bound);
      if (status == 1) {
        EXPECT_EQ(k, 0) << lambda << " " << n;
        continue;
      }
      ASSERT_EQ(status, 0);
      // A root this near an integer may be returned on either side of it, and ceil would then
      // differ by one.
      if (std::fabs(s - std::round(s)) < 1e-6) continue;  // within the search tolerance
      EXPECT_EQ(k, static_cast<long>(std::ceil(s))) << lambda << " " << n;
    }
  }
  for (double a : {0.4, 3.0}) {
    RngPtr h = make_quasi(KOVA_RNG_HALTON, 1);
    for (int n = 1; n <= 50; ++n) {
      const double x = kova_rng_gamma(a, 2.0, h.get());
      int which = 2, status = 0;
      // The solver takes a rate, so 0.5 matches the scale 2 of the draw.
      double p = vdc(n), q = 1.0 - p, y = 0.0, shape = a, rate = 0.5, bound = 0.0;
      kova_cdf_gam(&which, &p, &q, &y, &shape, &rate, &status, &bound);
      ASSERT_EQ(status, 0);
      EXPECT_NEAR(x, y, 1e-7 * y) << a << " " << n;
    }
  }
  RngPtr h = make_quasi(KOVA_RNG_HALTON, 1);
  for (int n = 1; n <= 20; ++n) {
    const double x = kova_rng_ncchi2(2.5, 3.0, h.get());
    int which = 2, status = 0;
    double p = vdc(n), q = 1.0 - p, y = 0.0, df = 2.5, nc = 3.0, bound = 0.0;
    kova_cdf_chn(&which, &p, &q, &y, &df, &nc, &status, &bound);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(x, y, 1e-6 * y) << n;
    // The round trip is held to 1e-12, far tighter than the comparison above, whose accuracy is
    // limited by the solver.
    EXPECT_NEAR(kova_cdfchi2n(x, 2.5, 3.0), vdc(n), 1e-12) << n;
  }
}

TEST(LawsDeathTest, QuasiRandomLawsNeedDimensionOne) {
  const char *msg = "dimension cannot be changed for KOVA_QMC";
  // Each statement runs in a child process, so what it builds does not reach the parent.
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_FAURE, 2);
        kova_rng_poisson(3.0, h.get());
      },
      msg);
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_SQRT, 2);
        kova_rng_gamma(2.0, 1.0, h.get());
      },
      msg);
  // The matrix has no rows, yet the dimension is still checked: lam asks for 2 coordinates and the
  // generator has 3.
  EXPECT_DEATH(
      {
        RngPtr h = make_quasi(KOVA_RNG_HALTON, 3);
        KovaVect *lam = kova_vect_create_from_scalar(2, 1.0);
        KovaMat *M = kova_mat_create(0, 0);
        kova_mat_rng_poisson(M, 0, 2, lam, h.get());
      },
      msg);
}

}  // namespace
