// The pricing CirPP1D_STDi: bonds, bond options, caps, floors and swaptions
// under the one-factor CIR++ model, in closed form, by finite differences in
// the CIR factor and on a trinomial tree fitted to the curve; with the CIR
// quantities all of them share.
//
// Dates are absolute (the current date t is a point on the curve's axis) and
// the flat yield y of the curve parameter is the short rate r(t).
#ifndef QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_STDI_H
#define QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_STDI_H

#include "common/catalogue.h"
#include "common/math/rates/zc_market_data.h"
#include "common/payoff.h"
#include "mod/CIRPP1D/cirpp1d.h"
#include "mod/rate_methods/coupon_schedule.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing CirPP1D_STDi_pricing;
extern PricingMethod *CirPP1D_STDi_methods[];
extern DynamicTest *CirPP1D_STDi_tests[];
int CirPP1D_STDi_ChkMix(Option *opt, Model *mod);

#include "common/param_binder.h"
#include "common/record_builder.h"

// The parameters of the tree methods: p, the tree steps per reset period.
enum CirPP1dTreeParam { CIRPP1D_TREE_STEPS_PER_PERIOD = 0 };
inline constexpr QuorvelVarList CIRPP1D_TREE_PARAMS =
    quorvel_list({quorvel_long_var("TimeStepNumber for Period", QUORVEL_COUNTTYPE, 40)});
inline constexpr auto kCirpp1dTreeStepsPerPeriod = quorvel_param<long>(
    CIRPP1D_TREE_PARAMS, CIRPP1D_TREE_STEPS_PER_PERIOD, "TimeStepNumber for Period");
// The parameters of the finite-difference methods: nodes of the factor
// grid, time steps, and the weight of the implicit level.
enum CirPP1dFdParam { CIRPP1D_FD_SPACE_STEPS = 0, CIRPP1D_FD_TIME_STEPS = 1, CIRPP1D_FD_THETA = 2 };
inline constexpr QuorvelVarList CIRPP1D_FD_PARAMS =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 3000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 300),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5)});
inline constexpr auto kCirpp1dFdSpaceSteps =
    quorvel_param<int>(CIRPP1D_FD_PARAMS, CIRPP1D_FD_SPACE_STEPS, "SpaceStepNumber");
inline constexpr auto kCirpp1dFdTimeSteps =
    quorvel_param<int>(CIRPP1D_FD_PARAMS, CIRPP1D_FD_TIME_STEPS, "TimeStepNumber");
inline constexpr auto kCirpp1dFdTheta =
    quorvel_param<double>(CIRPP1D_FD_PARAMS, CIRPP1D_FD_THETA, "Theta");

// The model's inputs: current date, flat yield (the short rate at t), speed
// of mean reversion, long-term mean, volatility.
struct CirPP1dInputs {
  double t, r, k, theta, sigma;
};
CirPP1dInputs cirpp1d_model_inputs(const void *Mod);

// The initial curve of one computation, released when it goes out of scope.
using CirPP1dCurve = RateCurve;

// Builds the model's curve: the flat yield, or the curve file. A file curve
// whose last maturity is before the (absolute) horizon prints "\nError :
// time bigger than the last time value entered in initialyield.dat" and
// returns TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME; a negative horizon is
// not tested. Returns 0, or the reader's error index.
int cirpp1d_curve(const void *Mod, double horizon, CirPP1dCurve *curve);

// The parameters the chi-square laws and the trees divide by: a positive
// volatility and a positive k theta. Returns 0, or COMPUTATION_FAILED after
// a message.
int cirpp1d_check_params(const CirPP1dInputs &m);

// A zero-coupon bond that matured before the current date has no price:
// prints "Current date greater than maturity!" and returns
// COMPUTATION_FAILED; 0 otherwise (a bond maturing at the current date is
// worth 1).
int cirpp1d_check_bond_date(const CirPP1dInputs &m, double S);

// The CIR quantities of a factor started at 0, for a span tau = u - s:
// A(tau), B(tau) = 2E / (2h + (k + h) E), E = exp(h tau) - 1.
double cirpp1d_A(const CirPP1dInputs &m, double tau);
double cirpp1d_B(const CirPP1dInputs &m, double tau);

// The market forward rate -d ln P(0, s) / ds by a relative central
// difference (steps 1e-5 s) and by an absolute one (steps 5e-6; the
// forward difference over 1e-5 from 0 when s <= 5e-6).
double cirpp1d_forward_relative(const ZCMarketData *zc, double s);
double cirpp1d_forward_absolute(const ZCMarketData *zc, double s);
// The shift phi(s) = fM(s) - fCIR(s) of a factor started at x0, fM by the
// absolute difference.
double cirpp1d_shift(const ZCMarketData *zc, const CirPP1dInputs &m, double x0, double s);

// The CIR++ zero-coupon price P(t, T) given the short rate r at t:
// P(0, T) of the curve at t = 0, otherwise
// P(0, T) A(t) / (P(0, t) A(T)) A(T - t) exp(B(T - t) (phi(t) - r)) with
// phi(t) from the relative difference.
double zcbond(const ZCMarketData *zc, const CirPP1dInputs &m, double r, double t, double T);
// The same expression for every t (no special case at 0), with phi(t) from
// the absolute difference.
double zcb_cirpp1d(const ZCMarketData *zc, const CirPP1dInputs &m, double r, double t, double T);

// Call and put expiring at T on the bond maturing at S, strike X, valued at
// t with the short rate r, given the bond prices P(t, T) and P(t, S); chi1
// is the first chi-square probability (the call's sensitivity to the bond).
// The critical factor value is raised to 0 when clamp is set. Returns 0, or
// COMPUTATION_FAILED after a message (a strike that is not positive, a
// factor value below 0 at t, dates out of order).
struct CirPP1dBondOption {
  double call = 0.0, put = 0.0, chi1 = 0.0;
};
int cirpp1d_zbo(const ZCMarketData *zc, const CirPP1dInputs &m, double t, double T, double S,
                double X, double PT, double PS, bool clamp, CirPP1dBondOption *out);

// Cap (puts) or floor (calls) of 1 + K delta times bond options, nominal
// included; returns 0 or an error index.
int cirpp1d_capfloor(const ZCMarketData *zc, const CirPP1dInputs &m, const StdiInputs &in,
                     bool floor, double *price);

// Newton's method for the swaptions' critical short rate r* at T0 at which
// the coupon bond of the flows is worth 1, started at r0:
// stops after the first update of at most 1e-6, refuses after
// CIRPP1D_NEWTON_MAX_STEPS updates. Returns 0 or COMPUTATION_FAILED after a
// message; *steps receives the number of updates.
constexpr int CIRPP1D_NEWTON_MAX_STEPS = 100;
int cirpp1d_swaption_rate(const ZCMarketData *zc, const CirPP1dInputs &m, double T0,
                          const RateCouponSchedule &flows, double r0, double *rstar, int *steps,
                          int max_steps = CIRPP1D_NEWTON_MAX_STEPS);
// Payer (puts) or receiver (calls) swaption by Jamshidian's decomposition,
// nominal included; returns 0 or an error index.
int cirpp1d_swaption(const ZCMarketData *zc, const CirPP1dInputs &m, const StdiInputs &in,
                     bool payer, double *price);

// The compute step of the cap, floor and swaption closed forms: the model's
// curve (no horizon test), then product(curve, model, option, flag, price)
// into the result "Price"; returns 0 or an error index.
using CirPP1dProduct = int (*)(const ZCMarketData *, const CirPP1dInputs &, const StdiInputs &,
                               bool, double *);
int cirpp1d_cf_product(const void *Opt, const void *Mod, PricingMethod *met, CirPP1dProduct product,
                       bool flag);

// The method records, in menu order.
extern PricingMethod CirPP1D_STDi_CF_ZCBond;
extern PricingMethod CirPP1D_STDi_CF_ZCCallBondEuro;
extern PricingMethod CirPP1D_STDi_CF_ZCPutBondEuro;
extern PricingMethod CirPP1D_STDi_CF_Cap;
extern PricingMethod CirPP1D_STDi_CF_Floor;
extern PricingMethod CirPP1D_STDi_CF_PayerSwaption;
extern PricingMethod CirPP1D_STDi_CF_ReceiverSwaption;
extern PricingMethod CirPP1D_STDi_TR_CAPFLOOR;
extern PricingMethod CirPP1D_STDi_TR_SwaptionCIRpp1D;
extern PricingMethod CirPP1D_STDi_FD_GaussZBO;
extern PricingMethod CirPP1D_STDi_FD_GaussCIRppZCBond;

#endif
