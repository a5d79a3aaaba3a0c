// Volatility family VOL: options and swaps on realised variance, volatility, correlation and the volatility index.
#ifndef QUORVEL_OPT_VOL_H
#define QUORVEL_OPT_VOL_H

#include "common/catalogue.h"

extern Option VOL_CallRealVarEuro;
extern Option VOL_PutRealVarEuro;
extern Option VOL_CallVixEuro;
extern Option VOL_PutVixEuro;
extern Option VOL_VarianceSwap;
extern Option VOL_CorrelationSwap;
extern Option VOL_CallVolatilityEuro;
extern Option VOL_PutVolatilityEuro;
extern Option VOL_VolatilitySwap;
extern Option VOL_Timer;
extern Option VOL_VolatilityIndex;

// Menu order, null-terminated.
extern Option *VOL_family[];

#endif
