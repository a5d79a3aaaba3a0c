// CALLABLE option IntermittentCall. Callable bond.
#include "opt/CALLABLE/CALLABLE.h"
#include "common/payoff.h"

namespace {

// Builds the parameter table of a callable bond and exports it as an Option. The Option at the end
// ties the table to CALLABLE_Init, which writes the defaults on its first run and must do so
// before the values are read. There is one static table, so whoever uses this Option shares the
// same values. An empty eleventh entry closes the ten parameters.
VAR IntermittentCall[11] = {
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Maturity (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Coupon Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Recovery", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"PutStrike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Calltrike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"LowerBarrier", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"UpperBarrier", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Window (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {"Period (in days)", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
    {},
};

int CALLABLE_Init(Option *opt, Model *mod) {
  (void)mod;
  // A repeated call leaves here, so values edited after the first run survive.
  if (opt->init == 1) return 0;
  opt->nvar = 10;
  opt->init = 1;
  // Equals the number of entries whose sixth initialiser is 0: positions 0 to 7. Keep the two in
  // step.
  opt->settable_count = 8;
  IntermittentCall[0].Vvalue.V_DOUBLE = 100.0;
  // Entries of integer type are stored through V_INT, the others through V_DOUBLE.
  IntermittentCall[1].Vvalue.V_INT = 180;
  IntermittentCall[2].Vvalue.V_DOUBLE = 14.4;
  IntermittentCall[3].Vvalue.V_DOUBLE = 0.0;
  IntermittentCall[4].Vvalue.V_DOUBLE = 0.0;
  IntermittentCall[5].Vvalue.V_DOUBLE = 103.0;
  IntermittentCall[6].Vvalue.V_DOUBLE = 97.0;
  IntermittentCall[7].Vvalue.V_DOUBLE = 103.0;
  IntermittentCall[8].Vvalue.V_INT = 0;
  IntermittentCall[9].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option CALLABLE_IntermittentCall = {"CALLABLE", "IntermittentCall", IntermittentCall, QUORVEL_OPTION_GEN_OPS, CALLABLE_Init, 0, 0, 0, nullptr};
