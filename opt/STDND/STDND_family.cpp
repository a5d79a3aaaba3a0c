// The STDND family table in menu order.
#include "opt/STDND/STDND.h"

Option *STDND_family[] = {&STDND_CallBasketEuro_nd, &STDND_PutBasketEuro_nd, &STDND_CallBasketAmer_nd, &STDND_PutBasketAmer_nd, &STDND_CallMaximumAmer_nd, &STDND_CallMaximumEuro_nd, &STDND_PutMinimumAmer_nd, &STDND_CallMultiSpreadEuro_nd, &STDND_PutMultiSpreadEuro_nd, &STDND_CallGeomAmer_nd, &STDND_PutGeomAmer_nd, nullptr};
