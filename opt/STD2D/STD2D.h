// Two-asset option family STD2D: best-of, maximum, minimum, exchange and basket options, European and American.
#ifndef QUORVEL_OPT_STD2D_H
#define QUORVEL_OPT_STD2D_H

#include "common/catalogue.h"

extern Option STD2D_BestOfEuro;
extern Option STD2D_CallMaximumEuro;
extern Option STD2D_PutMinimumEuro;
extern Option STD2D_ExchangeEuro;
extern Option STD2D_BestOfAmer;
extern Option STD2D_CallMaximumAmer;
extern Option STD2D_PutMinimumAmer;
extern Option STD2D_ExchangeAmer;
extern Option STD2D_CallBasketAmer_2d;
extern Option STD2D_PutBasketAmer_2d;
extern Option STD2D_CallBasketEuro_2d;
extern Option STD2D_PutBasketEuro_2d;

// Menu order, null-terminated.
extern Option *STD2D_family[];

#endif
