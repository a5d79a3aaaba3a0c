// The STD2D family table in menu order.
#include "opt/STD2D/STD2D.h"

Option *STD2D_family[] = {&STD2D_BestOfEuro, &STD2D_CallMaximumEuro, &STD2D_PutMinimumEuro, &STD2D_ExchangeEuro, &STD2D_BestOfAmer, &STD2D_CallMaximumAmer, &STD2D_PutMinimumAmer, &STD2D_ExchangeAmer, &STD2D_CallBasketAmer_2d, &STD2D_PutBasketAmer_2d, &STD2D_CallBasketEuro_2d, &STD2D_PutBasketEuro_2d, nullptr};
