// The pricing HullWhite2D_STDi: bonds, bond options, caps, floors and
// swaptions under the two-factor Hull-White model, in closed form, by one
// integration over the first factor, and on the two-dimensional trinomial
// tree fitted to the model's curve; with the affine bond formula they share.
#ifndef QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_STDI_HULLWHITE2D_STDI_H
#define QUORVEL_MOD_HULLWHITE2D_HULLWHITE2D_STDI_HULLWHITE2D_STDI_H

#include <cmath>
#include <vector>

#include "common/catalogue.h"
#include "common/math/rates/tree_hw2d.h"
#include "common/math/rates/zc_market_data.h"
#include "common/payoff.h"
#include "mod/HULLWHITE2D/hullwhite2d.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing HullWhite2D_STDi_pricing;
extern PricingMethod *HullWhite2D_STDi_methods[];
extern DynamicTest *HullWhite2D_STDi_tests[];
int HullWhite2D_STDi_ChkMix(Option *opt, Model *mod);

// The model's values: current date, the speed and volatility of r, those of
// u, and the correlation.
struct Hw2dInputs {
  double t, a, sigma, b, eta, rho;
};
Hw2dInputs hw2d_model_inputs(const void *Mod);

// Refuses, after a message, what the bond formula cannot take: speeds that
// are not positive, equal speeds ("Mean Reversion of r" = "Mean Reversion of
// u"), a correlation outside [-1, 1], a value that is not finite. Returns 0
// or COMPUTATION_FAILED.
int hw2d_check_inputs(const Hw2dInputs &m);

// Refuses, after a message, speeds below 0.001, where the bond formula at a
// future date (ZCPrice_Coefficient, which the trees use) and the variances
// of the swaption's integration lose their precision to cancellation (a
// relative 1e-6 in the bond at 1e-4, 1e-3 at 1e-5). Returns 0 or
// COMPUTATION_FAILED.
int hw2d_check_bond_speeds(const Hw2dInputs &m);

// The equivalent sum of two Gaussian factors with speeds a and b: r is a
// deterministic shift plus x + y, x of volatility sigma3, y of volatility
// sigma4 (its sign carried: y = u / (a - b)) and correlation rho34:
//   sigma3 = sqrt(sigma^2 + eta^2 / (b - a)^2 + 2 rho sigma eta / (b - a)),
//   sigma4 = eta / (a - b),  rho34 = (sigma rho - sigma4) / sigma3.
struct Hw2dFactors {
  double sigma3, sigma4, rho34;
};
Hw2dFactors hw2d_factors(const Hw2dInputs &m);

// (1 - e^{-k x}) / k, k > 0: the factor loadings and variances of an
// Ornstein-Uhlenbeck factor of speed k over x.
inline double hw2d_decay(double k, double x) { return -std::expm1(-k * x) / k; }

// The initial curve of one computation, released when it goes out of scope.
using Hw2dCurve = RateCurve;

// Builds the model's curve: the flat yield, or the curve file, read and,
// when check_horizon is set, range-tested: a horizon (measured from the
// current date) beyond its last maturity prints "\nError : time bigger than
// the last time value entered in initialyield.dat" and returns
// TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME. Returns 0, or the reader's error
// index.
int hw2d_curve(const void *Mod, double horizon, bool check_horizon, Hw2dCurve *curve);

// The bond price at T for maturity S (dates from today) in the state
// (r, u): P(T, S) = A exp(-B r - C u), with
//   B = (1 - e^{-a (S - T)}) / a,
//   C = 1 / (ab) + e^{-a (S - T)} / (a (a - b)) - e^{-b (S - T)} / (b (a - b)),
// and A fitted to the curve, the forward rate at T read by a central
// difference of relative step 0.001 (undefined at T = 0), for the speeds,
// volatilities and correlation of m (its date is not read). Stores A, B, C
// and returns A.
double ZCPrice_Coefficient(const ZCMarketData *zc, double *A, double *B, double *C,
                           const Hw2dInputs &m, double T, double S);
// The deterministic part phi(t) of the short rate, r = phi + x - u / (b - a)
// with x and u the model's factors from 0 (t > 0): the forward rate at t,
// read as ZCPrice_Coefficient reads it, plus the convexity of the two
// Gaussian factors.
double hw2d_shift(const ZCMarketData *zc, const Hw2dInputs &m, double t);
// A exp(-r B - u C).
double ZCPrice_Using_Coefficient(double r, double u, double A, double B, double C);
// P(t, S) in the state (r, u): the curve itself at t = 0.
double cf_hw2d_zcb(const ZCMarketData *zc, const Hw2dInputs &m, double t, double r, double u,
                   double S);

// European call and put expiring at T, strike X, on the bond maturing at
// S > T, priced today. Without bond volatility each is its discounted
// intrinsic value, the limit of the formula.
void hw2d_zb_options(const ZCMarketData *zc, const Hw2dInputs &m, double T, double S, double X,
                     double *call, double *put);

// The whole reset periods delta in span, truncated, a span within rounding
// of a whole number of periods counting as whole; into *count. Returns 0 or
// the error index of rate_period_count.
int hw2d_period_count(double span, double delta, int *count);

// Cap (bond puts) or floor (bond calls), nominal included; returns 0 or an
// error index.
int hw2d_capfloor(const ZCMarketData *zc, const Hw2dInputs &m, const StdiInputs &in, bool floor,
                  double *price);

// European payer (payer set) or receiver swaption by integration over the
// first factor at the expiry T of the conditional closed form in the
// second: the swap pays K delta on T + i delta, i = 1..n, n = (int)((Tend -
// T) / delta), and the principal with the last coupon; price for nominal N.
// A swap without a payment date is worth 0. Returns 0, or COMPUTATION_FAILED
// after a message when the model has no second factor (eta 0 or perfectly
// correlated factors) or a search or the integration fails.
int cf_ps_hw2d(const ZCMarketData *zc, const Hw2dInputs &m, bool payer, double N, double delta,
               double T, double Tend, double K, double *price);

// The tree of one computation with its value grids, released when it goes
// out of scope. params holds {a, sigma, eta, b, rho} for the tree kit.
struct Hw2dTree {
  TreeHW2D tree;
  Hw2dInputs m;
  double params[5];
  KovaMat *V = nullptr;
  KovaMat *work = nullptr;
  explicit Hw2dTree(const Hw2dInputs &in) : m(in), params{in.a, in.sigma, in.eta, in.b, in.rho} {}
  Hw2dTree(const Hw2dTree &) = delete;
  Hw2dTree &operator=(const Hw2dTree &) = delete;
  ~Hw2dTree() {
    kova_mat_free(&V);
    kova_mat_free(&work);
    DeleteTreeHW2D(&tree);
  }
};

// Checks a step count read from a method parameter and returns it as an int
// in *n: STEP_NUMBER_TOO_SMALL below 1, COMPUTATION_FAILED after a message
// above 10^6.
int hw2d_step_count(long steps, int *n);
// Fits the tree, whose grid is set, to the curve, and creates the value
// grids. Returns 0 or an error index.
int hw2d_tree_build(Hw2dTree *t, const ZCMarketData *zc);
// Rolls t->V back from index n to index m.
int hw2d_tree_back(Hw2dTree *t, int n, int m);
// The grid index of a date: the last grid date at or before it, a date
// within rounding (1e-9 of a year per year) of a grid date counting as on it.
int hw2d_tree_index(const Hw2dTree *t, double date);
// Resizes grid to the node ranges of index k.
int hw2d_tree_resize(const Hw2dTree *t, KovaMat *grid, int k);

// Node values. Those that price a coupon bond against par evaluate the
// payoff on a copy of the record whose "Strike" is 1, so the option keeps
// its own strike.
//  - the caplet reset at s, paid at u: payoff((1 + (u - s) K) P(s, u)) at the
//    index of s, into grid;
int CapFloor_InitialPayoff(Hw2dTree *t, const ZCMarketData *zc, KovaMat *grid,
                           const NumFunc_1 *payoff, double s, double u, double K);
//  - the Bermudan exercise value at index k: the coupon bond of
//    count = (int)((Tend - t_k) / delta + 0.2) coupons K delta on t_k + l
//    delta and the principal with the last, against par (0 without coupon).
int BermudianSwaption_InitialPayoffHW2D(int k, Hw2dTree *t, const ZCMarketData *zc, KovaMat *grid,
                                        const NumFunc_1 *payoff, double delta, double Tend,
                                        double K);

// The exercise dates of a Bermudan swaption, in increasing order: T + m
// delta, m = 0..M - 2, and Tend - delta, M = round((Tend - T) / delta)
// (none when M < 1); those before today are left out.
std::vector<double> hw2d_bermudan_dates(double T, double Tend, double delta);

// The tree prices, for nominal 1, of a tree whose grid is set and built:
//  - the bond option expiring at the last index T on the bond maturing at S,
//    with early exercise when american is non-zero (none at the root);
int tr_hw2d_zbo(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, int american,
                double T, double S, double *price);
//  - the European swaption expiring at the last index T, n payments;
int tr_hw2d_swaption(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double T, int n, double K, double *price);
//  - the Bermudan swaption exercisable at the dates of hw2d_bermudan_dates,
//    which the grid must hold;
int tr_hw2d_bermudianswaption(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff,
                              double delta, double T, double Tend, double K, double *price);
//  - the cap or floor of the caplets reset at T1 + m delta, m = 0..n - 2,
//    and at Tend - delta, each paid a period later.
int tr_hw2d_capfloor(Hw2dTree *t, const ZCMarketData *zc, const NumFunc_1 *payoff, double delta,
                     double T1, double Tend, int n, double K, double *price);

// The method records, in menu order.
extern PricingMethod HullWhite2D_STDi_TR_ZBOHW2D;
extern PricingMethod HullWhite2D_STDi_CF_ZCBONDHW2D;
extern PricingMethod HullWhite2D_STDi_CF_ZBCALLHW2D;
extern PricingMethod HullWhite2D_STDi_CF_ZBPUTHW2D;
extern PricingMethod HullWhite2D_STDi_CF_CAPHW2D;
extern PricingMethod HullWhite2D_STDi_CF_FLOORHW2D;
extern PricingMethod HullWhite2D_STDi_CF_EuropeanSwaption_HW2D;
extern PricingMethod HullWhite2D_STDi_TR_SWAPTIONHW2D;
extern PricingMethod HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D;
extern PricingMethod HullWhite2D_STDi_TR_CAPFLOORHW2D;
extern PricingMethod HullWhite2D_STDi_TR_ZCBONDHW2D;

#endif
