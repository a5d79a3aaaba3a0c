// The pricing BlackKarasinski1D_STDi: bonds, bond options, caps, floors and
// swaptions on the trinomial short-rate tree with r = exp(x + alpha),
// fitted to the model's curve. Bond values come from the tree itself.
#ifndef QUORVEL_MOD_BLACKKARASINSKI1D_BLACKKARASINSKI1D_STDI_BLACKKARASINSKI1D_STDI_H
#define QUORVEL_MOD_BLACKKARASINSKI1D_BLACKKARASINSKI1D_STDI_BLACKKARASINSKI1D_STDI_H

#include "common/catalogue.h"
#include "common/math/rates/short_rate_tree_values.h"
#include "common/payoff.h"
#include "mod/BLACKKARASINSKI1D/blackkarasinski1d.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing BlackKarasinski1D_STDi_pricing;
extern PricingMethod *BlackKarasinski1D_STDi_methods[];
extern DynamicTest *BlackKarasinski1D_STDi_tests[];
int BlackKarasinski1D_STDi_ChkMix(Option *opt, Model *mod);

// The model's inputs: current date, speed of mean reversion, volatility.
struct Bk1dInputs {
  double t, a, sigma;
};
Bk1dInputs bk1d_model_inputs(const void *Mod);

// The model's curve, range-tested against horizon (a date measured from the
// current date). Returns 0 or an error index.
int bk1d_curve(const void *Mod, double horizon, RateCurve *curve);

// The tree of one computation with its value vectors, r = exp(x + alpha).
struct Bk1dTree : ShortRateTreeValues {
  Bk1dTree(double a, double sigma)
      : ShortRateTreeValues(a, sigma, func_model_bk1d, func_model_der_bk1d, func_model_inv_bk1d) {}
};

// The kit's tree operations (short_rate_tree_values.h) on this tree.
inline int bk1d_tree_build(Bk1dTree *t, const ZCMarketData *zc) {
  return short_rate_tree_build(t, zc);
}
inline int bk1d_tree_back(Bk1dTree *t, KovaVect *v, int n, int m) {
  return short_rate_tree_back(t, v, n, m);
}
inline int bk1d_tree_fill(Bk1dTree *t, KovaVect *v, int k, double value) {
  return short_rate_tree_fill(t, v, k, value);
}
inline int bk1d_tree_step(const Bk1dTree *t, double date) { return short_rate_tree_step(t, date); }
inline int ZCOption_BackwardIterationBK1D(Bk1dTree *t, int n, int m, const NumFunc_1 *payoff,
                                          int american) {
  return short_rate_tree_zcoption_back(t, n, m, payoff, american);
}
inline int tr_bk1d_zcoption(Bk1dTree *t, const NumFunc_1 *payoff, int american, double T,
                            double *price) {
  return short_rate_tree_zcoption(t, payoff, american, T, price);
}

// The method records, in menu order.
extern PricingMethod BlackKarasinski1D_STDi_TR_ZCBondBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_ZBOBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_CapFloorBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_SwaptionBK1D;

#endif
