// STDi option Floor. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes an interest-rate floor with a call payoff, the mirror of the cap: in bond terms a
// floor is a portfolio of calls on zero-coupon bonds. Layout, default values and read-only flags
// equal those of the cap, so a change to one product's defaults usually concerns the other.
// STDi_Init applies them once and always returns 0.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Entry 5 is labelled Strike where the cap has Cap Rate, so code that looks parameters up by label
// has to tell the two products apart.
VAR Floor[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDi_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  Floor[0].Vvalue.V_NUMFUNC_1 = &call;
  // The payoff has a strike of its own, distinct from the 0.07 in entry 5.
  call.Par[0].Vvalue.V_DOUBLE = 0.22313;
  Floor[1].Vvalue.V_INT = 1;
  Floor[2].Vvalue.V_DOUBLE = 7.0;
  Floor[3].Vvalue.V_DOUBLE = 7.0;
  Floor[4].Vvalue.V_DOUBLE = 1.0;
  Floor[5].Vvalue.V_DOUBLE = 0.07;
  Floor[6].Vvalue.V_DOUBLE = 0.5;
  Floor[7].Vvalue.V_DOUBLE = 0.5;
  Floor[8].Vvalue.V_INT = 10;
  Floor[0].Vreadonly = 1;
  Floor[1].Vreadonly = 1;
  Floor[2].Vreadonly = 1;
  Floor[3].Vreadonly = 0;
  Floor[4].Vreadonly = 0;
  Floor[5].Vreadonly = 0;
  Floor[6].Vreadonly = 0;
  Floor[7].Vreadonly = 0;
  Floor[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_Floor = {"STDi", "Floor", Floor, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
