// Regression bases and the backward induction of the lower Bermudan price.
#include "common/math/mcam/mcam_regression.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_basis_eval.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_rand.h"
#include "kova/kova_sparse.h"
#include "kova/kova_specfun.h"

namespace mcam {

namespace {

// C(n + p, p) in floating point.
double total_degree_count(double n, int p) {
  // With n = 3 and p = 2 the product goes 1, 4, then 4 * 5 / 2 = 10. Working in double lets a huge
  // basis come out as a large number that the budget test can refuse, instead of an overflowed
  // int.
  double c = 1.0;
  for (int i = 1; i <= p; ++i) c = c * (n + i) / i;
  return c;
}

// Projection on orthogonal Hermite products: c_a = sum over the taking-part
// paths of values[i] f_a(x_i), divided by alpha! and by the number of all
// paths. point(i) is the evaluation point of path i.
template <class Point>
void chaos_projection(const KovaBasis *basis, int n, KovaVect *c, const KovaVect *values,
                      const KovaVect *payoffs, Point point) {
  const int K = basis->nb_func, top = basis_max_degree(basis);
  kova_vect_resize(c, K);
  kova_vect_set_zero(c);
  std::vector<double> table, phi(K);
  for (int i = 0; i < n; ++i) {
    // Paths with a zero payoff are left out of the sum but still count in the final division by n,
    // as if their value were zero.
    if (payoffs != nullptr && payoffs->array[i] == 0.0) continue;
    const double v = values->array[i];
    // A zero value adds nothing to any coefficient, so the costly basis evaluation is skipped.
    if (v == 0.0) continue;
    basis_values(basis, point(i), top, table, phi.data());
    for (int a = 0; a < K; ++a) c->array[a] += v * phi[a];
  }
  // For standard normal inputs the mean square of a Hermite product is the factorial of its
  // multi-index, so no linear system has to be solved. Exponents (2, 1) over 1000 paths divide the
  // sum by 2 * 1000.
  for (int a = 0; a < K; ++a) c->array[a] /= multi_index_factorial(basis, a) * n;
}

// The expansion sum_a c_a f_a(x).
double expansion(const KovaBasis *basis, const KovaVect *c, const double *x) {
  // The basis must be the one c was computed with, since the coefficients are matched to the
  // functions by position.
  std::vector<double> table, phi(basis->nb_func);
  basis_values(basis, x, basis_max_degree(basis), table, phi.data());
  double s = 0.0;
  for (int a = 0; a < basis->nb_func; ++a) s += c->array[a] * phi[a];
  return s;
}

}  // namespace

double multi_index_factorial(const KovaBasis *basis, int a) {
  // The exponents are stored as compressed sparse rows: entries I[a] to I[a + 1] - 1 belong to
  // function a. Exponents that are zero may be absent, because 0! = 1 leaves the product alone.
  // Exponents 2, 0 and 3 give 2 * 6 = 12.
  const KovaSpMatInt *S = basis->SpT;
  double f = 1.0;
  for (int p = S->I[a]; p < S->I[a + 1]; ++p) f *= kova_sf_fact(S->array[p]);
  return f;
}

Regression::~Regression() { kova_basis_free(&basis); }

// ---- Polynomial regression on the state ---------------------------------------------

RegressionPol::RegressionPol(int nv, int deg, KovaMat **s, int n) {
  name = "RegressionPol";
  nb_variates = nv;
  degree = deg;
  // The matrices are borrowed and must outlive this object; the base destructor frees the basis
  // alone.
  samples = s;
  nb_samples = n;
  basis = kova_basis_create_from_degree(1, degree, nb_variates);
}

// Must run before computeCoefficients: the domain belongs to the basis, and fitting and evaluating
// have to use the same one. The two bounds vectors are released here, after the basis has been
// given them.
void RegressionPol::setReduced(Model *model) {
  KovaVect *lo = model->getMin();
  KovaVect *hi = model->getMax();
  kova_basis_set_domain(basis, lo, hi);
  kova_vect_free(&lo);
  kova_vect_free(&hi);
}

void RegressionPol::computeCoefficients(KovaVect *c, KovaVect *values, KovaVect *payoffs) const {
  const int K = basis->nb_func;
  kova_vect_resize(c, K);
  kova_vect_set_zero(c);
  // Normal equations of the least-squares fit: A collects the outer products of the basis values
  // and c the values times the basis. The solve then replaces c by the coefficients.
  KovaMat *A = kova_mat_create_from_zero(K, K);
  KovaVect *phi = kova_vect_create(K);
  const int top = basis_max_degree(basis);
  std::vector<double> table;
  for (int i = 0; i < nb_samples; ++i) {
    // The fit uses just the paths with a nonzero payoff at this date, because the continuation
    // value matters where exercise is possible.
    if (payoffs != nullptr && payoffs->array[i] == 0.0) continue;
    const double *x = samples[i]->array + static_cast<long>(current_date) * samples[i]->n;
    basis_values(basis, x, top, table, phi->array);
    const double v = values->array[i];
    for (int a = 0; a < K; ++a) c->array[a] += v * phi->array[a];
    kova_mat_dger(1.0, phi, phi, A);
  }
  // A rank-deficient system gets the least-squares solution of minimum norm.
  kova_mat_ls(A, c);
  kova_mat_free(&A);
  kova_vect_free(&phi);
}

double RegressionPol::computeRegressorValue(int m, const KovaVect *c) const {
  const double *x = samples[m]->array + static_cast<long>(current_date) * samples[m]->n;
  return expansion(basis, c, x);
}

// ---- Chaos regression on every draw ---------------------------------------------------

RegressionChaos::RegressionChaos(int nv, int deg, KovaMat **s, int n) {
  // No basis is built here since its number of variables depends on the date; setCurrentDate must
  // come before any fit or evaluation.
  name = "RegressionChaos";
  nb_variates = nv;
  degree = deg;
  samples = s;
  nb_samples = n;
}

void RegressionChaos::setCurrentDate(int k) {
  current_date = k;
  kova_basis_free(&basis);
  // The variables are the normal draws of the first k steps, which are what is known at step k.
  // With k = 10 and 2 factors there are 20, so the basis shrinks as the induction moves back.
  basis = kova_basis_create_from_degree(1, degree, k * nb_variates);
}

void RegressionChaos::computeCoefficients(KovaVect *c, KovaVect *values, KovaVect *payoffs) const {
  chaos_projection(basis, nb_samples, c, values, payoffs,
                   [this](int i) -> const double * { return samples[i]->array; });
}

double RegressionChaos::computeRegressorValue(int m, const KovaVect *c) const {
  return expansion(basis, c, samples[m]->array);
}

// ---- Chaos regression on the Brownian values -------------------------------------------

RegressionChaosReduced::RegressionChaosReduced(int nv, int deg, KovaMat **draws, int n) {
  name = "RegressionChaosReduced";
  nb_variates = nv;
  degree = deg;
  nb_samples = n;
  // Unlike the other two regressions, this one works on its own transformed copies, which its
  // destructor frees; the caller's draws stay unchanged.
  samples = new KovaMat *[n];
  for (int i = 0; i < n; ++i) {
    KovaMat *B = kova_mat_copy(draws[i]);
    kova_mat_cumsum(B, 'r');
    for (int r = 1; r < B->m; ++r) {
      // Row r now holds a sum of r + 1 independent standard normals, with variance r + 1. Dividing
      // by the root makes it standard normal again, as the Hermite projection requires: row 3 sums
      // four draws and is divided by 2. Row 0 needs no scaling.
      const double s = std::sqrt(r + 1.0);
      for (int j = 0; j < B->n; ++j) B->array[static_cast<long>(r) * B->n + j] /= s;
    }
    samples[i] = B;
  }
  basis = kova_basis_create_from_degree(1, degree, nb_variates);
}

RegressionChaosReduced::~RegressionChaosReduced() {
  for (int i = 0; i < nb_samples; ++i) kova_mat_free(&samples[i]);
  delete[] samples;
}

void RegressionChaosReduced::computeCoefficients(KovaVect *c, KovaVect *values,
                                                 KovaVect *payoffs) const {
  // Row current_date - 1 holds the normalised Brownian value reached at step current_date, so the
  // date must be at least 1. The backward induction stops before step 0 and respects this.
  const long offset = static_cast<long>(current_date - 1) * nb_variates;
  chaos_projection(basis, nb_samples, c, values, payoffs,
                   [this, offset](int i) -> const double * { return samples[i]->array + offset; });
}

double RegressionChaosReduced::computeRegressorValue(int m, const KovaVect *c) const {
  const long offset = static_cast<long>(current_date - 1) * nb_variates;
  return expansion(basis, c, samples[m]->array + offset);
}

// ---- MonteCarlo -----------------------------------------------------------------------------

MonteCarlo::MonteCarlo(Model *m, Option *o, Martingale *mart, const Param &P,
                       std::string regression)
    : model(m), option(o), martingale(mart), regression_name(std::move(regression)) {
  // The kind is stored in regression_kind on the last line, so an early return leaves the member
  // at its default value.
  int kind = 0;
  const char *degree_key = nullptr;
  if (regression_name == "pol") {
    kind = 1;
    degree_key = "degree for polynomial regression";
  } else if (regression_name == "chaos") {
    kind = 2;
    degree_key = "degree for chaos regression";
  } else if (regression_name == "reduced_chaos") {
    kind = 3;
    degree_key = "degree for chaos regression";
  } else {
    std::cout << "Value " << regression_name << " is unknown." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  if (!P.extract(degree_key, degree)) return;
  if (!P.extract("MC iterations", nb_samples)) return;
  if (degree < 0 || degree > 64 || nb_samples < 1) {
    std::cout << "regression settings out of range: degree " << degree << ", MC iterations "
              << nb_samples << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  regression_kind = kind;
}

void MonteCarlo::print() const {
  std::cout << "Monte Carlo samples: " << nb_samples << "\n";
  std::cout << "Regression type: " << regression_name << "\n";
  std::cout << "Regression degree: " << degree << "\n";
}

void MonteCarlo::solve_backward_induction(Regression *regression, KovaVect **payoffs,
                                          KovaVect **exercise, KovaVect *cash, KovaVectInt *tau,
                                          int n) {
  const int t = model->nb_sub_ticks;
  KovaVect *c = kova_vect_new();
  // Date 0 is left to the caller. With 3 dates and 5 sub ticks the loop regresses at steps 10 and
  // 5 and ends when the step would be 0.
  for (int j = model->nb_dates; (j - 1) * t > 0; --j) {
    const int k = (j - 1) * t;
    regression->setCurrentDate(k);
    // cash holds payoffs already discounted to time 0, so nothing is discounted between dates. The
    // fit must be complete before the loop below overwrites cash for this date.
    regression->computeCoefficients(c, cash, payoffs[j - 1]);
    for (int m = 0; m < n; ++m) {
      // Zero means either no payoff or one held back by the continuation floor; both keep the
      // later cash flow.
      const double x = exercise[j - 1]->array[m];
      if (x == 0.0) continue;
      const double v = regression->computeRegressorValue(m, c);
      if (x > 0.0 && x > v) {
        // The realised payoff is stored, not the fitted value v: the regression serves only to
        // decide, so its errors do not enter the cash flows directly.
        cash->array[m] = x;
        tau->array[m] = k;
      }
    }
  }
  kova_vect_free(&c);
}

int MonteCarlo::backward_price_dpp(double &price, double &variance, const KovaVect *coefficients,
                                   KovaRng_Workspace &rng) {
  if (!ok()) return COMPUTATION_FAILED;
  const int n = nb_samples, N = model->nb_steps, t = model->nb_sub_ticks, D = model->nb_dates;
  const int F = model->nb_factors;
  // Columns of the regressor matrix: the assets when the model regresses on its path, otherwise
  // the factors.
  const int RF = model->getRegressor() == model->getPath() ? model->size : F;

  // Everything stays in memory for the whole pricing: size it first.
  const double per_path =
      static_cast<double>(N) * F * (regression_kind == 3 ? 2 : 1) + (N + 1.0) * RF + 2.0 * D + 4.0;
  double bytes = per_path * n * sizeof(double);
  if (regression_kind == 2 && D > 1) {
    // The basis of the last regressed date is the largest.
    const double vars = static_cast<double>(D - 1) * t * F;
    bytes += total_degree_count(vars, degree) * (vars + 2.0 * degree) * sizeof(int);
  }
  // The negation also refuses NaN, and infinity fails the comparison too, so the cast to size_t
  // below gets a value it can hold.
  if (!(bytes < 1e18)) {
    std::cout << "regression storage too large" << std::endl;
    return MEMORY_ALLOCATION_FAILURE;
  }
  if (const int status = quorvel_check_budget(static_cast<std::size_t>(bytes)); status != 0)
    return status;

  std::vector<KovaMat *> draws(n, nullptr), regressors(n, nullptr);
  std::vector<KovaVect *> payoffs(D + 1, nullptr), exercise(D + 1, nullptr);
  for (int j = 0; j <= D; ++j) {
    payoffs[j] = kova_vect_create(n);
    exercise[j] = kova_vect_create(n);
  }
  KovaVect *cash = kova_vect_create(n);
  // Without earlier exercise a path stops at maturity; tau counts simulation steps, not dates.
  KovaVectInt *tau = kova_vect_int_create_from_scalar(n, N);

  for (int m = 0; m < n; ++m) {
    draws[m] = kova_mat_create(N, F);
    kova_mat_rng_normal(draws[m], N, F, rng[0]);
    model->path(draws[m]);
    // The model is about to simulate the next path, so the regressor is copied while it still
    // belongs to path m.
    regressors[m] = kova_mat_copy(model->getRegressor());
    const KovaMat *S = model->getPath();
    for (int j = 0; j <= D; ++j) {
      const int k = j * t;
      // Before the maturity a payoff below the option's continuation floor
      // is not exercised (the path is still regressed on).
      const double pay = model->discount(k) * option->payoff(S, k);
      // payoffs selects the paths for the fit while exercise decides the stopping. A discounted
      // payoff of 4 under a discounted floor of 5 is kept in the first and becomes 0 in the
      // second.
      payoffs[j]->array[m] = pay;
      exercise[j]->array[m] =
          j < D && pay > 0.0 && pay < model->discount(k) * option->continuation_floor(S, k) ? 0.0
                                                                                            : pay;
    }
    cash->array[m] = payoffs[D]->array[m];
  }

  Regression *regression = nullptr;
  if (regression_kind == 1) {
    auto *pol = new RegressionPol(F, degree, regressors.data(), n);
    pol->setReduced(model);
    regression = pol;
  } else if (regression_kind == 2) {
    regression = new RegressionChaos(F, degree, draws.data(), n);
  } else {
    regression = new RegressionChaosReduced(F, degree, draws.data(), n);
  }
  solve_backward_induction(regression, payoffs.data(), exercise.data(), cash, tau, n);
  // Must come before the draws and regressors are freed, because the regression points to them.
  delete regression;

  const bool correct = martingale != nullptr && coefficients != nullptr;
  double sum = 0.0, sum2 = 0.0;
  for (int m = 0; m < n; ++m) {
    double y = cash->array[m];
    if (correct) {
      // The model no longer holds path m after the simulation loop, so the path is replayed from
      // its stored draws before the martingale is computed.
      model->path(draws[m]);
      martingale->computePath(draws[m], coefficients);
      // The martingale is read at the step where this path was exercised, so the correction
      // matches the cash flow it is taken from.
      y -= kova_vect_get(martingale->values(), tau->array[m]);
    }
    sum += y;
    sum2 += y * y;
  }
  price = sum / n;
  // This is the variance of the mean, not of one path. Values 1 and 3 have mean 2 and mean square
  // 5, so the result is (5 - 4) / 2 = 0.5.
  variance = (sum2 / n - price * price) / n;
  // Never below the value of exercising at once.
  if (payoffs[0]->array[0] > price) {
    price = payoffs[0]->array[0];
    variance = 0.0;
  }

  for (int m = 0; m < n; ++m) {
    kova_mat_free(&draws[m]);
    kova_mat_free(&regressors[m]);
  }
  for (int j = 0; j <= D; ++j) {
    kova_vect_free(&payoffs[j]);
    kova_vect_free(&exercise[j]);
  }
  kova_vect_free(&cash);
  kova_vect_int_free(&tau);
  return 0;
}

}  // namespace mcam
