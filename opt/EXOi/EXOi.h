// Callable rate-product family EXOi: callable capped and inverse floaters, range accrual and CMS spread.
#ifndef QUORVEL_OPT_EXOI_H
#define QUORVEL_OPT_EXOI_H

#include "common/catalogue.h"

extern Option EXOi_CallableCappedFloater;
extern Option EXOi_CallableInverseFloater;
extern Option EXOi_CallableRangeAccrual;
extern Option EXOi_CallableCMSSpread;

// Menu order, null-terminated.
extern Option *EXOi_family[];

#endif
