// VOL option VarianceSwap. Option or swap on volatility.
#include "opt/VOL/VOL.h"
#include "common/payoff.h"

namespace {

// Defines a variance swap with the same parameter layout as the volatility put, its strike held in
// a record that uses the Call function. The first VOL_Init call links the record and fills the
// defaults. VOL_price_bounds sets no bound for this option, as a swap's price can be negative.
NumFunc_1 varianceswap = {
    Call,
    {
     {"Strike in volatilty terms", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR VarianceSwap[5] = {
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
  opt->settable_count = 2;
  VarianceSwap[0].Vvalue.V_NUMFUNC_1 = &varianceswap;
  varianceswap.Par[0].Vvalue.V_DOUBLE = 10.0;
  VarianceSwap[1].Vvalue.V_DOUBLE = 1.0;
  VarianceSwap[2].Vvalue.V_DOUBLE = 0.0625;
  VarianceSwap[3].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

// Kept outside the namespace because the family table and the bounds function compare or store its
// address.
Option VOL_VarianceSwap = {"VOL", "VarianceSwap", VarianceSwap, QUORVEL_OPTION_GEN_OPS, VOL_Init, 0, 0, 0, nullptr};
