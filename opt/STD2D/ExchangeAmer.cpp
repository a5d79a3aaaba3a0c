// STD2D option ExchangeAmer. Two-asset option, payoff Exchange.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines an American option to exchange two assets, with a ratio in place of a strike as the
// payoff's single parameter; STD2D_Init supplies the defaults and the link to the payoff.
NumFunc_2 exchange = {
    Exchange,
    {
     {"Ratio", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR ExchangeAmer[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 3;
  opt->init = 1;
  // Counts Maturity and Payoff; the "Amer" entry is read-only, so its value comes from the
  // initialiser below.
  opt->settable_count = 2;
  ExchangeAmer[0].Vvalue.V_DOUBLE = 1.0;
  ExchangeAmer[1].Vvalue.V_NUMFUNC_2 = &exchange;
  exchange.Par[0].Vvalue.V_DOUBLE = 0.75;
  ExchangeAmer[2].Vvalue.V_INT = 1;
  return 0;
}

} // namespace

Option STD2D_ExchangeAmer = {"STD2D", "ExchangeAmer", ExchangeAmer, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
