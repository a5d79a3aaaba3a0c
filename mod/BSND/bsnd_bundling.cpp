// Stochastic-grid bundling for Bermudan basket options.
#include "mod/BSND/bsnd_bundling.h"

#include <cmath>
#include <ctime>
#include <memory>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/exposures.h"
#include "common/math/utilities/clustering.h"
#include "common/math/utilities/sample_error.h"
#include "common/memory_budget.h"
#include "kova/kova_bs.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

namespace {

struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
struct RngFree {
  void operator()(KovaRng *g) const { kova_rng_free(&g); }
};
using MatPtr = std::unique_ptr<KovaMat, MatFree>;
using VectPtr = std::unique_ptr<KovaVect, VectFree>;

// Reduced states of the reduced-state bundling: the row means.
void arithmeticMean(const KovaMat *X, KovaVect *out) {
  for (int i = 0; i < X->m; i++) {
    double s = 0.0;
    for (int j = 0; j < X->n; j++) s += kova_mat_get(X, i, j);
    out->array[i] = s / X->n;
  }
}
void geometricMean(const KovaMat *X, KovaVect *out) {
  for (int i = 0; i < X->m; i++) {
    double p = 1.0;
    for (int j = 0; j < X->n; j++) p *= kova_mat_get(X, i, j);
    out->array[i] = std::pow(p, 1.0 / X->n);
  }
}

// Everything one run needs, passed along instead of file-level state.
class Bundling {
 public:
  Bundling(const BsndInputs &m, double T, double K, bool call, bool arithmetic,
           const BsndBundlingSettings &s)
      : m_(m), T_(T), K_(K), call_(call), arithmetic_(arithmetic), s_(s), d_(m.d), N_(s.dates) {}

  int run(BsndBundlingResult *res);

 private:
  const BsndInputs &m_;
  double T_, K_;
  bool call_, arithmetic_;
  const BsndBundlingSettings &s_;
  int d_, N_;
  int bundles_ = 0, depth_ = 0;
  unsigned long seed_ = 0;
  std::unique_ptr<KovaRng, RngFree> rng_;
  MatPtr chol_;                    // lower factor of the covariance (d > 1)
  std::vector<double> t_;          // grid t_0 .. t_N
  std::vector<MatPtr> paths_;      // N + 1 matrices, M x d
  std::vector<double> coef_;       // [bundle][date - 1][P]
  std::vector<double> centroids_;  // k-means: [date - 1][bundle][d]
  std::vector<int> labels_;
  std::vector<std::vector<int>> members_;

  double mean_of(const KovaMat *X, int row) const {
    if (arithmetic_) {
      double s = 0.0;
      for (int j = 0; j < d_; j++) s += kova_mat_get(X, row, j);
      return s / d_;
    }
    double p = 1.0;
    for (int j = 0; j < d_; j++) p *= kova_mat_get(X, row, j);
    return std::pow(p, 1.0 / d_);
  }
  double exercise(double mean) const {
    const double v = call_ ? mean - K_ : K_ - mean;
    return v > 0.0 ? v : 0.0;
  }
  // A lower bound of the value of holding the option at row `row` of X with
  // tau years left: for the arithmetic mean the option on the mean's
  // forward (Jensen), for the geometric mean its European price (the mean is
  // log-normal). The policy never exercises below it: the regressions'
  // error would otherwise exercise calls without dividends early.
  double floor_at(const KovaMat *X, int row, double tau) const {
    const int d = d_;
    const double r = m_.r;
    if (arithmetic_) {
      double fwd = 0.0;
      for (int j = 0; j < d; j++) fwd += kova_mat_get(X, row, j) * std::exp(-m_.q[j] * tau);
      fwd /= d;
      const double dK = K_ * std::exp(-r * tau), v = call_ ? fwd - dK : dK - fwd;
      return v > 0.0 ? v : 0.0;
    }
    return geometric_value(X, row, tau);
  }
  // The European call or put on the geometric mean of row `row` of X with
  // tau years left (its payoff at tau <= 0): the mean is log-normal. It is
  // the control variate of both estimators, taken at each path's stopping
  // date (its discounted value is a martingale).
  double geometric_value(const KovaMat *X, int row, double tau) const {
    const int d = d_;
    const double r = m_.r;
    double logG = 0.0, drift = 0.0, var = 0.0;
    for (int j = 0; j < d; j++) {
      logG += std::log(kova_mat_get(X, row, j));
      drift += m_.q[j] + 0.5 * m_.sigma[j] * m_.sigma[j];
      for (int l = 0; l < d; l++) var += m_.sigma[j] * m_.sigma[l] * (j == l ? 1.0 : m_.rho);
    }
    logG /= d;
    drift /= d;
    var = (var > 0.0 ? var : 0.0) / (static_cast<double>(d) * d);
    const double G = std::exp(logG), q = drift - 0.5 * var;
    if (!(var * tau > 1e-24)) {
      const double fwd = G * std::exp(-q * (tau > 0.0 ? tau : 0.0));
      const double dK = K_ * std::exp(-r * (tau > 0.0 ? tau : 0.0));
      const double v = call_ ? fwd - dK : dK - fwd;
      return v > 0.0 ? v : 0.0;
    }
    return kova_bs_call_put(call_ ? 1 : 0, G, K_, tau, r, q, std::sqrt(var));
  }
  // The mean of y corrected by the control z of known mean z0 (regression
  // coefficient from the same paths).
  static double controlled_mean(const std::vector<double> &y, const std::vector<double> &z,
                                double z0) {
    const double n = static_cast<double>(y.size());
    double sy = 0.0, sz = 0.0, szz = 0.0, syz = 0.0;
    for (size_t i = 0; i < y.size(); i++) {
      sy += y[i];
      sz += z[i];
      szz += z[i] * z[i];
      syz += y[i] * z[i];
    }
    const double my = sy / n, mz = sz / n, vz = szz / n - mz * mz, cyz = syz / n - my * mz;
    if (!(vz > 1e-14 * (szz / n + 1e-300))) return my;
    return my - cyz / vz * (mz - z0);
  }
  // The discounted control at each path's stopping date.
  std::vector<double> stopped_controls(const std::vector<int> &stop) const {
    std::vector<double> z(stop.size());
    for (size_t n = 0; n < stop.size(); n++) {
      const int i = stop[n];
      z[n] = std::exp(-m_.r * (t_[i] - t_[0])) *
             geometric_value(paths_[i].get(), static_cast<int>(n), T_ - t_[i]);
    }
    return z;
  }
  double *coef(int bundle, int date) {
    const int P = s_.order;
    return coef_.data() + (static_cast<size_t>(bundle) * (N_ - 1) + (date - 1)) * P;
  }
  void trajectories(long M);
  int cluster(int date, bool stored);
  int regress(int date, const std::vector<double> &V, std::vector<double> &C);
  void continuation(int date, std::vector<double> &C);
  void exposures(const std::vector<double> &V, int i, std::vector<double> &epe,
                 std::vector<double> &ene) const;
  int check_settings();
  int factor_covariance();
  int prepare(BsndBundlingResult *res);
  int calibrate(BsndBundlingResult *res, std::vector<double> &V, std::vector<int> &stop,
                std::vector<double> &C);
  int direct_estimate(BsndBundlingResult *res, const std::vector<double> &V,
                      const std::vector<int> &stop, std::vector<double> &C);
  int path_estimate(BsndBundlingResult *res, std::vector<double> &C);
};

void Bundling::trajectories(long M) {
  const int N = N_, d = d_;
  for (int i = 0; i <= N; i++) kova_mat_resize(paths_[i].get(), static_cast<int>(M), d);
  for (long n = 0; n < M; n++)
    for (int j = 0; j < d; j++) kova_mat_set(paths_[0].get(), static_cast<int>(n), j, m_.spot[j]);
  std::vector<double> drift(d), x(d);
  for (int j = 0; j < d; j++) drift[j] = m_.r - m_.q[j] - 0.5 * m_.sigma[j] * m_.sigma[j];
  if (d == 1) {
    // One matrix of draws for every path (row n = path n).
    MatPtr Z(kova_mat_create(static_cast<int>(M), N + 1));
    kova_mat_rng_normal(Z.get(), static_cast<int>(M), N + 1, rng_.get());
    for (long n = 0; n < M; n++) {
      double lx = std::log(m_.spot[0]);
      for (int i = 1; i <= N; i++) {
        const double dt = t_[i] - t_[i - 1];
        lx += m_.sigma[0] * std::sqrt(dt) * kova_mat_get(Z.get(), static_cast<int>(n), i) +
              drift[0] * dt;
        kova_mat_set(paths_[i].get(), static_cast<int>(n), 0, std::exp(lx));
      }
    }
    return;
  }
  MatPtr Z(kova_mat_create(d, N + 1));
  const KovaMat *L = chol_.get();
  for (long n = 0; n < M; n++) {
    kova_mat_rng_normal(Z.get(), d, N + 1, rng_.get());
    for (int j = 0; j < d; j++) x[j] = std::log(m_.spot[j]);
    for (int i = 1; i <= N; i++) {
      const double dt = t_[i] - t_[i - 1], sq = std::sqrt(dt);
      for (int j = 0; j < d; j++) {
        double w = 0.0;
        for (int k = 0; k <= j; k++) w += kova_mat_get(L, j, k) * kova_mat_get(Z.get(), k, i);
        x[j] += drift[j] * dt + sq * w;
        kova_mat_set(paths_[i].get(), static_cast<int>(n), j, std::exp(x[j]));
      }
    }
  }
}

// Labels 1..bundles of the points of date (in labels_) and the member lists.
// stored: k-means assigns to the centroids kept for the date. 0 or -1.
int Bundling::cluster(int date, bool stored) {
  const KovaMat *pts = paths_[date].get();
  const int M = pts->m;
  labels_.assign(M, 0);
  int status = 0;
  if (s_.rule == BSND_CLUSTER_REDUCED) {
    status = recursiveBifurcationRSS(pts, depth_, labels_.data(),
                                     arithmetic_ ? arithmeticMean : geometricMean);
  } else if (s_.rule == BSND_CLUSTER_BIFURCATION) {
    status = recursiveBifurcation(pts, depth_, labels_.data());
  } else {
    KmeansModel km{nullptr, nullptr, 0, nullptr};
    double *stored_c = centroids_.data() + static_cast<size_t>(date - 1) * bundles_ * d_;
    if (stored) {
      status = kmeans(pts->array, M, d_, bundles_, labels_.data(), &km, stored_c, 1, rng_.get());
    } else {
      status = kmeans(pts->array, M, d_, bundles_, labels_.data(), &km, nullptr, 100, rng_.get());
      if (status == 0)
        for (int k = 0; k < bundles_ * d_; k++) stored_c[k] = km.centroids[k];
    }
    freeModel_kmeans(&km);
  }
  if (status != 0) return -1;
  members_.assign(bundles_, {});
  for (int n = 0; n < M; n++) {
    const int b = labels_[n];
    if (b < 1 || b > bundles_) return -1;
    members_[b - 1].push_back(n);
  }
  return 0;
}

// Fits V on the regression functions inside each bundle of date and stores
// the coefficients; C receives the fitted values. A bundle without members
// takes the fit over all the paths of the date. 0, or an error index.
int Bundling::regress(int date, const std::vector<double> &V, std::vector<double> &C) {
  const int P = s_.order;
  const KovaMat *X = paths_[date].get();
  bool global_done = false;
  std::vector<double> global(P, 0.0);
  for (int b = 0; b < bundles_; b++) {
    const std::vector<int> &mem = members_[b];
    std::vector<int> all;
    const std::vector<int> *rows = &mem;
    if (mem.empty()) {
      if (global_done) {
        std::copy(global.begin(), global.end(), coef(b, date));
        continue;
      }
      all.resize(X->m);
      for (int n = 0; n < X->m; n++) all[n] = n;
      rows = &all;
    }
    const int count = static_cast<int>(rows->size());
    MatPtr A(kova_mat_create(count, P));
    VectPtr y(kova_vect_create(count));
    if (A == nullptr || y == nullptr) return MEMORY_ALLOCATION_FAILURE;
    for (int r = 0; r < count; r++) {
      const int n = (*rows)[r];
      const double mean = mean_of(X, n);
      double p = 1.0;
      for (int k = 0; k < P; k++) {
        kova_mat_set(A.get(), r, k, p);
        p *= mean;
      }
      y->array[r] = V[n];
    }
    if (kova_mat_ls(A.get(), y.get()) != 0) {
      Fprintf(0, "The regression of a bundle failed\n");
      return COMPUTATION_FAILED;
    }
    double *beta = coef(b, date);
    for (int k = 0; k < P; k++) beta[k] = y->array[k];
    if (mem.empty()) {
      global.assign(beta, beta + P);
      global_done = true;
    }
  }
  continuation(date, C);
  return 0;
}

// C := the continuation estimates of the paths of date from the stored
// coefficients of their bundles (labels_ of the date).
void Bundling::continuation(int date, std::vector<double> &C) {
  const int P = s_.order;
  const KovaMat *X = paths_[date].get();
  C.assign(X->m, 0.0);
  for (int n = 0; n < X->m; n++) {
    const double *beta = coef(labels_[n] - 1, date);
    const double mean = mean_of(X, n);
    double p = 1.0, c = 0.0;
    for (int k = 0; k < P; k++) {
      c += beta[k] * p;
      p *= mean;
    }
    C[n] = c;
  }
}

void Bundling::exposures(const std::vector<double> &V, int i, std::vector<double> &epe,
                         std::vector<double> &ene) const {
  if (!s_.exposures) return;
  getExposures(V, nullptr, i, std::exp(-m_.r * (t_[i] - t_[0])), &epe[i], &ene[i]);
}

// The dates, the paths, the approximation order, the number of clusters and
// the generator refused when they cannot serve, the clustering rule's bundle
// count and depth set. 0 or an error index after a message.
int Bundling::check_settings() {
  const int N = N_, d = d_, P = s_.order;
  if (d < 1) {
    Fprintf(0, "The method needs at least 1 asset, the model has %d\n", d);
    return COMPUTATION_FAILED;
  }
  if (N < 2) {
    Fprintf(0, "The method needs at least 2 exercise dates\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (s_.calibration < 1 || s_.replication < 1 || s_.calibration > 1000000000L ||
      s_.replication > 1000000000L || P < 1 || s_.clusters < 1) {
    Fprintf(0,
            "The numbers of paths, the approximation order and the number of clusters must be "
            "at least 1\n");
    return COMPUTATION_FAILED;
  }
  if (s_.generator < 0 || s_.generator > KOVA_RNG_MERSENNE_RANDOM_SEED) return COMPUTATION_FAILED;
  bundles_ = bsnd_bundle_count(s_.rule, s_.clusters, d);
  if (bundles_ == 0) {
    Fprintf(0, "Unknown clustering method\n");
    return COMPUTATION_FAILED;
  }
  if (s_.rule == BSND_CLUSTER_BIFURCATION)
    depth_ = static_cast<int>(std::log(static_cast<double>(bundles_)) / (d * std::log(2.0)) + 1e-9);
  if (s_.rule == BSND_CLUSTER_REDUCED)
    depth_ = static_cast<int>(std::log(static_cast<double>(bundles_)) / std::log(2.0) + 1e-9);
  if (s_.rule != BSND_CLUSTER_KMEANS && depth_ < 1) {
    Fprintf(0, "Too few clusters for this clustering method: it needs at least %d\n",
            s_.rule == BSND_CLUSTER_BIFURCATION ? 1 << (d < 30 ? d : 30) : 2);
    return COMPUTATION_FAILED;
  }
  if (s_.rule == BSND_CLUSTER_KMEANS && (bundles_ > s_.calibration || bundles_ > s_.replication)) {
    Fprintf(0, "More clusters than paths\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// The lower Cholesky factor of the assets' covariance (several assets): 0,
// or an error index after a message for a correlation outside its range or
// a covariance that is not positive definite.
int Bundling::factor_covariance() {
  const int d = d_;
  if (d <= 1) return 0;
  const double rho = m_.rho;
  if (!(rho <= 1.0 && rho >= -1.0 && rho >= -1.0 / (d - 1))) {
    Fprintf(0, "\nIt is not a correct correlation value\n");
    return COMPUTATION_FAILED;
  }
  chol_.reset(kova_mat_create(d, d));
  if (chol_ == nullptr) return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < d; i++)
    for (int j = 0; j < d; j++)
      kova_mat_set(chol_.get(), i, j, m_.sigma[i] * m_.sigma[j] * (i == j ? 1.0 : rho));
  // A correlation at the bound (-1/(d - 1) or 1) leaves a zero pivot that
  // rounding may turn into a tiny positive one.
  bool singular = kova_mat_chol(chol_.get()) != 0;
  for (int i = 0; i < d && !singular; i++)
    singular = !(kova_mat_get(chol_.get(), i, i) > 1e-7 * m_.sigma[i]);
  if (singular) {
    Fprintf(0, "The covariance matrix of the assets is not positive definite\n");
    return NON_DEFINITE_MATRIX;
  }
  return 0;
}

// The storage reserved, the generator seeded, the dates, the exposure
// series, the path matrices, the coefficients and the centroids sized. 0 or
// MEMORY_ALLOCATION_FAILURE.
int Bundling::prepare(BsndBundlingResult *res) {
  const int N = N_, d = d_, P = s_.order;
  // Storage: the paths of the larger pass, the coefficients and centroids.
  const long M = s_.calibration > s_.replication ? s_.calibration : s_.replication;
  quorvel_reserve(
      quorvel_size_product({N + 1LL, M, d + 4LL, static_cast<long long>(sizeof(double))}) +
      quorvel_size_product({bundles_, N - 1LL, P + d, static_cast<long long>(sizeof(double))}));

  const time_t clock = std::time(nullptr);
  const int gen = s_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED ? KOVA_RNG_MERSENNE : s_.generator;
  seed_ = s_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED ? static_cast<unsigned long>(clock) : 0UL;
  seed_ += s_.seed_offset;
  rng_.reset(kova_rng_create(gen));
  if (rng_ == nullptr) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng_.get(), seed_);

  t_.resize(N + 1);
  for (int i = 0; i <= N; i++) t_[i] = i * (T_ / N);
  res->dates = t_;
  if (s_.exposures) {
    res->epe1.assign(N + 1, 0.0);
    res->ene1.assign(N + 1, 0.0);
    res->epe2.assign(N + 1, 0.0);
    res->ene2.assign(N + 1, 0.0);
  }
  paths_.clear();
  for (int i = 0; i <= N; i++) {
    paths_.emplace_back(kova_mat_new());
    if (paths_.back() == nullptr) return MEMORY_ALLOCATION_FAILURE;
  }
  coef_.assign(static_cast<size_t>(bundles_) * (N - 1) * P, 0.0);
  if (s_.rule == BSND_CLUSTER_KMEANS)
    centroids_.assign(static_cast<size_t>(N - 1) * bundles_ * d, 0.0);
  return 0;
}

// Calibration pass: backward from maturity, the paths bundled and each
// bundle's continuation regressed at every date; V ends as the cash flows at
// t_1 and stop as each path's exercise date. 0 or an error index.
int Bundling::calibrate(BsndBundlingResult *res, std::vector<double> &V, std::vector<int> &stop,
                        std::vector<double> &C) {
  const int N = N_;
  const long M1 = s_.calibration;
  trajectories(M1);
  V.assign(M1, 0.0);
  stop.assign(M1, N);
  for (long n = 0; n < M1; n++) V[n] = exercise(mean_of(paths_[N].get(), static_cast<int>(n)));
  exposures(V, N, res->epe1, res->ene1);
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-m_.r * (t_[i + 1] - t_[i]));
    for (double &v : V) v *= disc;
    if (cluster(i, false) != 0) {
      Fprintf(0, "The clustering of the paths failed\n");
      return COMPUTATION_FAILED;
    }
    if (const int st = regress(i, V, C); st != 0) return st;
    if (s_.american) {
      for (long n = 0; n < M1; n++) {
        const double e = exercise(mean_of(paths_[i].get(), static_cast<int>(n)));
        if (e > C[n] && e >= floor_at(paths_[i].get(), static_cast<int>(n), T_ - t_[i])) {
          V[n] = e;
          stop[n] = i;
        }
      }
    }
    exposures(V, i, res->epe1, res->ene1);
  }
  {
    const double disc = std::exp(-m_.r * (t_[1] - t_[0]));
    std::vector<double> V0(V);
    for (double &v : V0) v *= disc;
    exposures(V0, 0, res->epe1, res->ene1);
  }
  return 0;
}

// Direct estimator: the continuation estimates of t_1, discounted, against
// immediate exercise, corrected by the control variate over the
// calibration's cash flows V stopped at stop. 0 or COMPUTATION_FAILED.
int Bundling::direct_estimate(BsndBundlingResult *res, const std::vector<double> &V,
                              const std::vector<int> &stop, std::vector<double> &C) {
  const long M1 = s_.calibration;
  if (cluster(1, true) != 0) {
    Fprintf(0, "The clustering of the paths failed\n");
    return COMPUTATION_FAILED;
  }
  continuation(1, C);
  double sum = 0.0;
  for (double c : C) sum += c;
  const double h0 = exercise(mean_of(paths_[0].get(), 0));
  double direct = std::exp(-m_.r * (t_[1] - t_[0])) * sum / M1;
  // The control variate corrects the direct estimator by the error of the
  // control's mean over the same paths' cash flows.
  {
    const double disc1 = std::exp(-m_.r * (t_[1] - t_[0]));
    std::vector<double> Y(M1);
    for (long n = 0; n < M1; n++) Y[n] = disc1 * V[n];
    double mean_y = 0.0;
    for (double y : Y) mean_y += y;
    mean_y /= static_cast<double>(M1);
    const double z0 = geometric_value(paths_[0].get(), 0, T_);
    const std::vector<double> z = stopped_controls(stop);
    direct += controlled_mean(Y, z, z0) - mean_y;
    // The continuation estimates are least-squares fits, with a constant in
    // every bundle, of the paths' values: their mean is about the cash
    // flows' mean, whose noise they carry (their own spread across the paths
    // is smoothed, far below it). The standard error is therefore that of
    // the controlled mean of the cash flows Y.
    double sy = 0.0, sz = 0.0, syy = 0.0, syz = 0.0, szz = 0.0;
    for (long n = 0; n < M1; n++) {
      sy += Y[n];
      sz += z[n];
      syy += Y[n] * Y[n];
      syz += Y[n] * z[n];
      szz += z[n] * z[n];
    }
    const double Nd = static_cast<double>(M1), mz = sz / Nd;
    res->direct_error = control_variate_error(sy, sz, syy, syz, szz, Nd,
                                              szz / Nd - mz * mz > 1e-14 * (szz / Nd + 1e-300));
  }
  res->direct = h0 > direct && h0 >= floor_at(paths_[0].get(), 0, T_) ? h0 : direct;
  if (res->direct == h0 && h0 > direct) res->direct_error = 0.0;
  return 0;
}

// Path estimator: the calibrated policy on a second set of paths, drawn
// from the same seed. 0 or COMPUTATION_FAILED.
int Bundling::path_estimate(BsndBundlingResult *res, std::vector<double> &C) {
  const int N = N_;
  const long M2 = s_.replication;
  kova_rng_sseed(rng_.get(), seed_);
  trajectories(M2);
  std::vector<double> V(M2, 0.0);
  std::vector<int> stop(M2, N);
  for (long n = 0; n < M2; n++) V[n] = exercise(mean_of(paths_[N].get(), static_cast<int>(n)));
  exposures(V, N, res->epe2, res->ene2);
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-m_.r * (t_[i + 1] - t_[i]));
    for (double &v : V) v *= disc;
    if (cluster(i, true) != 0) {
      Fprintf(0, "The clustering of the paths failed\n");
      return COMPUTATION_FAILED;
    }
    continuation(i, C);
    if (s_.american) {
      for (long n = 0; n < M2; n++) {
        const double e = exercise(mean_of(paths_[i].get(), static_cast<int>(n)));
        if (e > C[n] && e >= floor_at(paths_[i].get(), static_cast<int>(n), T_ - t_[i])) {
          V[n] = e;
          stop[n] = i;
        }
      }
    }
    exposures(V, i, res->epe2, res->ene2);
  }
  const double disc = std::exp(-m_.r * (t_[1] - t_[0]));
  for (double &v : V) v *= disc;
  exposures(V, 0, res->epe2, res->ene2);
  res->path = controlled_mean(V, stopped_controls(stop), geometric_value(paths_[0].get(), 0, T_));
  return 0;
}

int Bundling::run(BsndBundlingResult *res) {
  if (const int err = check_settings()) return err;
  if (const int err = factor_covariance()) return err;
  if (const int err = prepare(res)) return err;
  std::vector<double> V, C;
  std::vector<int> stop;
  if (const int err = calibrate(res, V, stop, C)) return err;
  if (const int err = direct_estimate(res, V, stop, C)) return err;
  if (const int err = path_estimate(res, C)) return err;
  res->bundles = bundles_;
  return quorvel_finite({res->direct, res->path});
}

}  // namespace

int bsnd_bundle_count(int rule, int requested, int d) {
  if (requested < 1 || d < 1) return 0;
  const double lnB = std::log(static_cast<double>(requested));
  switch (rule) {
    case BSND_CLUSTER_KMEANS:
      return requested;
    case BSND_CLUSTER_BIFURCATION: {
      // The largest power of 2^d not above B; the small margin keeps exact
      // powers from rounding down.
      const int k = static_cast<int>(lnB / (d * std::log(2.0)) + 1e-9);
      return k * d > 30 ? 0 : 1 << (k * d);
    }
    case BSND_CLUSTER_REDUCED: {
      const int k = static_cast<int>(lnB / std::log(2.0) + 1e-9);
      return k > 30 ? 0 : 1 << k;
    }
    default:
      return 0;
  }
}

int bsnd_bundling(const BsndInputs &model, NumFunc_nd *payoff, double T, double K,
                  const BsndBundlingSettings &settings, BsndBundlingResult *result) {
  const auto f = payoff->Compute;
  const bool call = f == CallBasket_nd || f == CallGeom_nd;
  const bool arithmetic = f == CallBasket_nd || f == PutBasket_nd;
  return quorvel_guard([&] {
    Bundling run(model, T, K, call, arithmetic, settings);
    return run.run(result);
  });
}
