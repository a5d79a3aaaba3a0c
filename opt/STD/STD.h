// The standard one-asset option family STD: European and American calls,
// puts, call spreads and digitals, and the European butterfly.
#ifndef QUORVEL_OPT_STD_STD_H
#define QUORVEL_OPT_STD_STD_H

#include "common/catalogue.h"

// Parameter positions shared by every STD option.
enum StdParam { STD_PAYOFF = 0, STD_MATURITY = 1, STD_EXERCISE = 2, STD_NVAR = 3 };

// Parameter positions of the payoff records held at STD_PAYOFF: the strike
// ("Strike" or "Strike 1"), then the second strike of the spreads and the
// butterfly or the rebate of the digitals.
enum StdPayoffParam { STD_PAYOFF_STRIKE = 0, STD_PAYOFF_STRIKE2 = 1, STD_PAYOFF_REBATE = 1 };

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
