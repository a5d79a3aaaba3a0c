// STD2D option PutBasketAmer_2d. Two-asset option, payoff PutBasket_2d.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines an American two-asset basket put; STD2D_Init connects its parameter table to the payoff
// record and stores the defaults on the first call.
NumFunc_2 putbasketamer_2d = {
    PutBasket_2d,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR PutBasketAmer_2d[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  // The guard protects later edits: a strike moved from 100 to 90 stays 90 on the next call.
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  PutBasketAmer_2d[0].Vvalue.V_DOUBLE = 1.0;
  PutBasketAmer_2d[1].Vvalue.V_NUMFUNC_2 = &putbasketamer_2d;
  // STD2D_price_bounds caps the put at this strike times a discount factor, so the strike also
  // drives the upper bound.
  putbasketamer_2d.Par[0].Vvalue.V_DOUBLE = 100.0;
  PutBasketAmer_2d[2].Vvalue.V_INT = 1;
  return 0;
}

} // namespace

Option STD2D_PutBasketAmer_2d = {"STD2D", "PutBasketAmer_2d", PutBasketAmer_2d, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
