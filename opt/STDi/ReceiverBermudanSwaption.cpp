// STDi option ReceiverBermudanSwaption. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a receiver swaption with Bermudan exercise, the counterpart of the payer version with
// a call payoff in place of the put. Its table, default dates and flags match the payer's, so the
// two products start from the same underlying swap. STDi_Init must run before entry 0 points at
// the payoff, and only its first call has an effect.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

// Rows are matched to values by index alone; inserting one shifts every later assignment in
// STDi_Init.
VAR ReceiverBermudanSwaption[10] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Option Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Contract Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Nominal Value", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Reset Period", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"First Reset Date", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Nb of Reset", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDi_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  opt->HelpDocName = "ReceiverBermudanSwaptions";
  ReceiverBermudanSwaption[0].Vvalue.V_NUMFUNC_1 = &call;
  // Equals the strike in entry 5 at the start, but nothing here keeps the two equal after an edit.
  call.Par[0].Vvalue.V_DOUBLE = 0.0578;
  ReceiverBermudanSwaption[1].Vvalue.V_INT = 1;
  ReceiverBermudanSwaption[2].Vvalue.V_DOUBLE = 2.0;
  ReceiverBermudanSwaption[3].Vvalue.V_DOUBLE = 7.0;
  ReceiverBermudanSwaption[4].Vvalue.V_DOUBLE = 1.0;
  ReceiverBermudanSwaption[5].Vvalue.V_DOUBLE = 0.0578;
  ReceiverBermudanSwaption[6].Vvalue.V_DOUBLE = 0.5;
  ReceiverBermudanSwaption[7].Vvalue.V_DOUBLE = 2.5;
  // Ten resets fit the other defaults: from option maturity 2.0 to contract maturity 7.0 there are
  // 5.0 / 0.5 = 10 periods. The count is a literal, so it does not follow a change of dates.
  ReceiverBermudanSwaption[8].Vvalue.V_INT = 10;
  ReceiverBermudanSwaption[0].Vreadonly = 1;
  ReceiverBermudanSwaption[1].Vreadonly = 1;
  ReceiverBermudanSwaption[2].Vreadonly = 0;
  ReceiverBermudanSwaption[3].Vreadonly = 0;
  ReceiverBermudanSwaption[4].Vreadonly = 0;
  ReceiverBermudanSwaption[5].Vreadonly = 0;
  ReceiverBermudanSwaption[6].Vreadonly = 0;
  ReceiverBermudanSwaption[7].Vreadonly = 1;
  ReceiverBermudanSwaption[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_ReceiverBermudanSwaption = {"STDi", "ReceiverBermudanSwaption", ReceiverBermudanSwaption, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
