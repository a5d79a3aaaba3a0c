// Credit and debit valuation adjustments of basket options under a constant
// default intensity: the expected positive and negative exposures along the
// exercise policy of the stochastic-grid bundling method, from the
// calibration paths (direct estimators) and from the second set of paths
// (path estimators).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_regression/exposures.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSND/bsnd_bundling.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"

namespace {

// The adjustments, then the standard errors of the two CVA estimators: the
// first under the house label of a Monte Carlo error, the one the accuracy
// table reads with the direct estimator.
enum Result {
  CVA_DIRECT = 0,
  CVA_PATH,
  DVA_DIRECT,
  DVA_PATH,
  CVA_DIRECT_ERROR,
  CVA_PATH_ERROR,
  NRES
};
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CVA Direct Estimator"), quorvel_result("CVA Path Estimator"),
                  quorvel_result("DVA Direct Estimator"), quorvel_result("DVA Path Estimator"),
                  quorvel_result("Error Price"), quorvel_result("Error CVA Path Estimator")});

// The exposures are regressions on their own paths and the path set is the
// calibration set drawn again, so no closed rule gives their error: the
// paths are split into this many independent runs (each its own seed), the
// adjustments are the means of the runs and their errors the standard
// errors of those means.
constexpr int kBatches = 10;
static_assert(kResults.n == NRES);
constexpr QuorvelParam<double> kAdjustments[4] = {
    quorvel_param<double>(kResults, CVA_DIRECT, "CVA Direct Estimator"),
    quorvel_param<double>(kResults, CVA_PATH, "CVA Path Estimator"),
    quorvel_param<double>(kResults, DVA_DIRECT, "DVA Direct Estimator"),
    quorvel_param<double>(kResults, DVA_PATH, "DVA Path Estimator")};
constexpr QuorvelParam<double> kCvaErrors[2] = {
    quorvel_param<double>(kResults, CVA_DIRECT_ERROR, "Error Price"),
    quorvel_param<double>(kResults, CVA_PATH_ERROR, "Error CVA Path Estimator")};

constexpr char kHelp[] = "MC_JainOosterlee1CVA_ND";

// Twice the pricer's calibration paths: the exposures are regressions on
// them, and at 50000 their noise (about 1.2% of the CVA) could put an
// American CVA below the European one it can never undercut.
constexpr QuorvelVarList kParams = bsnd_bundling_param_list(100000);

}  // namespace

int CALC_BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA(void *Opt, void *Mod, PricingMethod *met) {
  for (int k = 0; k < NRES; k++) met->Res[k].Vvalue.V_DOUBLE = 0.0;  // raw: every result cleared
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const char *name = "MC_JainOosterlee1NDCVA";
  BsndBundlingSettings s = bsnd_bundling_settings(met);
  // A date of a path moves each asset with its correlated draw and enters
  // the bundling and the exposures, whose regressions add to the draw: some
  // six units of work an asset (30 assets at the defaults price in about 9
  // seconds). The assets are refused first, with the range the paths and
  // dates leave.
  constexpr double kWorkPerAsset = 6.0;
  {
    const double paths_dates = static_cast<double>(std::max(s.calibration, s.replication)) *
                               static_cast<double>(std::max(s.dates, 1));
    char why[160];
    std::snprintf(why, sizeof why,
                  "(with %ld paths of %d dates, more assets would take over a minute)",
                  std::max(s.calibration, s.replication), s.dates);
    // When not even one asset fits, the paths or dates are what is too
    // many: their own checks below name them.
    const long long most = quorvel_count_within(QUORVEL_MC_MAX_WORK, kWorkPerAsset * paths_dates);
    if (most >= 1)
      if (const int err = quorvel_count_range_check(
              name, "Model Size", kBsndSize(mod), 1, most, why))
        return err;
  }
  if (const int st = bsnd_inputs_consistent(mod); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(mod);
  const double lambda = kBsndDefaultIntensity(mod);
  const double R = kBsndDefaultRecovery(mod);
  NumFunc_nd *payoff = kStdndrPayoff(opt);
  const double T = kStdndrMaturity(opt) - m.t0;
  const double K = kStdndrPayoffStrike(payoff->Par);
  const double per_date = kWorkPerAsset * m.d;
  if (int err = quorvel_count_range_check(name, "Number of Exercise Dates", s.dates, 1,
                                          quorvel_mc_most_steps(per_date),
                                          "(more dates would take over a minute)"))
    return err;
  if (int err = quorvel_mc_paths_check(name, "Number Replication Calibration", s.calibration,
                                       s.dates * per_date))
    return err;
  if (int err =
          quorvel_mc_paths_check(name, "Number Replication", s.replication, s.dates * per_date))
    return err;
  s.american = kStdndrExercise(opt) != 0;
  s.exposures = true;
  // Every run needs paths for each of its bundles.
  const long least = static_cast<long>(kBatches) * std::max(s.clusters, 1);
  const char *rule =
      "it must be at least the number of clusters times 10 (the independent runs "
      "that give the standard error)";
  if (s.calibration < least)
    return quorvel_refuse_param(name, "Number Replication Calibration",
                                static_cast<double>(s.calibration), rule);
  if (s.replication < least)
    return quorvel_refuse_param(name, "Number Replication", static_cast<double>(s.replication),
                                rule);
  const long M1 = s.calibration, M2 = s.replication;
  double sum[NRES] = {}, sum2[NRES] = {};
  for (int b = 0; b < kBatches; b++) {
    // The paths shared out, the first runs taking the remainder.
    s.calibration = M1 / kBatches + (b < M1 % kBatches ? 1 : 0);
    s.replication = M2 / kBatches + (b < M2 % kBatches ? 1 : 0);
    s.seed_offset = static_cast<unsigned long>(b);
    BsndBundlingResult r;
    if (const int st = bsnd_bundling(m, payoff, T, K, s, &r); st != 0) return st;
    const double v[4] = {default_weighted_exposure(r.dates, r.epe1, lambda, R),
                         default_weighted_exposure(r.dates, r.epe2, lambda, R),
                         default_weighted_exposure(r.dates, r.ene1, lambda, R),
                         default_weighted_exposure(r.dates, r.ene2, lambda, R)};
    for (int k = 0; k < 4; k++) {
      sum[k] += v[k];
      sum2[k] += v[k] * v[k];
    }
  }
  const double n = kBatches;
  for (int k = 0; k < 4; k++) kAdjustments[k](met->Res) = sum[k] / n;
  for (int k = 0; k < 2; k++) {
    const double mean = sum[k] / n;
    kCvaErrors[k](met->Res) =
        std::sqrt(std::fmax(sum2[k] / n - mean * mean, 0.0) / (n - 1));
  }
  return 0;
}

// Every option of the family.
int CHK_OPT_BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA(Option *opt, Model *) {
  for (Option **o = STDNDr_family; *o != nullptr; o++)
    if (opt->Name != nullptr && std::strcmp((*o)->Name, opt->Name) == 0) return 0;
  return 1;
}

PricingMethod BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA = quorvel_method(
    "MC_JainOosterlee1NDCVA", kParams, CALC_BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA, kResults,
    CHK_OPT_BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA, CHK_mc,
    quorvel_method_init_help<kParams, kHelp>);
