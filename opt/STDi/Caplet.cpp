// STDi option Caplet. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a single interest-rate caplet with a put payoff, using the same nine positions as the
// cap. STDi_Init runs its body once, storing the payoff pointer, the defaults and the flags in
// static objects that all users of this Option share. Compared with the cap, the nominal value and
// the first reset date are locked as well.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR Caplet[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Caplet Rate", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDi_Init(Option *opt, Model *mod) {
  (void)mod;
  // Only the first call writes defaults, so repeated initialisation cannot undo a user's edits.
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  Caplet[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 0.22313;
  Caplet[1].Vvalue.V_INT = 1;
  Caplet[2].Vvalue.V_DOUBLE = 2.0;
  Caplet[3].Vvalue.V_DOUBLE = 3.0;
  Caplet[4].Vvalue.V_DOUBLE = 1.0;
  // The caplet rate is the writable level of this product; the strike inside the payoff keeps its
  // own 0.22313.
  Caplet[5].Vvalue.V_DOUBLE = 0.05;
  Caplet[6].Vvalue.V_DOUBLE = 0.5;
  Caplet[7].Vvalue.V_DOUBLE = 0.5;
  Caplet[8].Vvalue.V_INT = 10;
  // The flags follow the 0/1 column in the table above; keep the two in step when locking or
  // unlocking an entry.
  Caplet[0].Vreadonly = 1;
  Caplet[1].Vreadonly = 1;
  Caplet[2].Vreadonly = 1;
  Caplet[3].Vreadonly = 0;
  Caplet[4].Vreadonly = 1;
  Caplet[5].Vreadonly = 0;
  Caplet[6].Vreadonly = 0;
  Caplet[7].Vreadonly = 1;
  Caplet[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_Caplet = {"STDi", "Caplet", Caplet, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
