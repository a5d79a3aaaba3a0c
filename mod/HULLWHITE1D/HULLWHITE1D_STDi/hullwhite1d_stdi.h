// The pricing HullWhite1D_STDi: bonds, bond options, caps, floors and
// swaptions under the one-factor Hull-White model, in closed form and on the
// trinomial short-rate tree fitted to the model's curve; with the affine
// bond formula both share.
#ifndef QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_STDI_HULLWHITE1D_STDI_H
#define QUORVEL_MOD_HULLWHITE1D_HULLWHITE1D_STDI_HULLWHITE1D_STDI_H

#include "common/catalogue.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/math/rates/zc_market_data.h"
#include "common/payoff.h"
#include "mod/HULLWHITE1D/hullwhite1d.h"
#include "mod/rate_methods/coupon_schedule.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing HullWhite1D_STDi_pricing;
extern PricingMethod *HullWhite1D_STDi_methods[];
extern DynamicTest *HullWhite1D_STDi_tests[];
int HullWhite1D_STDi_ChkMix(Option *opt, Model *mod);

// The initial curve of one computation, released when it goes out of scope.
using Hw1dCurve = RateCurve;

// The model's inputs: current date, speed of mean reversion, volatility.
struct Hw1dInputs {
  double t, a, sigma;
};
Hw1dInputs hw1d_model_inputs(const void *Mod);

// Builds the model's curve: the flat yield, or the curve file, read and
// range-tested: a horizon (measured from the current date) beyond its last
// maturity prints "\nError : time bigger than the last time value entered
// in initialyield.dat" and returns TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME.
// Returns 0, or the reader's error index.
int hw1d_curve(const void *Mod, double horizon, Hw1dCurve *curve);

// The affine bond P(t, T | r) = A(t, T) exp(-B(t, T) r), dates from today:
//   B = (1 - exp(-a (T - t))) / a (T - t at a = 0),
//   A = P(T) / P(t) exp(B f(t) - sigma^2 (1 - exp(-2 a t)) / (4 a) B^2)
// (sigma^2 t / 2 in place of the fraction at a = 0), f the curve's forward
// rate by a forward difference of 1e-5. Stores A and B and returns A.
double ZCPrice_CoefficientHW1D(const ZCMarketData *zc, double *A, double *B, double a, double sigma,
                               double t, double T);
// A exp(-r B).
double ZCPrice_Using_CoefficientHW1D(double r, double A, double B);
// P(t, T | r) in one call.
double cf_hw1d_zcb(const ZCMarketData *zc, double a, double sigma, double t, double r, double T);
// European call and put expiring at S, strike X, on the bond maturing at
// T > S, priced today. Without bond volatility (sigma 0, or S = 0) each is
// its discounted intrinsic value, the limit of the formula.
double cf_hw1d_zbcall(const ZCMarketData *zc, double a, double sigma, double T, double S, double X);
double cf_hw1d_zbput(const ZCMarketData *zc, double a, double sigma, double T, double S, double X);

// Cap (puts) or floor (calls), nominal included; returns 0 or an error
// index.
int hw1d_capfloor(const ZCMarketData *zc, const Hw1dInputs &m, const StdiInputs &in, bool floor,
                  double *price);

// The expiry short rate r* at which the swap's coupon bond is worth 1:
// Newton's method from r0, stopping after the update whose step is at most
// 1e-4, or after the 11th update. flows holds the payment dates and
// amounts (the last one holding the principal too). Returns 0,
// or COMPUTATION_FAILED after a message when the steps never reach 1e-4 or
// the iterate is not finite; *updates receives the number of updates made.
int hw1d_swaption_rate(const ZCMarketData *zc, double a, double sigma, double T0,
                       const RateCouponSchedule &flows, double r0, double *rstar, int *updates);
// Payer (puts) or receiver (calls) swaption by Jamshidian's decomposition;
// returns 0 or an error index.
int hw1d_swaption(const ZCMarketData *zc, const Hw1dInputs &m, const StdiInputs &in, bool payer,
                  double *price);

// The tree of one computation with its two value vectors, released when it
// goes out of scope. params holds {a, sigma} for the tree kit.
struct Hw1dTree {
  TreeShortRate tree;
  double params[2] = {0.0, 0.0};
  KovaVect *V = nullptr;
  KovaVect *work = nullptr;
  Hw1dTree(double a, double sigma) : params{a, sigma} {}
  Hw1dTree(const Hw1dTree &) = delete;
  Hw1dTree &operator=(const Hw1dTree &) = delete;
  ~Hw1dTree() {
    kova_vect_free(&V);
    kova_vect_free(&work);
    DeleteTreeShortRate(&tree);
  }
};

// Fits the tree, whose grid is set, to the curve with the Hull-White rate
// r = x, and creates the value vectors. Returns 0 or an error index.
int hw1d_tree_build(Hw1dTree *t, const ZCMarketData *zc);
// Rolls t->V back from step n to step m (see BackwardIteration).
int hw1d_tree_back(Hw1dTree *t, int n, int m);
// The grid step of a date: the first grid date at or after it, a date
// within rounding (1e-9 of a year per year) of a grid date counting as on
// it.
int hw1d_tree_step(const Hw1dTree *t, double date);

// Node values of the trees. Each evaluates the payoff record on bond or
// coupon-bond values; those that price a coupon bond against par evaluate
// a copy of the record with "Strike" 1, so the option keeps its own strike.
//  - the option's payoff of P(S, T | r) on every node of the last step;
int ZCOption_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                               double S, double T);
//  - the bond option: the payoff at S, rolled back with early exercise when
//    american is non-zero; price in *price;
int tr_hw1d_zcoption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, int american,
                     double S, double T, double *price);
//  - the European swaption at the last step T0: the coupon bond of
//    n = floor((T - T0) / delta + 0.2) coupons K delta and the principal at
//    T0 + n delta against par (0 when n is 0: no swap);
int Swaption_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                               double delta, double T0, double T, double K);
//  - that payoff rolled back to today (for nominal 1);
int tr_hw1d_swaption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double T0, double T, double K, double *price);
//  - the caplet (floorlet) reset at s, paid at u, valued at the grid step of
//    s: payoff of (1 + (u - s) K) P(s, u | r) against par; into *out;
int CapFloor_InitialPayoffHW1D(Hw1dTree *t, const ZCMarketData *zc, KovaVect *out,
                               const NumFunc_1 *payoff, double s, double u, double K);
//  - the Bermudan exercise value at grid step k: n = round((T - t_k) /
//    delta) coupons on the dates t_k + i delta; into *out;
int BermudianSwaption_InitialPayoffHW1D(int k, Hw1dTree *t, const ZCMarketData *zc, KovaVect *out,
                                        const NumFunc_1 *payoff, double delta, double T, double K);
//  - the Bermudan swaption exercisable at T0, T0 + delta, ..., T - delta
//    (for nominal 1).
int tr_hw1d_bermudianswaption(Hw1dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                              double delta, double T0, double T, double K, double *price);

// The method records, in menu order.
extern PricingMethod HullWhite1D_STDi_CF_ZCBondHW1D;
extern PricingMethod HullWhite1D_STDi_CF_ZCCallBondEuroHW1D;
extern PricingMethod HullWhite1D_STDi_CF_ZCPutBondEuroHW1D;
extern PricingMethod HullWhite1D_STDi_CF_CapHW1D;
extern PricingMethod HullWhite1D_STDi_CF_FloorHW1D;
extern PricingMethod HullWhite1D_STDi_CF_PayerSwaptionHW1D;
extern PricingMethod HullWhite1D_STDi_CF_ReceiverSwaptionHW1D;
extern PricingMethod HullWhite1D_STDi_TR_ZCBondHW1D;
extern PricingMethod HullWhite1D_STDi_TR_ZBOHW1D;
extern PricingMethod HullWhite1D_STDi_TR_SwaptionHW1D;
extern PricingMethod HullWhite1D_STDi_TR_CapFloorHW1D;
extern PricingMethod HullWhite1D_STDi_TR_BermudianSwaptionHW1D;

#endif
