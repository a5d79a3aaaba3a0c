// STD option ButterflyEuro. European butterfly on Strike 1, the mid strike and Strike 2.
#include "common/payoff.h"
#include "opt/STD/STD.h"

namespace {

// Sets up a European butterfly from two outer strikes, held in the payoff function that the
// option's table points to. STD_Init makes the link and writes the defaults on its first call.
NumFunc_1 butterfly = {
    Butterfly,
    {
        {"Strike 1", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
        {"Strike 2", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_callspread};

VAR ButterflyEuro[STD_NVAR + 1] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD_Init(Option *opt, Model *) {
  // Repeat calls keep edited strikes and maturity.
  if (opt->init == 1) return 0;
  opt->nvar = STD_NVAR;
  opt->init = 1;
  opt->settable_count = 2;
  ButterflyEuro[STD_PAYOFF].Vvalue.V_NUMFUNC_1 = &butterfly;
  // The mid strike has no record of its own: 90 and 110 put it at 100, where the payoff peaks at
  // 10.
  butterfly.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 90.0;
  butterfly.Par[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE = 110.0;
  ButterflyEuro[STD_MATURITY].Vvalue.V_DOUBLE = 0.25;
  ButterflyEuro[STD_EXERCISE].Vvalue.V_INT = 0;
  return 0;
}

}  // namespace

Option STD_ButterflyEuro = {
    "STD", "ButterflyEuro", ButterflyEuro, QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};
