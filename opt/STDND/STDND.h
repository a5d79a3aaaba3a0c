// N-asset option family STDND: basket, maximum, minimum, multi-spread and geometric options; the dimension comes from the model.
#ifndef QUORVEL_OPT_STDND_H
#define QUORVEL_OPT_STDND_H

#include "common/catalogue.h"

extern Option STDND_CallBasketEuro_nd;
extern Option STDND_PutBasketEuro_nd;
extern Option STDND_CallBasketAmer_nd;
extern Option STDND_PutBasketAmer_nd;
extern Option STDND_CallMaximumAmer_nd;
extern Option STDND_CallMaximumEuro_nd;
extern Option STDND_PutMinimumAmer_nd;
extern Option STDND_CallMultiSpreadEuro_nd;
extern Option STDND_PutMultiSpreadEuro_nd;
extern Option STDND_CallGeomAmer_nd;
extern Option STDND_PutGeomAmer_nd;

// Menu order, null-terminated.
extern Option *STDND_family[];

#endif
