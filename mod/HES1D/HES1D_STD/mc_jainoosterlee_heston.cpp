// American calls and puts under Heston by stochastic-grid bundling. Each
// path carries the price S and the variance V; going backward over an even
// grid, the paths of every intermediate date are grouped into bundles in the
// (S, V) plane (k-means or recursive bifurcation), the discounted value of
// the next date is regressed inside each bundle on the monomials of the
// scaled S and V, and each path exercises where its payoff beats the fitted
// continuation. The direct estimator comes from the regressions of the first
// date; the path estimator follows the calibrated policy on a second path set
// drawn from the same seed.
//
// Every working value lives in the run's own object: nothing is shared with
// other methods.
#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <vector>

#include "common/error_msg.h"
#include "common/math/clustering.h"
#include "kova/kova_basis.h"
#include "kova/kova_linalg.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/BSND/bsnd_bundling.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"

namespace {

enum Param {
  NUMBER_OF_EXERCISE_DATES = 0,
  NUMBER_REPLICATION_CALIBRATION,
  NUMBER_REPLICATION,
  RANDOM_GENERATOR,
  APPROXIMATION_ORDER,
  CLUSTERING_METHOD,
  NUMBER_OF_CLUSTERS,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_long_var("Number Replication Calibration", QUORVEL_COUNTTYPE, 100000),
                  quorvel_long_var("Number Replication", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
                  quorvel_enum_var("Clustering Method", &QuorvelEnumclusteringMethod1, 2),
                  quorvel_int_var("Number of Clusters", QUORVEL_INTEGERTYPE, 8)});
static_assert(kParams.n == NPAR);

enum Result { RES_DIRECT = 0, RES_PATH = 1 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Direct Estimator"), quorvel_result("Path Estimator")});

int HES1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "MC_JainOosterlee1_ND";
  return 0;
}

// Fills A (rows x F) with the monomials of total degree at most g of the
// rows of X (two columns), each column of X divided by its largest value
// over the rows (1 where that is not positive, so that a column of zeros
// stays zero); scale receives the two divisors. The monomials are those of
// the canonical basis of that degree, in its order.
int regressMatMonos(KovaMat *A, const std::vector<int> &rows, const KovaMat *X, int g,
                    double scale[2]) {
  Hes1dBasisPtr basis(kova_basis_create_from_degree(0, g, 2));
  if (!basis) return MEMORY_ALLOCATION_FAILURE;
  const int F = basis->len_T;
  for (int j = 0; j < 2; j++) {
    double mx = 0.0;
    for (int n : rows) mx = std::max(mx, kova_mat_get(X, n, j));
    scale[j] = mx > 0.0 ? mx : 1.0;
  }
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

struct HestonBundlingInputs {
  double S0, V0, r, q, kappa, theta, xi, rho, T, K;
  bool call;
  int dates;
  long M1, M2;
  int generator, order, rule, clusters;
};

class HestonBundling {
 public:
  explicit HestonBundling(const HestonBundlingInputs &in) : in_(in), N_(in.dates) {}
  int run(double *direct, double *path, int *bundles);

 private:
  const HestonBundlingInputs &in_;
  int N_;
  int F_ = 1, bundles_ = 0, depth_ = 0;
  unsigned long seed_ = 0;
  KovaRng *rng_ = nullptr;
  std::vector<double> t_;
  std::vector<Hes1dMatPtr> paths_;  // N + 1 matrices, M x 2: (S, V)
  std::vector<double> coef_;        // [date - 1][bundle][F]
  std::vector<double> scale_;       // [date - 1][bundle][2]
  std::vector<double> centroids_;   // k-means: [date - 1][bundle][2]
  std::vector<int> labels_;
  std::vector<std::vector<int>> members_;
  std::vector<int> exps_;  // the exponents of the F monomials, [f][2]

  double exercise(double S) const {
    const double v = in_.call ? S - in_.K : in_.K - S;
    return v > 0.0 ? v : 0.0;
  }
  size_t at(int date, int bundle) const {
    return static_cast<size_t>(date - 1) * bundles_ + static_cast<size_t>(bundle);
  }
  void trajectories(long M);
  int cluster(int date, bool stored);
  int regress(int date, const std::vector<double> &V);
  void continuation(int date, std::vector<double> &C) const;
};

void HestonBundling::trajectories(long M) {
  const int N = N_;
  const double L10 = in_.rho, L11 = std::sqrt(1.0 - in_.rho * in_.rho);
  for (int i = 0; i <= N; i++) kova_mat_resize(paths_[i].get(), static_cast<int>(M), 2);
  Hes1dMatPtr Z(kova_mat_new());
  const double drift_v = in_.kappa * in_.theta - 0.5 * in_.xi * in_.xi;
  for (long n = 0; n < M; n++) {
    const int row = static_cast<int>(n);
    kova_mat_rng_normal(Z.get(), 2, N + 1, rng_);
    double x = std::log(in_.S0), v = in_.V0;
    kova_mat_set(paths_[0].get(), row, 0, in_.S0);
    kova_mat_set(paths_[0].get(), row, 1, in_.V0);
    for (int i = 1; i <= N; i++) {
      const double dt = t_[i] - t_[i - 1];
      const double z0 = kova_mat_get(Z.get(), 0, i), z1 = kova_mat_get(Z.get(), 1, i);
      const double wS = z0, wV = L10 * z0 + L11 * z1;
      x += (in_.r - in_.q - 0.5 * v) * dt + std::sqrt(std::fabs(v) * dt) * wS;
      // Drift-implicit step of sqrt(V): the positive root of
      // c y^2 - a y - ((kappa theta - xi^2/2) dt + v) = 0. Where the Feller
      // condition fails the discriminant can be negative for a small v: it
      // is floored at 0.
      const double a = in_.xi * std::sqrt(dt) * wV, c = 1.0 + in_.kappa * dt;
      const double disc = std::max(0.0, a * a + 4.0 * c * (drift_v * dt + v));
      const double y = (a + std::sqrt(disc)) / (2.0 * c);
      v = y * y;
      kova_mat_set(paths_[i].get(), row, 0, std::exp(x));
      kova_mat_set(paths_[i].get(), row, 1, v);
    }
  }
}

int HestonBundling::cluster(int date, bool stored) {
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
  if (status != 0) return -1;
  members_.assign(bundles_, {});
  for (int n = 0; n < M; n++) {
    const int b = labels_[n];
    if (b < 1 || b > bundles_) return -1;
    members_[b - 1].push_back(n);
  }
  return 0;
}

// Fits V inside each bundle of date; a bundle without members takes the
// fit over every path of the date.
int HestonBundling::regress(int date, const std::vector<double> &V) {
  const KovaMat *X = paths_[date].get();
  std::vector<int> all;
  Hes1dMatPtr A(kova_mat_new());
  Hes1dVectPtr y(kova_vect_new());
  if (!A || !y) return MEMORY_ALLOCATION_FAILURE;
  for (int b = 0; b < bundles_; b++) {
    const std::vector<int> *rows = &members_[b];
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
    if (kova_mat_ls(A.get(), y.get()) != 0 || y->size < F_) {
      Fprintf(0, "The regression of a bundle failed\n");
      return COMPUTATION_FAILED;
    }
    std::copy(y->array, y->array + F_, coef_.data() + at(date, b) * F_);
  }
  return 0;
}

void HestonBundling::continuation(int date, std::vector<double> &C) const {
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

int HestonBundling::run(double *direct, double *path, int *bundles) {
  const int N = N_;
  if (!(in_.rho >= -1.0 && in_.rho <= 1.0)) {
    Fprintf(0, "\nIt is not a correct correlation value\n");
    return COMPUTATION_FAILED;
  }
  if (std::fabs(in_.rho) == 1.0) {
    Fprintf(0, "The correlation matrix of the price and the variance is singular\n");
    return NON_DEFINITE_MATRIX;
  }
  if (N < 2) {
    Fprintf(0, "The method needs at least 2 exercise dates\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (in_.M1 < 1 || in_.M2 < 1 || in_.M1 > INT_MAX || in_.M2 > INT_MAX || in_.order < 1 ||
      in_.clusters < 1) {
    Fprintf(0,
            "The numbers of paths, the approximation order and the number of clusters must be "
            "at least 1\n");
    return COMPUTATION_FAILED;
  }
  if (in_.generator < 0 || in_.generator > KOVA_RNG_MERSENNE_RANDOM_SEED) return COMPUTATION_FAILED;
  bundles_ = bsnd_bundle_count(in_.rule, in_.clusters, 2);
  if (bundles_ == 0 || (in_.rule != BSND_CLUSTER_KMEANS && in_.rule != BSND_CLUSTER_BIFURCATION)) {
    Fprintf(0, "Unknown clustering method\n");
    return COMPUTATION_FAILED;
  }
  if (in_.rule == BSND_CLUSTER_BIFURCATION) {
    depth_ =
        static_cast<int>(std::log(static_cast<double>(bundles_)) / (2.0 * std::log(2.0)) + 1e-9);
    if (depth_ < 1) {
      Fprintf(0, "Too few clusters for this clustering method: it needs at least 4\n");
      return COMPUTATION_FAILED;
    }
  }
  if (in_.rule == BSND_CLUSTER_KMEANS && (bundles_ > in_.M1 || bundles_ > in_.M2)) {
    Fprintf(0, "More clusters than paths\n");
    return COMPUTATION_FAILED;
  }
  {
    Hes1dBasisPtr basis(kova_basis_create_from_degree(0, in_.order - 1, 2));
    if (!basis) return MEMORY_ALLOCATION_FAILURE;
    F_ = basis->len_T;
    exps_.resize(2 * F_);
    for (int f = 0; f < F_; f++)
      for (int j = 0; j < 2; j++) exps_[2 * f + j] = kova_mat_int_get(basis->T, f, j);
  }
  const long M = std::max(in_.M1, in_.M2);
  quorvel_reserve(quorvel_size_sum(quorvel_size_product({N + 1LL, M, 5LL, 8LL}),
                                   quorvel_size_product({bundles_, N - 1LL, F_ + 4LL, 8LL})));

  const int gen =
      in_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED ? KOVA_RNG_MERSENNE : in_.generator;
  seed_ = in_.generator == KOVA_RNG_MERSENNE_RANDOM_SEED
              ? static_cast<unsigned long>(std::time(nullptr))
              : 0UL;
  struct RngOwner {
    KovaRng *&g;
    ~RngOwner() { kova_rng_free(&g); }
  } owner{rng_};
  rng_ = kova_rng_create(gen);
  if (rng_ == nullptr) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng_, seed_);

  t_.resize(N + 1);
  for (int i = 0; i <= N; i++) t_[i] = i * (in_.T / N);
  for (int i = 0; i <= N; i++) {
    paths_.emplace_back(kova_mat_new());
    if (!paths_.back()) return MEMORY_ALLOCATION_FAILURE;
  }
  coef_.assign(static_cast<size_t>(N - 1) * bundles_ * F_, 0.0);
  scale_.assign(static_cast<size_t>(N - 1) * bundles_ * 2, 1.0);
  if (in_.rule == BSND_CLUSTER_KMEANS)
    centroids_.assign(static_cast<size_t>(N - 1) * bundles_ * 2, 0.0);

  auto clustered = [&](int date, bool stored) {
    if (cluster(date, stored) == 0) return 0;
    Fprintf(0, "The clustering of the paths failed\n");
    return static_cast<int>(COMPUTATION_FAILED);
  };

  // Calibration pass.
  const long M1 = in_.M1;
  trajectories(M1);
  std::vector<double> V(M1), C;
  for (long n = 0; n < M1; n++)
    V[n] = exercise(kova_mat_get(paths_[N].get(), static_cast<int>(n), 0));
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-in_.r * (t_[i + 1] - t_[i]));
    for (double &v : V) v *= disc;
    if (const int st = clustered(i, false)) return st;
    if (const int st = regress(i, V)) return st;
    continuation(i, C);
    for (long n = 0; n < M1; n++) {
      const double e = exercise(kova_mat_get(paths_[i].get(), static_cast<int>(n), 0));
      if (e > C[n]) V[n] = e;
    }
  }
  // Direct estimator: the continuation estimates of t_1, discounted, against
  // immediate exercise.
  if (const int st = clustered(1, true)) return st;
  continuation(1, C);
  double sum = 0.0;
  for (double c : C) sum += c;
  const double h0 = exercise(in_.S0);
  const double d = std::exp(-in_.r * (t_[1] - t_[0])) * sum / M1;
  const double dir = std::max(h0, d);

  // Path estimator on a second set drawn from the same seed.
  const long M2 = in_.M2;
  kova_rng_sseed(rng_, seed_);
  trajectories(M2);
  V.assign(M2, 0.0);
  for (long n = 0; n < M2; n++)
    V[n] = exercise(kova_mat_get(paths_[N].get(), static_cast<int>(n), 0));
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-in_.r * (t_[i + 1] - t_[i]));
    for (double &v : V) v *= disc;
    if (const int st = clustered(i, true)) return st;
    continuation(i, C);
    for (long n = 0; n < M2; n++) {
      const double e = exercise(kova_mat_get(paths_[i].get(), static_cast<int>(n), 0));
      if (e > C[n]) V[n] = e;
    }
  }
  const double disc0 = std::exp(-in_.r * (t_[1] - t_[0]));
  sum = 0.0;
  for (double v : V) sum += v * disc0;
  const double pth = sum / M2;
  if (const int st = quorvel_finite({dir, pth})) return st;
  *direct = dir;
  *path = pth;
  if (bundles != nullptr) *bundles = bundles_;
  return 0;
}

}  // namespace

int MCJainOosterlee(double S0, NumFunc_1 *payoff, double T, double K, double r, double q, double V0,
                    double kappa, double theta, double xi, double rho, int N, long M1, long M2,
                    int generator, int P, int rule, int B, double *direct, double *path,
                    int *bundles) {
  const HestonBundlingInputs in{
      S0, V0, r,  q,         kappa, theta, xi, rho, T, K, payoff->Compute == Call,
      N,  M1, M2, generator, P,     rule,  B};
  return quorvel_guard([&] {
    HestonBundling run(in);
    return run.run(direct, path, bundles);
  });
}

int CALC_HES1D_STD_MC_JainOosterlee_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  double direct = 0.0, path = 0.0;
  const int st = MCJainOosterlee(
      in.S, in.payoff, in.T, in.K(), in.r, in.q, in.V0, in.kappa, in.theta, in.sigma, in.rho,
      met->Par[NUMBER_OF_EXERCISE_DATES].Vvalue.V_INT,
      met->Par[NUMBER_REPLICATION_CALIBRATION].Vvalue.V_LONG,
      met->Par[NUMBER_REPLICATION].Vvalue.V_LONG, met->Par[RANDOM_GENERATOR].Vvalue.V_INT,
      met->Par[APPROXIMATION_ORDER].Vvalue.V_INT, met->Par[CLUSTERING_METHOD].Vvalue.V_INT,
      met->Par[NUMBER_OF_CLUSTERS].Vvalue.V_INT, &direct, &path, nullptr);
  if (st != 0) return st;
  met->Res[RES_DIRECT].Vvalue.V_DOUBLE = direct;
  met->Res[RES_PATH].Vvalue.V_DOUBLE = path;
  return 0;
}

int CHK_OPT_HES1D_STD_MC_JainOosterlee_Heston(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallAmer") == 0 || std::strcmp(opt->Name, "PutAmer") == 0) ? 0
                                                                                             : 1;
}

PricingMethod HES1D_STD_MC_JainOosterlee_Heston =
    quorvel_method("MC_JainOosterlee_Heston", kParams, CALC_HES1D_STD_MC_JainOosterlee_Heston,
                   kResults, CHK_OPT_HES1D_STD_MC_JainOosterlee_Heston, CHK_mc, HES1D_STD_Init);
