// Each option family's bounds function (opt/<FAMILY>/<FAMILY>_bounds.cpp):
// the model-free bounds of its options' prices (see common/price_bounds.h).
#ifndef QUORVEL_OPT_FAMILY_BOUNDS_H
#define QUORVEL_OPT_FAMILY_BOUNDS_H

#include "common/price_bounds.h"

// Gives the signatures of the functions that the table in family_bounds.cpp stores as pointers, so
// they must all match QuorvelFamilyBounds. quorvel_family_bounds finds one by family name, and
// returns null both for an unknown family and for one listed without bounds.
void STD_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void LIM_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void LIMDISC_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void DOUBLIM_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void PAD_price_bounds(const Option *o, const Model *m, PriceBounds *b);
// Adds no bound for the three swaps and the volatility index.
void VOL_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STD2D_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STD2Dg_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STDND_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STDi_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STDNDc_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STDf_price_bounds(const Option *o, const Model *m, PriceBounds *b);
void STDg_price_bounds(const Option *o, const Model *m, PriceBounds *b);
// Takes the model's facts first, then adds the lower bound 0, whichever option is passed.
void STDx_price_bounds(const Option *o, const Model *m, PriceBounds *b);

#endif
