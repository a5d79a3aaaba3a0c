// Greedy separated approximation of the basket put of the d-dimensional
// Black-Scholes model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/math/svd_approximation/svd_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_tridiag.h"

namespace {

using namespace svd_bs;

// Integrand handed to non_linear_approximation, taken at a point of the unit cube. The density
// already carries e^(-r T), so the integral is a discounted price, but the Jacobian of the map
// from cube to box is left out here and has to come in with the integral.
double put_integrand(const KovaVect *x, const LogBS_Model &model, const Option &option) {
  return option.payoff(x, model.mu, model.r) * model.density(x, option.T);
}

TEST(SvdBsGrid, MassMatrixIsThePiecewiseLinearGramMatrix) {
  // Two nodes make one cell of width 1, so the diagonal is 1/3 and the off-diagonals are 1/6.
  KovaTridiagMat *M2 = initialise_mass_matrix(2);
  EXPECT_DOUBLE_EQ(M2->D[0], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(M2->D[1], 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(M2->DU[0], 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(M2->DL[0], 1.0 / 6.0);
  kova_tridiag_mat_free(&M2);
  // Against int phi_i phi_j on [0, 1] by a fine midpoint rule.
  const int n = 6;
  KovaTridiagMat *M = initialise_mass_matrix(n);
  // A multiple of the n - 1 = 5 cells, so the kinks of the hats at i/5 fall between midpoint
  // samples; each product is then quadratic on every subinterval and the error stays below 1e-8.
  const int K = 60000;
  for (int i = 0; i < n; i++)
    for (int d = 0; d <= 1 && i + d < n; d++) {
      double s = 0.0;
      for (int k = 0; k < K; k++) {
        const double x = (k + 0.5) / K;
        s += hat_function(i, x, n) * hat_function(i + d, x, n) / K;
      }
      EXPECT_NEAR(kova_tridiag_mat_get(M, i, d), s, 1e-8) << i << " " << d;
    }
  double total = 0.0;
  // The hats sum to 1 on [0, 1], and so do their integrals: with n = 6 the four inner ones give
  // 0.2 each and the two ends 0.1.
  for (int i = 0; i < n; i++) total += integral(i, n);
  EXPECT_DOUBLE_EQ(total, 1.0);
  EXPECT_DOUBLE_EQ(integral(0, n), integral(1, n) / 2.0);
  EXPECT_DOUBLE_EQ(integral(n - 1, n), integral(1, n) / 2.0);
  EXPECT_EQ(hat_function(2, 2.0 / (n - 1), n), 1.0);
  EXPECT_NEAR(hat_function(2, 1.0 / (n - 1), n), 0.0, 1e-15);
  EXPECT_NEAR(hat_function(2, 3.0 / (n - 1), n), 0.0, 1e-15);
  kova_tridiag_mat_free(&M);
}

TEST(SvdBsGrid, EnumerationVisitsExactlyTheIndicesBelowTheBound) {
  // 4 rows of increasing entries; position k reads row k, or k + 1 from skip.
  const int n = 5;
  KovaMat *grid = kova_mat_create(4, n);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < n; j++) kova_mat_set(grid, i, j, 0.05 * (i + 1) + 0.07 * j * j * (i + 1));
  // Skip 3 reads rows 0, 1, 2 and skip 1 reads rows 0, 2, 3.
  for (int skip : {3, 1}) {
    KovaVectInt *index = kova_vect_int_create(3);
    KovaVect *values = kova_vect_create(3);
    std::vector<std::vector<int>> expected;
    // The last index runs fastest, so comparing the two lists checks the order of the enumeration
    // as well as its members.
    for (int a = 0; a < n; a++)
      for (int b = 0; b < n; b++)
        for (int c = 0; c < n; c++) {
          const int idx[3] = {a, b, c};
          double s = 0.0;
          for (int k = 0; k < 3; k++) s += kova_mat_get(grid, k < skip ? k : k + 1, idx[k]);
          if (s < 1.0) expected.push_back({a, b, c});
        }
    ASSERT_EQ(general_initialization(index, 1.0, values, grid, skip), 1);
    std::vector<std::vector<int>> got;
    // A do-while, because general_initialization already leaves a valid first index: all zeros
    // sums to 0.3 for skip 3 and 0.4 for skip 1, both below 1. The index is copied before
    // general_increment overwrites it.
    do {
      got.push_back({index->array[0], index->array[1], index->array[2]});
    } while (general_increment(index, values, 1.0, grid, skip, n));
    EXPECT_EQ(got, expected) << skip;
    // Of the 5^3 = 125 triples some must be cut and more than ten kept, otherwise the comparison
    // would prove little.
    EXPECT_LT(expected.size(), 125u);
    EXPECT_GT(expected.size(), 10u);
    // A bound below every entry: nothing to enumerate.
    EXPECT_EQ(general_initialization(index, 0.01, values, grid, skip), 0);
    EXPECT_EQ(general_increment(index, values, 0.01, grid, skip, n), 0);
    kova_vect_int_free(&index);
    kova_vect_free(&values);
  }
  kova_mat_free(&grid);
}

TEST(SvdBsModel, DensityIsTheDiscountedGaussianOfTheBox) {
  const double sig[2] = {0.2, 0.35};
  KovaVect *sigma = kova_vect_create_from_ptr(2, sig);
  const double r = 0.05, T = 2.0, rho = 0.4, lo = -7.0, hi = 7.0;
  LogBS_Model model(r, rho, sigma, T, lo, hi);
  // Determinant of the 2 x 2 covariance over the maturity, hence T squared: 4 * 0.04 * 0.1225 *
  // 0.84 = 0.016464.
  const double det = T * T * sig[0] * sig[0] * sig[1] * sig[1] * (1.0 - rho * rho);
  EXPECT_NEAR(model.det, det, 1e-15);
  // The cube coordinate x stands for y = lo + (hi - lo) x, so y = 0 lies at 7 / 14 = 0.5. There
  // the Gaussian exponential is 1 and only the constants remain.
  KovaVect *x = kova_vect_create_from_scalar(2, -lo / (hi - lo));  // y = 0
  EXPECT_NEAR(model.density(x, T),
              0.3989422804014327 * 0.3989422804014327 * std::exp(-r * T) / std::sqrt(det), 1e-12);
  // Times the Jacobian it integrates to e^(-r T) over the cube.
  const int K = 400;
  double s = 0.0;
  for (int i = 0; i < K; i++)
    for (int j = 0; j < K; j++) {
      x->array[0] = (i + 0.5) / K;
      x->array[1] = (j + 0.5) / K;
      s += model.density(x, T) / (K * K);
    }
  EXPECT_NEAR(s * model.jacobian(nullptr, T), std::exp(-r * T), 1e-8);
  // A correlation matrix that is not positive definite gives NaN.
  const double sig3[3] = {0.2, 0.2, 0.2};
  KovaVect *sigma3 = kova_vect_create_from_ptr(3, sig3);
  // Three assets with one common correlation need rho > -1/2. At -0.9 the correlation determinant
  // (1 - rho)^2 (1 + 2 rho) is 3.61 * (-0.8), which is negative.
  LogBS_Model bad(r, -0.9, sigma3, T, lo, hi);
  EXPECT_TRUE(std::isnan(bad.det));
  kova_vect_free(&sigma3);
  kova_vect_free(&x);
  kova_vect_free(&sigma);
}

// Black-Scholes put E[(A - B e^(c Z))^+], Z standard normal.
double put_on_lognormal(double A, double B, double c) {
  // B e^(c Z) is positive for B > 0, so the put pays nothing here; returning early also keeps the
  // logarithm below away from a non-positive argument.
  if (A <= 0.0) return 0.0;
  // For c > 0 the put pays exactly when Z < z. Completing the square in E[e^(c Z); Z < z] gives
  // the factor e^(c^2 / 2) and the shifted argument z - c.
  const double z = std::log(A / B) / c;
  return A * cdf_nor(z) - B * std::exp(c * c / 2.0) * cdf_nor(z - c);
}

TEST(SvdBsApproximation, OneAssetIsTheTrapezoidRuleOfTheIntegrand) {
  const double sig = 0.25, K = 100.0, T = 0.5, r = 0.03, lo = -5.0, hi = 5.0;
  KovaVect *sigma = kova_vect_create_from_scalar(1, sig);
  KovaVect *S0 = kova_vect_create_from_scalar(1, 95.0);
  LogBS_Model model(r, 0.0, sigma, T, lo, hi);
  Option option(K, T, S0, lo, hi);
  const int n = 201;
  KovaTridiagMat *M = initialise_mass_matrix(n);
  non_linear_approximation approx(1, n, put_integrand, model, option, 1);
  approx.svd_decomposition(M);
  // A function of one variable is already separated, so a single term has to reproduce it at the
  // nodes.
  ASSERT_EQ(approx.terms.size(), 1u);
  KovaVect *x = kova_vect_create(1);
  double trap = 0.0;
  for (int i = 0; i < n; i++) {
    x->array[0] = i / (n - 1.0);
    // End nodes weigh half as much as inner ones, which matches the integrals of the hat
    // functions: 1/400 against 1/200 here.
    trap += (i == 0 || i == n - 1 ? 0.5 : 1.0) / (n - 1) * put_integrand(x, model, option);
    EXPECT_NEAR(approx.svd_evaluation(x), put_integrand(x, model, option), 1e-12);
  }
  // The trapezoid sum is over [0, 1]; (hi - lo) sig sqrt(T) is the one-asset Jacobian, about 1.768
  // here.
  EXPECT_NEAR(approx.svd_integral(), trap * (hi - lo) * sig * std::sqrt(T), 1e-12);
  // ... which is the Black-Scholes put.
  const double bs = std::exp(-r * T) * put_on_lognormal(K, 95.0 * std::exp((r - sig * sig / 2) * T),
                                                        sig * std::sqrt(T));
  // Looser than the check above, since cutting y at -5 and 5 and the payoff's kink between nodes
  // both separate the grid sum from the closed form.
  EXPECT_NEAR(approx.svd_integral(), bs, 2e-3);
  // Outside [0, 1], where the approximation is not defined.
  x->array[0] = 1.5;
  EXPECT_TRUE(std::isnan(approx.svd_evaluation(x)));
  // The all-zero index is the first data point.
  EXPECT_EQ(kova_mat_int_get(approx.Index, 0, 0), 0);
  kova_vect_free(&x);
  kova_tridiag_mat_free(&M);
  kova_vect_free(&sigma);
  kova_vect_free(&S0);
}

TEST(SvdBsApproximation, TwoAssetBasketPutConvergesToQuadrature) {
  const double sig[2] = {0.2, 0.3}, s0[2] = {100.0, 90.0};
  const double K = 100.0, T = 1.0, r = 0.04, rho = 0.3, lo = -5.0, hi = 5.0;
  KovaVect *sigma = kova_vect_create_from_ptr(2, sig);
  KovaVect *S0 = kova_vect_create_from_ptr(2, s0);
  LogBS_Model model(r, rho, sigma, T, lo, hi);
  Option option(K, T, S0, lo, hi);

  // Reference: y1 by a fine midpoint rule, y2 | y1 ~ N(rho y1, 1 - rho^2) in
  // closed form (a put on a log-normal).
  double ref = 0.0;
  const int Q = 20000;
  const double c = std::sqrt(1.0 - rho * rho);
  for (int k = 0; k < Q; k++) {
    // Wider than the model's box of -5 to 5, so the reference itself carries practically no
    // truncation error.
    const double y1 = -9.0 + 18.0 * (k + 0.5) / Q;
    const double S1 = s0[0] * std::exp((r - sig[0] * sig[0] / 2) * T + sig[0] * std::sqrt(T) * y1);
    // Given y1, the second asset is B e^(c' Z) with c' = sig[1] sqrt(T) c: the correlated share of
    // its noise sits in B, the independent rest in c'.
    const double B =
        s0[1] * std::exp((r - sig[1] * sig[1] / 2) * T + sig[1] * std::sqrt(T) * rho * y1);
    // The payoff is on the average of the assets: (K - (S1 + S2) / 2)^+ = ((2 K - S1) - S2)^+ / 2.
    // Once S1 reaches 200, the first argument is no longer positive and the term is zero.
    ref += 18.0 / Q * std::exp(-y1 * y1 / 2) / std::sqrt(2 * M_PI) *
           put_on_lognormal(2.0 * K - S1, B, sig[1] * std::sqrt(T) * c) / 2.0;
  }
  ref *= std::exp(-r * T);

  // Large enough for the first grid to pass the comparison with its predecessor.
  double previous = 1e9;
  // The spacing halves each time (1/20, 1/40, 1/80) while the number of terms stays at 10, so the
  // falling error comes from the grid.
  for (int n : {21, 41, 81}) {
    KovaTridiagMat *M = initialise_mass_matrix(n);
    non_linear_approximation approx(2, n, put_integrand, model, option, 1);
    // Fewer values than the full n * n nodes (441 at n = 21) are stored; the payoff is zero
    // wherever the basket average reaches the strike.
    EXPECT_LT(approx.Value->size, n * n);
    approx.svd_decomposition(M);
    EXPECT_EQ(approx.terms.size(), 10u);
    const double err = std::fabs(approx.svd_integral() - ref);
    std::printf("n = %d: price %.8f, reference %.8f, error %.2e\n", n, approx.svd_integral(), ref,
                err);
    EXPECT_LT(err, previous);
    previous = err;
    kova_tridiag_mat_free(&M);
  }
  EXPECT_LT(previous, 2e-4 * ref);
  kova_vect_free(&sigma);
  kova_vect_free(&S0);
}

}  // namespace
