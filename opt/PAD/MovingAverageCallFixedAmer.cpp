// PAD option MovingAverageCallFixedAmer. Path-dependent option (fixed strike, MovingAverage record).
#include "opt/PAD/PAD.h"
#include "common/payoff.h"

namespace {

// Sets up an American call on a moving average with a fixed strike, using a payoff function for
// the strike and a path function for the averaging scheme. PAD_Init links both and fills in the
// defaults once. Because exercise is American, PAD_price_bounds adds no upper bound: a holder who
// stops while the average is high can be worth more than the spot.
NumFunc_2 call = {
    Call_OverSpot2,
    {
     {"Strike", QUORVEL_NONNEGTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

// The Asian function is reused with another parameter list: index 0 is a count of dates, not a
// starting date, and no running average is stored.
NumFunc_2 MovingAverage = {
    Asian,
    {
     {"Nb Dates", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Window", QUORVEL_POSINTTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
     {"Delay", QUORVEL_INTEGERTYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    },
    CHK_call};

VAR MovingAverageCallFixedAmer[8] = {
    {"Maturity", QUORVEL_DATETYPE, {}, nullptr, QUORVEL_ITERABLE, 0, nullptr},
    {"Payoff", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"PathDep", QUORVEL_PAYOFF2TYPE, {}, nullptr, QUORVEL_FIXED, 0, nullptr},
    {"Average", QUORVEL_PADETYPE, {}, nullptr, QUORVEL_ITERABLE, 1, nullptr},
    {"Amer", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Total", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {"Continuous", QUORVEL_BOOLTYPE, {}, nullptr, QUORVEL_FIXED, 1, nullptr},
    {},
};

int PAD_Init(Option *opt, Model *mod) {
  (void)mod;
  // The defaults below apply to the first call alone.
  if (opt->init == 1) return 0;
  opt->nvar = 7;
  opt->init = 1;
  opt->settable_count = 3;
  MovingAverageCallFixedAmer[0].Vvalue.V_DOUBLE = 1.0;
  MovingAverageCallFixedAmer[1].Vvalue.V_NUMFUNC_2 = &call;
  call.Par[0].Vvalue.V_DOUBLE = 100.0;
  MovingAverageCallFixedAmer[2].Vvalue.V_NUMFUNC_2 = &MovingAverage;
  // All three path parameters are integers and must be read back through V_INT. By default there
  // are 50 dates, a window of 5 and no delay.
  MovingAverage.Par[0].Vvalue.V_INT = 50;
  MovingAverage.Par[1].Vvalue.V_INT = 5;
  MovingAverage.Par[2].Vvalue.V_INT = 0;
  MovingAverageCallFixedAmer[3].Vvalue.V_INT = 2;
  MovingAverageCallFixedAmer[4].Vvalue.V_INT = 1;
  MovingAverageCallFixedAmer[5].Vvalue.V_INT = 0;
  MovingAverageCallFixedAmer[6].Vvalue.V_INT = 0;
  return 0;
}

} // namespace

Option PAD_MovingAverageCallFixedAmer = {"PAD", "MovingAverageCallFixedAmer", MovingAverageCallFixedAmer, QUORVEL_OPTION_GEN_OPS, PAD_Init, 0, 0, 0, nullptr};
