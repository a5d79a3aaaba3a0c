// EXOi option CallableCMSSpread. Callable structured interest-rate product.
#include "opt/EXOi/EXOi.h"
#include "common/payoff.h"

namespace {

// Sets up a callable product on two CMS rates as a table of fifteen parameters, the first of which
// points to a call payoff record. EXOi_Init links that record and fills in the defaults on its
// first run, so it has to run before the payoff pointer is followed. The table has the same labels
// and positions as the one for CallableCappedFloater; the two differ in which entries are marked 1
// and in their defaults. The exported Option hands out the table and the initialiser together.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR CallableCMSSpread[16] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"First Exercise Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Last Payment Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Spread Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Cap Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Gearing", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Floor Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Fixed Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Lower Range Bound", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Upper Range Bound", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"CMS1 Maturity", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"CMS2 Maturity", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int EXOi_Init(Option *opt, Model *mod) {
  (void)mod;
  // Leaves values edited since the first run untouched.
  if (opt->init == 1) return 0;
  opt->nvar = 15;
  opt->init = 1;
  // The nine entries marked 0 are not contiguous: positions 0 to 4, 6, 9, 13 and 14. The count
  // therefore cannot be used as the index of the last one.
  opt->settable_count = 9;
  CallableCMSSpread[0].Vvalue.V_NUMFUNC_1 = &call;
  CallableCMSSpread[1].Vvalue.V_DOUBLE = 1.0;
  // The two default dates are 9.0 apart, nine times the reset period of 1.0 set next.
  CallableCMSSpread[2].Vvalue.V_DOUBLE = 10.0;
  CallableCMSSpread[3].Vvalue.V_DOUBLE = 1.0;
  CallableCMSSpread[4].Vvalue.V_DOUBLE = 10000.0;
  CallableCMSSpread[5].Vvalue.V_DOUBLE = 0.05;
  CallableCMSSpread[6].Vvalue.V_DOUBLE = 0.06;
  // This is the strike in the table. The Strike inside the payoff record is a separate value,
  // which stays at its initial zero here.
  CallableCMSSpread[7].Vvalue.V_DOUBLE = 0.12;
  CallableCMSSpread[8].Vvalue.V_DOUBLE = 2.0;
  CallableCMSSpread[9].Vvalue.V_DOUBLE = 0.0;
  CallableCMSSpread[10].Vvalue.V_DOUBLE = 0.07;
  CallableCMSSpread[11].Vvalue.V_DOUBLE = 0.0;
  CallableCMSSpread[12].Vvalue.V_DOUBLE = 0.045;
  CallableCMSSpread[13].Vvalue.V_DOUBLE = 10.0;
  CallableCMSSpread[14].Vvalue.V_DOUBLE = 2.0;
  return 0;
}

} // namespace

Option EXOi_CallableCMSSpread = {"EXOi", "CallableCMSSpread", CallableCMSSpread, QUORVEL_OPTION_GEN_OPS, EXOi_Init, 0, 0, 0, nullptr};
