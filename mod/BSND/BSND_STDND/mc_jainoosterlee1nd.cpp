// Stochastic-grid bundling for Bermudan options on the arithmetic or
// geometric mean of the assets: direct and path estimators.
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd_bundling.h"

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

enum Result { DIRECT_ESTIMATOR = 0, PATH_ESTIMATOR, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Direct Estimator"), quorvel_result("Path Estimator")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1_ND";

}  // namespace

int CALC_BSND_STDND_MC_JainOosterlee1ND(void *Opt, void *Mod, PricingMethod *met) {
  // A failed run leaves no result of an earlier one behind.
  met->Res[DIRECT_ESTIMATOR].Vvalue.V_DOUBLE = 0.0;
  met->Res[PATH_ESTIMATOR].Vvalue.V_DOUBLE = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  BsndBundlingSettings s;
  s.dates = met->Par[NUMBER_OF_EXERCISE_DATES].Vvalue.V_INT;
  s.calibration = met->Par[NUMBER_REPLICATION_CALIBRATION].Vvalue.V_LONG;
  s.replication = met->Par[NUMBER_REPLICATION].Vvalue.V_LONG;
  s.generator = met->Par[RANDOM_GENERATOR].Vvalue.V_INT;
  s.order = met->Par[APPROXIMATION_ORDER].Vvalue.V_INT;
  s.rule = met->Par[CLUSTERING_METHOD].Vvalue.V_INT;
  s.clusters = met->Par[NUMBER_OF_CLUSTERS].Vvalue.V_INT;
  s.american = true;
  BsndBundlingResult r;
  const int st = bsnd_bundling(m, o.payoff, o.T, o.K, s, &r);
  if (st != 0) return st;
  met->Res[DIRECT_ESTIMATOR].Vvalue.V_DOUBLE = r.direct;
  met->Res[PATH_ESTIMATOR].Vvalue.V_DOUBLE = r.path;
  return 0;
}

int CHK_OPT_BSND_STDND_MC_JainOosterlee1ND(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallGeomAmer_nd",
                                      "PutGeomAmer_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_MC_JainOosterlee1ND = quorvel_method(
    "MC_JainOosterlee1ND", kParams, CALC_BSND_STDND_MC_JainOosterlee1ND, kResults,
    CHK_OPT_BSND_STDND_MC_JainOosterlee1ND, CHK_mc, quorvel_method_init_help<kParams, kHelp>);
