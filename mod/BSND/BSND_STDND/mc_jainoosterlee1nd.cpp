// Stochastic-grid bundling for Bermudan options on the arithmetic or
// geometric mean of the assets: direct and path estimators.
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd_bundling.h"

namespace {

enum Result { DIRECT_ESTIMATOR = 0, PATH_ESTIMATOR, ERROR_PRICE, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Direct Estimator"), quorvel_result("Path Estimator"),
                  quorvel_result("Error Price")});
static_assert(kResults.n == NRES);

constexpr char kHelp[] = "MC_JainOosterlee1_ND";

}  // namespace

int CALC_BSND_STDND_MC_JainOosterlee1ND(void *Opt, void *Mod, PricingMethod *met) {
  // A failed run leaves no result of an earlier one behind.
  met->Res[DIRECT_ESTIMATOR].Vvalue.V_DOUBLE = 0.0;
  met->Res[PATH_ESTIMATOR].Vvalue.V_DOUBLE = 0.0;
  met->Res[ERROR_PRICE].Vvalue.V_DOUBLE = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  BsndBundlingSettings s = bsnd_bundling_settings(met);
  s.american = true;
  BsndBundlingResult r;
  const int st = bsnd_bundling(m, o.payoff, o.T, o.K, s, &r);
  if (st != 0) return st;
  met->Res[DIRECT_ESTIMATOR].Vvalue.V_DOUBLE = r.direct;
  met->Res[PATH_ESTIMATOR].Vvalue.V_DOUBLE = r.path;
  met->Res[ERROR_PRICE].Vvalue.V_DOUBLE = r.direct_error;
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
