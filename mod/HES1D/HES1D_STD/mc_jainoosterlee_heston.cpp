// American calls and puts under Heston by stochastic-grid bundling. Each
// path carries the price S and the variance V; going backward over an even
// grid, the paths of every intermediate date are grouped into bundles in the
// (S, V) plane (k-means or recursive bifurcation), the discounted value of
// the next date is regressed inside each bundle on the monomials of the
// scaled S and V, and each path exercises where its payoff beats the fitted
// continuation. The direct estimator comes from the regressions of the first
// date; the path estimator follows the calibrated policy on a second path set
// drawn from the same seed. The standard error printed is the direct
// estimator's: the spread over the calibration paths of their values at the
// first date (0 where immediate exercise wins).
//
// Every working value lives in the run's own object: nothing is shared with
// other methods.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "mod/HES1D/hes1d_bundling.h"

namespace {

// The shared bundling parameters with this method's defaults: 30 dates and
// 64 bundles. With 10 dates and 4 bundles the put came out 7.5% below the
// American value (1.3670 against 1.4775); 30 dates and 64 bundles give
// 1.4431, the Bermudan value of its 30 dates (1.4416 by finite differences)
// and 2.3% below the American.
constexpr QuorvelVarList kParams = hes_bundling_params(30, 64);

enum Result { RES_DIRECT = 0, RES_PATH = 1, RES_ERROR_DIRECT = 2 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Direct Estimator"), quorvel_result("Path Estimator"),
                  quorvel_result("Error Price")});
constexpr auto kResultDirect = quorvel_param<double>(kResults, RES_DIRECT, "Direct Estimator");
constexpr auto kResultPath = quorvel_param<double>(kResults, RES_PATH, "Path Estimator");
constexpr auto kResultErrorDirect =
    quorvel_param<double>(kResults, RES_ERROR_DIRECT, "Error Price");

constexpr char kHelp[] = "MC_JainOosterlee1_ND";

// The calibration pass fits the exercise policy and gives the direct
// estimator; the second pass follows the policy on paths drawn from the same
// seed.
int bundling_run(const HestonBundlingInputs &in, double *direct, double *path, int *bundles,
                 double *direct_error) {
  HestonBundler B(in);
  if (const int st = B.prepare(2, {COMPUTATION_FAILED, NON_DEFINITE_MATRIX, STEP_NUMBER_TOO_SMALL}))
    return st;
  const int N = in.dates;
  const std::vector<double> &t = B.grid();

  // Calibration pass.
  const long M1 = in.M1;
  B.trajectories(M1);
  std::vector<double> V(M1), C;
  for (long n = 0; n < M1; n++) V[n] = B.exercise(B.spot(N, n));
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-in.r * (t[i + 1] - t[i]));
    for (double &v : V) v *= disc;
    if (const int st = B.cluster(i, false)) return st;
    if (const int st = B.regress(i, V)) return st;
    B.continuation(i, C);
    for (long n = 0; n < M1; n++) {
      const double e = B.exercise(B.spot(i, n));
      if (e > C[n]) V[n] = e;
    }
  }
  // Direct estimator: the value of t_1 given by the bundles' regressions,
  // the larger of the exercise value and the continuation estimate on each
  // path, discounted and averaged, against immediate exercise. (Averaging
  // the continuation estimate alone drops the right to exercise at t_1:
  // 9% low on the default put.)
  if (const int st = B.cluster(1, true)) return st;
  B.continuation(1, C);
  double sum = 0.0;
  for (long n = 0; n < M1; n++) sum += std::max(B.exercise(B.spot(1, n)), C[n]);
  const double h0 = B.exercise(in.S0);
  const double disc1 = std::exp(-in.r * (t[1] - t[0]));
  const double d = disc1 * sum / M1;
  const double dir = std::max(h0, d);
  // The bundles' fits are smooth in the state, so their spread across the
  // paths is far below the noise they carry, that of the paths' values at
  // t_1 which they fit: the error is the spread of those values.
  SampleMoments values;
  for (long n = 0; n < M1; n++) values.add(V[n]);
  const double dir_error = h0 > d ? 0.0 : disc1 * values.error();

  // Path estimator on a second set drawn from the same seed.
  const long M2 = in.M2;
  B.restart();
  B.trajectories(M2);
  V.assign(M2, 0.0);
  for (long n = 0; n < M2; n++) V[n] = B.exercise(B.spot(N, n));
  for (int i = N - 1; i >= 1; i--) {
    const double disc = std::exp(-in.r * (t[i + 1] - t[i]));
    for (double &v : V) v *= disc;
    if (const int st = B.cluster(i, true)) return st;
    B.continuation(i, C);
    for (long n = 0; n < M2; n++) {
      const double e = B.exercise(B.spot(i, n));
      if (e > C[n]) V[n] = e;
    }
  }
  const double disc0 = std::exp(-in.r * (t[1] - t[0]));
  sum = 0.0;
  for (double v : V) sum += v * disc0;
  const double pth = sum / M2;
  if (const int st = quorvel_finite({dir, pth, dir_error})) return st;
  *direct = dir;
  if (direct_error != nullptr) *direct_error = dir_error;
  *path = pth;
  if (bundles != nullptr) *bundles = B.bundles();
  return 0;
}

}  // namespace

int MCJainOosterlee(const HestonBundlingInputs &in, double *direct, double *path, int *bundles,
                    double *direct_error) {
  return quorvel_guard([&] { return bundling_run(in, direct, path, bundles, direct_error); });
}

int CALC_HES1D_STD_MC_JainOosterlee_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  HestonBundlingInputs s{};
  hes1d_bundling_settings(met, &s);
  const HestonBundlingInputs run =
      hes1d_bundling_inputs(s, hes1d_model_inputs(Mod), in.T, in.K(), in.payoff->Compute == Call);
  if (const int err =
          hes1d_bundling_work_check("MC_JainOosterlee_Heston", run.dates, run.T, run.M1, run.M2))
    return err;
  double direct = 0.0, path = 0.0, error = 0.0;
  const int st = MCJainOosterlee(run, &direct, &path, nullptr, &error);
  if (st != 0) return st;
  kResultDirect(met->Res) = direct;
  kResultPath(met->Res) = path;
  kResultErrorDirect(met->Res) = error;
  return 0;
}

PricingMethod HES1D_STD_MC_JainOosterlee_Heston = quorvel_method(
    "MC_JainOosterlee_Heston", kParams, CALC_HES1D_STD_MC_JainOosterlee_Heston, kResults,
    quorvel_chk_accepts<quorvel_call_put_amer>, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
