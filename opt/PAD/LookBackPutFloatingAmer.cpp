// PAD option LookBackPutFloatingAmer. Path-dependent option (floating strike, maximum record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up an American lookback put struck at the running maximum: the payoff function is
// parameter-free and the path function holds the maximum. PAD_Init joins them in the table and
// writes the defaults the first time it is called. PAD_price_bounds gives this payoff only the
// lower bound of zero, because a maximum has no ceiling that holds for every model.
NumFunc_2 put = {
    Put_StrikeSpot2,
    {
    },
    CHK_call};

// Entries are reached by position, so the hidden ones must stay in place for Maximum to remain at
// index 4.
NumFunc_2 maximum = {
    Maximum,
    {
     {"StartingDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"FinalDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Frequency", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"InitialValue", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Maximum", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR LookBackPutFloatingAmer[8] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"PathDep", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Maximum", QUORVEL_PADETYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Continuous", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int PAD_Init(Option *opt, Model *mod) {
  (void)mod;
  // An option that is already initialised keeps its current values, including an edited maximum.
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 3;
  LookBackPutFloatingAmer[0].Vvalue.V_DOUBLE = 1.0;
  LookBackPutFloatingAmer[1].Vvalue.V_NUMFUNC_2 = &put;
  LookBackPutFloatingAmer[2].Vvalue.V_NUMFUNC_2 = &maximum;
  maximum.Par[0].Vvalue.V_DOUBLE = 0.0;
  maximum.Par[1].Vvalue.V_DOUBLE = 0.0;
  maximum.Par[2].Vvalue.V_DOUBLE = 0.0;
  maximum.Par[3].Vvalue.V_DOUBLE = 100.0;
  // The maximum so far starts level with InitialValue. From 100, a spot of 80 with no new high
  // pays 20.
  maximum.Par[4].Vvalue.V_DOUBLE = 100.0;
  // One is the code for a maximum record and has to match the function linked at index 2.
  LookBackPutFloatingAmer[3].Vvalue.V_INT = 1;
  LookBackPutFloatingAmer[4].Vvalue.V_INT = 1;
  LookBackPutFloatingAmer[5].Vvalue.V_INT = 0;
  LookBackPutFloatingAmer[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_LookBackPutFloatingAmer = {"PAD", "LookBackPutFloatingAmer", LookBackPutFloatingAmer, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
