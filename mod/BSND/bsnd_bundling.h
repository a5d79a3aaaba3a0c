// Stochastic-grid bundling for Bermudan options on the arithmetic or the
// geometric mean of the assets of the N-dimensional Black-Scholes model.
//
// A calibration set of paths is simulated on the even grid t_i = i T/N;
// going backward, the paths of every intermediate date are grouped into
// bundles by their state (k-means, recursive bifurcation of the state space,
// or recursive bifurcation of the basket mean), the discounted value of the
// next date is regressed inside each bundle on powers of the basket mean,
// and the exercise decision is taken path by path; no path is exercised
// where the payoff is below a known lower bound of the continuation (the
// option on the forward of the arithmetic mean, the European option on the
// geometric mean). The direct estimator is built from the regressions of the
// first date; the path estimator follows the calibrated exercise policy on a
// second set of paths. Both carry the European option on the geometric mean,
// taken at each path's stopping date, as control variate. Optionally, the
// expected positive and negative exposures along the policy are recorded at
// every grid date of both passes.
#ifndef QUORVEL_MOD_BSND_BSND_BUNDLING_H
#define QUORVEL_MOD_BSND_BSND_BUNDLING_H

#include <vector>

#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/BSND/bsnd.h"

// Bundling rules ("Clustering Method").
enum BsndClusteringRule {
  BSND_CLUSTER_KMEANS = 1,
  BSND_CLUSTER_BIFURCATION = 2,
  BSND_CLUSTER_REDUCED = 3
};

struct BsndBundlingSettings {
  int dates = 10;             // N, time steps of the grid
  long calibration = 50000;   // M1, paths of the calibration pass
  long replication = 200000;  // M2, paths of the path-estimator pass
  int generator = 0;          // key of QuorvelEnumMCRNGs (7: clock seed)
  int order = 3;              // P, regression functions 1, m, ..., m^(P-1)
  int rule = BSND_CLUSTER_KMEANS;
  int clusters = 4;        // B, the requested number of bundles
  bool american = true;    // exercise test at the intermediate dates
  bool exposures = false;  // record the exposure profiles
  // Added to the generator's seed: independent runs of one setting draw
  // different paths.
  unsigned long seed_offset = 0;
};

// The parameters of the bundling methods on the Black-Scholes basket, in
// order, and the settings they give (the exercise flag and the exposures are
// the caller's).
enum BsndBundlingParam {
  BSND_BUNDLING_DATES = 0,
  BSND_BUNDLING_CALIBRATION,
  BSND_BUNDLING_REPLICATION,
  BSND_BUNDLING_GENERATOR,
  BSND_BUNDLING_ORDER,
  BSND_BUNDLING_CLUSTERING,
  BSND_BUNDLING_CLUSTERS,
  BSND_BUNDLING_NPAR
};
// The parameters with "calibration" paths for the bundles' regressions.
constexpr QuorvelVarList bsnd_bundling_param_list(long calibration) {
  return quorvel_list(
      {quorvel_int_var("Number of Exercise Dates", QUORVEL_INTEGERTYPE, 10),
       quorvel_long_var("Number Replication Calibration", QUORVEL_COUNTTYPE, calibration),
       quorvel_long_var("Number Replication", QUORVEL_COUNTTYPE, 200000),
       quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0),
       quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
       quorvel_enum_var("Clustering Method", &QuorvelEnumclusteringMethod, 1),
       quorvel_int_var("Number of Clusters", QUORVEL_INTEGERTYPE, 4)});
}
inline constexpr QuorvelVarList bsnd_bundling_params = bsnd_bundling_param_list(50000);
static_assert(bsnd_bundling_params.n == BSND_BUNDLING_NPAR);
// Slots of the list; the lists of other calibration defaults hold the same
// labels and types at the same positions.
inline constexpr auto kBsndBundlingDates =
    quorvel_param<int>(bsnd_bundling_params, BSND_BUNDLING_DATES, "Number of Exercise Dates");
inline constexpr auto kBsndBundlingCalibration = quorvel_param<long>(
    bsnd_bundling_params, BSND_BUNDLING_CALIBRATION, "Number Replication Calibration");
inline constexpr auto kBsndBundlingReplication =
    quorvel_param<long>(bsnd_bundling_params, BSND_BUNDLING_REPLICATION, "Number Replication");
inline constexpr auto kBsndBundlingGenerator =
    quorvel_param<int>(bsnd_bundling_params, BSND_BUNDLING_GENERATOR, "Random Generator");
inline constexpr auto kBsndBundlingOrder =
    quorvel_param<int>(bsnd_bundling_params, BSND_BUNDLING_ORDER, "Approximation order");
inline constexpr auto kBsndBundlingClustering =
    quorvel_param<int>(bsnd_bundling_params, BSND_BUNDLING_CLUSTERING, "Clustering Method");
inline constexpr auto kBsndBundlingClusters =
    quorvel_param<int>(bsnd_bundling_params, BSND_BUNDLING_CLUSTERS, "Number of Clusters");
inline BsndBundlingSettings bsnd_bundling_settings(const PricingMethod *met) {
  BsndBundlingSettings s;
  s.dates = kBsndBundlingDates(met->Par);
  s.calibration = kBsndBundlingCalibration(met->Par);
  s.replication = kBsndBundlingReplication(met->Par);
  s.generator = kBsndBundlingGenerator(met->Par);
  s.order = kBsndBundlingOrder(met->Par);
  s.rule = kBsndBundlingClustering(met->Par);
  s.clusters = kBsndBundlingClusters(met->Par);
  return s;
}

struct BsndBundlingResult {
  double direct = 0.0;
  double path = 0.0;
  // Standard error of the direct estimator over the calibration paths (0
  // where immediate exercise wins).
  double direct_error = 0.0;
  int bundles = 0;  // the number of bundles used
  // Exposure profiles of the calibration (1) and second (2) pass, entry i
  // at t_i, discounted to t_0 (filled when settings.exposures is set).
  std::vector<double> epe1, ene1, epe2, ene2;
  std::vector<double> dates;  // t_0 .. t_N
};

// The number of bundles the rule uses for B requested bundles and d assets:
// B for k-means, the largest power of 2^d not above B for the bifurcation,
// the largest power of 2 not above B for the reduced state; 0 for an unknown
// rule.
int bsnd_bundle_count(int rule, int requested, int d);

// Prices the option with payoff (a basket or geometric call or put of the
// STDND family; its strike is K) over T years. Returns 0, or an error index
// after a message: a refused correlation or count, a covariance that cannot
// be factorised, a failed clustering, storage over the memory budget.
int bsnd_bundling(const BsndInputs &model, NumFunc_nd *payoff, double T, double K,
                  const BsndBundlingSettings &settings, BsndBundlingResult *result);

#endif
