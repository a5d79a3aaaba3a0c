// The STDNDr family table in menu order.
#include "opt/STDNDr/STDNDr.h"

Option *STDNDr_family[] = {&STDNDr_CVA_CallBasketEuro_nd, &STDNDr_CVA_PutBasketEuro_nd, &STDNDr_CVA_CallBasketAmer_nd, &STDNDr_CVA_PutBasketAmer_nd, &STDNDr_CVA_CallGeomAmer_nd, &STDNDr_CVA_PutGeomAmer_nd, nullptr};
