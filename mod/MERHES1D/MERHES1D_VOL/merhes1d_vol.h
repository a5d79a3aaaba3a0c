// The pricing MERHES1D_VOL: products on the realised variance of the Bates
// model, QV = int_t0^T V dt + sum of the squared log jump sizes.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_VOL_MERHES1D_VOL_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_VOL_MERHES1D_VOL_H

#include <complex>

#include "common/catalogue.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/VOL/VOL.h"

extern Pricing MERHES1D_VOL_pricing;
extern PricingMethod *MERHES1D_VOL_methods[];
extern DynamicTest *MERHES1D_VOL_tests[];

// 1 after a message when the current date is not before the product's
// maturity, else 0.
int MERHES1D_VOL_ChkMix(Option *opt, Model *mod);

// The model values the realised variance depends on: the log jump size is
// normal with mean m and variance v.
struct MerhesQv {
  double V0, kappa, theta, sigma, lambda, m, v, T;
};
MerhesQv merhes_qv(const Merhes1dModelInputs &in, double T);

// E[QV] = theta T + (V0 - theta)(1 - e^(-kappa T))/kappa + lambda T (m^2 + v).
double merhes_qv_mean(const MerhesQv &p);

// The Laplace transform E[exp(-s QV)] at a complex s with Re s >= 0.
std::complex<double> merhes_qv_laplace(const MerhesQv &p, std::complex<double> s);

// E[sqrt(QV)], from the Laplace transform.
double merhes_expected_sqrt_qv(const MerhesQv &p);

// E[(x0 - QV)^+] by the inversion of the Laplace transform along
// Re s = c > 0 with N points of step h.
double merhes_realvar_put(const MerhesQv &p, double x0, double c, double h, long N);

// The method records, in menu order.
extern PricingMethod MERHES1D_VOL_AP_MERHES_REALVAR;
extern PricingMethod MERHES1D_VOL_CF_MERHES_VARIANCESWAP;
extern PricingMethod MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP;

#endif
