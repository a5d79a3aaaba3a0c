// VOL option PutVolatilityEuro. Option or swap on volatility.
#include "opt/VOL/VOL.h"
#include "common/payoff.h"

namespace {

// Defines a put on volatility: its strike sits in the payoff record, the other terms in the
// parameter list. VOL_Init joins the two at its first call and fills the defaults, then leaves
// them alone. VOL_price_bounds gives this option a lower bound of 0, unlike the family's swaps.
NumFunc_1 putvolatility = {
    Put,
    {
     {"Strike in volatilty terms", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR PutVolatilityEuro[5] = {
    {"Payoff", QUORVEL_PAYOFF1TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Variance Budget", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int VOL_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  opt->nvar = 4;
  opt->init = 1;
  // Payoff and Maturity have read-only flag 0; the other two entries have 1.
  opt->settable_count = 2;
  PutVolatilityEuro[0].Vvalue.V_NUMFUNC_1 = &putvolatility;
  putvolatility.Par[0].Vvalue.V_DOUBLE = 10.0;
  PutVolatilityEuro[1].Vvalue.V_DOUBLE = 1.0;
  PutVolatilityEuro[2].Vvalue.V_DOUBLE = 0.0625;
  PutVolatilityEuro[3].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option VOL_PutVolatilityEuro = {"VOL", "PutVolatilityEuro", PutVolatilityEuro, QUORVEL_OPTION_GEN_OPS, VOL_Init, 0, 0, 0, nullptr};
