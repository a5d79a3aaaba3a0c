// LIM option ParisianCallDownInEuro. Parisian Call down-and-in, European barrier option.
#include "opt/LIM/LIM.h"
#include "common/payoff.h"

namespace {

// Builds one option as a small tree of static records: the top table holds the maturity, the flags
// and pointers to three function records, whose own parameters hold the barrier, strike and rebate
// numbers. LIM_Init links the tree and fills in the defaults, so the table is not usable before
// its first call. The anonymous namespace keeps names such as limit and LIM_Init private, and only
// the Option at the end is visible outside.
NumFunc_1 limit = {
    ConstLim,
    {
     {"StartingDate", QUORVEL_DATETYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"FinalDate", QUORVEL_DATETYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Frequency", QUORVEL_NONNEGTYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Delay", QUORVEL_POSITIVETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_digit};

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

// Twelve records plus an empty one that closes the table. Two records are named Rebate: index 3
// points to the rebate function and index 7 is a flag, so the name alone does not tell them apart.
VAR ParisianCallDownInEuro[13] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Rebate", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"In", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Parisian", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Down", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Rebate", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Cont", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"ConstLim", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int LIM_Init(Option *opt, Model *mod) {
  (void)mod;
  // A repeat call returns success and changes nothing, so values edited since the first call
  // survive.
  if (opt->init == 1) return 0;
  opt->nvar = 12;
  opt->init = 1;
  opt->settable_count = 3;
  ParisianCallDownInEuro[0].Vvalue.V_DOUBLE = 1.0;
  ParisianCallDownInEuro[1].Vvalue.V_NUMFUNC_1 = &limit;
  // Par indexes follow the order of the limit initialiser, so 3 is Limit and 4 is Delay. The three
  // hidden records before them keep their initial zeros.
  limit.Par[3].Vvalue.V_DOUBLE = 90;
  limit.Par[4].Vvalue.V_DOUBLE = 0.01;
  ParisianCallDownInEuro[2].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 100.0;
  ParisianCallDownInEuro[3].Vvalue.V_NUMFUNC_1 = &rebate;
  rebate.Par[0].Vvalue.V_DOUBLE = 10.0;
  ParisianCallDownInEuro[4].Vvalue.V_INT = 1;
  ParisianCallDownInEuro[5].Vvalue.V_INT = 1;
  // Zero selects the side the record is named after, here Down, and likewise European exercise at
  // index 8; it does not mean "not down".
  ParisianCallDownInEuro[6].Vvalue.V_INT = 0;
  // This must be set before the last assignment reads it: with 1 here, record 3 ends up with
  // Vreadonly 1.
  ParisianCallDownInEuro[7].Vvalue.V_INT = 1;
  ParisianCallDownInEuro[8].Vvalue.V_INT = 0;
  ParisianCallDownInEuro[9].Vvalue.V_INT = 0;
  ParisianCallDownInEuro[10].Vvalue.V_INT = 0;
  ParisianCallDownInEuro[11].Vvalue.V_INT = 0;
  // The rebate record is read-only while the rebate flag is set.
  ParisianCallDownInEuro[3].Vreadonly = ParisianCallDownInEuro[7].Vvalue.V_INT != 0 ? 1 : 0;
  return 0;
}

} // namespace

Option LIM_ParisianCallDownInEuro = {"LIM", "ParisianCallDownInEuro", ParisianCallDownInEuro, QUORVEL_OPTION_GEN_OPS, LIM_Init, 0, 0, 0, nullptr};
