// PAD option AsianCallFloatingEuro. Path-dependent option (floating strike, asian record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up an Asian call whose strike is the average itself, so the payoff function has no
// parameters and the path function carries all the numbers. PAD_Init ties both functions into the
// option's table and writes the defaults on its first call. PAD_price_bounds later recognises the
// option by its Call_StrikeSpot2 function and, for a traded spot, caps the price at the discounted
// spot.
NumFunc_2 call = {
    Call_StrikeSpot2,
    {
    },
    CHK_call};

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

// Seven records and an empty closing one. The order is part of the contract, since PAD_Init fills
// them by index.
VAR AsianCallFloatingEuro[8] = {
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
  // Once init is 1 nothing is reset, so user changes to maturity or average are kept.
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 3;
  AsianCallFloatingEuro[0].Vvalue.V_DOUBLE = 1.0;
  AsianCallFloatingEuro[1].Vvalue.V_NUMFUNC_2 = &call;
  AsianCallFloatingEuro[2].Vvalue.V_NUMFUNC_2 = &asian;
  asian.Par[0].Vvalue.V_DOUBLE = 0.0;
  asian.Par[1].Vvalue.V_DOUBLE = 0.0;
  asian.Par[2].Vvalue.V_DOUBLE = 0.0;
  asian.Par[3].Vvalue.V_DOUBLE = 0.0;
  // Index 4 is the average so far, one of the two path values that are not hidden; the other is
  // StartingDate at index 0.
  asian.Par[4].Vvalue.V_DOUBLE = 0.0;
  // The PAD tables share one code for the path record: 0 for a minimum, 1 for a maximum and 2 for
  // an average.
  AsianCallFloatingEuro[3].Vvalue.V_INT = 2;
  AsianCallFloatingEuro[4].Vvalue.V_INT = 0;
  AsianCallFloatingEuro[5].Vvalue.V_INT = 0;
  AsianCallFloatingEuro[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_AsianCallFloatingEuro = {"PAD", "AsianCallFloatingEuro", AsianCallFloatingEuro, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
