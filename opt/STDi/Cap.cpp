// STDi option Cap. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes an interest-rate cap with a put payoff; in bond terms a cap is a portfolio of puts on
// zero-coupon bonds. STDi_Init connects the payoff to the parameter table, then stores defaults
// and read-only flags on its first call only. The Option at the end carries both to the catalogue.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Entries are reached by position, so the order has to match the indices in STDi_Init. The empty
// tenth row is outside nvar.
VAR Cap[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Cap Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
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
  Cap[0].Vvalue.V_NUMFUNC_1 = &put;
  // This strike is separate from the cap rate in entry 5 (0.22313 against 0.07). The payoff is
  // locked and the rate is writable, so editing the rate does not alter the payoff object.
  put.Par[0].Vvalue.V_DOUBLE = 0.22313;
  Cap[1].Vvalue.V_INT = 1;
  Cap[2].Vvalue.V_DOUBLE = 7.0;
  Cap[3].Vvalue.V_DOUBLE = 7.0;
  Cap[4].Vvalue.V_DOUBLE = 1.0;
  Cap[5].Vvalue.V_DOUBLE = 0.07;
  Cap[6].Vvalue.V_DOUBLE = 0.5;
  Cap[7].Vvalue.V_DOUBLE = 0.5;
  Cap[8].Vvalue.V_INT = 10;
  Cap[0].Vreadonly = 1;
  Cap[1].Vreadonly = 1;
  Cap[2].Vreadonly = 1;
  Cap[3].Vreadonly = 0;
  Cap[4].Vreadonly = 0;
  Cap[5].Vreadonly = 0;
  Cap[6].Vreadonly = 0;
  Cap[7].Vreadonly = 0;
  Cap[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_Cap = {"STDi", "Cap", Cap, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
