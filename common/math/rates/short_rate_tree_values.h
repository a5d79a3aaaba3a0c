// A fitted short-rate tree (tree_short_rate.h) of one rate function with the
// value vectors its pricers roll back: option values, bond values and the
// roll-back storage, all released when the record goes out of scope.
#ifndef QUORVEL_COMMON_MATH_RATES_SHORT_RATE_TREE_VALUES_H
#define QUORVEL_COMMON_MATH_RATES_SHORT_RATE_TREE_VALUES_H

#include "common/math/rates/tree_short_rate.h"
#include "common/payoff.h"

struct ShortRateTreeValues {
  TreeShortRate tree;
  double params[2] = {0.0, 0.0};  // {a, sigma} for the tree kit
  RateFunction f, fprime, finv;
  KovaVect *V = nullptr;     // option values
  KovaVect *B = nullptr;     // bond values
  KovaVect *work = nullptr;  // roll-back storage
  ShortRateTreeValues(double a, double sigma, RateFunction f_, RateFunction fprime_,
                      RateFunction finv_)
      : params{a, sigma}, f(f_), fprime(fprime_), finv(finv_) {}
  ShortRateTreeValues(const ShortRateTreeValues &) = delete;
  ShortRateTreeValues &operator=(const ShortRateTreeValues &) = delete;
  ~ShortRateTreeValues() {
    kova_vect_free(&V);
    kova_vect_free(&B);
    kova_vect_free(&work);
    DeleteTreeShortRate(&tree);
  }
};

// A grid of about steps equal steps over [0, S] with the option's expiry T
// on it: equal steps up to T, then steps of about S / steps to S (equal
// steps over [0, S] when T is not inside it). Returns 0 or an error index.
int short_rate_tree_expiry_grid(ShortRateTreeValues *t, int steps, double T, double S);
// Fits the tree, whose grid is set, to the curve and creates the value
// vectors. Returns 0 or an error index.
int short_rate_tree_build(ShortRateTreeValues *t, const ZCMarketData *zc);
// Rolls v back from step n to step m (nothing when m >= n).
int short_rate_tree_back(ShortRateTreeValues *t, KovaVect *v, int n, int m);
// Sets v to value on every node of step k.
int short_rate_tree_fill(ShortRateTreeValues *t, KovaVect *v, int k, double value);
// The grid step of a date: the first grid date at or after it, a date within
// rounding (1e-9 per year of date) of a grid date counting as on it.
int short_rate_tree_step(const ShortRateTreeValues *t, double date);
// Rolls the option values V from step n back to step m; when american is
// non-zero the bond values B are carried along and a node's option value
// below the payoff of its bond value is raised to it. On return V (and B
// when american) hold step m.
int short_rate_tree_zcoption_back(ShortRateTreeValues *t, int n, int m, const NumFunc_1 *payoff,
                                  int american);
// The option of expiry T (a date of the tree's range) on the bond paying 1
// at the tree's final date: the bond rolled back to the step of T, the
// payoff there, then back to today with early exercise when american is
// non-zero. Price in *price.
int short_rate_tree_zcoption(ShortRateTreeValues *t, const NumFunc_1 *payoff, int american,
                             double T, double *price);

#endif
