// Greedy SVD kit: log-normal model, basket put, grid tables and the P1
// finite-element helpers of the unit interval.
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/math/svd_approximation/svd_bs.h"
#include "kova/kova_linalg.h"
#include "kova/kova_text_io.h"

namespace svd_bs {

namespace {

// Prices a basket put under a correlated log-normal model on unit-interval coordinates, with the
// grid and P1 pieces needed around it. Points x in [0, 1] go through box onto [lo, hi], a range in
// standard deviations, before the model or the option uses them. The model supplies the jacobian
// and a density that already contains the discount factor, while the option's payoff is
// undiscounted. An index walk starts with general_initialization and goes on with
// general_increment over the same index, values and grid.
constexpr double kInvSqrt2Pi = 0.3989422804014327;

double box(double lo, double hi, double x) { return lo + x * (hi - lo); }

// Numbers the grid rows with row skip left out: for skip = 1, k = 0, 1, 2 give rows 0, 2, 3.
int grid_row(int k, int skip) { return k < skip ? k : k + 1; }

double sum_of(const KovaVect *values) {
  double s = 0.0;
  for (int k = 0; k < values->size; k++) s += values->array[k];
  return s;
}

}  // namespace

// Holds no arrays, so jacobian and density, which read sigma->size, must not be called on a model
// built this way.
LogBS_Model::LogBS_Model()
    : r(0.0),
      mu(nullptr),
      work_z(nullptr),
      work_y(nullptr),
      lo(0.0),
      hi(0.0),
      rho(0.0),
      sigma(nullptr),
      L(nullptr),
      det(0.0) {}

LogBS_Model::LogBS_Model(double r_, double rho_, const KovaVect *sigma_, double T, double lo_,
                         double hi_)
    : r(r_), lo(lo_), hi(hi_), rho(rho_) {
  const int d = sigma_->size;
  sigma = kova_vect_copy(sigma_);
  mu = kova_vect_create(d);
  for (int i = 0; i < d; i++) {
    const double s = sigma_->array[i];
    // Risk-neutral drift of the log-price up to T: r = 0.05, s = 0.2, T = 1 give 0.03.
    mu->array[i] = (r - s * s / 2.0) * T;
  }
  work_z = kova_vect_create(d);
  work_y = kova_vect_create(d);
  // L starts as the correlation matrix, rho everywhere and 1 on the diagonal, and is then
  // factorised in place.
  L = kova_mat_create_from_scalar(d, d, rho);
  kova_mat_set_diag(L, 1.0, 0);
  const int chol_failed = kova_mat_chol(L);
  // Determinant of the covariance matrix, built from the squared diagonal of the factor. Two
  // assets with s = 0.2, rho = 0.5 and T = 1 give 0.04 * 0.04 * 0.75 = 0.0012.
  det = 1.0;
  for (int i = 0; i < d; i++) {
    const double s = sigma_->array[i];
    const double l = kova_mat_get(L, i, i);
    det *= s * s * l * l * T;
  }
  // A correlation matrix that is not positive definite has no density: the
  // NaN reaches every price computed from this model.
  if (chol_failed != 0) det = std::numeric_limits<double>::quiet_NaN();
}

LogBS_Model::~LogBS_Model() {
  kova_vect_free(&mu);
  kova_vect_free(&work_z);
  kova_vect_free(&work_y);
  kova_vect_free(&sigma);
  kova_mat_free(&L);
}

void LogBS_Model::grid_x(KovaVect *out, const KovaVect *x, double t) const {
  kova_vect_resize(out, x->size);
  const double st = std::sqrt(t);
  for (int i = 0; i < x->size; i++)
    out->array[i] = mu->array[i] + box(lo, hi, x->array[i]) * sigma->array[i] * st;
}

// Determinant of the derivative of grid_x, which is diagonal: one factor (hi - lo) * sigma_i *
// sqrt(t) per asset.
double LogBS_Model::jacobian(const KovaVect * /*a*/, double t) const {
  const int d = sigma->size;
  double J = std::pow(hi - lo, d);
  const double st = std::sqrt(t);
  for (int i = 0; i < d; i++) J *= sigma->array[i] * st;
  return J;
}

// Works on the standardised coordinates y, so the volatilities enter only through det. It writes
// work_y and work_z although const, so calls on one model must not overlap.
double LogBS_Model::density(const KovaVect *x, double t) const {
  const int d = sigma->size;
  for (int i = 0; i < d; i++) work_y->array[i] = box(lo, hi, x->array[i]);
  kova_mat_chol_syslin(work_z, L, work_y);
  double q = 0.0;
  for (int i = 0; i < d; i++) q += work_y->array[i] * work_z->array[i];
  return std::pow(kInvSqrt2Pi, d) / std::sqrt(std::fabs(det)) * std::exp(-r * t) *
         std::exp(-0.5 * q);
}

void LogBS_Model::print() const {
  std::printf("V = ");
  kova_vect_print_ivra(sigma);
  std::printf("rho = %f\n", rho);
  // Turns the continuously compounded rate into a yearly percentage: r = 0.05 prints 5.127110.
  std::printf("A_Rate = %f\n", (std::exp(r) - 1.0) * 100.0);
}

Option::Option() : K(0.0), T(0.0), S0(kova_vect_new()), lo(0.0), hi(0.0) {}

Option::Option(double K_, double T_, const KovaVect *S0_, double lo_, double hi_)
    : K(K_), T(T_), S0(kova_vect_copy(S0_)), lo(lo_), hi(hi_) {}

// Copies the vector itself, because each Option frees its own S0 on destruction.
Option::Option(const Option &o) : K(o.K), T(o.T), S0(kova_vect_copy(o.S0)), lo(o.lo), hi(o.hi) {}

Option::~Option() { kova_vect_free(&S0); }

void Option::print() const {
  std::printf("K = %f\n", K);
  std::printf("S = ");
  kova_vect_print_ivra(S0);
}

double Option::payoff(const KovaVect *x, const KovaVect *m, double t) const {
  const int d = S0->size;
  const double sT = std::sqrt(T);
  double basket = 0.0;
  for (int i = 0; i < d; i++) {
    const double mi = m->array[i];
    const double y = box(lo, hi, x->array[i]);
    basket += S0->array[i] * std::exp(mi + y * std::sqrt(2.0 * (t - mi / T)) * sT);
  }
  const double v = K - basket / d;
  return v > 0.0 ? v : 0.0;
}

KovaMat *construct_grid_mat(int d, int n, const LogBS_Model &model, const Option &option, double h,
                            int flag) {
  KovaMat *G = kova_mat_create(d, n);
  if (G == nullptr) return nullptr;
  const double sT = std::sqrt(option.T);
  // Dividing prices by d * K turns the exercise test into a plain sum: K - basket / d is positive
  // exactly when the scaled prices add up to less than 1, for K > 0.
  const double dK = d * option.K;
  for (int j = 0; j < n; j++) {
    const double y = box(model.lo, model.hi, j * h);
    for (int i = 0; i < d; i++) {
      const double z = model.mu->array[i] + y * model.sigma->array[i] * sT;
      kova_mat_set(G, i, j, flag ? option.S0->array[i] * std::exp(z) / dK : z / dK);
    }
  }
  return G;
}

// Gives the scaled log-return, without exponential or S0, like construct_grid_mat with flag 0;
// Grid_logS gives the scaled prices of a nonzero flag.
void Grid_S(KovaVect *out, const KovaVect *x, const LogBS_Model &model, const Option &option) {
  const int d = x->size;
  kova_vect_resize(out, d);
  const double sT = std::sqrt(option.T);
  for (int i = 0; i < d; i++)
    out->array[i] =
        (model.mu->array[i] + box(model.lo, model.hi, x->array[i]) * model.sigma->array[i] * sT) /
        (d * option.K);
}

void Grid_logS(KovaVect *out, const KovaVect *x, const LogBS_Model &model, const Option &option) {
  const int d = x->size;
  kova_vect_resize(out, d);
  const double sT = std::sqrt(option.T);
  for (int i = 0; i < d; i++)
    out->array[i] = option.S0->array[i] *
                    std::exp(model.mu->array[i] +
                             box(model.lo, model.hi, x->array[i]) * model.sigma->array[i] * sT) /
                    (d * option.K);
}

// values must have the size of index, since sum_of adds up the whole vector. A return of 0 means
// that even the first combination reaches the bound.
int general_initialization(KovaVectInt *index, double bound, KovaVect *values, const KovaMat *grid,
                           int skip) {
  for (int k = 0; k < index->size; k++) {
    index->array[k] = 0;
    values->array[k] = kova_mat_get(grid, grid_row(k, skip), 0);
  }
  return sum_of(values) < bound ? 1 : 0;
}

// Advances like an odometer, last position fastest. When a step reaches the bound, the position
// before it is tried and the later ones restart at 0; this skips no valid combination as long as
// the grid rows do not decrease. With rows 0, 1, 2 and bound 3, (1, 1) is followed by (2, 0).
// After a return of 0, index and values hold the last attempt.
int general_increment(KovaVectInt *index, KovaVect *values, double bound, const KovaMat *grid,
                      int skip, int n) {
  const int size = index->size;
  for (int p = size - 1; p >= 0; p--) {
    if (index->array[p] >= n - 1) continue;
    index->array[p]++;
    values->array[p] = kova_mat_get(grid, grid_row(p, skip), index->array[p]);
    for (int q = p + 1; q < size; q++) {
      // An index of 0 already has its column 0 value, provided values was kept in step with index.
      if (index->array[q] == 0) continue;
      index->array[q] = 0;
      values->array[q] = kova_mat_get(grid, grid_row(q, skip), 0);
    }
    if (sum_of(values) < bound) return 1;
  }
  return 0;
}

// Equals 1 at node i and falls to 0 at its neighbours; n must be at least 2. For n = 5, i = 2, x =
// 0.6 the result is 1 - 0.1 / 0.25 = 0.6.
double hat_function(int i, double x, int n) {
  const double h = 1.0 / (n - 1);
  const double v = 1.0 - std::fabs(x - i * h) / h;
  return v > 0.0 ? v : 0.0;
}

// Area under the hat: a full triangle inside, half of one at either end, so 0.25 and 0.125 for n =
// 5.
double integral(int i, int n) {
  if (i == 0 || i == n - 1) return 1.0 / (2.0 * n - 2.0);
  return 1.0 / (n - 1.0);
}

KovaTridiagMat *initialise_mass_matrix(int n) {
  KovaTridiagMat *M =
      kova_tridiag_mat_create_from_two_scalar(n, 4.0 / (6.0 * n - 6.0), 1.0 / (6.0 * n - 6.0));
  if (M == nullptr) return nullptr;
  // End nodes have a single neighbouring cell, hence half the diagonal. For n = 5 the end row sums
  // to 1/12 + 1/24 = 1/8, the value of integral there.
  M->D[0] /= 2.0;
  M->D[n - 1] /= 2.0;
  return M;
}

}  // namespace svd_bs
