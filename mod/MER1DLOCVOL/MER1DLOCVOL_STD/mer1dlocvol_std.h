// The pricing MER1DLOCVOL_STD: European calls under the Merton
// local-volatility model.
#ifndef QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_STD_MER1DLOCVOL_STD_H
#define QUORVEL_MOD_MER1DLOCVOL_MER1DLOCVOL_STD_MER1DLOCVOL_STD_H

#include "common/catalogue.h"
#include "mod/MER1DLOCVOL/mer1dlocvol.h"
#include "opt/STD/STD.h"

extern Pricing MER1DLOCVOL_STD_pricing;
extern PricingMethod *MER1DLOCVOL_STD_methods[];
extern DynamicTest *MER1DLOCVOL_STD_tests[];
// 1 after a message when the current date is not before maturity, else 0.
int MER1DLOCVOL_STD_ChkMix(Option *opt, Model *mod);

// The expansion of a European call around a Merton proxy: the local
// volatility nu S^b (b = beta - 1) is frozen at the spot and tabulated on a
// grid of MER1DLOCVOL_GRID points over [0, T]; the proxy is Merton's series
// of Black-Scholes calls with the integrated frozen variance, and the first
// order corrections in the log-spot sensitivity of the local volatility are
// time integrals of the tables times log-spot derivatives of the proxy
// price. The jump log-size is normal with mean mu and standard deviation
// delta. Each function returns 0, UNTREATED_CASE (after a message) when the
// spot, strike, maturity or nu is not positive, lambda or delta is
// negative, or COMPUTATION_FAILED for a non-finite value.
namespace mer1dlocvol {

constexpr int MER1DLOCVOL_GRID = 20;

// The left Riemann sum of the n values over [0, L]: sum (L/n) values[i].
double Riemann(int n, const double *values, double L);

// The call's inputs: strike K and maturity T, jump intensity lambda, the
// rates r and q, the jumps' mu and delta, spot S, and the local
// volatility's nu0 and beta0.
struct BgmInputs {
  double K, T, lambda, r, q, mu, delta, S, nu0, beta0;
};

// The proxy price (discounted) to *out.
int Merton(double *out, const BgmInputs &in);

// The correction of the diffusion part to *out1 and the one the jumps bring
// to *out2 (both discounted); the price is the proxy plus both.
int ExpansionTerms(double *out1, double *out2, const BgmInputs &in);

}  // namespace mer1dlocvol

// The method records, in menu order.
extern PricingMethod MER1DLOCVOL_STD_AP_BGM_MER;

#endif
