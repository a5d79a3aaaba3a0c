// STD option CallSpreadEuro. European call spread: long a call at Strike 1, short a call at
// Strike 2.
#include "common/payoff.h"
#include "opt/STD/STD.h"

namespace {

// Holds the two strikes of a European call spread in a payoff record separate from the option's
// own parameters; STD_Init joins the two through a pointer and sets the defaults once.
NumFunc_1 callspread = {
    CallSpread,
    {
        {"Strike 1", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
        {"Strike 2", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_callspread};

// Three parameters in StdParam order, then an empty entry that nvar does not count.
VAR CallSpreadEuro[STD_NVAR + 1] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD_Init(Option *opt, Model *) {
  if (opt->init == 1) return 0;
  opt->nvar = STD_NVAR;
  opt->init = 1;
  opt->settable_count = 2;
  CallSpreadEuro[STD_PAYOFF].Vvalue.V_NUMFUNC_1 = &callspread;
  // With strikes 95 and 105, a spot of 100 at maturity pays 5, and 105 or more pays the full width
  // of 10.
  callspread.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 95.0;
  callspread.Par[STD_PAYOFF_STRIKE2].Vvalue.V_DOUBLE = 105.0;
  CallSpreadEuro[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  CallSpreadEuro[STD_EXERCISE].Vvalue.V_INT = 0;
  return 0;
}

}  // namespace

Option STD_CallSpreadEuro = {
    "STD", "CallSpreadEuro", CallSpreadEuro, QUORVEL_OPTION_GEN_OPS, STD_Init, 0, 0, 0, nullptr};
