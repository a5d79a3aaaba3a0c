// STDg option PutFuture. European put on a futures contract.
#include "opt/STDg/STDg.h"
#include "common/payoff.h"

namespace {

// Describes a European put on a futures contract, laid out row for row like the call on a future.
// STDg_Init links the put into entry 0 and stores the defaults on its first call. The strike lives
// in the payoff object, where STDg_price_bounds finds it through the table to cap the put's value.
NumFunc_1 put = {
    Put,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR PutFuture[7] = {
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
  // Returning early protects a strike or maturity that was edited after the first call.
  if (opt->init == 1) return 0;
  opt->nvar = 6;
  opt->init = 1;
  opt->settable_count = 3;
  opt->HelpDocName = "putfuture";
  PutFuture[0].Vvalue.V_NUMFUNC_1 = &put;
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  PutFuture[1].Vvalue.V_DOUBLE = 0.5;
  PutFuture[2].Vvalue.V_DOUBLE = 1.0;
  // The row label names the style and the number encodes it: 0 under Euro here, 1 under Amer in
  // the swing option.
  PutFuture[3].Vvalue.V_INT = 0;
  PutFuture[4].Vvalue.V_INT = 2;
  PutFuture[5].Vvalue.V_DOUBLE = 0.1;
  PutFuture[0].Vreadonly = 0;
  PutFuture[1].Vreadonly = 0;
  PutFuture[2].Vreadonly = 0;
  PutFuture[3].Vreadonly = 1;
  PutFuture[4].Vreadonly = 1;
  PutFuture[5].Vreadonly = 1;
  return 0;
}

} // namespace

Option STDg_PutFuture = {"STDg", "PutFuture", PutFuture, QUORVEL_OPTION_GEN_OPS, STDg_Init, 0, 0, 0, nullptr};
