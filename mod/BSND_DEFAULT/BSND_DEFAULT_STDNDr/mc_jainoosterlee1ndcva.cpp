// Credit and debit valuation adjustments of basket options under a constant
// default intensity: the expected positive and negative exposures along the
// exercise policy of the stochastic-grid bundling method, from the
// calibration paths (direct estimators) and from the second set of paths
// (path estimators).
#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/math/exposures.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/BSND/bsnd_bundling.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"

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
                  quorvel_long_var("Number Replication Calibration", QUORVEL_COUNTTYPE, 50000),
                  quorvel_long_var("Number Replication", QUORVEL_COUNTTYPE, 200000),
                  quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("Approximation order", QUORVEL_INTEGERTYPE, 3),
                  quorvel_enum_var("Clustering Method", &QuorvelEnumclusteringMethod, 1),
                  quorvel_int_var("Number of Clusters", QUORVEL_INTEGERTYPE, 4)});
static_assert(kParams.n == NPAR);

enum Result { CVA_DIRECT = 0, CVA_PATH, DVA_DIRECT, DVA_PATH, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("CVA Direct Estimator"), quorvel_result("CVA Path Estimator"),
                  quorvel_result("DVA Direct Estimator"), quorvel_result("DVA Path Estimator")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1CVA_ND";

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
  BsndBundlingSettings s;
  s.dates = met->Par[NUMBER_OF_EXERCISE_DATES].Vvalue.V_INT;
  s.calibration = met->Par[NUMBER_REPLICATION_CALIBRATION].Vvalue.V_LONG;
  s.replication = met->Par[NUMBER_REPLICATION].Vvalue.V_LONG;
  s.generator = met->Par[RANDOM_GENERATOR].Vvalue.V_INT;
  s.order = met->Par[APPROXIMATION_ORDER].Vvalue.V_INT;
  s.rule = met->Par[CLUSTERING_METHOD].Vvalue.V_INT;
  s.clusters = met->Par[NUMBER_OF_CLUSTERS].Vvalue.V_INT;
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
