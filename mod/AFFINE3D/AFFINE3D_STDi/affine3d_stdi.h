// The pricing Affine3D_STDi: the European call on a coupon stream under the
// affine three-factor model, by finite differences on the factors' grid;
// with the model's closed-form bond and the coupon stream's value.
#ifndef QUORVEL_MOD_AFFINE3D_AFFINE3D_STDI_AFFINE3D_STDI_H
#define QUORVEL_MOD_AFFINE3D_AFFINE3D_STDI_AFFINE3D_STDI_H

#include "common/catalogue.h"
#include "mod/AFFINE3D/affine3d.h"

extern Pricing Affine3D_STDi_pricing;
extern PricingMethod *Affine3D_STDi_methods[];
extern DynamicTest *Affine3D_STDi_tests[];
int Affine3D_STDi_ChkMix(Option *opt, Model *mod);

extern PricingMethod Affine3D_STDi_FD_NataliniBrianiAFFINE3D;
int CALC_Affine3D_STDi_FD_NataliniBrianiAFFINE3D(void *Opt, void *Mod, PricingMethod *met);

// The settings of one computation: the model, the coupon stream and the
// grid. Held by value and handed to the solver's callbacks.
struct MAffine3D {
  double rho12, rho13, rho23;
  double k[3], x0[3], sigma[3];  // speeds, current factors, volatilities
  double phi, Tm, delta;         // shift; option maturity from the current date; reset period
  double n, c, K;                // coupon count, coupon, strike
  unsigned N[3];                 // grid sizes (odd)
  double lo[3], hi[3];
  int i0[3];  // grid indices of the current factors
};

// The model's parameters into m (the stream and grid fields left as they are).
void affine3d_model_inputs(const void *Mod, MAffine3D *m);

// The bond P(x, T - t) = exp(-phi s - sum B_d x_d + V(s) / 2), s = T - t;
// 1 at T = t.
double f_P(const MAffine3D &m, const double *x, double t, double T);

// The coupon stream at time v (dates from the current date) with factors x:
// max(sum_(i=1..n) c P(x, Tm + i delta - v) - K P(x, Tm - v), 0).
double affine3d_stream(const MAffine3D &m, const double *x, double v);

#endif
