// STDf option YearOnYearInflationIndexedSwap. Year-on-year inflation-indexed swap; the first reset follows the option maturity.
#include "opt/STDf/STDf.h"
#include "common/payoff.h"

namespace {

// Describes a year-on-year inflation-indexed swap whose payoff object is a call with its own
// strike. STDf_Init joins that payoff to the parameter table, stores defaults and flags once, and
// derives the first reset date from the option maturity entry instead of using a literal. The
// Option at the end exposes the table and the initialiser to the catalogue.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// Ten parameters and an empty row, one more than the cap and caplet: the floating leg year
// fraction comes last, so the first nine positions keep the family's order.
VAR YearOnYearInflationIndexedSwap[11] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Constant Fixed Leg Year Fraction", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Constant Floating Leg Year Fraction", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDf_Init(Option *opt, Model *mod) {
  (void)mod;
  // Later calls stop here, so the derived reset date is not computed again either.
  if (opt->init == 1) return 0;
  opt->nvar = 10;
  opt->init = 1;
  opt->settable_count = 10;
  opt->HelpDocName = "yyiis";
  YearOnYearInflationIndexedSwap[0].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 0.008;
  YearOnYearInflationIndexedSwap[1].Vvalue.V_INT = 0;
  YearOnYearInflationIndexedSwap[3].Vvalue.V_DOUBLE = 7.0;
  YearOnYearInflationIndexedSwap[4].Vvalue.V_DOUBLE = 1.0;
  YearOnYearInflationIndexedSwap[5].Vvalue.V_DOUBLE = 1.0;
  YearOnYearInflationIndexedSwap[6].Vvalue.V_DOUBLE = 0.5;
  // The date is a copy taken 0.5 after entry 2, for example 0.5 when that entry holds 0.0. A later
  // change to entry 2 does not move it.
  YearOnYearInflationIndexedSwap[7].Vvalue.V_DOUBLE = YearOnYearInflationIndexedSwap[2].Vvalue.V_DOUBLE + 0.5;
  YearOnYearInflationIndexedSwap[8].Vvalue.V_INT = 10;
  YearOnYearInflationIndexedSwap[9].Vvalue.V_DOUBLE = 1.0;
  // Payoff is writable here, unlike in the cap and caplet, so the call's strike is a real input of
  // the product.
  YearOnYearInflationIndexedSwap[0].Vreadonly = 0;
  YearOnYearInflationIndexedSwap[1].Vreadonly = 1;
  YearOnYearInflationIndexedSwap[2].Vreadonly = 1;
  YearOnYearInflationIndexedSwap[3].Vreadonly = 0;
  YearOnYearInflationIndexedSwap[4].Vreadonly = 0;
  YearOnYearInflationIndexedSwap[5].Vreadonly = 0;
  YearOnYearInflationIndexedSwap[6].Vreadonly = 0;
  YearOnYearInflationIndexedSwap[7].Vreadonly = 1;
  YearOnYearInflationIndexedSwap[8].Vreadonly = 1;
  YearOnYearInflationIndexedSwap[9].Vreadonly = 0;
  return 0;
}

} // namespace

// STDf_price_bounds recognises the swap by this object's address and then sets no bound. A copy at
// another address would be given the lower bound of 0.
Option STDf_YearOnYearInflationIndexedSwap = {"STDf", "YearOnYearInflationIndexedSwap", YearOnYearInflationIndexedSwap, QUORVEL_OPTION_GEN_OPS, STDf_Init, 0, 0, 0, nullptr};
