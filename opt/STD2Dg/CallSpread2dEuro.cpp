// STD2Dg option CallSpread2dEuro. Two-asset option, payoff CallSpread2d.
#include "opt/STD2Dg/STD2Dg.h"
#include "common/payoff.h"

namespace {

// Defines a European call on the difference between two asset prices; STD2Dg_Init attaches the
// payoff record to the parameter table and stores the defaults once.
NumFunc_2 callspread2d = {
    CallSpread2d,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CallSpread2dEuro[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2Dg_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  CallSpread2dEuro[0].Vvalue.V_DOUBLE = 1.0;
  CallSpread2dEuro[1].Vvalue.V_NUMFUNC_2 = &callspread2d;
  // The strike applies to the spread, not to a price: with S1 = 105 and S2 = 100 the payoff is 105
  // - 100 - 2 = 3.
  callspread2d.Par[0].Vvalue.V_DOUBLE = 2.0;
  CallSpread2dEuro[2].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STD2Dg_CallSpread2dEuro = {"STD2Dg", "CallSpread2dEuro", CallSpread2dEuro, QUORVEL_OPTION_GEN_OPS, STD2Dg_Init, 0, 0, 0, nullptr};
