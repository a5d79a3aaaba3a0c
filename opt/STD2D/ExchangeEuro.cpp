// STD2D option ExchangeEuro. Two-asset option, payoff Exchange.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines the European form of the two-asset exchange option, with its own payoff record, linked
// and given defaults by the first STD2D_Init call.
NumFunc_2 exchange = {
    Exchange,
    {
     {"Ratio", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR ExchangeEuro[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  ExchangeEuro[0].Vvalue.V_DOUBLE = 1.0;
  ExchangeEuro[1].Vvalue.V_NUMFUNC_2 = &exchange;
  // This record is local to the file through the unnamed namespace, so changing its ratio does not
  // alter the American option's record of the same name.
  exchange.Par[0].Vvalue.V_DOUBLE = 0.75;
  ExchangeEuro[2].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STD2D_ExchangeEuro = {"STD2D", "ExchangeEuro", ExchangeEuro, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
