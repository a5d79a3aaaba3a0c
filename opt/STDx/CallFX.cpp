// STDx option CallFX. European FX call.
#include "opt/STDx/STDx.h"
#include "common/payoff.h"

namespace {

// Ties a call payoff with one parameter to a parameter list and publishes the list through an
// Option. The first STDx_Init call connects the two and writes the defaults. Later calls change
// nothing.
NumFunc_1 callfx = {
    Call,
    {
     {"Delta_n", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CallFX[4] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDx_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  CallFX[0].Vvalue.V_NUMFUNC_1 = &callfx;
  // Written in the record itself, as the list holds only a pointer to it.
  callfx.Par[0].Vvalue.V_DOUBLE = 0.5;
  CallFX[1].Vvalue.V_DOUBLE = 1.0;
  CallFX[2].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STDx_CallFX = {"STDx", "CallFX", CallFX, QUORVEL_OPTION_GEN_OPS, STDx_Init, 0, 0, 0, nullptr};
