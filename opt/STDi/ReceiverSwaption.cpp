// STDi option ReceiverSwaption. Interest-rate product: bond, bond option, cap, floor or swaption.
#include "opt/STDi/STDi.h"
#include "common/payoff.h"

namespace {

// Describes a receiver swaption with a call payoff, since a receiver swaption corresponds to a
// call on a coupon bond. It uses the same nine parameters, defaults and flags as the Bermudan
// receiver, so the exercise style is told by the Option itself and not by a table value. STDi_Init
// links the payoff and stores the values once.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    },
    CHK_call};

VAR ReceiverSwaption[10] = {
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
  // Without this check, each further call would reset edited dates and strikes to the defaults
  // below.
  if (opt->init == 1) return 0;
  opt->nvar = 9;
  opt->init = 1;
  opt->settable_count = 9;
  opt->HelpDocName = "ReceiverSwaptions";
  ReceiverSwaption[0].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 0.0578;
  ReceiverSwaption[1].Vvalue.V_INT = 1;
  ReceiverSwaption[2].Vvalue.V_DOUBLE = 2.0;
  ReceiverSwaption[3].Vvalue.V_DOUBLE = 7.0;
  ReceiverSwaption[4].Vvalue.V_DOUBLE = 1.0;
  ReceiverSwaption[5].Vvalue.V_DOUBLE = 0.0578;
  ReceiverSwaption[6].Vvalue.V_DOUBLE = 0.5;
  // The first reset falls one period after the option maturity, 2.0 + 0.5 = 2.5, and is locked.
  ReceiverSwaption[7].Vvalue.V_DOUBLE = 2.5;
  ReceiverSwaption[8].Vvalue.V_INT = 10;
  // Both the payoff and the strike within it are locked; the strike open to change is entry 5.
  ReceiverSwaption[0].Vreadonly = 1;
  ReceiverSwaption[1].Vreadonly = 1;
  ReceiverSwaption[2].Vreadonly = 0;
  ReceiverSwaption[3].Vreadonly = 0;
  ReceiverSwaption[4].Vreadonly = 0;
  ReceiverSwaption[5].Vreadonly = 0;
  ReceiverSwaption[6].Vreadonly = 0;
  ReceiverSwaption[7].Vreadonly = 1;
  ReceiverSwaption[8].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDi_ReceiverSwaption = {"STDi", "ReceiverSwaption", ReceiverSwaption, QUORVEL_OPTION_GEN_OPS, STDi_Init, 0, 0, 0, nullptr};
