// STD2D option CallMaximumEuro. Two-asset option, payoff CallMax.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines a European call on the maximum of two assets; its static table and payoff record carry
// no values until STD2D_Init runs.
NumFunc_2 callmax = {
    CallMax,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR CallMaximumEuro[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  // Returning early keeps a maturity or strike edited after the first call.
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  CallMaximumEuro[0].Vvalue.V_DOUBLE = 1.0;
  // STD2D_price_bounds reads Compute through this pointer to recognise the payoff, so it must be
  // set before bounds are asked for.
  CallMaximumEuro[1].Vvalue.V_NUMFUNC_2 = &callmax;
  callmax.Par[0].Vvalue.V_DOUBLE = 100.0;
  CallMaximumEuro[2].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STD2D_CallMaximumEuro = {"STD2D", "CallMaximumEuro", CallMaximumEuro, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
