// Double-barrier option family DOUBLIM: knock-in and knock-out calls and puts between two barriers, Parisian and two-step variants.
#ifndef QUORVEL_OPT_DOUBLIM_H
#define QUORVEL_OPT_DOUBLIM_H

#include "common/catalogue.h"

extern Option DOUBLIM_DoubleCallOutEuro;
extern Option DOUBLIM_DoublePutOutEuro;
extern Option DOUBLIM_DoubleCallInEuro;
extern Option DOUBLIM_DoublePutInEuro;
extern Option DOUBLIM_DoubleCallOutAmer;
extern Option DOUBLIM_DoublePutOutAmer;
extern Option DOUBLIM_DoubleCallInAmer;
extern Option DOUBLIM_DoublePutInAmer;
extern Option DOUBLIM_ParisianDoubleCallOutEuro;
extern Option DOUBLIM_ParisianDoubleCallInEuro;
extern Option DOUBLIM_TwoDoubleStepPutOutEuro;
extern Option DOUBLIM_TwoDoubleStepPutOutAmer;

// Menu order, null-terminated.
extern Option *DOUBLIM_family[];

#endif
