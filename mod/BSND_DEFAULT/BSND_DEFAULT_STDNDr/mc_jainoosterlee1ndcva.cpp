// Credit and debit valuation adjustments of basket options under a constant
// default intensity: the expected positive and negative exposures along the
// exercise policy of the stochastic-grid bundling method, from the
// calibration paths (direct estimators) and from the second set of paths
// (path estimators).
#include <cmath>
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

enum Result { CVA_DIRECT = 0, CVA_PATH, DVA_DIRECT, DVA_PATH, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CVA Direct Estimator"), quorvel_result("CVA Path Estimator"),
                  quorvel_result("DVA Direct Estimator"), quorvel_result("DVA Path Estimator")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1CVA_ND";

// Twice the pricer's calibration paths: the exposures are regressions on
// them, and at 50000 their noise (about 1.2% of the CVA) could put an
// American CVA below the European one it can never undercut.
constexpr QuorvelVarList kParams = bsnd_bundling_param_list(100000);

}  // namespace

int CALC_BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA(void *Opt, void *Mod, PricingMethod *met) {
  for (int k = 0; k < NRES; k++) met->Res[k].Vvalue.V_DOUBLE = 0.0;
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  if (const int st = bsnd_inputs_consistent(mod); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(mod);
  const double lambda = mod[BSND_DEFAULT_INTENSITY].Vvalue.V_DOUBLE;
  const double R = mod[BSND_DEFAULT_RECOVERY].Vvalue.V_DOUBLE;
  NumFunc_nd *payoff = opt[STDNDR_PAYOFF].Vvalue.V_NUMFUNC_ND;
  const double T = opt[STDNDR_MATURITY].Vvalue.V_DOUBLE - m.t0;
  const double K = payoff->Par[STDNDR_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  BsndBundlingSettings s = bsnd_bundling_settings(met);
  // A date of a path moves each asset with its correlated draw and enters
  // the bundling and the exposures: about two units of work an asset.
  const double per_date = 2.0 * m.d;
  const char *name = "MC_JainOosterlee1NDCVA";
  if (int err = quorvel_count_range_check(name, "Number of Exercise Dates", s.dates, 1,
                                          quorvel_mc_most_steps(per_date),
                                          "(more dates would take over a minute)"))
    return err;
  if (int err = quorvel_mc_paths_check(name, "Number Replication Calibration", s.calibration,
                                       s.dates * per_date))
    return err;
  if (int err = quorvel_mc_paths_check(name, "Number Replication", s.replication,
                                       s.dates * per_date))
    return err;
  s.american = opt[STDNDR_EXERCISE].Vvalue.V_INT != 0;
  s.exposures = true;
  BsndBundlingResult r;
  if (const int st = bsnd_bundling(m, payoff, T, K, s, &r); st != 0) return st;
  met->Res[CVA_DIRECT].Vvalue.V_DOUBLE = default_weighted_exposure(r.dates, r.epe1, lambda, R);
  met->Res[CVA_PATH].Vvalue.V_DOUBLE = default_weighted_exposure(r.dates, r.epe2, lambda, R);
  met->Res[DVA_DIRECT].Vvalue.V_DOUBLE = default_weighted_exposure(r.dates, r.ene1, lambda, R);
  met->Res[DVA_PATH].Vvalue.V_DOUBLE = default_weighted_exposure(r.dates, r.ene2, lambda, R);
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
