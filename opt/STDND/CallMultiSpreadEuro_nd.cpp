// STDND option CallMultiSpreadEuro_nd. European option on a basket of assets, payoff CallMultiSpread_nd.
#include "opt/STDND/STDND.h"
#include "common/payoff.h"

namespace {

// Defines a European multi-spread call whose asset count comes from the model. The strike sits in
// a separate payoff record that STDND_Init links to the table on its first call, while the size is
// copied on later calls as well.
NumFunc_nd callmultispreadeuro_nd = {
    CallMultiSpread_nd,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CallMultiSpreadEuro_nd[5] = {
    {"Size", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFFNDTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDND_Init(Option *opt, Model *mod) {
  (void)mod;
  // The option's dimension follows the model's first parameter at every call.
  if (mod != nullptr && mod->ModelParams != nullptr) CallMultiSpreadEuro_nd[0].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;
  // A null model, or one without parameters, leaves Size as it was; the remaining defaults are
  // still stored on a first call.
  if (opt->init == 1) return 0;
  opt->nvar = 4;
  opt->init = 1;
  opt->settable_count = 2;
  opt->HelpDocName = "callmultispreadeuro";
  CallMultiSpreadEuro_nd[1].Vvalue.V_DOUBLE = 1.0;
  CallMultiSpreadEuro_nd[2].Vvalue.V_NUMFUNC_ND = &callmultispreadeuro_nd;
  // STDND_price_bounds reports this strike as an input but derives no upper bound from it, as it
  // does for puts.
  callmultispreadeuro_nd.Par[0].Vvalue.V_DOUBLE = 100.0;
  CallMultiSpreadEuro_nd[3].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STDND_CallMultiSpreadEuro_nd = {"STDND", "CallMultiSpreadEuro_nd", CallMultiSpreadEuro_nd, QUORVEL_OPTION_GEN_OPS, STDND_Init, 0, 0, 0, nullptr};
