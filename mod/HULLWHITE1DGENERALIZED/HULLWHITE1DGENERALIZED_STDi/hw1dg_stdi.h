// The pricing HullWhite1DGeneralized_STDi: closed forms (bond options, caps,
// floors, swaptions) and trees (bond, bond options, caps, floors,
// European and Bermudan swaptions) of the generalized Hull-White model, each
// calibrated afresh to the model's caplet-volatility file.
#ifndef QUORVEL_MOD_HULLWHITE1DGENERALIZED_HULLWHITE1DGENERALIZED_STDI_HW1DG_STDI_H
#define QUORVEL_MOD_HULLWHITE1DGENERALIZED_HULLWHITE1DGENERALIZED_STDI_HW1DG_STDI_H

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/rates/tree_hw1dg.h"
#include "common/payoff.h"
#include "mod/HULLWHITE1DGENERALIZED/hullwhite1dgeneralized.h"
#include "mod/HULLWHITE1DGENERALIZED/hw1dg_calibration.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing HullWhite1DGeneralized_STDi_pricing;
extern PricingMethod *HullWhite1DGeneralized_STDi_methods[];
extern DynamicTest *HullWhite1DGeneralized_STDi_tests[];
int HullWhite1DGeneralized_STDi_ChkMix(Option *opt, Model *mod);

// The curve, the caplet data and the calibrated model of one computation,
// released when it goes out of scope.
struct Hw1dgSetup {
  RateCurve curve;
  MktATMCapletVolData caplets;
  ModelHW1dG model;
  Hw1dgSetup() = default;
  Hw1dgSetup(const Hw1dgSetup &) = delete;
  Hw1dgSetup &operator=(const Hw1dgSetup &) = delete;
  ~Hw1dgSetup() {
    DeleteMktATMCapletVolData(&caplets);
    DeletModelHW1dG(&model);
  }
};

// The model's current date.
double hw1dg_current_date(const void *Mod);
// Sets up the curve (range-tested against horizon when test_horizon), reads
// the caplet file of "Caplet Curve" and calibrates the model with "Speed of
// Mean Reversion". Returns 0 or an error index.
int hw1dg_setup(const void *Mod, double horizon, bool test_horizon, Hw1dgSetup *s);

// The short rate today: -ln P(1e-5) / 1e-5 for a file curve, the flat yield
// otherwise.
double hw1dg_initial_rate(const ZCMarketData *zc);

// Cap (caplets) or floor (floorlets) of nominal 1: the n periods from T1,
// each priced at its average forward-bond volatility.
double hw1dg_capfloor(const Hw1dgSetup *s, bool floor, double T1, int n, double delta, double K);

// Payer (puts) or receiver (calls) swaption of nominal 1 by Jamshidian's
// decomposition, expiry T0, n payments K delta on T0 + delta, ... and the
// principal on the last. Returns 0 or COMPUTATION_FAILED after a message
// when Newton's method for the critical rate does not settle.
int hw1dg_swaption(const Hw1dgSetup *s, bool payer, double T0, int n, double delta, double K,
                   double *price);

// The tree of one computation and its value vectors, released when it goes
// out of scope.
struct Hw1dgTree {
  TreeHW1dG tree;
  const ModelHW1dG *model;
  KovaVect *V = nullptr;
  KovaVect *Z = nullptr;
  KovaVect *work = nullptr;
  explicit Hw1dgTree(const ModelHW1dG *m) : model(m) {}
  Hw1dgTree(const Hw1dgTree &) = delete;
  Hw1dgTree &operator=(const Hw1dgTree &) = delete;
  ~Hw1dgTree() {
    kova_vect_free(&V);
    kova_vect_free(&Z);
    kova_vect_free(&work);
    DeleteTreeHW1dG(&tree);
  }
};

// Fits the tree, whose grid is set, to the curve and creates the vectors.
int hw1dg_tree_build(Hw1dgTree *t, const ZCMarketData *zc);
// Rolls v back from step n to step m (to the root with m = 0).
int hw1dg_tree_back(Hw1dgTree *t, KovaVect *v, int n, int m);
// The grid step of a date (the first at or after it, within rounding).
int hw1dg_tree_step(const Hw1dgTree *t, double date);
// The date of step k and the short rate of node j there.
double hw1dg_step_time(const Hw1dgTree *t, int k);
double hw1dg_node_rate(const Hw1dgTree *t, int k, int j);
// Resizes v to the nodes of step k and sets each to f(r) of its node.
template <class F>
int hw1dg_tree_fill(Hw1dgTree *t, KovaVect *v, int k, F &&f) {
  const int lo = t->tree.jmin->array[k], hi = t->tree.jmax->array[k];
  if (kova_vect_resize(v, hi - lo + 1) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = lo; j <= hi; j++) v->array[j - lo] = f(hw1dg_node_rate(t, k, j));
  return 0;
}

// The zero-coupon bond paying 1 at the tree's last date: 1 on every node of
// the last step (ZCBond_InitialPayoffHW1dG), rolled back to the root, whose
// last step takes the branch probabilities 1/6, 2/3, 1/6. NaN on an error.
int ZCBond_InitialPayoffHW1dG(Hw1dgTree *t, KovaVect *V);
double tr_hw1dg_zcbond(Hw1dgTree *t);
// The whole bond method: curve (flat yield for curve key 0, else the file
// at curve_path, not range-tested), caplet file of caplet_key, calibration
// with speed a, a uniform grid of steps steps over [0, T], the tree, the
// price into *price. Returns 0 or an error index.
int tr_zcbond1d(int curve_key, char *curve_path, int caplet_key, int steps, double *price,
                double flat, double a, double T);

// The swaption value on the last step (date T0): payoff at par of the
// coupon bond K delta sum_{i=1..n} P(T0, T0 + i delta) + P(T0, T0 + n delta),
// n = floor((T - T0) / delta + 0.2) (0 without a payment date).
int Swaption_InitialPayoffHW1dG(Hw1dgTree *t, const ZCMarketData *curve, KovaVect *V,
                                StdiPayoff &unit, double delta, double T0, double T, double K);
// That value rolled back to the root (nominal 1), into *price.
int tr_hw1dg_swaption(Hw1dgTree *t, const ZCMarketData *curve, StdiPayoff &unit, double delta,
                      double T0, double T, double K, double *price);
// The Bermudan exercise value at grid step k of date t_k: the same coupon
// bond with n = floor((T - t_k) / delta + 0.2).
int BermudianSwaption_InitialPayoffHW1D(int k, Hw1dgTree *t, const ZCMarketData *curve, KovaVect *V,
                                        StdiPayoff &unit, double delta, double T, double K);

// The method records, in menu order.
extern PricingMethod HullWhite1DGeneralized_STDi_CF_ZCCallBondEuroHW1DG;
extern PricingMethod HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG;
extern PricingMethod HullWhite1DGeneralized_STDi_CF_CapHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_CF_FloorHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_CF_PayerSwaptionHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_TR_ZCBondHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_TR_ZBOHW1DG;
extern PricingMethod HullWhite1DGeneralized_STDi_TR_CapFloorHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_TR_SwaptionHW1dG;
extern PricingMethod HullWhite1DGeneralized_STDi_TR_BermudianSwaptionHW1DG;

#endif
