// STD2D option CallBasketAmer_2d. Two-asset option, payoff CallBasket_2d.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines an American two-asset basket call whose strike lives in a payoff record reached through
// the parameter table, once STD2D_Init has linked them.
NumFunc_2 callbasketamer_2d = {
    CallBasket_2d,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// Maturity precedes Payoff, the reverse of the STD tables. STD2D_Init writes by literal index, so
// reordering entries means changing those indices too.
VAR CallBasketAmer_2d[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  CallBasketAmer_2d[0].Vvalue.V_DOUBLE = 1.0;
  CallBasketAmer_2d[1].Vvalue.V_NUMFUNC_2 = &callbasketamer_2d;
  callbasketamer_2d.Par[0].Vvalue.V_DOUBLE = 100.0;
  // A nonzero flag lets STD2D_price_bounds use the payoff at the two spots as a lower bound.
  CallBasketAmer_2d[2].Vvalue.V_INT = 1;
  return 0;
}

} // namespace

Option STD2D_CallBasketAmer_2d = {"STD2D", "CallBasketAmer_2d", CallBasketAmer_2d, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
