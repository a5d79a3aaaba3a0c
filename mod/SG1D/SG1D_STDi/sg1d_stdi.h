// The pricing SG1D_STDi: bonds, bond options, caps, floors and swaptions
// under the squared-Gaussian model, with the curve set-up and the
// bond-coefficient kernel its methods share.
#ifndef QUORVEL_MOD_SG1D_SG1D_STDI_SG1D_STDI_H
#define QUORVEL_MOD_SG1D_SG1D_STDI_SG1D_STDI_H

#include "common/catalogue.h"
#include "common/math/rates/short_rate_tree_values.h"
#include "common/math/rates/zc_market_data.h"
#include "common/payoff.h"
#include "mod/SG1D/sg1d.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing SG1D_STDi_pricing;
extern PricingMethod *SG1D_STDi_methods[];
extern DynamicTest *SG1D_STDi_tests[];
int SG1D_STDi_ChkMix(Option *opt, Model *mod);

// The initial curve of one computation, released when it goes out of scope.
using Sg1dCurve = RateCurve;

// The model's inputs: current date, speed, volatility.
struct Sg1dInputs {
  double t, a, sigma;
};
Sg1dInputs sg1d_model_inputs(const void *Mod);

// Builds the model's curve: the flat yield, or the curve file, read and
// range-tested: a maturity (measured from the current date) beyond its last
// point prints "\nError : time bigger than the last time value entered in
// initialyield.dat" and returns TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME.
// Returns 0, or the reader's error index.
int sg1d_curve(const void *Mod, double tested_maturity, Sg1dCurve *curve);

// r0 = -ln P0(1e-5) / 1e-5 for a file curve, the flat rate otherwise; and
// y0 = sqrt(2 r0).
void initial_short_rate(const ZCMarketData *zc, double *r0, double *y0);

// Bond coefficients of one maturity tau.
struct BondCoeffs {
  double tau, f, B, I1, I2, C, psi, s2B;
};
// The conditional bond: worth exp(-(u y^2 / 2 + v y + w)) at the expiry when
// the state is y, with y normal (mean mu, variance s2).
struct QuadCoeffs {
  double u, v, w, mu, s2;
};
// -ln P(T, S) = beta X + c, X non-central chi-square with df degrees of
// freedom and non-centrality lambda.
struct Chi2Coeffs {
  double df, lambda, beta, c;
};

void bond_coeffs(const ZCMarketData *zc, BondCoeffs *bc, double tau, double a, double sigma,
                 double y0);
// The model fits the curve up to tau (from today) only where its variance
// leaves room for the forward rate: 2 f(s) >= sigma^2 B(s) at every point
// of the kernel's integrals. Returns 0, or COMPUTATION_FAILED after a
// message naming the first maturity where it fails (the kernel's square
// root would not be a number there).
int sg1d_check_fit(const ZCMarketData *zc, double a, double sigma, double tau);
void transport(QuadCoeffs *q, double a, double sigma, double y0, const BondCoeffs *T,
               const BondCoeffs *S);
void om2chn(const QuadCoeffs *q, Chi2Coeffs *chi);

// European put and call at tau_T on the zero-coupon bond maturing at tau_S,
// strike K.
double zb_put_quad1d(const ZCMarketData *zc, double a, double sigma, double tau_T, double tau_S,
                     double K);
double zb_call_quad1d(const ZCMarketData *zc, double a, double sigma, double tau_T, double tau_S,
                      double K);

// Cap (puts) or floor (calls), nominal included; returns 0 or an error index.
int sg1d_capfloor(const ZCMarketData *zc, const Sg1dInputs &m, const StdiInputs &in, bool floor,
                  double *price);
// Payer (puts) or receiver (calls) swaption by coupon-bond decomposition at
// the critical short rate; returns 0 or an error index.
int sg1d_swaption(const ZCMarketData *zc, const Sg1dInputs &m, const StdiInputs &in, bool payer,
                  double *price);

// The squared-Gaussian tree of one computation, r = (x + alpha)^2 / 2.
struct Sg1dTree : ShortRateTreeValues {
  Sg1dTree(double a, double sigma)
      : ShortRateTreeValues(a, sigma, func_model_sg1d, func_model_der_sg1d, func_model_inv_sg1d) {}
};

inline int sg1d_tree_build(Sg1dTree *t, const ZCMarketData *zc) {
  return short_rate_tree_build(t, zc);
}
inline int sg1d_tree_back(Sg1dTree *t, KovaVect *v, int n, int m) {
  return short_rate_tree_back(t, v, n, m);
}
inline int sg1d_tree_fill(Sg1dTree *t, KovaVect *v, int k, double value) {
  return short_rate_tree_fill(t, v, k, value);
}
inline int sg1d_tree_step(const Sg1dTree *t, double date) { return short_rate_tree_step(t, date); }
// The bond option on the bond paying 1 at the tree's final date (see
// short_rate_tree_zcoption) and its roll-back with early exercise.
inline int ZCOption_BackwardIteration(Sg1dTree *t, int n, int m, const NumFunc_1 *payoff,
                                      int american) {
  return short_rate_tree_zcoption_back(t, n, m, payoff, american);
}
inline int tr_sg1d_zcoption(Sg1dTree *t, const NumFunc_1 *payoff, int american, double T,
                            double *price) {
  return short_rate_tree_zcoption(t, payoff, american, T, price);
}
// The European swaption expiring at the tree's last date T (from today) on
// the swap paying X delta at T + j delta, j = 1 .. q - 1, and 1 + X delta at
// S, q = floor((S - T) / delta + 0.2): the coupon bond from the closed-form
// conditional bond prices, unit its payoff (strike 1). Nominal 1.
int tr_sg1d_swaption(Sg1dTree *t, const ZCMarketData *zc, const NumFunc_1 *unit, double T, double S,
                     double delta, double X, double *price);

// The method records, in menu order.
extern PricingMethod SG1D_STDi_CF_ZCBondSG1D;
extern PricingMethod SG1D_STDi_CF_ZCPutBondEuroSG1D;
extern PricingMethod SG1D_STDi_CF_ZCCallBondEuroSG1D;
extern PricingMethod SG1D_STDi_CF_CapSG1D;
extern PricingMethod SG1D_STDi_CF_FloorSG1D;
extern PricingMethod SG1D_STDi_CF_PayerSwaptionSG1D;
extern PricingMethod SG1D_STDi_CF_ReceiverSwaptionSG1D;
extern PricingMethod SG1D_STDi_TR_ZCBondSG1D;
extern PricingMethod SG1D_STDi_TR_ZBOSG1D;
extern PricingMethod SG1D_STDi_TR_CapFloorSG1D;
extern PricingMethod SG1D_STDi_TR_SwaptionSG1D;
extern PricingMethod SG1D_STDi_TR_BermudianSwaptionSG1D;

#endif
