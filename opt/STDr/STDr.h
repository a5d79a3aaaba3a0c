// Risk family STDr: value at risk, credit value at risk and counterparty-risk adjustments.
#ifndef QUORVEL_OPT_STDR_H
#define QUORVEL_OPT_STDR_H

#include "common/catalogue.h"

extern Option STDr_VaRisk;
extern Option STDr_CreditVaRisk;
extern Option STDr_CVA;
extern Option STDr_CVA_CallEuro;
extern Option STDr_CVA_PutEuro;
extern Option STDr_CVA_CallAmer;
extern Option STDr_CVA_PutAmer;

// Menu order, null-terminated.
extern Option *STDr_family[];

#endif
