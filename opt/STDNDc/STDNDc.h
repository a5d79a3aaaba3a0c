// CDO tranche family STDNDc: the pool size comes from the credit model.
#ifndef QUORVEL_OPT_STDNDC_H
#define QUORVEL_OPT_STDNDC_H

#include "common/catalogue.h"

extern Option STDNDc_CDO;
extern Option STDNDc_CDO_HEDGING;

// Menu order, null-terminated.
extern Option *STDNDc_family[];

#endif
