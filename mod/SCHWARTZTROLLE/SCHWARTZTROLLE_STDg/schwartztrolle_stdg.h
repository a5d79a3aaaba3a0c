// The pricing SCHWARTZTROLLE_STDg: European calls and puts on futures under
// the stochastic-variance commodity model SCHWARTZTROLLE, by Fourier
// inversion of the characteristic function of the log futures price.
#ifndef QUORVEL_MOD_SCHWARTZTROLLE_SCHWARTZTROLLE_STDG_SCHWARTZTROLLE_STDG_H
#define QUORVEL_MOD_SCHWARTZTROLLE_SCHWARTZTROLLE_STDG_SCHWARTZTROLLE_STDG_H

#include <complex>

#include "common/catalogue.h"
#include "mod/SCHWARTZTROLLE/schwartztrolle.h"

extern Pricing SCHWARTZTROLLE_STDg_pricing;
extern PricingMethod *SCHWARTZTROLLE_STDg_methods[];
extern DynamicTest *SCHWARTZTROLLE_STDg_tests[];

// For "CallFuture" and "PutFuture": 1 after a message when the option's
// maturity is after the future's maturity; otherwise, and for every other
// option, 0.
int SCHWARTZTROLLE_STDg_ChkMix(Option *opt, Model *mod);

// Coefficients of the characteristic-function system for one option:
//   m'  = eta1 n1 + eta2 n2,
//   n1' = (u inter11 - k1) n1 - k3 n2 + cste12 n1^2 + inter13 u (u - 1),
//   n2' = (u inter21 - k2) n2 - k4 n1 + cste22 n2^2 + inter23 u (u - 1),
// integrated from 0 over tau = maturity - current date.
struct SchwartzTrolleOde {
  double eta1, eta2, k1, k2, k3, k4;
  double inter11, inter13, inter21, inter23, cste12, cste22;
  double tau;
  double v01, v02, lnF0;
};

// The coefficients from the model parameters (vectors complete) and the
// option's horizons tau and tauf (future maturity - current date).
SchwartzTrolleOde schwartztrolle_ode(const VAR *mod, double tau, double tauf);

// Number of Runge-Kutta steps over the option's horizon.
constexpr int SCHWARTZTROLLE_RK_STEPS = 1000;

// The state (m, n1, n2) at tau for the argument u: 1000 classical
// fourth-order Runge-Kutta steps from zero initial values.
struct SchwartzTrolleState {
  std::complex<double> m, n1, n2;
};
SchwartzTrolleState ODE_RK4(const SchwartzTrolleOde &c, std::complex<double> u,
                            int steps = SCHWARTZTROLLE_RK_STEPS);

// psi(u) = exp(m + n1 v01 + n2 v02 + u ln F0).
std::complex<double> schwartztrolle_cf(const SchwartzTrolleOde &c, std::complex<double> u,
                                       int steps = SCHWARTZTROLLE_RK_STEPS);

// Gauss-Legendre nodes per interval for a futures/strike ratio: 60 deep in
// the money (F0/K > 1.35), else 30.
int schwartztrolle_nodes(double F0, double K);

// Price of the call (call true) or put on the futures, discounted with P0:
// P0 (psi(1) - I) and P0 (K psi(0) - I), I = E[min(F_T, K)] by the transform
// integral (sqrt K/pi) int_0^inf Re(K^(-iu) psi(1/2 + iu))/(u^2 + 1/4) du,
// kept between the discounted intrinsic value of the forward and the bound
// P0 psi(1) (call) or P0 K psi(0) (put). Returns 0, or COMPUTATION_FAILED
// after a message when a node rule cannot be built, the transform is not
// finite or has not vanished by u = 2000.
int schwartztrolle_price(const SchwartzTrolleOde &c, double P0, double K, bool call, double *price);

// The method records, in menu order.
extern PricingMethod SCHWARTZTROLLE_STDg_AP_SCHWARTZTROLLE;

#endif
