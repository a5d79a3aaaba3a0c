// PAD option AsianPutFixedEuro. Path-dependent option (fixed strike, asian record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up an Asian put with a fixed strike: the strike lives in the payoff function and the
// average in the path function, and the option's table points to both. PAD_Init makes those links
// and fills in the numbers once. The choice of Put_OverSpot2 also matters for bounds, because
// PAD_price_bounds uses it to read the strike as an upper limit on the price.
NumFunc_2 put = {
    Put_OverSpot2,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// The hidden entries still take up positions, so Average stays at index 4 even though only
// StartingDate and Average are open to the user.
NumFunc_2 asian = {
    Asian,
    {
     {"StartingDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"FinalDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Frequency", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"InitialValue", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Average", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR AsianPutFixedEuro[8] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"PathDep", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Average", QUORVEL_PADETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Euro", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Continuous", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int PAD_Init(Option *opt, Model *mod) {
  (void)mod;
  // The guard makes initialisation idempotent: a second call neither restores the defaults nor
  // relinks the functions.
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 3;
  AsianPutFixedEuro[0].Vvalue.V_DOUBLE = 1.0;
  AsianPutFixedEuro[1].Vvalue.V_NUMFUNC_2 = &put;
  // With strike 100, an average of 90 pays 10. The payoff cannot exceed 100, reached when the
  // average is zero.
  put.Par[0].Vvalue.V_DOUBLE = 100.0;
  AsianPutFixedEuro[2].Vvalue.V_NUMFUNC_2 = &asian;
  asian.Par[0].Vvalue.V_DOUBLE = 0.0;
  asian.Par[1].Vvalue.V_DOUBLE = 0.0;
  asian.Par[2].Vvalue.V_DOUBLE = 0.0;
  asian.Par[3].Vvalue.V_DOUBLE = 0.0;
  asian.Par[4].Vvalue.V_DOUBLE = 0.0;
  AsianPutFixedEuro[3].Vvalue.V_INT = 2;
  // Zero is European exercise although the record is named Euro; the American options store 1 at
  // this index.
  AsianPutFixedEuro[4].Vvalue.V_INT = 0;
  AsianPutFixedEuro[5].Vvalue.V_INT = 0;
  AsianPutFixedEuro[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_AsianPutFixedEuro = {"PAD", "AsianPutFixedEuro", AsianPutFixedEuro, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
