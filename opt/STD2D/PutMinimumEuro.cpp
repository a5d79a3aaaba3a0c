// STD2D option PutMinimumEuro. Two-asset option, payoff PutMin.
#include "opt/STD2D/STD2D.h"
#include "common/payoff.h"

namespace {

// Defines a European put on the minimum of two assets, its strike held in a payoff record that
// STD2D_Init attaches to the parameter table.
NumFunc_2 putmin = {
    PutMin,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR PutMinimumEuro[4] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int STD2D_Init(Option *opt, Model *mod) {
  (void)mod;
  if (opt->init == 1) return 0;
  // Leaves out the empty fourth entry that closes the table.
  opt->nvar = 3;
  opt->init = 1;
  opt->settable_count = 2;
  PutMinimumEuro[0].Vvalue.V_DOUBLE = 1.0;
  PutMinimumEuro[1].Vvalue.V_NUMFUNC_2 = &putmin;
  putmin.Par[0].Vvalue.V_DOUBLE = 100.0;
  // With 0 here, STD2D_price_bounds adds no exercise value and keeps zero and the discounted
  // strike as its limits.
  PutMinimumEuro[2].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option STD2D_PutMinimumEuro = {"STD2D", "PutMinimumEuro", PutMinimumEuro, QUORVEL_OPTION_GEN_OPS, STD2D_Init, 0, 0, 0, nullptr};
