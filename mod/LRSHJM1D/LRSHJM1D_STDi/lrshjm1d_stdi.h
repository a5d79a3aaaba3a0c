// The pricing LRSHJM1D_STDi: bonds, bond options, caps, floors and swaptions
// on the recombining tree of the Li-Ritchken-Sankarasubramanian model. The
// tree starts at the origin of the curve; the option dates are used as they
// stand and the price is read at the model's current date t0, where the
// short rate is the model's r0.
#ifndef QUORVEL_MOD_LRSHJM1D_LRSHJM1D_STDI_LRSHJM1D_STDI_H
#define QUORVEL_MOD_LRSHJM1D_LRSHJM1D_STDI_LRSHJM1D_STDI_H

#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/rates/tree_lrs1d.h"
#include "common/payoff.h"
#include "mod/LRSHJM1D/lrshjm1d.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing LRSHJM1D_STDi_pricing;
extern PricingMethod *LRSHJM1D_STDi_methods[];
extern DynamicTest *LRSHJM1D_STDi_tests[];
int LRSHJM1D_STDi_ChkMix(Option *opt, Model *mod);

// The model's inputs: current date, short rate there, and the kit's
// parameters {sigma, gamma, kappa, lambda}.
struct Lrs1dInputs {
  double t0, r0;
  double params[4];
};
Lrs1dInputs lrs1d_model_inputs(const void *Mod);

// The model's curve, range-tested against horizon (an absolute date).
int lrs1d_curve(const void *Mod, double horizon, RateCurve *curve);

// The bond P(t, T | r, phi) = P(T) / P(t) exp(beta (f(t) - r) - beta^2 phi
// / 2), beta = (1 - exp(-kappa (T - t))) / kappa (T - t at kappa 0), f the
// curve's forward rate by a central difference of 1e-5 t; P(T) at t = 0.
double cf_lrs1d_zcb(const ZCMarketData *zc, double t, double r, double phi, double kappa, double T);

// The tree of one computation and its value vectors, released when it goes
// out of scope.
struct Lrs1dTree {
  TreeLRS1D tree;
  double params[4];
  const ZCMarketData *zc;
  KovaVect *V = nullptr;
  KovaVect *W = nullptr;
  // The deterministic shift of the short rate over each level's step
  // [t_I, t_I+1], fitted so that the tree reprices the curve at every grid
  // date (0 at the root, whose rate already does).
  std::vector<double> shift;
  Lrs1dTree(const double *p, const ZCMarketData *curve)
      : params{p[0], p[1], p[2], p[3]}, zc(curve) {}
  Lrs1dTree(const Lrs1dTree &) = delete;
  Lrs1dTree &operator=(const Lrs1dTree &) = delete;
  ~Lrs1dTree() {
    kova_vect_free(&V);
    kova_vect_free(&W);
    DeleteTreeLRS1D(&tree);
  }
};

// The refusal of a grid that cannot hold the dates (no steps, a date
// beyond the horizon): prints why and returns COMPUTATION_FAILED.
int lrs1d_grid_refused();

// Builds the tree on its grid, fits its shifts to the curve and creates the
// value vectors. The drift of the tree's rate follows the curve's forward
// rate and its slope, which a curve read from a file (linear between its
// points) has only piecewise: without the shift the tree misses the curve.
// Returns 0 or an error index.
int lrs1d_tree_build(Lrs1dTree *t);
// y of node (i, j): y_root + (i - j) lambda sqrt(t[i+1] - t[i]).
double lrs1d_node_y(const Lrs1dTree *t, int i, int j);
// The level of a date (the first grid date at or after it, within rounding).
int lrs1d_level(const Lrs1dTree *t, double date);
// The fitted shift of level i (that of the last step at the last level).
inline double lrs1d_shift(const Lrs1dTree *t, int i) {
  if (t->shift.empty()) return 0.0;
  return t->shift[i < static_cast<int>(t->shift.size()) ? i : t->shift.size() - 1];
}
// Resizes v to the slots of level i (6 i - 3) and sets each slot to
// f(r, phi) of its node and path, r the node's rate plus the level's shift.
template <class F>
int lrs1d_fill(Lrs1dTree *t, KovaVect *v, int i, F &&f) {
  if (i < 1 || kova_vect_resize(v, 6 * i - 3) != 0) return MEMORY_ALLOCATION_FAILURE;
  const double shift = lrs1d_shift(t, i);
  for (int j = 0; j <= 2 * i; j++) {
    const double r = y_to_r(t->params, lrs1d_node_y(t, i, j)) + shift;
    for (int k = 0; k < number_phi_in_box(i, j); k++)
      v->array[index_tree(i, j, k)] = f(r, phi_value(&t->tree, i, j, k));
  }
  return 0;
}

// Rolls the slot values in from level n back to level m >= 1 (nothing when
// m >= n); on return out and in both hold level m.
int ZCBond_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m);
int CapFloor_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m);
int Swaption_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, int m);
// The same roll-back with early exercise into the payoff of the bond
// maturing at T when american is non-zero.
int ZBO_BackwardIterationLRS1D(Lrs1dTree *t, KovaVect *out, KovaVect *in, int n, double T, int m,
                               const NumFunc_1 *payoff, int american);

// The value at t0 of the slot values V of level n: at the origin, rolled
// back to level 1 and then to the root; inside the tree, rolled back to the
// level of t0 and interpolated in y at r0 between the phi-averaged values
// of the two nodes around it. An r0 outside the level's nodes prints
// "WARNING : Instantaneous futur spot rate is out of tree" and returns
// COMPUTATION_FAILED. With american non-zero the roll-back exercises into
// payoff of the bond maturing at T, at the origin too.
int lrs1d_price_at_t0(Lrs1dTree *t, int n, double t0, double r0, const NumFunc_1 *payoff,
                      int american, double T, double *price);

// The caplet values at the level of s: payoff((1 + (u - s) K) P(s, u | r,
// phi)) with the payoff given at par.
int CapFloor_InitialPayoffLRS1D(Lrs1dTree *t, KovaVect *V, StdiPayoff &unit, double s, double u,
                                double K);
// The swaption values at the last level (date T0): payoff at par of the
// coupon bond K delta sum_{l = 1..n} P(T0, T0 + l delta) + P(T0, T0 + n
// delta), n = floor((T - T0) / delta + 0.2) (0 without a payment date).
int Swaption_InitialPayoffLRS1D(Lrs1dTree *t, KovaVect *V, StdiPayoff &unit, double delta,
                                double T0, double T, double K);
// The swaption price at t0 (nominal 1).
int tr_lrs1d_swaption(Lrs1dTree *t, StdiPayoff &unit, double t0, double r0, double delta, double T0,
                      double T, double K, double *price);

// The method records, in menu order.
extern PricingMethod LRSHJM1D_STDi_TR_ZCBondLRS1D;
extern PricingMethod LRSHJM1D_STDi_TR_ZBOLRS1D;
extern PricingMethod LRSHJM1D_STDi_TR_CapFloorLRS1D;
extern PricingMethod LRSHJM1D_STDi_TR_SwaptionLRS1D;

#endif
