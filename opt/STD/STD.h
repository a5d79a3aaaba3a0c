// The standard one-asset option family STD: European and American calls,
// puts, call spreads and digitals, and the European butterfly.
#ifndef QUORVEL_OPT_STD_STD_H
#define QUORVEL_OPT_STD_STD_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Parameter positions shared by every STD option.
enum StdParam { STD_PAYOFF = 0, STD_MATURITY = 1, STD_EXERCISE = 2, STD_NVAR = 3 };

// Slots of the positions every option of the family holds (a null label:
// the label differs between the options). The family's table checks them.
inline constexpr QuorvelParam<NumFunc_1 *> kStdPayoff{STD_PAYOFF, "Payoff"};
inline constexpr QuorvelParam<double> kStdMaturity{STD_MATURITY, "Maturity"};
inline constexpr QuorvelParam<int> kStdExercise{STD_EXERCISE, nullptr};

// Parameter positions of the payoff records held at STD_PAYOFF: the strike
// ("Strike" or "Strike 1"), then the second strike of the spreads and the
// butterfly or the rebate of the digitals.
enum StdPayoffParam { STD_PAYOFF_STRIKE = 0, STD_PAYOFF_STRIKE2 = 1, STD_PAYOFF_REBATE = 1 };
// Their slots (the labels differ between the records).
inline constexpr QuorvelParam<double> kStdPayoffStrike{STD_PAYOFF_STRIKE, nullptr};
inline constexpr QuorvelParam<double> kStdPayoffStrike2{STD_PAYOFF_STRIKE2, nullptr};
inline constexpr QuorvelParam<double> kStdPayoffRebate{STD_PAYOFF_REBATE, nullptr};

extern Option STD_CallEuro;
extern Option STD_PutEuro;
extern Option STD_CallSpreadEuro;
extern Option STD_DigitEuro;
extern Option STD_CallAmer;
extern Option STD_PutAmer;
extern Option STD_CallSpreadAmer;
extern Option STD_DigitAmer;
extern Option STD_ButterflyEuro;

// Menu order, null-terminated.
extern Option *STD_family[];

#endif
