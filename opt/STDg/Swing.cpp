// STDg option Swing. Swing option: several put exercises separated by a refracting period.
#include "opt/STDg/STDg.h"
#include "common/payoff.h"

namespace {

// Describes a swing option, a put that can be exercised several times with a refracting period
// between exercises. It shares the six-row layout of the futures options, but the exercise count
// and refracting period are writable here while the future maturity is locked. STDg_Init fills the
// table once and ignores the model.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR Swing[7] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Future Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Nb of Put Exercise", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Refracting Period", QUORVEL_POSITIVETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {},
};

int STDg_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 6;
  opt->init = 1;
  opt->settable_count = 5;
  Swing[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  Swing[1].Vvalue.V_DOUBLE = 1.0;
  Swing[2].Vvalue.V_DOUBLE = 0.5;
  Swing[3].Vvalue.V_INT = 1;
  // By default there are two exercises, kept apart by the 0.1 in the next entry.
  Swing[4].Vvalue.V_INT = 2;
  Swing[5].Vvalue.V_DOUBLE = 0.1;
  Swing[0].Vreadonly = 1;
  Swing[1].Vreadonly = 0;
  Swing[2].Vreadonly = 1;
  Swing[3].Vreadonly = 1;
  Swing[4].Vreadonly = 0;
  Swing[5].Vreadonly = 0;
  return 0;
}

} // namespace

// STDg_price_bounds compares against this address and stops after the lower bound of 0, so no
// strike-based bound is set for a swing.
Option STDg_Swing = {"STDg", "Swing", Swing, QUORVEL_OPTION_GEN_OPS, STDg_Init, 0, 0, 0, nullptr};
