// STDg option CallFuture. European call on a futures contract.
#include "opt/STDg/STDg.h"
#include "common/payoff.h"

namespace {

// Describes a European call on a futures contract: a call payoff holding the strike, a six-entry
// parameter table and a one-time initialiser. STDg_price_bounds reads the payoff pointer and the
// maturity from this table, so STDg_Init has to run before bounds are asked for.
NumFunc_1 call = {
    Call,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// The exercise count and refracting period are locked here; they keep the row layout equal to that
// of the swing option.
VAR CallFuture[7] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Future Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Nb of Put Exercise", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Refracting Period", QUORVEL_POSITIVETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STDg_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 6;
  opt->init = 1;
  // Three entries stay writable: payoff, maturity and future maturity.
  opt->settable_count = 3;
  opt->HelpDocName = "callfuture";
  CallFuture[0].Vvalue.V_NUMFUNC_1 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 100.0;
  CallFuture[1].Vvalue.V_DOUBLE = 0.5;
  // The future outlives the option by default, 1.0 against 0.5.
  CallFuture[2].Vvalue.V_DOUBLE = 1.0;
  CallFuture[3].Vvalue.V_INT = 0;
  CallFuture[4].Vvalue.V_INT = 2;
  CallFuture[5].Vvalue.V_DOUBLE = 0.1;
  CallFuture[0].Vreadonly = 0;
  CallFuture[1].Vreadonly = 0;
  CallFuture[2].Vreadonly = 0;
  CallFuture[3].Vreadonly = 1;
  CallFuture[4].Vreadonly = 1;
  CallFuture[5].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDg_CallFuture = {"STDg", "CallFuture", CallFuture, QUORVEL_OPTION_GEN_OPS, STDg_Init, 0, 0, 0, nullptr};
