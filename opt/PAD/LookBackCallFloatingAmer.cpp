// PAD option LookBackCallFloatingAmer. Path-dependent option (floating strike, minimum record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up an American lookback call struck at the running minimum, so the payoff function needs no
// strike and the minimum comes from the path function. PAD_Init links the two into the table and
// supplies defaults once. In PAD_price_bounds the Call_StrikeSpot2 function selects the
// floating-strike branch, where the discounted spot is the upper bound.
NumFunc_2 call = {
    Call_StrikeSpot2,
    {
    },
    CHK_ok};

// The first four entries are hidden, which leaves the minimum so far as the one path value offered
// to the user.
NumFunc_2 minimum = {
    Minimum,
    {
     {"StartingDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"FinalDate", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Frequency", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"InitialValue", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_HIDDEN, 1, nullptr},
     {"Minimum", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR LookBackCallFloatingAmer[8] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"PathDep", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Minimum", QUORVEL_PADETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Continuous", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int PAD_Init(Option *opt, Model *mod) {
  (void)mod;
  // Later calls stop here with success, so a minimum the user has entered is not put back to 100.
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 3;
  LookBackCallFloatingAmer[0].Vvalue.V_DOUBLE = 1.0;
  LookBackCallFloatingAmer[1].Vvalue.V_NUMFUNC_2 = &call;
  LookBackCallFloatingAmer[2].Vvalue.V_NUMFUNC_2 = &minimum;
  minimum.Par[0].Vvalue.V_DOUBLE = 0.0;
  minimum.Par[1].Vvalue.V_DOUBLE = 0.0;
  minimum.Par[2].Vvalue.V_DOUBLE = 0.0;
  // InitialValue and Minimum start equal at 100. If the spot then ends at 120 and the minimum
  // stays at 100, the payoff is 20.
  minimum.Par[3].Vvalue.V_DOUBLE = 100.0;
  minimum.Par[4].Vvalue.V_DOUBLE = 100.0;
  // Zero is the code for a minimum record, so it must agree with the Minimum function linked at
  // index 2.
  LookBackCallFloatingAmer[3].Vvalue.V_INT = 0;
  LookBackCallFloatingAmer[4].Vvalue.V_INT = 1;
  LookBackCallFloatingAmer[5].Vvalue.V_INT = 0;
  LookBackCallFloatingAmer[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_LookBackCallFloatingAmer = {"PAD", "LookBackCallFloatingAmer", LookBackCallFloatingAmer, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
