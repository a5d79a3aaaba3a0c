// Longstaff-Schwartz for American options on several assets: whole paths are
// simulated forward and stored; going backwards over the exercise dates,
// each path's discounted cash flow is regressed on functions of the current
// prices (least squares, matching pursuit or orthogonal matching pursuit),
// and the cash flow becomes the immediate payoff where that is positive,
// above the regression estimate and not below the continuation floor of the
// payoff (bsnd_continuation_floor; without it the regression's error
// exercised calls without dividends early, 1.3% below their European
// prices). Options: the payoff as an extra regressor,
// antithetic normals, importance sampling by a constant Girsanov drift.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "common/math/mcam/mcam_basis_eval.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/BSND/BSND_STDND/bsnd_amer_mc.h"

namespace {

enum Param {
  N_ITERATIONS = 0,
  RANDOM_GENERATOR,
  BASIS,
  DEGREE,
  NUMBER_OF_EXERCISE_DATES,
  REGRESSION_TYPE,
  PAYOFF_REGRESSOR,
  ANTITHETIC,
  IMPORTANCE_SAMPLING,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 50000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 1),
                  quorvel_int_var("Degree of Approximation", QUORVEL_INTEGERTYPE, 3),
                  quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Regression type", &QuorvelEnumRegressionType, 1),
                  quorvel_enum_var("Use Payoff as Regressor", &QuorvelEnumBool, 1),
                  quorvel_enum_var("Use Antithetic Variables", &QuorvelEnumBool, 0),
                  quorvel_enum_var("Use Importance Sampling", &QuorvelEnumBool, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kBasis = quorvel_param<int>(kParams, BASIS, "Basis");
constexpr auto kDegree = quorvel_param<int>(kParams, DEGREE, "Degree of Approximation");
constexpr auto kNumberOfExerciseDates =
    quorvel_param<int>(kParams, NUMBER_OF_EXERCISE_DATES, "Number of Exercise Dates");
constexpr auto kRegressionType = quorvel_param<int>(kParams, REGRESSION_TYPE, "Regression type");
constexpr auto kPayoffRegressor =
    quorvel_param<int>(kParams, PAYOFF_REGRESSOR, "Use Payoff as Regressor");
constexpr auto kAntithetic = quorvel_param<int>(kParams, ANTITHETIC, "Use Antithetic Variables");
constexpr auto kImportanceSampling =
    quorvel_param<int>(kParams, IMPORTANCE_SAMPLING, "Use Importance Sampling");
enum Result_ { PRICE = 0, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "mc_longstaffschwatrz_nd";

struct BasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};
struct RngFree {
  void operator()(KovaRng *g) const { kova_rng_free(&g); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};

double dot(const double *a, const double *b, long n, long stride_a = 1, long stride_b = 1) {
  double s = 0.0;
  for (long i = 0; i < n; i++) s += a[i * stride_a] * b[i * stride_b];
  return s;
}

// Score of each column against the residual: |<res, A_j>| / |A_j|; the best
// column (lowest index on ties), or -1 when every column is zero.
int best_column(const double *A, long n, int m, const std::vector<double> &res,
                const std::vector<double> &norm2) {
  int best = -1;
  double top = -1.0;
  for (int j = 0; j < m; j++) {
    if (!(norm2[j] > 0.0)) continue;
    const double score = std::fabs(dot(res.data(), A + j, n, 1, m)) / std::sqrt(norm2[j]);
    if (score > top) {
      top = score;
      best = j;
    }
  }
  return best;
}

std::vector<double> column_norms2(const double *A, long n, int m) {
  std::vector<double> c(m, 0.0);
  for (long p = 0; p < n; p++)
    for (int j = 0; j < m; j++) c[j] += A[p * m + j] * A[p * m + j];
  return c;
}

double norm(const std::vector<double> &v) {
  return std::sqrt(dot(v.data(), v.data(), static_cast<long>(v.size())));
}

}  // namespace

void bsnd_ls_least_squares(const double *A, long n, int m, const double *y, double *beta) {
  std::unique_ptr<KovaMat, void (*)(KovaMat *)> M(kova_mat_create_from_zero(m, m),
                                                  [](KovaMat *x) { kova_mat_free(&x); });
  std::unique_ptr<KovaVect, VectFree> b(kova_vect_create_from_zero(m));
  if (M == nullptr || b == nullptr) throw std::bad_alloc();
  for (long p = 0; p < n; p++) {
    const double *phi = A + p * m;
    for (int i = 0; i < m; i++) {
      b->array[i] += y[p] * phi[i];
      for (int j = 0; j < m; j++) M->array[i * m + j] += phi[i] * phi[j];
    }
  }
  kova_mat_ls(M.get(), b.get());
  for (int j = 0; j < m; j++) beta[j] = b->array[j];
}

void bsnd_ls_matching_pursuit(const double *A, long n, int m, const double *y, double *beta) {
  std::fill(beta, beta + m, 0.0);
  std::vector<double> res(y, y + n);
  if (norm(res) < 0.01) return;
  const std::vector<double> norm2 = column_norms2(A, n, m);
  for (int it = 0; it < m; it++) {
    const double before = norm(res);
    const int j = best_column(A, n, m, res, norm2);
    if (j < 0) return;
    const double c = dot(res.data(), A + j, n, 1, m) / norm2[j];
    // The fit is the sum of the steps' projections, so that it stays equal
    // to the target minus the residual: a column chosen again adds to its
    // coefficient.
    beta[j] += c;
    for (long p = 0; p < n; p++) res[p] -= c * A[p * m + j];
    if (before - norm(res) < 0.01) return;
  }
}

void bsnd_ls_orthogonal_pursuit(const double *A, long n, int m, const double *y, double *beta) {
  std::fill(beta, beta + m, 0.0);
  std::vector<double> res(y, y + n);
  const std::vector<double> norm2 = column_norms2(A, n, m);
  std::vector<int> chosen;
  std::vector<double> kept;  // the solution of the last successful step
  for (int it = 0; it < m; it++) {
    const int j = best_column(A, n, m, res, norm2);
    if (j < 0) break;
    chosen.push_back(j);
    const int k = static_cast<int>(chosen.size());
    std::unique_ptr<KovaMat, void (*)(KovaMat *)> G(kova_mat_create_from_zero(k, k),
                                                    [](KovaMat *x) { kova_mat_free(&x); });
    std::unique_ptr<KovaVect, VectFree> rhs(kova_vect_create_from_zero(k)),
        s(kova_vect_create_from_zero(k));
    if (G == nullptr || rhs == nullptr || s == nullptr) throw std::bad_alloc();
    for (int a = 0; a < k; a++) {
      rhs->array[a] = dot(A + chosen[a], y, n, m, 1);
      for (int b = 0; b <= a; b++) {
        const double g = dot(A + chosen[a], A + chosen[b], n, m, m);
        G->array[a * k + b] = g;
        G->array[b * k + a] = g;
      }
    }
    // A repeated or dependent column makes the system singular: the step
    // fails and the previous solution stays.
    if (kova_mat_syslin(s.get(), G.get(), rhs.get()) != 0) break;
    bool finite = true;
    for (int a = 0; a < k; a++) finite = finite && std::isfinite(s->array[a]);
    if (!finite) break;
    kept.assign(s->array, s->array + k);
    for (long p = 0; p < n; p++) {
      double approx = 0.0;
      for (int a = 0; a < k; a++) approx += A[p * m + chosen[a]] * kept[a];
      res[p] = approx - y[p];
    }
  }
  for (size_t a = 0; a < kept.size(); a++) beta[chosen[a]] = kept[a];
}

namespace {

using BasisPtr = std::unique_ptr<KovaBasis, BasisFree>;

// The settings refused when they cannot serve; *N the number of paths (even
// with antithetic pairs). 0 or COMPUTATION_FAILED after a message.
int check_ls_settings(const BsndInputs &m, const BsndLsSettings &s, long *N) {
  const int d = m.d, n = s.dates;
  if (s.paths < 1 || s.degree < 0 || n < 1) {
    Fprintf(0,
            "N iterations and Number of Exercise Dates must be at least 1, and the Degree of "
            "Approximation at least 0\n");
    return COMPUTATION_FAILED;
  }
  if (s.regression < BSND_LS_LEAST_SQUARES || s.regression > BSND_LS_ORTHOGONAL) {
    Fprintf(0, "Unknown regression method: %d\n", s.regression);
    return COMPUTATION_FAILED;
  }
  if (m.rho > 1.0 || (d > 1 && m.rho < -1.0 / (d - 1))) {
    Fprintf(0, "correlation out of range\n");
    return COMPUTATION_FAILED;
  }
  *N = s.antithetic ? 2 * (s.paths / 2) : s.paths;
  if (*N < 1) {
    Fprintf(0, "Antithetic variables need at least 2 paths\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Lower Cholesky factor of the correlation matrix, d x d by rows, into *LC.
// 0 or NON_DEFINITE_MATRIX after a message.
int correlation_factor(int d, double rho, std::vector<double> *LC_out) {
  std::vector<double> &LC = *LC_out;
  LC = bsnd_equicorrelation(d, rho);
  KovaMat F = kova_mat_wrap_array(LC.data(), d, d);
  if (rho == 1.0 || d == 1) {
    std::fill(LC.begin(), LC.end(), 0.0);
    for (int i = 0; i < d; i++) LC[static_cast<size_t>(i) * d] = 1.0;
  } else if (kova_mat_chol(&F) != 0) {
    Fprintf(0, "The correlation matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  for (int i = 0; i < d; i++)
    for (int j = i + 1; j < d; j++) LC[static_cast<size_t>(i) * d + j] = 0.0;
  return 0;
}

// Tensor functions of total degree at most the settings' on the box of +-4
// standard deviations of each asset at the horizon Th. 0 or
// MEMORY_ALLOCATION_FAILURE (after a message when the basis does not fit).
int regression_basis(const BsndInputs &m, const BsndLsSettings &s, double Th, BasisPtr *out) {
  const int d = m.d;
  const double r = m.r;
  BasisPtr B(kova_basis_create_from_degree(s.basis, s.degree, d));
  if (B == nullptr) {
    Fprintf(0,
            "MC_LongstaffSchwartz_ND: no regression basis of \"Degree of Approximation\" %d "
            "in %d variables (the degree must not be negative, and its functions must fit the "
            "memory budget); a smaller degree\n",
            s.degree, d);
    return MEMORY_ALLOCATION_FAILURE;
  }
  std::unique_ptr<KovaVect, VectFree> lo(kova_vect_create_from_zero(d)),
      hi(kova_vect_create_from_zero(d));
  if (lo == nullptr || hi == nullptr) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < d; j++) {
    const double sg = m.sigma[j], a = (r - 0.5 * sg * sg) * Th, b = 4.0 * sg * std::sqrt(Th);
    lo->array[j] = m.spot[j] * std::exp(a - b);
    hi->array[j] = m.spot[j] * std::exp(a + b);
    if (!(hi->array[j] > lo->array[j])) hi->array[j] = lo->array[j] + 1.0;
  }
  kova_basis_set_domain(B.get(), lo.get(), hi.get());
  *out = std::move(B);
  return 0;
}

// The importance-sampling drift of each normal over a step of h, from the
// European drift search on at most 500000 paths to the horizon n h. 0 or an
// error index.
int importance_drift(const BsndInputs &m, const BsndOptionInputs &o, KovaRng *rng, long N, int n,
                     double h, std::vector<double> &theta) {
  const int d = m.d;
  std::unique_ptr<KovaVect, VectFree> spot(kova_vect_create_from_ptr(d, m.spot.data())),
      sig(kova_vect_create_from_ptr(d, m.sigma.data())),
      div(kova_vect_create_from_ptr(d, m.q.data()));
  if (!spot || !sig || !div) return MEMORY_ALLOCATION_FAILURE;
  std::unique_ptr<KovaVect, VectFree> th(
      ComputeEuropeanBSDrift(spot.get(), sig.get(), div.get(), rng,
                             static_cast<int>(std::min(N, 500000L)), o.payoff, m.r, n * h, m.rho));
  if (th == nullptr) return COMPUTATION_FAILED;  // reason printed by the callee
  for (int j = 0; j < d; j++) theta[j] = th->array[j] * std::sqrt(h);
  return 0;
}

// Normals of every path (row = n x d each), all drawn before any path is
// built; antithetic pairs are the first half and its negation.
std::vector<double> draw_normals(KovaRng *rng, long N, long row, bool antithetic) {
  std::vector<double> G(N * row);
  if (antithetic) {
    const long half = N / 2;
    for (long l = 0; l < half; l++)
      for (long k = 0; k < row; k++) G[l * row + k] = kova_rng_normal(rng);
    for (long l = 0; l < half; l++)
      for (long k = 0; k < row; k++) G[(l + half) * row + k] = -G[l * row + k];
  } else {
    for (long k = 0; k < N * row; k++) G[k] = kova_rng_normal(rng);
  }
  return G;
}

// The stored paths: P the prices of every path, (n + 1) x d each, row 0
// today; gtheta the running likelihood exponent sum_{k < i} <G_k, theta>
// per path and date (with importance sampling, whose drift is added to the
// normals G); V the discounted payoff at maturity, reweighted.
struct LsPaths {
  std::vector<double> P, V, gtheta;
};

// The sizes of one run: N paths of dates h apart, and th2 = |theta|^2 of the
// importance-sampling drift (0 without it).
struct LsRun {
  long N;
  double h, th2;
};

// The regression basis B, its nt functions and the mb columns of the design
// matrix (nt, and the payoff when it is a regressor).
struct LsDesign {
  const KovaBasis *B;
  int nt, mb;
};

void simulate_paths(const BsndInputs &m, const BsndOptionInputs &o, const BsndLsSettings &s,
                    const std::vector<double> &LC, const std::vector<double> &theta,
                    const LsRun &run, std::vector<double> &G, LsPaths *paths) {
  const long N = run.N;
  const double h = run.h, th2 = run.th2;
  const int d = m.d, n = s.dates;
  const double r = m.r;
  const long row = static_cast<long>(n) * d;
  const long prow = static_cast<long>(n + 1) * d;
  std::vector<double> &P = paths->P, &V = paths->V, &gtheta = paths->gtheta;
  P.assign(N * prow, 0.0);
  V.assign(N, 0.0);
  gtheta.assign(s.importance ? N * (n + 1) : 0, 0.0);
  std::vector<double> E(d);
  for (long p = 0; p < N; p++) {
    double *g = &G[p * row], *x = &P[p * prow];
    for (int j = 0; j < d; j++) x[j] = m.spot[j];
    double acc = 0.0;
    for (int k = 0; k < n; k++) {
      double *gk = g + static_cast<long>(k) * d;
      if (s.importance) {
        for (int j = 0; j < d; j++) gk[j] += theta[j];
        gtheta[p * (n + 1) + k] = acc;
        acc += dot(gk, theta.data(), d);
      }
      for (int j = 0; j < d; j++)
        E[j] = std::sqrt(h) * dot(&LC[static_cast<size_t>(j) * d], gk, j + 1);
      for (int j = 0; j < d; j++) {
        const double sg = m.sigma[j];
        x[(k + 1) * d + j] = x[k * d + j] * std::exp(sg * E[j] + (r - m.q[j] - 0.5 * sg * sg) * h);
      }
    }
    if (s.importance) gtheta[p * (n + 1) + n] = acc;
    V[p] = std::exp(-r * n * h) * bsnd_payoff_at(o.payoff, x + static_cast<long>(n) * d, d);
    if (s.importance) V[p] *= std::exp(0.5 * n * th2 - acc);
  }
}

// Backward induction over the dates n-1 .. 1: the cash flows V regressed on
// the basis at each date, and replaced by the exercise value where that
// pays more than the regression and the continuation floor; stop holds each
// path's cash-flow date.
void backward_induction(const BsndInputs &m, const BsndOptionInputs &o, const BsndLsSettings &s,
                        const LsDesign &design, const LsRun &run, LsPaths *paths,
                        std::vector<int> &stop) {
  const KovaBasis *B = design.B;
  const int nt = design.nt, mb = design.mb;
  const long N = run.N;
  const double h = run.h, th2 = run.th2;
  const int d = m.d, n = s.dates;
  const double r = m.r, T = o.T;
  const long prow = static_cast<long>(n + 1) * d;
  const std::vector<double> &P = paths->P, &gtheta = paths->gtheta;
  std::vector<double> &V = paths->V;
  std::vector<double> A(N * mb), beta(mb), pay(N), table;
  const int top = mcam::basis_max_degree(B);
  using RegressionFn = void (*)(const double *, long, int, const double *, double *);
  static constexpr RegressionFn kRegressions[] = {bsnd_ls_least_squares, bsnd_ls_matching_pursuit,
                                                  bsnd_ls_orthogonal_pursuit};
  const RegressionFn regress = kRegressions[s.regression - 1];
  for (int i = n - 1; i >= 1; i--) {
    for (long p = 0; p < N; p++) {
      const double *x = &P[p * prow + static_cast<long>(i) * d];
      double *a = &A[p * mb];
      mcam::basis_values(B, x, top, table, a);
      pay[p] = bsnd_payoff_at(o.payoff, x, d);
      if (s.payoff_regressor) a[nt] = pay[p];
    }
    regress(A.data(), N, mb, V.data(), beta.data());
    const double disc = std::exp(-r * i * h);
    for (long p = 0; p < N; p++) {
      double e = disc * pay[p];
      if (s.importance) e *= std::exp(0.5 * i * th2 - gtheta[p * (n + 1) + i]);
      if (e == 0.0) continue;
      const double c = dot(&A[p * mb], beta.data(), mb);
      if (e > 0.0 && c < e &&
          pay[p] >= bsnd_continuation_floor(m, o.payoff, &P[p * prow + static_cast<long>(i) * d],
                                            T - i * h)) {
        V[p] = e;
        stop[p] = i;
      }
    }
  }
}

// The mean cash flow, with the discounted European control at each path's
// cash-flow date (BsndStoppedControl) as control variate, against exercise
// today; its standard error into *error when asked for.
int ls_estimate(const BsndInputs &m, const BsndOptionInputs &o, const BsndLsSettings &s,
                const LsRun &run, const LsPaths &paths, const std::vector<int> &stop, double *price,
                double *error) {
  const long N = run.N;
  const double h = run.h, th2 = run.th2;
  const int d = m.d, n = s.dates;
  const double r = m.r, T = o.T;
  const long prow = static_cast<long>(n + 1) * d;
  const std::vector<double> &P = paths.P, &V = paths.V, &gtheta = paths.gtheta;
  const BsndStoppedControl control(m, o.payoff);
  BsndControlSums sums;
  std::vector<double> Z(N);
  for (long p = 0; p < N; p++) {
    double z = 0.0;
    if (control.active) {
      const int i = stop[p];
      z = std::exp(-r * i * h) * control.at(&P[p * prow + static_cast<long>(i) * d], T - i * h);
      if (s.importance) z *= std::exp(0.5 * i * th2 - gtheta[p * (n + 1) + i]);
    }
    Z[p] = z;
    sums.add(V[p], z);
  }
  const double mean = sums.estimate(control.active ? control.at(m.spot.data(), T) : 0.0);
  const double p0 = bsnd_payoff_at(o.payoff, m.spot.data(), d);
  const bool exercise_now =
      p0 > mean && p0 >= bsnd_continuation_floor(m, o.payoff, m.spot.data(), T);
  *price = exercise_now ? p0 : mean;
  if (error != nullptr && !exercise_now) {
    // An antithetic pair is one independent draw: the error is that of the
    // pairs' means.
    if (s.antithetic) {
      BsndControlSums pairs;
      const long half = N / 2;
      for (long l = 0; l < half; l++)
        pairs.add(0.5 * (V[l] + V[l + half]), 0.5 * (Z[l] + Z[l + half]));
      *error = pairs.error();
    } else {
      *error = sums.error();
    }
  }
  return quorvel_finite({*price, error != nullptr ? *error : 0.0});
}

}  // namespace

int bsnd_longstaff_schwartz(const BsndInputs &m, const BsndOptionInputs &o, const BsndLsSettings &s,
                            double *price, double *error) {
  *price = 0.0;
  if (error != nullptr) *error = 0.0;
  const int d = m.d, n = s.dates;
  long N = 0;
  if (const int err = check_ls_settings(m, s, &N)) return err;
  const double T = o.T, h = T / n;

  std::vector<double> LC;
  if (const int err = correlation_factor(d, m.rho, &LC)) return err;
  BasisPtr B;
  if (const int err = regression_basis(m, s, n * h, &B)) return err;
  const int nt = B->len_T;
  const int mb = nt + (s.payoff_regressor ? 1 : 0);

  // Normals, prices, the design matrix, the values and controls of every
  // path.
  quorvel_reserve(quorvel_size_product({N, 2LL * n + 1, d, 8}));
  quorvel_reserve(quorvel_size_product({N, mb + 3LL, 8}));
  std::unique_ptr<KovaRng, RngFree> rng(kova_rng_create(s.generator));
  if (rng == nullptr) {
    Fprintf(0, "Unknown random generator %d\n", s.generator);
    return COMPUTATION_FAILED;
  }
  kova_rng_sseed(rng.get(), 0);

  std::vector<double> theta(d, 0.0);
  if (s.importance)
    if (const int err = importance_drift(m, o, rng.get(), N, n, h, theta)) return err;
  const double th2 = dot(theta.data(), theta.data(), d);

  std::vector<double> G = draw_normals(rng.get(), N, static_cast<long>(n) * d, s.antithetic);
  const LsRun run{.N = N, .h = h, .th2 = th2};
  LsPaths paths;
  simulate_paths(m, o, s, LC, theta, run, G, &paths);
  std::vector<int> stop(N, n);  // the date of each path's cash flow
  backward_induction(m, o, s, {.B = B.get(), .nt = nt, .mb = mb}, run, &paths, stop);
  return ls_estimate(m, o, s, run, paths, stop, price, error);
}

int CALC_BSND_STDND_MC_LongstaffSchwartzND(void *Opt, void *Mod, PricingMethod *met) {
  BsndLsSettings s;
  s.paths = kNIterations(met->Par);
  s.generator = kRandomGenerator(met->Par);
  s.basis = kBasis(met->Par);
  s.degree = kDegree(met->Par);
  s.dates = kNumberOfExerciseDates(met->Par);
  s.regression = kRegressionType(met->Par);
  s.payoff_regressor = kPayoffRegressor(met->Par) != 0;
  s.antithetic = kAntithetic(met->Par) != 0;
  s.importance = kImportanceSampling(met->Par) != 0;
  return bsnd_stdnd_compute<NRES>(
      Opt, Mod, met, [&](const BsndInputs &m, const BsndOptionInputs &o, double *out) {
        return bsnd_longstaff_schwartz(m, o, s, &out[PRICE], &out[ERROR_PRICE]);
      });
}

PricingMethod BSND_STDND_MC_LongstaffSchwartzND = quorvel_method(
    "MC_LongstaffSchwartz_ND", kParams, CALC_BSND_STDND_MC_LongstaffSchwartzND, kResults,
    bsnd_stdnd_chk_american, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
