// STDi option ZeroCouponBond. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a zero-coupon bond in the nine-parameter layout shared by the interest-rate family.
// Contract maturity is the one entry open to change; the option, strike and reset rows are locked
// placeholders that keep positions equal across products. STDi_Init attaches a call payoff and
// fills the defaults once.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR ZeroCouponBond[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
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
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  // The single settable entry is the contract maturity.
  opt->settable_count = 1;
  opt->HelpDocName = "zcbond";
  ZeroCouponBond[0].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 0.22313;
  ZeroCouponBond[1].Vvalue.V_INT = 0;
  ZeroCouponBond[2].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponBond[3].Vvalue.V_DOUBLE = 1.0;
  // STDi_price_bounds uses the nominal as the upper bound under Cir1D with a non-negative current
  // rate, so by default the bond is worth at most 1.0 there.
  ZeroCouponBond[4].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponBond[5].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponBond[6].Vvalue.V_DOUBLE = 1.0;
  ZeroCouponBond[7].Vvalue.V_DOUBLE = 1.0;
  // No Vreadonly assignments follow, so the flags stay as the table's initialisers set them.
  ZeroCouponBond[8].Vvalue.V_INT = 1;
  return 0;
}

} // namespace

Option STDi_ZeroCouponBond = {"STDi", "ZeroCouponBond", ZeroCouponBond, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
