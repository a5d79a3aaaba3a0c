// Stochastic-grid bundling for Bermudan options on the arithmetic or
// geometric mean of the assets: direct and path estimators.
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd_bundling.h"

namespace {

// Adapts a bundling solver shared with other code to the pricing-method interface. The calculation
// clears its results, checks the model, turns model and option into plain inputs, runs the solver
// and copies its figures out only on success. The method record at the end ties this calculation
// to its parameters, results and option check.
enum Result { DIRECT_ESTIMATOR = 0, PATH_ESTIMATOR, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Direct Estimator"), quorvel_result("Path Estimator"),
                  quorvel_result("Error Price")});
constexpr auto kResultDirectEstimator =
    quorvel_param<double>(kResults, DIRECT_ESTIMATOR, "Direct Estimator");
constexpr auto kResultPathEstimator =
    quorvel_param<double>(kResults, PATH_ESTIMATOR, "Path Estimator");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, ERROR_PRICE, "Error Price");
// Catches an entry added to the enum or to the list alone; the order of the two must still be
// matched by hand.
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1_ND";

}  // namespace

int CALC_BSND_STDND_MC_JainOosterlee1ND(void *Opt, void *Mod, PricingMethod *met) {
  // A failed run leaves no result of an earlier one behind.
  kResultDirectEstimator(met->Res) = 0.0;
  kResultPathEstimator(met->Res) = 0.0;
  kResultErrorPrice(met->Res) = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  BsndBundlingSettings s = bsnd_bundling_settings(met);
  // Set here rather than read from the option, which agrees with the option check below: it lists
  // American names only.
  s.american = true;
  BsndBundlingResult r;
  const int st = bsnd_bundling(m, o.payoff, o.T, o.K, s, &r);
  // Returning before the copies leaves all three results at zero.
  if (st != 0) return st;
  kResultDirectEstimator(met->Res) = r.direct;
  kResultPathEstimator(met->Res) = r.path;
  // This error belongs to the direct estimator; none is reported for the path estimator.
  kResultErrorPrice(met->Res) = r.direct_error;
  return 0;
}

int CHK_OPT_BSND_STDND_MC_JainOosterlee1ND(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketAmer_nd", "PutBasketAmer_nd", "CallGeomAmer_nd",
                                      "PutGeomAmer_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_MC_JainOosterlee1ND =
    quorvel_method("MC_JainOosterlee1ND", bsnd_bundling_params, CALC_BSND_STDND_MC_JainOosterlee1ND,
                   kResults, CHK_OPT_BSND_STDND_MC_JainOosterlee1ND, CHK_mc,
                   quorvel_method_init_help<bsnd_bundling_params, kHelp>);
