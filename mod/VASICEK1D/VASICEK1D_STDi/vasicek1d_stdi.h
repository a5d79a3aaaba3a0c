// The pricing Vasicek1D_STDi: bonds, bond options, caps, floors and
// swaptions under the one-factor Vasicek model, and the zero-coupon bond and
// bond-option formulas its closed forms share.
#ifndef QUORVEL_MOD_VASICEK1D_VASICEK1D_STDI_VASICEK1D_STDI_H
#define QUORVEL_MOD_VASICEK1D_VASICEK1D_STDI_VASICEK1D_STDI_H

#include "common/catalogue.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing Vasicek1D_STDi_pricing;
extern PricingMethod *Vasicek1D_STDi_methods[];
extern DynamicTest *Vasicek1D_STDi_tests[];
int Vasicek1D_STDi_ChkMix(Option *opt, Model *mod);

// The model: current date t, current rate r0, speed a, volatility sigma,
// long-term mean b.
struct Vasicek1d {
  double t, r0, a, sigma, b;

  // B(u, v) = (1 - exp(-a (v - u))) / a.
  double B(double u, double v) const;
  // A(u, v) = exp((B - (v - u)) Rinf - sigma^2 B^2 / (4 a)), with
  // Rinf = b - sigma^2 / (2 a^2).
  double A(double u, double v) const;
  // Price at date u, short rate r, of the zero-coupon bond maturing at v.
  double bond(double u, double v, double r) const;
  // P(t, v): the bond at the current date and rate.
  double P(double v) const { return bond(t, v, r0); }
  // Volatility of the bond maturing at v for an option expiring at T.
  double sigma_p(double T, double v) const;
};

Vasicek1d vasicek1d_model_inputs(const void *Mod);

// A European option at T on the zero-coupon bond maturing at v with strike
// K: its price and its delta, N(h) for the call and -N(-h) for the put.
// With a zero bond volatility the option is worth its discounted intrinsic
// value (the limit of the formula).
struct ZcBondOption {
  double price, delta;
};
ZcBondOption vasicek1d_zbc(const Vasicek1d &m, double T, double v, double K);
ZcBondOption vasicek1d_zbp(const Vasicek1d &m, double T, double v, double K);

// Cap (puts) or floor (calls) of the option's dates, nominal included;
// returns 0 or an error index.
int vasicek1d_capfloor(const Vasicek1d &m, const StdiInputs &in, bool floor, double *price);
// Payer (puts) or receiver (calls) swaption by coupon-bond decomposition;
// returns 0 or an error index.
int vasicek1d_swaption(const Vasicek1d &m, const StdiInputs &in, bool payer, double *price);

// The method records, in menu order.
extern PricingMethod Vasicek1D_STDi_CF_ZCBond;
extern PricingMethod Vasicek1D_STDi_CF_ZCPutBondEuro;
extern PricingMethod Vasicek1D_STDi_CF_ZCCallBondEuro;
extern PricingMethod Vasicek1D_STDi_CF_Cap;
extern PricingMethod Vasicek1D_STDi_CF_Floor;
extern PricingMethod Vasicek1D_STDi_CF_PayerSwaption;
extern PricingMethod Vasicek1D_STDi_CF_ReceiverSwaption;
extern PricingMethod Vasicek1D_STDi_FD_ZCBond;
extern PricingMethod Vasicek1D_STDi_FD_ZBO;
extern PricingMethod Vasicek1D_STDi_FD_CAPFLOOR;
extern PricingMethod Vasicek1D_STDi_FD_SWAPTION;
extern PricingMethod Vasicek1D_STDi_FD_GaussZCBond;
extern PricingMethod Vasicek1D_STDi_FD_GaussZBO;
extern PricingMethod Vasicek1D_STDi_FD_GaussCAPFLOOR;
extern PricingMethod Vasicek1D_STDi_FD_GaussSWAPTION;

#endif
