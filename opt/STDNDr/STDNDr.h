// Counterparty-risk N-asset option family STDNDr; the dimension comes from the model.
#ifndef QUORVEL_OPT_STDNDR_H
#define QUORVEL_OPT_STDNDR_H

#include "common/catalogue.h"

extern Option STDNDr_CVA_CallBasketEuro_nd;
extern Option STDNDr_CVA_PutBasketEuro_nd;
extern Option STDNDr_CVA_CallBasketAmer_nd;
extern Option STDNDr_CVA_PutBasketAmer_nd;
extern Option STDNDr_CVA_CallGeomAmer_nd;
extern Option STDNDr_CVA_PutGeomAmer_nd;

// Menu order, null-terminated.
extern Option *STDNDr_family[];

#endif
