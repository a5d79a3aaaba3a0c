// Stochastic-grid bundling on Heston paths: what the American pricing and
// the counterparty adjustments of calls and puts share. Each path carries
// the price S and the variance V on the even grid t_i = i T/N; at a date the
// paths are grouped into bundles in the (S, V) plane (k-means or recursive
// bifurcation), and inside each bundle a value is regressed on the monomials
// of the scaled S and V. The runs themselves (the backward passes and what
// they estimate) belong to the methods.
#ifndef QUORVEL_MOD_HES1D_HES1D_BUNDLING_H
#define QUORVEL_MOD_HES1D_HES1D_BUNDLING_H

#include <memory>
#include <vector>

#include "common/record_builder.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "mod/HES1D/hes1d.h"

// Positions of the parameters of the bundling methods, and the parameters
// with their defaults.
enum HestonBundlingParam {
  HES_BUNDLING_EXERCISE_DATES = 0,
  HES_BUNDLING_CALIBRATION_PATHS,
  HES_BUNDLING_PATHS,
  HES_BUNDLING_GENERATOR,
  HES_BUNDLING_ORDER,
  HES_BUNDLING_CLUSTERING,
  HES_BUNDLING_CLUSTERS,
  HES_BUNDLING_NPAR
};
// The bundling parameters with the given defaults of "Number of Exercise
// Dates" and "Number of Clusters".
constexpr QuorvelVarList hes_bundling_params(int dates, int clusters) {
  return quorvel_list(
      {quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, dates),
       quorvel_long_var("Number Replication Calibration", QUORVEL_COUNTTYPE, 100000),
       quorvel_long_var("Number Replication", QUORVEL_COUNTTYPE, 200000),
       quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0),
       quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
       quorvel_enum_var("Clustering Method", &QuorvelEnumclusteringMethod1, 2),
       quorvel_int_var("Number of Clusters", QUORVEL_INTEGERTYPE, clusters)});
}
inline constexpr QuorvelVarList kHestonBundlingParams = hes_bundling_params(10, 8);
static_assert(kHestonBundlingParams.n == HES_BUNDLING_NPAR);
inline constexpr auto kHesBundlingDates =
    quorvel_param<int>(kHestonBundlingParams, HES_BUNDLING_EXERCISE_DATES, "Number of Exercise Dates");
inline constexpr auto kHesBundlingCalibrationPaths = quorvel_param<long>(
    kHestonBundlingParams, HES_BUNDLING_CALIBRATION_PATHS, "Number Replication Calibration");
inline constexpr auto kHesBundlingPaths =
    quorvel_param<long>(kHestonBundlingParams, HES_BUNDLING_PATHS, "Number Replication");
inline constexpr auto kHesBundlingGenerator =
    quorvel_param<int>(kHestonBundlingParams, HES_BUNDLING_GENERATOR, "Random Generator");
inline constexpr auto kHesBundlingOrder =
    quorvel_param<int>(kHestonBundlingParams, HES_BUNDLING_ORDER, "Approximation order");
inline constexpr auto kHesBundlingClustering =
    quorvel_param<int>(kHestonBundlingParams, HES_BUNDLING_CLUSTERING, "Clustering Method");
inline constexpr auto kHesBundlingClusters =
    quorvel_param<int>(kHestonBundlingParams, HES_BUNDLING_CLUSTERS, "Number of Clusters");

struct HestonBundlingInputs {
  double S0, V0, r, q, kappa, theta, xi, rho, T, K;
  bool call;
  int dates;  // N, periods of the grid
  long M1, M2;
  int generator;  // key of QuorvelEnumMCRNGs (7: clock seed)
  int order;      // regression on the monomials of total degree below order
  int rule;       // 1 k-means, 2 recursive bifurcation
  int clusters;   // requested number of bundles
  // Added to the generator's seed: independent runs of one setting draw
  // different paths.
  unsigned long seed_offset = 0;
};

// The method's settings with the model values of m, the maturity T, the
// strike K and the side (call or put); seed_offset 0.
inline HestonBundlingInputs hes1d_bundling_inputs(const HestonBundlingInputs &settings,
                                                  const Hes1dModelInputs &m, double T, double K,
                                                  bool call) {
  return {.S0 = m.S,
          .V0 = m.V0,
          .r = m.r,
          .q = m.q,
          .kappa = m.kappa,
          .theta = m.theta,
          .xi = m.sigma,
          .rho = m.rho,
          .T = T,
          .K = K,
          .call = call,
          .dates = settings.dates,
          .M1 = settings.M1,
          .M2 = settings.M2,
          .generator = settings.generator,
          .order = settings.order,
          .rule = settings.rule,
          .clusters = settings.clusters};
}

// Reads the parameters above from a method record into in.
void hes1d_bundling_settings(const PricingMethod *met, HestonBundlingInputs *in);

// 0 when N dates, the time to maturity T and both path counts (calibration
// M1, pricing M2) keep the bundler's simulation within the Monte Carlo work
// budget; else the refusal, naming method, of the first that does not. A
// path crosses each period in sub-steps of at most a hundredth of a year
// (so a path takes the larger of the dates and the hundredths of a year to
// maturity), each a step of the price and of the variance with its share of
// the bundling and the regressions (a maturity of a million years took 10^8
// steps a path).
int hes1d_bundling_work_check(const char *method, int N, double T, long M1, long M2);

// The error indices of the refusals of prepare: refused for an input the
// method cannot run with, singular for a correlation of +-1, few_dates for
// fewer periods than the method needs.
struct HestonBundlingCodes {
  int refused, singular, few_dates;
};

// Fills A (rows x F) with the monomials of total degree at most g of the
// rows of X (two columns), each column of X divided by its largest value
// over the rows (1 where that is not positive, so that a column of zeros
// stays zero); scale receives the two divisors. The monomials are those of
// the canonical basis of that degree, in its order.
int regressMatMonos(KovaMat *A, const std::vector<int> &rows, const KovaMat *X, int g,
                    double scale[2]);

class HestonBundler {
 public:
  explicit HestonBundler(const HestonBundlingInputs &in) : in_(in), N_(in.dates) {}
  ~HestonBundler();
  HestonBundler(const HestonBundler &) = delete;
  HestonBundler &operator=(const HestonBundler &) = delete;

  // Checks the inputs (after a message, an error index: codes for the
  // refusals, at least min_dates periods), reserves the working storage for
  // max(M1, M2) paths, creates and seeds the generator and sets the grid.
  // Throws what quorvel_reserve throws: run it under quorvel_guard.
  int prepare(int min_dates, HestonBundlingCodes codes);
  // Reseeds the generator with the seed of prepare, so that the next paths
  // repeat the first ones.
  void restart();
  // Simulates M paths (drift-implicit square-root step for V, log-Euler for
  // S) into the path store.
  void trajectories(long M);
  // Labels the paths of date (1 .. N - 1) with bundles: k-means afresh
  // (stored false: its centroids are kept for the date) or by the nearest
  // centroid kept (stored true), recursive bifurcation afresh in both cases.
  // Returns 0 or an error index after a message.
  int cluster(int date, bool stored);
  // Fits V (one value per path) inside each bundle of date; a bundle without
  // members takes the fit over every path of the date. Returns 0 or an error
  // index after a message.
  int regress(int date, const std::vector<double> &V);
  // Sets the regressor scale of each bundle of date from the maxima of its
  // current members (bundles without members keep theirs).
  void rescale(int date);
  // The fitted continuation value of every path of date.
  void continuation(int date, std::vector<double> &C) const;

  double exercise(double S) const {
    const double v = in_.call ? S - in_.K : in_.K - S;
    return v > 0.0 ? v : 0.0;
  }
  double spot(int date, long n) const;
  const std::vector<double> &grid() const { return t_; }
  int bundles() const { return bundles_; }

 private:
  struct MatFree {
    void operator()(KovaMat *m) const { kova_mat_free(&m); }
  };
  const HestonBundlingInputs &in_;
  int N_;
  int F_ = 1, bundles_ = 0, depth_ = 0;
  unsigned long seed_ = 0;
  KovaRng *rng_ = nullptr;
  std::vector<double> t_;
  std::vector<std::unique_ptr<KovaMat, MatFree>> paths_;  // N + 1 matrices, M x 2: (S, V)
  std::vector<double> coef_;                              // [date - 1][bundle][F]
  std::vector<double> scale_;                             // [date - 1][bundle][2]
  std::vector<double> centroids_;                         // k-means: [date - 1][bundle][2]
  std::vector<int> labels_;
  std::vector<std::vector<int>> members_;
  std::vector<int> exps_;  // the exponents of the F monomials, [f][2]

  size_t at(int date, int bundle) const {
    return static_cast<size_t>(date - 1) * bundles_ + static_cast<size_t>(bundle);
  }
};

#endif
