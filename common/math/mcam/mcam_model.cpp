// Models of the regression and dual Monte Carlo framework: the common grid,
// keys and storage, the correlation factors, the Black-Scholes, local
// volatility and Heston paths, and the model factory.
#include "common/math/mcam/mcam_model.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_model_util.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_text_io.h"

namespace mcam {

namespace {

// Reports a value that is out of range. It cannot stop the constructor that calls it, so each call
// is followed by a return that leaves ok_ false.
void refuse(const Param &P, const std::string &what) {
  std::cout << what << std::endl;
  P.fail(COMPUTATION_FAILED);
}

// Square root of a symmetric positive semi-definite matrix C (n x n) into L
// with L Lt = C: the Cholesky factor when C is definite, else P diag(sqrt l)
// from its eigenvalues (singular correlations at the ends of their range).
// false when C has an eigenvalue below -1e-10 times its largest one.
bool square_root(KovaMat *L, const KovaMat *C) {
  // The factorisation overwrites L, so it works on a copy and C stays intact for the eigenvalue
  // branch.
  const int n = C->m;
  kova_mat_clone(L, C);
  if (kova_mat_chol(L) == 0) {
    // Only the lower triangle is the factor.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) kova_mat_set(L, i, j, 0.0);
    return true;
  }
  // Reached for example with two assets and rho = 1, where the eigenvalues are 0 and 2. Scaling
  // column j of V by the root of eigenvalue j still gives L Lt = C, but this L is not triangular
  // in general, so users of the factor must multiply by the full matrix.
  KovaVect *lambda = kova_vect_new();
  KovaMat *V = kova_mat_new();
  bool good = kova_mat_eigen(lambda, V, C, 1) == 0;
  if (good) {
    double top = 0.0;
    for (int i = 0; i < n; ++i) top = std::max(top, std::fabs(kova_vect_get(lambda, i)));
    // The tolerance is relative to the largest eigenvalue but never tighter than 1e-10 in absolute
    // terms. What passes may still be slightly negative through rounding, hence the clamp to 0
    // before the root below, which would otherwise give NaN.
    for (int i = 0; i < n && good; ++i)
      if (kova_vect_get(lambda, i) < -1e-10 * std::max(top, 1.0)) good = false;
    if (good) {
      kova_mat_resize(L, n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          kova_mat_set(L, i, j,
                       kova_mat_get(V, i, j) * std::sqrt(std::max(kova_vect_get(lambda, j), 0.0)));
    }
  }
  kova_vect_free(&lambda);
  kova_mat_free(&V);
  return good;
}

// The label goes through the C++ stream and the vector through C stdio. Flushing each in turn
// keeps label and values in order on the output.
void print_vect(const char *label, const KovaVect *v) {
  std::cout << label << std::flush;
  kova_vect_print_asrow(v);
  std::fflush(stdout);
}

}  // namespace

// The matrix with unit diagonal and rho elsewhere has the eigenvalue 1 + (d - 1) rho, which must
// not be negative. For d = 3 that gives rho >= -0.5.
bool mcam_read_correlation(const Param &P, int d, double &rho) {
  if (!P.extract("correlation", rho)) return false;
  // The bound is computed in floating point: -infinity for one asset.
  const double lower = -1.0 / (static_cast<double>(d) - 1.0);
  // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused too.
  if (!(rho <= 1.0 && rho >= lower)) {
    std::fflush(stdout);
    errno = EDOM;
    perror("correlation out of range");
    P.fail(COMPUTATION_FAILED);
    return false;
  }
  return true;
}

// At both ends of the admitted range the matrix is singular and the factor may come from the
// eigenvalue branch. On false the content of chol must not be used.
bool mcam_correlation_factor(KovaMat *chol, int d, double rho) {
  KovaMat *C = kova_mat_create(d, d);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) kova_mat_set(C, i, j, i == j ? 1.0 : rho);
  const bool good = square_root(chol, C);
  kova_mat_free(&C);
  return good;
}

// ---- Model -------------------------------------------------------------------

Model::Model(const Param &P) {
  // Every early return leaves ok_ false, which the derived constructors test before reading their
  // own keys. The counts come first because size must be known and checked before the vectors of
  // that length are read.
  if (!P.extract("maturity", maturity)) return;
  if (!P.extract("dates", nb_dates)) return;
  if (!P.extract("sub ticks", nb_sub_ticks)) return;
  if (!P.extract("model size", size)) return;
  // A maturity of zero is accepted: dt is then 0 and the simulated assets stay at the spot.
  if (!(std::isfinite(maturity) && maturity >= 0.0)) {
    refuse(P, "maturity out of range: " + std::to_string(maturity));
    return;
  }
  if (nb_dates < 1) {
    refuse(P, "dates out of range: " + std::to_string(nb_dates));
    return;
  }
  if (nb_sub_ticks < 1) {
    refuse(P, "sub ticks out of range: " + std::to_string(nb_sub_ticks));
    return;
  }
  if (size < 1) {
    refuse(P, "model size out of range: " + std::to_string(size));
    return;
  }
  // The product is formed in 64 bits, since 50000 dates of 50000 sub ticks make 2.5e9 steps,
  // beyond a 32-bit int. Stopping at a quarter of the int range also leaves room for N + 1.
  const long long N = static_cast<long long>(nb_dates) * nb_sub_ticks;
  if (N > std::numeric_limits<int>::max() / 4) {
    refuse(P, "too many time steps: " + std::to_string(N));
    return;
  }
  nb_steps = static_cast<int>(N);
  if (!P.extract("spot", spot, size)) return;
  if (!P.extract("interest rate", rate)) return;
  if (!P.extract("dividend rate", dividend, size)) return;
  dt = maturity / nb_steps;
  sqrt_dt = std::sqrt(dt);
  ok_ = true;
}

Model::~Model() {
  kova_vect_free(&dividend);
  kova_vect_free(&spot);
}

double Model::discount(int k) const { return std::exp(-k * rate * dt); }

// First call of each path(): it sets row 0 only, and the caller must fill rows 1 to N. Row k of
// the increments is sqrt(dt) L g, with g the draws of step k, so its covariance is dt L Lt. The
// factor 0.0 discards what the previous path left in W.
void Model::start_path(const KovaMat *G, const KovaMat *chol) {
  KovaMat *S = path_ws[0];
  kova_mat_resize(S, nb_steps + 1, size);
  for (int i = 0; i < size; ++i) kova_mat_set(S, 0, i, kova_vect_get(spot, i));
  KovaMat *W = increments_ws[0];
  kova_mat_resize(W, nb_steps, nb_factors);
  kova_mat_dgemm('N', 'T', sqrt_dt, G, chol, 0.0, W);
}

// Bounds each asset by four standard deviations of its log at maturity, the drift widening only
// the side it points to. With spot 100, s = 0.2, rate 0.05 and T = 1, the drift is 0.03 and the
// exponents are -0.8 and 0.83, so the box is about 44.9 to 229.3.
KovaVect *Model::box(const double *s, bool upper) const {
  KovaVect *b = kova_vect_create(size);
  const double sqrtT = std::sqrt(maturity);
  for (int i = 0; i < size; ++i) {
    const double drift = rate - s[i] * s[i] / 2.0;
    const double e = upper ? 4.0 * s[i] * sqrtT + std::max(drift, 0.0) * maturity
                           : -4.0 * s[i] * sqrtT + std::min(drift, 0.0) * maturity;
    kova_vect_set(b, i, kova_vect_get(spot, i) * std::exp(e));
  }
  return b;
}

void Model::print() const {
  std::cout << " interest rate : " << rate << std::endl;
  print_vect(" dividend rate : ", dividend);
  std::cout << " Number of exercise dates : " << nb_dates << std::endl;
  std::cout << " Number of sub ticks : " << nb_sub_ticks << std::endl;
  print_vect(" Spot : ", spot);
}

// ---- Black-Scholes -------------------------------------------------------------

BlackScholesModel::BlackScholesModel(const Param &P) : Model(P) {
  // The base sets ok_ once the common keys are read. It is cleared here so that an early return
  // below marks the whole model as failed, and set again only at the end.
  if (!ok_) return;
  ok_ = false;
  nb_factors = size;
  if (!P.extract("volatility", volatility, size)) return;
  if (!mcam_read_correlation(P, size, correlation)) return;
  // Entry counts of the factor, the path and the increments, in 64 bits so that the products do
  // not overflow int before they are checked.
  const long long N = nb_steps, d = size;
  if (!mc_check_storage(P, {d * d, (N + 1) * d, N * d})) return;
  chol = kova_mat_new();
  if (!mcam_correlation_factor(chol, size, correlation)) {
    perror("Correlation matrix is not positive definite");
    P.fail(NON_DEFINITE_MATRIX);
    return;
  }
  ok_ = true;
}

BlackScholesModel::~BlackScholesModel() {
  kova_mat_free(&chol);
  kova_vect_free(&volatility);
}

// Acts from the next call of path(); the path already stored is left as it is.
void BlackScholesModel::Rho(double c) { mcam_correlation_factor(chol, size, c); }

// With constant volatility the log-normal step is exact for any dt, and the values keep the sign
// of the spot. For s = 0.2, rate 0.05, no dividend and dt = 0.25, mu is 0.0075; an increment of
// 0.1 then multiplies the asset by exp(0.0275), about 1.028.
void BlackScholesModel::path(const KovaMat *G) {
  start_path(G, chol);
  KovaMat *S = path_ws[0];
  const KovaMat *W = increments_ws[0];
  for (int i = 0; i < size; ++i) {
    const double s = kova_vect_get(volatility, i);
    const double mu = (rate - kova_vect_get(dividend, i) - s * s / 2.0) * dt;
    for (int k = 0; k < nb_steps; ++k)
      kova_mat_set(S, k + 1, i, kova_mat_get(S, k, i) * std::exp(s * kova_mat_get(W, k, i) + mu));
  }
}

KovaVect *BlackScholesModel::getMin() const { return box(volatility->array, false); }
KovaVect *BlackScholesModel::getMax() const { return box(volatility->array, true); }

void BlackScholesModel::print() const {
  std::cout << std::endl << "**********************************" << std::endl;
  std::cout << "**** BS Model Characteristics ****" << std::endl;
  print_vect(" volatility : ", volatility);
  std::cout << " correlation : " << correlation << std::endl;
  Model::print();
  std::cout << "**********************************" << std::endl << std::endl;
}

// ---- Local volatility -----------------------------------------------------------

DupireModel::DupireModel(const Param &P) : Model(P) {
  if (!ok_) return;
  ok_ = false;
  nb_factors = size;
  if (!mcam_read_correlation(P, size, correlation)) return;
  const long long N = nb_steps, d = size;
  if (!mc_check_storage(P, {d * d, (N + 1) * d, N * d})) return;
  chol = kova_mat_new();
  if (!mcam_correlation_factor(chol, size, correlation)) {
    perror("Correlation matrix is not positive definite");
    P.fail(NON_DEFINITE_MATRIX);
    return;
  }
  ok_ = true;
}

DupireModel::~DupireModel() { kova_mat_free(&chol); }

// This is the whole diffusion coefficient, level included, so path() multiplies it by the
// increment without a further factor s.
double DupireModel::sigma(double, double, double level, int) const { return 0.2 * level; }

void DupireModel::Rho(double c) { mcam_correlation_factor(chol, size, c); }

// Euler scheme, with the coefficient taken at the start of the step. From s = 100 with rate 0.05,
// no dividend, dt = 0.25 and an increment of 0.1, the next value is 101.25 + 20 * 0.1 = 103.25.
void DupireModel::path(const KovaMat *G) {
  start_path(G, chol);
  KovaMat *S = path_ws[0];
  const KovaMat *W = increments_ws[0];
  for (int i = 0; i < size; ++i) {
    const double drift = (rate - kova_vect_get(dividend, i)) * dt;
    for (int k = 0; k < nb_steps; ++k) {
      const double s = kova_mat_get(S, k, i);
      kova_mat_set(S, k + 1, i,
                   s * (1.0 + drift) + sigma(k * dt, 0.0, s, i) * kova_mat_get(W, k, i));
    }
  }
}

KovaVect *DupireModel::getMin() const {
  // The same 0.2 as in sigma(); a change there has to be carried over to both bounds.
  std::vector<double> s(size, 0.2);
  return box(s.data(), false);
}
KovaVect *DupireModel::getMax() const {
  std::vector<double> s(size, 0.2);
  return box(s.data(), true);
}

void DupireModel::print() const {
  std::cout << "**** Local Volatility Model Characteristics ****" << std::endl;
  Model::print();
}

// ---- Heston ------------------------------------------------------------------------

HestonModel::HestonModel(const Param &P) : Model(P) {
  if (!ok_) return;
  ok_ = false;
  // The first d columns of the draws and increments drive the assets, the last d their variances.
  nb_factors = 2 * size;
  if (!P.extract("initial volatility", initial_volatility, size)) return;
  if (!P.extract("volatility of volatility", vol_of_vol, size)) return;
  if (!P.extract("asset vol correlation", asset_vol_correlation)) return;
  if (!P.extract("reverting rate", reverting_rate, size)) return;
  if (!P.extract("long run variance", long_run_variance, size)) return;
  if (!mcam_read_correlation(P, size, correlation)) return;
  const long long N = nb_steps, d = size;
  // Counts for the 2d x 2d factor, the path, the regressor and the increments, in that order.
  if (!mc_check_storage(P, {4 * d * d, (N + 1) * d, (N + 1) * 2 * d, N * 2 * d})) return;
  variance = kova_vect_new();
  chol = kova_mat_new();
  if (!computeCovChol()) {
    perror("Correlation matrix is not positive definite");
    P.fail(NON_DEFINITE_MATRIX);
    return;
  }
  ok_ = true;
}

HestonModel::~HestonModel() {
  kova_vect_free(&initial_volatility);
  kova_vect_free(&vol_of_vol);
  kova_vect_free(&variance);
  kova_vect_free(&reverting_rate);
  kova_vect_free(&long_run_variance);
  kova_mat_free(&chol);
}

// The matrix is that of variance noises equal to rs times their asset's noise plus an independent
// part. With rs = -0.5 and rho = 0.4, an asset and another asset's variance correlate at -0.2, and
// two variances at 0.1. No range check is made on rs when it is read; a value beyond -1 or 1 makes
// the factorisation fail here.
bool HestonModel::computeCovChol() {
  const int d = size;
  const double rs = asset_vol_correlation, rho = correlation;
  KovaMat *C = kova_mat_create_from_zero(2 * d, 2 * d);
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) {
      if (i == j) {
        kova_mat_set(C, i, i, 1.0);
        kova_mat_set(C, d + i, d + i, 1.0);
        kova_mat_set(C, i, d + i, rs);
        kova_mat_set(C, d + i, i, rs);
      } else {
        kova_mat_set(C, i, j, rho);
        kova_mat_set(C, d + i, d + j, rs * rs * rho);
        kova_mat_set(C, i, d + j, rs * rho);
        kova_mat_set(C, d + j, i, rs * rho);
      }
    }
  }
  const bool good = square_root(chol, C);
  kova_mat_free(&C);
  return good;
}

void HestonModel::path(const KovaMat *G) {
  start_path(G, chol);
  const int d = size;
  KovaMat *S = path_ws[0];
  KovaMat *R = regressor_ws[0];
  const KovaMat *W = increments_ws[0];
  kova_mat_resize(R, nb_steps + 1, 2 * d);
  // The variances are running state changed by each step, so they must restart from the initial
  // values on every path.
  kova_vect_clone(variance, initial_volatility);
  // Row 0 holds the starting state, so that the whole regressor is defined.
  for (int i = 0; i < d; ++i) {
    kova_mat_set(R, 0, i, kova_vect_get(spot, i));
    kova_mat_set(R, 0, d + i, kova_vect_get(variance, i));
  }
  for (int k = 1; k <= nb_steps; ++k) {
    for (int i = 0; i < d; ++i) {
      // V is a reference into the stored state and may go below zero; only its positive part U
      // enters the root and the mean reversion. From V = -0.01 with reverting rate 2, long run
      // variance 0.04 and dt = 0.25, the noise vanishes and V moves up by 0.02 to 0.01.
      double &V = variance->array[i];
      const double U = std::max(V, 0.0);
      const double prev = kova_mat_get(S, k - 1, i);
      // The asset is advanced before V is updated, and both use the same U, the one at the start
      // of the step.
      const double s = prev * std::sqrt(U) * kova_mat_get(W, k - 1, i) +
                       prev * (1.0 + (rate - kova_vect_get(dividend, i)) * dt);
      kova_mat_set(S, k, i, s);
      V = V + kova_vect_get(reverting_rate, i) * (kova_vect_get(long_run_variance, i) - U) * dt +
          kova_vect_get(vol_of_vol, i) * std::sqrt(U) * kova_mat_get(W, k - 1, d + i);
      kova_mat_set(R, k, i, s);
      kova_mat_set(R, k, d + i, V);
    }
  }
}

// The first d entries bound the assets, using twice the initial volatility as a margin: a starting
// variance of 0.04 gives s = 0.4. The last d entries, for the variances, stay at 0.
KovaVect *HestonModel::getMin() const {
  const int d = size;
  std::vector<double> s(d);
  for (int i = 0; i < d; ++i) s[i] = 2.0 * std::sqrt(kova_vect_get(initial_volatility, i));
  KovaVect *a = box(s.data(), false);
  KovaVect *b = kova_vect_create_from_zero(2 * d);
  for (int i = 0; i < d; ++i) kova_vect_set(b, i, kova_vect_get(a, i));
  kova_vect_free(&a);
  return b;
}

KovaVect *HestonModel::getMax() const {
  const int d = size;
  std::vector<double> s(d);
  for (int i = 0; i < d; ++i) s[i] = 2.0 * std::sqrt(kova_vect_get(initial_volatility, i));
  KovaVect *a = box(s.data(), true);
  // The variance entries keep the upper bound 1; only the asset entries are overwritten from the
  // box.
  KovaVect *b = kova_vect_create_from_scalar(2 * d, 1.0);
  for (int i = 0; i < d; ++i) kova_vect_set(b, i, kova_vect_get(a, i));
  kova_vect_free(&a);
  return b;
}

void HestonModel::print() const {
  std::cout << std::endl << "**** Heston Model Characteristics ****" << std::endl;
  print_vect(" initial volatility ", initial_volatility);
  print_vect(" volatility of volatility ", vol_of_vol);
  print_vect(" reverting rate ", reverting_rate);
  print_vect(" long run variance ", long_run_variance);
  std::cout << " asset vol correlation " << asset_vol_correlation << std::endl;
  Model::print();
}

// ---- Factory --------------------------------------------------------------------------

Model *instantiate_model(const Param &P) {
  std::string type;
  if (!P.extract("model type", type)) return nullptr;
  Model *model = nullptr;
  if (type == "bs")
    model = new BlackScholesModel(P);
  else if (type == "dupire")
    model = new DupireModel(P);
  else if (type == "heston")
    model = new HestonModel(P);
  else {
    std::cout << "No valid model found. Aborting..." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  // An error flag raised before this call also rejects a model that was built without trouble.
  if (!model->ok() || P.error() != 0) {
    // Callers return P.error() when they get null, so the flag must be non-zero here. A more
    // specific code, such as NON_DEFINITE_MATRIX, is kept.
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    delete model;
    return nullptr;
  }
  return model;
}

}  // namespace mcam
