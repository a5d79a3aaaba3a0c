// STDND option CallBasketEuro_nd. European option on a basket of assets, payoff CallBasket_nd.
#include "opt/STDND/STDND.h"
#include "common/payoff.h"

namespace {

// Defines a European basket call on as many assets as the model has. STDND_Init does two jobs: it
// refreshes the size from the model on each call, then links the payoff record and stores the
// defaults on the first call only.
NumFunc_nd callbasketeuro_nd = {
    CallBasket_nd,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CallBasketEuro_nd[5] = {
    {"Size", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFFNDTYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDND_Init(Option *opt, Model *mod) {
  (void)mod;
  // The option's dimension follows the model's first parameter at every call.
  if (mod != nullptr && mod->ModelParams != nullptr) CallBasketEuro_nd[0].Vvalue.V_INT = mod->ModelParams[0].Vvalue.V_INT;
  // The guard must stay below the size copy. Placed above it, a switch from a 10-asset to a
  // 5-asset model would leave Size at 10.
  if (opt->init == 1) return 0;
  opt->nvar = 4;
  opt->init = 1;
  opt->settable_count = 2;
  opt->HelpDocName = "callbasketeuro";
  CallBasketEuro_nd[1].Vvalue.V_DOUBLE = 1.0;
  CallBasketEuro_nd[2].Vvalue.V_NUMFUNC_ND = &callbasketeuro_nd;
  callbasketeuro_nd.Par[0].Vvalue.V_DOUBLE = 100.0;
  CallBasketEuro_nd[3].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STDND_CallBasketEuro_nd = {"STDND", "CallBasketEuro_nd", CallBasketEuro_nd, QUORVEL_OPTION_GEN_OPS, STDND_Init, 0, 0, 0, nullptr};
