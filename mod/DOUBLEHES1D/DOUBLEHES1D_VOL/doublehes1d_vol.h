// The pricing DOUBLEHES1D_VOL: the volatility options may be chosen with the
// double Heston model, but no method prices them.
#ifndef QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_VOL_DOUBLEHES1D_VOL_H
#define QUORVEL_MOD_DOUBLEHES1D_DOUBLEHES1D_VOL_DOUBLEHES1D_VOL_H

#include "common/catalogue.h"

extern Pricing DOUBLEHES1D_VOL_pricing;
int DOUBLEHES1D_VOL_ChkMix(Option *opt, Model *mod);

#endif
