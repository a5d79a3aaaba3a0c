// STD option CallSpreadAmer. American call spread.
#include "common/payoff.h"
#include "opt/STD/STD.h"

namespace {

// Builds one American call spread from static storage: STD_Init ties the payoff record to the
// parameter table and fills in the defaults, so the payoff pointer is unset until it has run.
NumFunc_1 callspread = {
    CallSpread,
    {
        {"Strike 1", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
        {"Strike 2", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_callspread};

VAR CallSpreadAmer[STD_NVAR + 1] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD_Init(Option *opt, Model *) {
  // Repeat calls stop here, so strikes or a maturity changed since the first call keep their
  // values.
  if (opt->init == 1) return 0;
  opt->nvar = STD_NVAR;
  opt->init = 1;
  opt->settable_count = 2;
  CallSpreadAmer[STD_PAYOFF].Vvalue.V_NUMFUNC_1 = &callspread;
  callspread.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100.0;
  callspread.Par[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE = 110.0;
  CallSpreadAmer[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  // A nonzero flag makes STD_price_bounds add the exercise bound.
  CallSpreadAmer[STD_EXERCISE].Vvalue.V_INT = 1;
  return 0;
}

}  // namespace

Option STD_CallSpreadAmer = {
    "STD", "CallSpreadAmer", CallSpreadAmer, QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};
