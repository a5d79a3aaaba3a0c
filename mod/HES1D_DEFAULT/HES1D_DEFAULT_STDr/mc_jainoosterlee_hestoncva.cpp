// Credit and debit valuation adjustments of European and American calls and
// puts under Heston by stochastic-grid bundling. Going backward over the
// dates, each path carries its realised cash flow discounted to the current
// date; with early exercise, the paths are bundled in the (S, V) plane and
// the regressed continuation value inside each bundle decides exercise. The
// expected positive and negative exposures of every date, weighted by the
// default probability of the period that ends there, give CVA and DVA: from
// the calibration paths (direct estimators) and from a second set drawn
// from the same seed that follows the calibrated policy (path estimators).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_regression/exposures.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/HES1D/hes1d_bundling.h"
#include "mod/HES1D_DEFAULT/HES1D_DEFAULT_STDr/hes1d_default_stdr.h"

namespace {

constexpr const QuorvelVarList &kParams = kHestonBundlingParams;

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
constexpr auto kResultCvaDirect =
    quorvel_param<double>(kResults, CVA_DIRECT, "CVA Direct Estimator");
constexpr auto kResultCvaPath = quorvel_param<double>(kResults, CVA_PATH, "CVA Path Estimator");
constexpr auto kResultDvaDirect =
    quorvel_param<double>(kResults, DVA_DIRECT, "DVA Direct Estimator");
constexpr auto kResultDvaPath = quorvel_param<double>(kResults, DVA_PATH, "DVA Path Estimator");
constexpr auto kResultCvaDirectError =
    quorvel_param<double>(kResults, CVA_DIRECT_ERROR, "Error Price");
constexpr auto kResultCvaPathError =
    quorvel_param<double>(kResults, CVA_PATH_ERROR, "Error CVA Path Estimator");

// The estimators are regressions on their own paths and the path set is the
// calibration set drawn again, so no closed rule gives their error: the
// paths are split into this many independent runs (each its own seed), the
// adjustments are the means of the runs and their errors the standard
// errors of those means.
constexpr int kBatches = 10;
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1_ND";

// Expected positive and negative exposures of every date t_0 .. t_N.
struct Profile {
  std::vector<double> epe, ene;
};

// One backward pass over M paths. The calibration pass clusters afresh and
// fits the regressions; the second pass assigns the paths to the stored
// k-means centroids (bisects afresh) and evaluates the stored coefficients
// on regressors scaled by the maxima of its own bundles. A European option
// never uses the continuation values, so neither bundles nor regressions are
// formed for it.
int backward_pass(HestonBundler &B, const HestonBundlingInputs &in, bool american, long M,
                  bool calibrate, Profile *profile) {
  const int N = in.dates;
  const std::vector<double> &t = B.grid();
  profile->epe.assign(N + 1, 0.0);
  profile->ene.assign(N + 1, 0.0);
  B.trajectories(M);
  std::vector<double> V(M), C;
  std::vector<int> tau(M, N);
  for (long n = 0; n < M; n++) V[n] = B.exercise(B.spot(N, n));
  auto exposures = [&](int k) {
    getExposures(V, &tau, k, std::exp(-in.r * (t[k] - t[0])), &profile->epe[k], &profile->ene[k]);
  };
  exposures(N);
  for (int k = N - 1; k >= 1; k--) {
    const double disc = std::exp(-in.r * (t[k + 1] - t[k]));
    for (double &v : V) v *= disc;
    if (american) {
      if (const int st = B.cluster(k, !calibrate)) return st;
      if (calibrate) {
        if (const int st = B.regress(k, V)) return st;
      } else {
        B.rescale(k);
      }
      B.continuation(k, C);
      for (long n = 0; n < M; n++) {
        const double e = B.exercise(B.spot(k, n));
        if (e > C[n]) {
          V[n] = e;
          tau[n] = k;
        }
      }
    }
    exposures(k);
  }
  return 0;
}

// One run of MCJainOosterlee_CVA whose generator is seeded seed_offset
// above its usual seed.
int cva_run(bool american, const HestonBundlingInputs &in, double R, double lambda,
            HestonCvaResult *out) {
  const double T = in.T;
  const long M1 = in.M1, M2 = in.M2;
  if (!(T > 0.0)) {
    Fprintf(0, "The maturity must be after the current date\n");
    return UNTREATED_CASE;
  }
  if (int err = hes1d_bundling_work_check("MC_JainOosterlee_HestonCVA", in.dates, T, M1, M2))
    return err;
  return quorvel_guard([&] {
    HestonBundler bundler(in);
    if (const int st = bundler.prepare(1, {UNTREATED_CASE, UNTREATED_CASE, UNTREATED_CASE}))
      return st;
    Profile first, second;
    if (const int st = backward_pass(bundler, in, american, M1, true, &first)) return st;
    bundler.restart();
    if (const int st = backward_pass(bundler, in, american, M2, false, &second)) return st;
    const std::vector<double> &t = bundler.grid();
    HestonCvaResult res;
    res.cva_direct = default_weighted_exposure(t, first.epe, lambda, R);
    res.cva_path = default_weighted_exposure(t, second.epe, lambda, R);
    res.dva_direct = default_weighted_exposure(t, first.ene, lambda, R);
    res.dva_path = default_weighted_exposure(t, second.ene, lambda, R);
    res.bundles = bundler.bundles();
    if (const int st = quorvel_finite({res.cva_direct, res.cva_path, res.dva_direct, res.dva_path}))
      return st;
    *out = res;
    return 0;
  });
}

}  // namespace

int MCJainOosterlee_CVA(bool american, const HestonBundlingInputs &in, double R, double lambda,
                        HestonCvaResult *out) {
  HestonBundlingInputs run = in;
  run.seed_offset = 0;
  return cva_run(american, run, R, lambda, out);
}

int MCJainOosterlee_CVA_batches(bool american, const HestonBundlingInputs &in, double R,
                                double lambda, int batches, HestonCvaResult *mean,
                                HestonCvaErrors *error) {
  const long M1 = in.M1, M2 = in.M2;
  const int B = in.clusters;
  const char *name = "MC_JainOosterlee_HestonCVA";
  // Every run needs paths for each of its bundles.
  const long least = static_cast<long>(batches) * std::max(B, 1);
  if (M1 < least)
    return quorvel_refuse_param(name, "Number Replication Calibration", static_cast<double>(M1),
                                "it must be at least the number of clusters times 10 (the "
                                "independent runs that give the standard error)");
  if (M2 < least)
    return quorvel_refuse_param(name, "Number Replication", static_cast<double>(M2),
                                "it must be at least the number of clusters times 10 (the "
                                "independent runs that give the standard error)");
  double s[4] = {0, 0, 0, 0}, s2[4] = {0, 0, 0, 0};
  HestonCvaResult run;
  for (int b = 0; b < batches; b++) {
    // The paths shared out, the first runs taking the remainder.
    const long m1 = M1 / batches + (b < M1 % batches ? 1 : 0);
    const long m2 = M2 / batches + (b < M2 % batches ? 1 : 0);
    HestonBundlingInputs share = in;
    share.M1 = m1;
    share.M2 = m2;
    share.seed_offset = static_cast<unsigned long>(b);
    if (const int st = cva_run(american, share, R, lambda, &run)) return st;
    const double v[4] = {run.cva_direct, run.cva_path, run.dva_direct, run.dva_path};
    for (int k = 0; k < 4; k++) {
      s[k] += v[k];
      s2[k] += v[k] * v[k];
    }
  }
  const double n = batches;
  double m[4], e[4];
  for (int k = 0; k < 4; k++) {
    m[k] = s[k] / n;
    e[k] = batches > 1 ? std::sqrt(std::fmax(s2[k] / n - m[k] * m[k], 0.0) / (n - 1)) : 0.0;
  }
  *mean = run;
  mean->cva_direct = m[0];
  mean->cva_path = m[1];
  mean->dva_direct = m[2];
  mean->dva_path = m[3];
  *error = {e[0], e[1], e[2], e[3]};
  return 0;
}

int CALC_HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Hes1dModelInputs m = hes1d_model_inputs(Mod);
  NumFunc_1 *payoff = kStdrPayoff(opt);
  const double T = kStdrMaturity(opt) - m.t0;
  const double K = kStdrPayoffStrike(payoff->Par);
  HestonBundlingInputs s{};
  hes1d_bundling_settings(met, &s);
  const HestonBundlingInputs in = hes1d_bundling_inputs(s, m, T, K, payoff->Compute == Call);
  HestonCvaResult res;
  HestonCvaErrors err;
  const int st = MCJainOosterlee_CVA_batches(
      kStdrExercise(opt) != 0, in, kHes1dDefaultRecovery(mod), kHes1dDefaultIntensity(mod),
      kBatches, &res, &err);
  if (st != 0) return st;
  kResultCvaDirect(met->Res) = res.cva_direct;
  kResultCvaPath(met->Res) = res.cva_path;
  kResultDvaDirect(met->Res) = res.dva_direct;
  kResultDvaPath(met->Res) = res.dva_path;
  kResultCvaDirectError(met->Res) = err.cva_direct;
  kResultCvaPathError(met->Res) = err.cva_path;
  return 0;
}

// The four counterparty-risk options on a call or a put.
int CHK_OPT_HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA(Option *opt, Model *) {
  for (const char *name : {"CVA_CallEuro", "CVA_PutEuro", "CVA_CallAmer", "CVA_PutAmer"})
    if (opt->Name != nullptr && std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA = quorvel_method(
    "MC_JainOosterlee_HestonCVA", kParams, CALC_HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA,
    kResults, CHK_OPT_HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA, CHK_mc,
    quorvel_method_init_help<kParams, kHelp>);
