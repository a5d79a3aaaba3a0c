// LIMDISC option CallDownOutDiscEuro. European down-and-out call with a discretely monitored barrier.
#include "opt/LIMDISC/LIMDISC.h"
#include "common/payoff.h"

namespace {

// Describes one discretely monitored barrier call as static records that point to each other, with
// numeric defaults such as barrier 90 and strike 100. LIMDISC_Init connects the top table to the
// limit, call and rebate functions and sets their parameters the first time it is called. The
// exported Option carries both the table and that routine, and everything else stays private to
// the anonymous namespace.
NumFunc_1 limit = {
    ConstLim,
    {
     {"StartingDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"FinalDate", QUORVEL_DATETYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Frequency", QUORVEL_ATLEASTTWOTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_digit};

// With the default strike of 100, a final spot of 120 pays 20, provided the barrier has not
// knocked the option out.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

NumFunc_1 rebate = {
    Const,
    {
     {"Rebate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_digit};

// Code addresses these records by position, so inserting or moving one means renumbering the
// assignments in LIMDISC_Init. The empty twelfth entry closes the table and is not counted in
// nvar.
VAR CallDownOutDiscEuro[12] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Rebate", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Out", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Down", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Rebate", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Disc", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"ConstLim", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {},
};

int LIMDISC_Init(Option *opt, Model *mod) {
  (void)mod;
  // Defaults are written once; later calls leave edited values alone.
  if (opt->init == 1) return 0;
  opt->nvar = 11;
  opt->init = 1;
  opt->settable_count = 4;
  // The help name is set here and not in the Option initialiser, so it is absent until the first
  // initialisation.
  opt->HelpDocName = "calldownouteurodisc";
  CallDownOutDiscEuro[0].Vvalue.V_DOUBLE = 1.0;
  CallDownOutDiscEuro[1].Vvalue.V_NUMFUNC_1 = &limit;
  limit.Par[0].Vvalue.V_DOUBLE = 0.0;
  // Frequency is an integer here and must be read through V_INT, unlike the limit and the dates
  // beside it. Index 1, FinalDate, is skipped because its initialiser already gives zero.
  limit.Par[2].Vvalue.V_INT = 100;
  limit.Par[3].Vvalue.V_DOUBLE = 90.0;
  CallDownOutDiscEuro[2].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 100.0;
  CallDownOutDiscEuro[3].Vvalue.V_NUMFUNC_1 = &rebate;
  rebate.Par[0].Vvalue.V_DOUBLE = 10.0;
  // Zero stands for Out, as 1 stands for In in the knock-in option's table.
  CallDownOutDiscEuro[4].Vvalue.V_INT = 0;
  CallDownOutDiscEuro[5].Vvalue.V_INT = 0;
  // The rebate flag has to be in place before the final assignment, which derives Vreadonly of
  // record 3 from it.
  CallDownOutDiscEuro[6].Vvalue.V_INT = 1;
  CallDownOutDiscEuro[7].Vvalue.V_INT = 0;
  CallDownOutDiscEuro[8].Vvalue.V_INT = 0;
  CallDownOutDiscEuro[9].Vvalue.V_INT = 1;
  CallDownOutDiscEuro[10].Vvalue.V_INT = 0;
  // The rebate record is read-only while the rebate flag is set.
  CallDownOutDiscEuro[3].Vreadonly = CallDownOutDiscEuro[6].Vvalue.V_INT != 0 ? 1 : 0;
  return 0;
}

} // namespace

Option LIMDISC_CallDownOutDiscEuro = {"LIMDISC", "CallDownOutDiscEuro", CallDownOutDiscEuro, QUORVEL_OPTION_GEN_OPS, LIMDISC_Init, 0, 0, 0, nullptr};
