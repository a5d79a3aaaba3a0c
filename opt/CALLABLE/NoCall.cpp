// CALLABLE option NoCall. Callable bond.
#include "opt/CALLABLE/CALLABLE.h"
#include "common/payoff.h"

namespace {

// Sets up a bond from the same ten parameters, in the same positions, as IntermittentCall, but
// with both barriers hidden as well as the window and period. The exported Option carries the
// table and its initialiser, and CALLABLE_Init stores the defaults once. The values are static and
// shared by every user of the Option.
VAR NoCall[11] = {
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Maturity (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Coupon Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Recovery", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"PutStrike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Calltrike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"LowerBarrier", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"UpperBarrier", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Window (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Period (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {},
};

int CALLABLE_Init(Option *opt, Model *mod) {
  (void)mod;
  // Once init is 1 the defaults are not written again, which protects later edits.
  if (opt->init == 1) return 0;
  opt->nvar = 10;
  opt->init = 1;
  // Positions 0 to 5 have 0 as their sixth initialiser; the four hidden entries after them have 1,
  // hence 6 of 10.
  opt->settable_count = 6;
  NoCall[0].Vvalue.V_DOUBLE = 100.0;
  NoCall[1].Vvalue.V_INT = 125;
  NoCall[2].Vvalue.V_DOUBLE = 0.0;
  NoCall[3].Vvalue.V_DOUBLE = 0.0;
  NoCall[4].Vvalue.V_DOUBLE = 0.0;
  NoCall[5].Vvalue.V_DOUBLE = 103.0;
  NoCall[6].Vvalue.V_DOUBLE = 0.0;
  NoCall[7].Vvalue.V_DOUBLE = 0.0;
  NoCall[8].Vvalue.V_INT = 0;
  NoCall[9].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option CALLABLE_NoCall = {"CALLABLE", "NoCall", NoCall, QUORVEL_OPTION_GEN_OPS, CALLABLE_Init, 0, 0, 0, nullptr};
