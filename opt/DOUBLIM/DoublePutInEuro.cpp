// DOUBLIM option DoublePutInEuro. Double-barrier put knock-in, European.
#include "opt/DOUBLIM/DOUBLIM.h"
#include "common/payoff.h"

namespace {

// Describes a European double-barrier put knock-in and keeps its rebate flag in step with the
// rebate amount. DOUBLIM_Init links the four function records into the table and stores the
// defaults, then derives the flag. Later the flag is derived again when the rebate record is
// checked or the option is initialised once more. This early declaration is needed because the
// rebate record points to the check, while the check compares against that record.
int chk_rebate(int mode, Planning *p, NumFunc_1 *f);

NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

NumFunc_1 const_Re = {
    Const,
    {
     {"Const Rebate", QUORVEL_REALTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    chk_rebate};

NumFunc_1 const_Low = {
    Const,
    {
     {"Lower Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

NumFunc_1 const_Up = {
    Const,
    {
     {"Upper Limit", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR DoublePutInEuro[12] = {
    {"PayOff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Const Rebate", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Lower Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Upper Limit", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"DateBetween0andMaturity", QUORVEL_DATETYPE, {.V_DOUBLE = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"In", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Parisian", QUORVEL_BOOLTYPE, {.V_INT = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"TwoDoubleStep", QUORVEL_BOOLTYPE, {.V_INT = 0}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Rebate", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

// The rebate flag (position 9) says that no rebate is paid: it follows the
// value of "Const Rebate" whenever the option is initialised or checked, so
// that a rebate entered by the user is never ignored.
void update_rebate_flag() {
  // A rebate of 0.0 gives flag 1, a rebate of 2.5 gives flag 0.
  DoublePutInEuro[9].Vvalue.V_INT = const_Re.Par[0].Vvalue.V_DOUBLE > 0.0 ? 0 : 1;
}

int chk_rebate(int mode, Planning *p, NumFunc_1 *f) {
  // Compares addresses, not contents, so another record holding an equal amount does not touch the
  // flag. The update comes before CHK_ok and happens whatever that returns.
  if (f == &const_Re) update_rebate_flag();
  return CHK_ok(mode, p, f);
}

int DOUBLIM_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) {
    // Defaults are not restored here, but the amount may have been changed since the last call
    // without passing through the check, so the flag is derived afresh.
    update_rebate_flag();
    return 0;
  }
  opt->nvar = 11;
  opt->init = 1;
  opt->settable_count = 5;
  DoublePutInEuro[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  DoublePutInEuro[1].Vvalue.V_NUMFUNC_1 = &const_Re;
  const_Re.Par[0].Vvalue.V_DOUBLE = 0.0;
  DoublePutInEuro[2].Vvalue.V_NUMFUNC_1 = &const_Low;
  const_Low.Par[0].Vvalue.V_DOUBLE = 90.0;
  DoublePutInEuro[3].Vvalue.V_NUMFUNC_1 = &const_Up;
  const_Up.Par[0].Vvalue.V_DOUBLE = 110.0;
  DoublePutInEuro[4].Vvalue.V_DOUBLE = 1.0;
  DoublePutInEuro[6].Vvalue.V_INT = 1;
  DoublePutInEuro[9].Vvalue.V_INT = 1;
  // Zero stands for European exercise although the label reads Euro; the American table holds 1 at
  // this position.
  DoublePutInEuro[10].Vvalue.V_INT = 0;
  // Must follow the store of the rebate amount, since the flag is computed from it; with the
  // default of 0.0 it stays 1.
  update_rebate_flag();
  return 0;
}

} // namespace

Option DOUBLIM_DoublePutInEuro = {"DOUBLIM", "DoublePutInEuro", DoublePutInEuro, QUORVEL_OPTION_GEN_OPS, DOUBLIM_Init, 0, 0, 0, nullptr};
