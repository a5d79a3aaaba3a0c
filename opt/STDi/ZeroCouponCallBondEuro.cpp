// STDi option ZeroCouponCallBondEuro. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a European call on a zero-coupon bond. The writable inputs are the payoff with its
// strike, the option maturity and the contract maturity; the other rows are locked and keep the
// layout common to the family. STDi_Init points entry 0 at the payoff and stores the defaults on
// its first call, which has to come before the table is used.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR ZeroCouponCallBondEuro[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDi_Init(Option *opt, Model *mod) {
  (void)mod;
  // Edits made after the first call survive, because a repeated call ends here.
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  opt->HelpDocName = "zccallbondeuro";
  ZeroCouponCallBondEuro[0].Vvalue.V_NUMFUNC_1 = &call;
  // This is the strike a user can change. The Strike row in entry 5 is a separate, locked value of
  // 1.0.
  call.Par[0].Vvalue.V_DOUBLE = 0.67;
  ZeroCouponCallBondEuro[1].Vvalue.V_INT = 0;
  ZeroCouponCallBondEuro[2].Vvalue.V_DOUBLE = 1.0;
  // The bond matures after the option: with expiry at 1.0 and maturity at 5.0, it has 4.0 left to
  // run at exercise.
  ZeroCouponCallBondEuro[3].Vvalue.V_DOUBLE = 5.0;
  ZeroCouponCallBondEuro[4].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponCallBondEuro[5].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponCallBondEuro[6].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponCallBondEuro[7].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponCallBondEuro[8].Vvalue.V_INT = 1;
  // These repeat the 0/1 column of the table's initialisers, so both places need the same change.
  ZeroCouponCallBondEuro[0].Vreadonly = 0;
  ZeroCouponCallBondEuro[1].Vreadonly = 1;
  ZeroCouponCallBondEuro[2].Vreadonly = 0;
  ZeroCouponCallBondEuro[3].Vreadonly = 0;
  ZeroCouponCallBondEuro[4].Vreadonly = 1;
  ZeroCouponCallBondEuro[5].Vreadonly = 1;
  ZeroCouponCallBondEuro[6].Vreadonly = 1;
  ZeroCouponCallBondEuro[7].Vreadonly = 1;
  ZeroCouponCallBondEuro[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_ZeroCouponCallBondEuro = {"STDi", "ZeroCouponCallBondEuro", ZeroCouponCallBondEuro, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
