// EXOi option CallableCappedFloater. Callable structured interest-rate product.
#include "opt/EXOi/EXOi.h"
#include "common/payoff.h"

namespace {

// Sets up a callable capped floater from fifteen parameters. EXOi_Init points the first entry at
// the call payoff record and stores a default in each of the others, once. Cap and spread are
// among the entries marked 0, while strike, gearing, floor, fixed rate, range bounds and both CMS
// maturities are marked 1 yet still receive values. Table and record are static, so a change made
// through the exported Option is seen by everyone who uses it.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR CallableCappedFloater[16] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"First Exercise Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Last Payment Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Spread Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Cap Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Gearing", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Floor Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Fixed Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Lower Range Bound", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Upper Range Bound", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"CMS1 Maturity", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"CMS2 Maturity", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {},
};

int EXOi_Init(Option *opt, Model *mod) {
  (void)mod;
  // The guard makes repeated calls harmless to user input: the defaults below are stored on the
  // first run and skipped afterwards.
  if (opt->init == 1) return 0;
  opt->nvar = 15;
  opt->init = 1;
  // Here the entries marked 0 are the first seven, positions 0 to 6. Changing a mark in the table
  // means changing this count too.
  opt->settable_count = 7;
  CallableCappedFloater[0].Vvalue.V_NUMFUNC_1 = &call;
  CallableCappedFloater[1].Vvalue.V_DOUBLE = 2.0;
  // With the first date at 2.0 the span is 5.0, ten times the reset period of 0.5.
  CallableCappedFloater[2].Vvalue.V_DOUBLE = 7.0;
  CallableCappedFloater[3].Vvalue.V_DOUBLE = 0.5;
  CallableCappedFloater[4].Vvalue.V_DOUBLE = 1.0;
  CallableCappedFloater[5].Vvalue.V_DOUBLE = 0.005;
  // Rates are decimal fractions: 0.005 is half a percent and the cap of 0.0578 is 5.78 percent.
  CallableCappedFloater[6].Vvalue.V_DOUBLE = 0.0578;
  CallableCappedFloater[7].Vvalue.V_DOUBLE = 0.12;
  CallableCappedFloater[8].Vvalue.V_DOUBLE = 2.0;
  CallableCappedFloater[9].Vvalue.V_DOUBLE = 0.0;
  CallableCappedFloater[10].Vvalue.V_DOUBLE = 0.07;
  CallableCappedFloater[11].Vvalue.V_DOUBLE = 0.0;
  CallableCappedFloater[12].Vvalue.V_DOUBLE = 0.05;
  CallableCappedFloater[13].Vvalue.V_DOUBLE = 10.0;
  CallableCappedFloater[14].Vvalue.V_DOUBLE = 2.0;
  return 0;
}

} // namespace

// Defined outside the unnamed namespace so that other sources can link to it, while the table and
// EXOi_Init stay private and may reuse names found elsewhere.
Option EXOi_CallableCappedFloater = {"EXOi", "CallableCappedFloater", CallableCappedFloater, QUORVEL_OPTION_GEN_OPS, EXOi_Init, 0, 0, 0, nullptr};
