// PAD option Cliquet. Path-dependent option (fixed strike, cliquet record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up the cliquet with the same table layout as the other path-dependent options but with
// different contents: a whole number of years as maturity, a fixed strike of zero and four path
// parameters. PAD_Init links and fills them on its first call. PAD_price_bounds singles this
// option out by address and returns before reading any of its records.
NumFunc_2 call = {
    Call_OverSpot2,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Compute is Asian here too, so that function alone does not identify an averaging option. Index 0
// is Fg, not a starting date as in the Asian records.
NumFunc_2 cliquet = {
    Asian,
    {
     {"Fg", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Cg", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Fl", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Cl", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR Cliquet[8] = {
    {"Maturity(in years)", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"PathDep", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Average", QUORVEL_PADETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Continuous", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int PAD_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 2;
  opt->HelpDocName = "Cliquet";
  // Maturity is stored as an integer, while the other PAD options use V_DOUBLE; generic code must
  // not read it as a double.
  Cliquet[0].Vvalue.V_INT = 5;
  Cliquet[1].Vvalue.V_NUMFUNC_2 = &call;
  // A zero strike makes the call pay the whole path value when that is positive.
  call.Par[0].Vvalue.V_DOUBLE = 0.0;
  Cliquet[2].Vvalue.V_NUMFUNC_2 = &cliquet;
  cliquet.Par[0].Vvalue.V_DOUBLE = 0.16;
  cliquet.Par[1].Vvalue.V_DOUBLE = 1000.0;
  cliquet.Par[2].Vvalue.V_DOUBLE = 0.0;
  cliquet.Par[3].Vvalue.V_DOUBLE = 0.08;
  Cliquet[3].Vvalue.V_INT = 2;
  Cliquet[4].Vvalue.V_INT = 0;
  Cliquet[5].Vvalue.V_INT = 0;
  Cliquet[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_Cliquet = {"PAD", "Cliquet", Cliquet, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
