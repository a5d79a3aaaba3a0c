// The pricing BlackKarasinski1D_STDi: bonds, bond options, caps, floors and
// swaptions on the trinomial short-rate tree with r = exp(x + alpha),
// fitted to the model's curve. Bond values come from the tree itself.
#ifndef QUORVEL_MOD_BLACKKARASINSKI1D_STDI_H
#define QUORVEL_MOD_BLACKKARASINSKI1D_STDI_H

#include "common/catalogue.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/payoff.h"
#include "mod/BLACKKARASINSKI1D/blackkarasinski1d.h"
#include "mod/rate_checks/rate_curve.h"
#include "mod/rate_checks/stdi_inputs.h"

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

// The tree of one computation with its value vectors, released when it goes
// out of scope. params holds {a, sigma} for the tree kit.
struct Bk1dTree {
  TreeShortRate tree;
  double params[2] = {0.0, 0.0};
  KovaVect *V = nullptr;     // option values
  KovaVect *B = nullptr;     // bond values
  KovaVect *work = nullptr;  // roll-back storage
  Bk1dTree(double a, double sigma) : params{a, sigma} {}
  Bk1dTree(const Bk1dTree &) = delete;
  Bk1dTree &operator=(const Bk1dTree &) = delete;
  ~Bk1dTree() {
    kova_vect_free(&V);
    kova_vect_free(&B);
    kova_vect_free(&work);
    DeleteTreeShortRate(&tree);
  }
};

// Fits the tree, whose grid is set, to the curve and creates the value
// vectors. Returns 0 or an error index.
int bk1d_tree_build(Bk1dTree *t, const ZCMarketData *zc);
// Rolls v back from step n to step m (nothing when m >= n).
int bk1d_tree_back(Bk1dTree *t, KovaVect *v, int n, int m);
// Sets v to value on every node of step k.
int bk1d_tree_fill(Bk1dTree *t, KovaVect *v, int k, double value);
// The grid step of a date: the first grid date at or after it, a date within
// rounding of a grid date counting as on it.
int bk1d_tree_step(const Bk1dTree *t, double date);

// Rolls the option values V from step n back to step m; when american is
// non-zero the bond values B are carried along and each node's option value
// is raised to the payoff of its bond value. On return V (and B when
// american) hold step m.
int ZCOption_BackwardIterationBK1D(Bk1dTree *t, int n, int m, const NumFunc_1 *payoff,
                                   int american);
// The option of expiry T (a date of the tree's range) on the bond paying 1
// at the tree's final date: bond values rolled back to the step of T, the
// payoff there, then back to today with early exercise when american is
// non-zero. Price in *price.
int tr_bk1d_zcoption(Bk1dTree *t, const NumFunc_1 *payoff, int american, double T, double *price);

// The method records, in menu order.
extern PricingMethod BlackKarasinski1D_STDi_TR_ZCBondBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_ZBOBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_CapFloorBK1D;
extern PricingMethod BlackKarasinski1D_STDi_TR_SwaptionBK1D;

#endif
