// DOUBLIM option DoublePutInAmer. Double-barrier put knock-in, American.
#include "opt/DOUBLIM/DOUBLIM.h"
#include "common/payoff.h"

namespace {

// Describes an American double-barrier put knock-in as a table of eleven parameters. The payoff,
// the rebate and the two limits are small function records of their own, and DOUBLIM_Init links
// them into the table by pointer and sets their first parameter. Until it has run, those pointers
// are null, so it must come before any pricing or bounds code that follows them. Records and table
// are static and shared by every user of the Option.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

NumFunc_1 const_Re = {
    Const,
    {
     {"Const Rebate", QUORVEL_REALTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_ok};

NumFunc_1 const_Low = {
    Const,
    {
     {"Lower Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

NumFunc_1 const_Up = {
    Const,
    {
     {"Upper Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR DoublePutInAmer[12] = {
    {"PayOff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Const Rebate", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Lower Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Upper Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"DateBetween0andMaturity", QUORVEL_DATETYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"In", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Parisian", QUORVEL_BOOLTYPE, {.V_INT = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TwoDoubleStep", QUORVEL_BOOLTYPE, {.V_INT = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Rebate", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int DOUBLIM_Init(Option *opt, Model *mod) {
  (void)mod;
  // The defaults are written on the first run; later calls keep what the user has entered since.
  if (opt->init == 1) return 0;
  opt->nvar = 11;
  opt->init = 1;
  // Counts positions 0 to 4, whose sixth initialiser is 0; the date and the flags behind them
  // carry 1.
  opt->settable_count = 5;
  // The table holds the address of the record, not a copy, so a new strike put in the record is
  // seen through the table at once.
  DoublePutInAmer[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  DoublePutInAmer[1].Vvalue.V_NUMFUNC_1 = &const_Re;
  const_Re.Par[0].Vvalue.V_DOUBLE = 0.0;
  DoublePutInAmer[2].Vvalue.V_NUMFUNC_1 = &const_Low;
  // The default limits of 90 and 110 enclose the strike of 100.
  const_Low.Par[0].Vvalue.V_DOUBLE = 90.0;
  DoublePutInAmer[3].Vvalue.V_NUMFUNC_1 = &const_Up;
  const_Up.Par[0].Vvalue.V_DOUBLE = 110.0;
  DoublePutInAmer[4].Vvalue.V_DOUBLE = 1.0;
  // Positions 5, 7 and 8 are skipped from here on because the table already initialises them to 0.
  DoublePutInAmer[6].Vvalue.V_INT = 1;
  DoublePutInAmer[9].Vvalue.V_INT = 0;
  DoublePutInAmer[10].Vvalue.V_INT = 1;
  DoublePutInAmer[1].Vreadonly = 0;
  return 0;
}

} // namespace

Option DOUBLIM_DoublePutInAmer = {"DOUBLIM", "DoublePutInAmer", DoublePutInAmer, QUORVEL_OPTION_GEN_OPS, DOUBLIM_Init, 0, 0, 0, nullptr};
