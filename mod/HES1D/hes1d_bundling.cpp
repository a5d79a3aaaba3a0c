/*
 * Simulates Heston price and variance paths on equally spaced dates, groups the paths of a date
 * into bundles, and fits in each bundle a polynomial in the two scaled state variables to given
 * path values. prepare must succeed first, since it checks the inputs, seeds the generator and
 * sizes the storage; trajectories then fills the path matrices. cluster leaves the labels and
 * member lists of one date only, and regress, rescale and continuation read them, so they must
 * follow a cluster call for the same date and paths. Coefficients, scales and centroids are kept
 * by date and bundle, so a fit on one set of paths can be evaluated on another.
 */
#include "mod/HES1D/hes1d_bundling.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/clustering.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_basis.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"
#include "mod/BSND/bsnd_bundling.h"

namespace {

// Longest simulation step, in years.
constexpr double kMaxStep = 0.01;

// kova_vect_free takes the address of a pointer, so the deleter hands it its own copy v; BasisFree
// works the same way.
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
struct BasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};

// The largest value of each column of X over the rows (1 where that is not
// positive).
void column_maxima(const KovaMat *X, const std::vector<int> &rows, double scale[2]) {
  for (int j = 0; j < 2; j++) {
    double mx = 0.0;
    for (int n : rows) mx = std::max(mx, kova_mat_get(X, n, j));
    // The callers divide by this scale, so an empty row set or a column of zeros must not give 0.
    // With a positive maximum, non-negative states land in [0, 1] and their powers stay bounded.
    scale[j] = mx > 0.0 ? mx : 1.0;
  }
}

}  // namespace

// Builds the regression matrix: row r belongs to path rows[r], column f to monomial f of the
// basis. The scale is an output as well, because the fitted coefficients refer to the scaled
// states and need it again when they are evaluated.
int regressMatMonos(KovaMat *A, const std::vector<int> &rows, const KovaMat *X, int g,
                    double scale[2]) {
  std::unique_ptr<KovaBasis, BasisFree> basis(kova_basis_create_from_degree(0, g, 2));
  if (!basis) return MEMORY_ALLOCATION_FAILURE;
  const int F = basis->len_T;
  column_maxima(X, rows, scale);
  if (kova_mat_resize(A, static_cast<int>(rows.size()), F) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (size_t r = 0; r < rows.size(); r++) {
    const double x0 = kova_mat_get(X, rows[r], 0) / scale[0];
    const double x1 = kova_mat_get(X, rows[r], 1) / scale[1];
    for (int f = 0; f < F; f++)
      kova_mat_set(A, static_cast<int>(r), f,
                   std::pow(x0, kova_mat_int_get(basis->T, f, 0)) *
                       std::pow(x1, kova_mat_int_get(basis->T, f, 1)));
  }
  return 0;
}

// Sets only the fields that come from the method's parameters; the market and model fields and the
// seed offset are left as the caller has them.
void hes1d_bundling_settings(const PricingMethod *met, HestonBundlingInputs *in) {
  in->dates = kHesBundlingDates(met->Par);
  in->M1 = kHesBundlingCalibrationPaths(met->Par);
  in->M2 = kHesBundlingPaths(met->Par);
  in->generator = kHesBundlingGenerator(met->Par);
  in->order = kHesBundlingOrder(met->Par);
  in->rule = kHesBundlingClustering(met->Par);
  in->clusters = kHesBundlingClusters(met->Par);
}

HestonBundler::~HestonBundler() { kova_rng_free(&rng_); }

int hes1d_bundling_work_check(const char *method, int N, double T, long M1, long M2) {
  // Two updates a sub-step: the price's and the variance's.
  constexpr double kWorkPerStep = 2.0;
  const long long most_steps = quorvel_mc_most_steps(kWorkPerStep);
  // Fewer than one date is the bundler's own refusal.
  if (N > most_steps)
    return quorvel_count_range_check(method, "Number of Exercise Dates", N, 1, most_steps,
                                     "(more dates would take over a minute)");
  // At least one step per date, and enough steps to keep each within kMaxStep: T = 1 with 10 dates
  // counts 100. The 1e-9 absorbs rounding, so a quotient of 7.000000000000001 counts 7 steps, not
  // 8.
  const double steps = std::max(static_cast<double>(N), std::ceil(T / kMaxStep - 1e-9));
  if (!(steps <= static_cast<double>(most_steps))) {
    Fprintf(0,
            "%s: the time to maturity is %g years, %.0f steps on a path; it takes at most %g "
            "years (longer paths would take over a minute)\n",
            method, T, steps, static_cast<double>(most_steps) * kMaxStep);
    return UNTREATED_CASE;
  }
  if (int err = quorvel_mc_paths_check(method, "Number Replication Calibration", M1,
                                       steps * kWorkPerStep))
    return err;
  return quorvel_mc_paths_check(method, "Number Replication", M2, steps * kWorkPerStep);
}

// Refusals return the caller's own codes, while a failed allocation returns
// MEMORY_ALLOCATION_FAILURE. The checks come before the storage is sized because the sizes depend
// on the values checked.
int HestonBundler::prepare(int min_dates, HestonBundlingCodes codes) {
  const int N = N_;
  // Written as a negated range so that a NaN correlation is refused too.
  if (!(in_.rho >= -1.0 && in_.rho <= 1.0)) {
    Fprintf(0, "\nIt is not a correct correlation value\n");
    return codes.refused;
  }
  if (std::fabs(in_.rho) == 1.0) {
    Fprintf(0, "The correlation matrix of the price and the variance is singular\n");
    return codes.singular;
  }
  if (N < min_dates) {
    Fprintf(0, "The method needs at least %d exercise dates\n", min_dates);
    return codes.few_dates;
  }
  // Path counts are cast to int for the matrix rows, hence the INT_MAX bound.
  if (in_.M1 < 1 || in_.M2 < 1 || in_.M1 > INT_MAX || in_.M2 > INT_MAX || in_.order < 1 ||
      in_.clusters < 1) {
    Fprintf(0,
            "The numbers of paths, the approximation order and the number of clusters must be "
            "at least 1\n");
    return codes.refused;
  }
  if (in_.generator < 0 || in_.generator > KOVA_RNG_MERSENNE_RANDOM_SEED) {
    Fprintf(0, "Unknown random generator\n");
    return codes.refused;
  }
  bundles_ = bsnd_bundle_count(in_.rule, in_.clusters, 2);
  if (bundles_ == 0 || (in_.rule != BSND_CLUSTER_KMEANS && in_.rule != BSND_CLUSTER_BIFURCATION)) {
    Fprintf(0, "Unknown clustering method\n");
    return codes.refused;
  }
  if (in_.rule == BSND_CLUSTER_BIFURCATION) {
    // The depth is the whole part of the base-4 logarithm of the bundle count: 4 gives 1, 16 gives
    // 2, and 3 gives 0, which is refused. The 1e-9 keeps a logarithm just under a whole number
    // from being cut down by one.
    depth_ =
        static_cast<int>(std::log(static_cast<double>(bundles_)) / (2.0 * std::log(2.0)) + 1e-9);
    if (depth_ < 1) {
      Fprintf(0, "Too few clusters for this clustering method: it needs at least 4\n");
      return codes.refused;
    }
  }
  if (in_.rule == BSND_CLUSTER_KMEANS && (bundles_ > in_.M1 || bundles_ > in_.M2)) {
    Fprintf(0, "More clusters than paths\n");
    return codes.refused;
  }
  {
    // The degree is order - 1, as in regress, so exps_ lists the monomials in the order of the
    // fitted coefficients. exps_[2 * f + j] is the exponent of variable j in monomial f.
    std::unique_ptr<KovaBasis, BasisFree> basis(kova_basis_create_from_degree(0, in_.order - 1, 2));
    if (!basis) return MEMORY_ALLOCATION_FAILURE;
    F_ = basis->len_T;
    exps_.resize(2 * F_);
    for (int f = 0; f < F_; f++)
      for (int j = 0; j < 2; j++) exps_[2 * f + j] = kova_mat_int_get(basis->T, f, j);
  }
  const long M = std::max(in_.M1, in_.M2);
  const long long inner = std::max(N - 1LL, 0LL);
  // Each bundle and inner date counts F_ coefficients, two scales and two centroid coordinates,
  // hence F_ + 4 doubles. With 16 bundles, 9 inner dates and F_ = 3 that is 16 x 9 x 7 x 8 = 8064
  // bytes.
  quorvel_reserve(quorvel_size_sum(quorvel_size_product({N + 1LL, M, 5LL, 8LL}),
                                   quorvel_size_product({bundles_, inner, F_ + 4LL, 8LL})));

  const int gen =
      in_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED ? KOVA_RNG_MERSENNE : in_.generator;
  // The random-seed choice is the Mersenne generator seeded from the clock; the others start from
  // 0. The seed is stored so that restart can replay even a clock-seeded run.
  seed_ = in_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED
              ? static_cast<unsigned long>(std::time(nullptr))
              : 0UL;
  seed_ += in_.seed_offset;
  rng_ = kova_rng_create(gen);
  if (rng_ == nullptr) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng_, seed_);

  t_.resize(N + 1);
  for (int i = 0; i <= N; i++) t_[i] = i * (in_.T / N);
  for (int i = 0; i <= N; i++) {
    paths_.emplace_back(kova_mat_new());
    if (!paths_.back()) return MEMORY_ALLOCATION_FAILURE;
  }
  coef_.assign(static_cast<size_t>(inner) * bundles_ * F_, 0.0);
  // A scale of 1 leaves the states undivided until regress or rescale writes the bundle's own.
  scale_.assign(static_cast<size_t>(inner) * bundles_ * 2, 1.0);
  if (in_.rule == BSND_CLUSTER_KMEANS)
    centroids_.assign(static_cast<size_t>(inner) * bundles_ * 2, 0.0);
  return 0;
}

// Rewinds the generator to its first draw. trajectories does not reseed, so without this call a
// second set of paths continues the stream; cluster passes the same generator to kmeans.
void HestonBundler::restart() { kova_rng_sseed(rng_, seed_); }

double HestonBundler::spot(int date, long n) const {
  return kova_mat_get(paths_[date].get(), static_cast<int>(n), 0);
}

void HestonBundler::trajectories(long M) {
  const int N = N_;
  const double L10 = in_.rho, L11 = std::sqrt(1.0 - in_.rho * in_.rho);
  for (int i = 0; i <= N; i++) kova_mat_resize(paths_[i].get(), static_cast<int>(M), 2);
  // Each period between two dates is crossed in sub-steps of at most
  // kMaxStep years: one step per period leaves a bias of the order of the
  // period (a year in ten periods prices the European call 1.2% low).
  std::vector<int> sub(N + 1, 1);
  // One column more than the number of sub-steps, because col starts at 1 below: ten periods of
  // 0.1 years give 1 + 10 x 10 = 101.
  int draws = 1;
  for (int i = 1; i <= N; i++) {
    sub[i] = std::max(1, static_cast<int>(std::ceil((t_[i] - t_[i - 1]) / kMaxStep - 1e-9)));
    draws += sub[i];
  }
  std::unique_ptr<KovaMat, MatFree> Z(kova_mat_new());
  // The variance step takes sqrt(V) at its end, which correlates it with the noise and adds xi^2/2
  // dt on average; drift_v takes that out. With kappa = 2, theta = 0.01 and xi = 0.2 it is 0.02 -
  // 0.02 = 0.
  const double drift_v = in_.kappa * in_.theta - 0.5 * in_.xi * in_.xi;
  for (long n = 0; n < M; n++) {
    const int row = static_cast<int>(n);
    kova_mat_rng_normal(Z.get(), 2, draws, rng_);
    double x = std::log(in_.S0), v = in_.V0;
    kova_mat_set(paths_[0].get(), row, 0, in_.S0);
    kova_mat_set(paths_[0].get(), row, 1, in_.V0);
    int col = 1;
    for (int i = 1; i <= N; i++) {
      const double dt = (t_[i] - t_[i - 1]) / sub[i];
      for (int k = 0; k < sub[i]; k++, col++) {
        const double z0 = kova_mat_get(Z.get(), 0, col), z1 = kova_mat_get(Z.get(), 1, col);
        // Gives wV unit variance and correlation rho with wS: for rho = 0.6 the weights are 0.6
        // and 0.8.
        const double wS = z0, wV = L10 * z0 + L11 * z1;
        // Uses the variance at the start of the sub-step, so it has to run before v is replaced
        // below.
        x += (in_.r - in_.q - 0.5 * v) * dt + std::sqrt(std::fabs(v) * dt) * wS;
        // Drift-implicit step of sqrt(V): the positive root of
        // c y^2 - a y - ((kappa theta - xi^2/2) dt + v) = 0. Where the Feller
        // condition fails the discriminant can be negative for a small v: it
        // is floored at 0.
        const double a = in_.xi * std::sqrt(dt) * wV, c = 1.0 + in_.kappa * dt;
        const double disc = std::max(0.0, a * a + 4.0 * c * (drift_v * dt + v));
        const double y = (a + std::sqrt(disc)) / (2.0 * c);
        // The square is non-negative even where the floored discriminant and a negative a leave y
        // below 0.
        v = y * y;
      }
      kova_mat_set(paths_[i].get(), row, 0, std::exp(x));
      kova_mat_set(paths_[i].get(), row, 1, v);
    }
  }
}

// With k-means, stored = true starts from the centroids that an earlier call with stored = false
// saved for this date, which ties the bundles of new paths to the coefficients already fitted.
// Bifurcation ignores the flag and splits the current paths afresh.
int HestonBundler::cluster(int date, bool stored) {
  const KovaMat *pts = paths_[date].get();
  const int M = pts->m;
  labels_.assign(M, 0);
  int status = 0;
  if (in_.rule == BSND_CLUSTER_BIFURCATION) {
    status = recursiveBifurcation(pts, depth_, labels_.data());
  } else {
    KmeansModel km{nullptr, nullptr, 0, nullptr};
    double *c = centroids_.data() + at(date, 0) * 2;
    if (stored) {
      status = kmeans(pts->array, M, 2, bundles_, labels_.data(), &km, c, 1, rng_);
    } else {
      status = kmeans(pts->array, M, 2, bundles_, labels_.data(), &km, nullptr, 100, rng_);
      if (status == 0) std::copy(km.centroids, km.centroids + 2 * bundles_, c);
    }
    freeModel_kmeans(&km);
  }
  members_.assign(bundles_, {});
  for (int n = 0; status == 0 && n < M; n++) {
    // Labels run from 1 to bundles_ while members_ counts from 0. A label out of range sets the
    // status, which ends the loop and is reported as a failed clustering.
    const int b = labels_[n];
    if (b < 1 || b > bundles_)
      status = -1;
    else
      members_[b - 1].push_back(n);
  }
  if (status == 0) return 0;
  Fprintf(0, "The clustering of the paths failed\n");
  return COMPUTATION_FAILED;
}

// V is indexed by path number, like the rows of the date's matrix; each bundle picks its own
// members' values from it.
int HestonBundler::regress(int date, const std::vector<double> &V) {
  const KovaMat *X = paths_[date].get();
  std::vector<int> all;
  std::unique_ptr<KovaMat, MatFree> A(kova_mat_new());
  std::unique_ptr<KovaVect, VectFree> y(kova_vect_new());
  if (!A || !y) return MEMORY_ALLOCATION_FAILURE;
  for (int b = 0; b < bundles_; b++) {
    const std::vector<int> *rows = &members_[b];
    // An empty bundle is fitted on all paths of the date, so it still has coefficients if a path
    // of another set falls into it. The full list is built once, at the first empty bundle.
    if (rows->empty()) {
      if (all.empty())
        for (int n = 0; n < X->m; n++) all.push_back(n);
      rows = &all;
    }
    double *scale = scale_.data() + at(date, b) * 2;
    if (const int st = regressMatMonos(A.get(), *rows, X, in_.order - 1, scale)) return st;
    if (kova_vect_resize(y.get(), static_cast<int>(rows->size())) != 0)
      return MEMORY_ALLOCATION_FAILURE;
    for (size_t r = 0; r < rows->size(); r++) y->array[r] = V[(*rows)[r]];
    // The solve overwrites y with the solution; fewer than F_ entries would make the copy below
    // read past its end.
    if (kova_mat_ls(A.get(), y.get()) != 0 || y->size < F_) {
      Fprintf(0, "The regression of a bundle failed\n");
      return COMPUTATION_FAILED;
    }
    std::copy(y->array, y->array + F_, coef_.data() + at(date, b) * F_);
  }
  return 0;
}

// Replaces the scales by the maxima of the current paths and keeps the coefficients. If a bundle's
// largest price was 120 in the fit and is 110 now, a price of 110 is evaluated at 1 instead of
// 0.917. It must come after regress, which writes the scales itself; empty bundles keep theirs.
void HestonBundler::rescale(int date) {
  const KovaMat *X = paths_[date].get();
  for (int b = 0; b < bundles_; b++) {
    if (!members_[b].empty()) column_maxima(X, members_[b], scale_.data() + at(date, b) * 2);
  }
}

// Evaluates for each path the polynomial of the bundle named by its label, with the states divided
// by that bundle's scales: a price of 90 under a scale of 120 enters as 0.75.
void HestonBundler::continuation(int date, std::vector<double> &C) const {
  const KovaMat *X = paths_[date].get();
  C.assign(X->m, 0.0);
  for (int n = 0; n < X->m; n++) {
    const size_t cell = at(date, labels_[n] - 1);
    const double *beta = coef_.data() + cell * F_;
    const double x0 = kova_mat_get(X, n, 0) / scale_[cell * 2];
    const double x1 = kova_mat_get(X, n, 1) / scale_[cell * 2 + 1];
    double c = 0.0;
    for (int f = 0; f < F_; f++)
      c += beta[f] * std::pow(x0, exps_[2 * f]) * std::pow(x1, exps_[2 * f + 1]);
    C[n] = c;
  }
}
