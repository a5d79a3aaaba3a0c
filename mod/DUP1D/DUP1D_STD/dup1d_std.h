// The pricing DUP1D_STD: European calls and puts in the Dupire
// local-volatility model, and what its methods share.
#ifndef QUORVEL_MOD_DUP1D_STD_H
#define QUORVEL_MOD_DUP1D_STD_H

#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/DUP1D/dup1d.h"
#include "opt/STD/STD.h"

extern Pricing DUP1D_STD_pricing;
extern PricingMethod *DUP1D_STD_methods[];
extern DynamicTest *DUP1D_STD_tests[];

// 1 after "Current date greater than maturity!" when the current date is at
// or after the maturity, else 0.
int DUP1D_STD_ChkMix(Option *opt, Model *mod);

// The inputs every method reads: rates r = log(1 + R/100) and
// q = log(1 + D/100), time to maturity, spot, strike, surface key, and
// whether the payoff is the call (any other payoff is priced as the put).
struct Dup1dInputs {
  double S0, K, T, r, q;
  int type;
  bool call;
};
Dup1dInputs dup1d_inputs(void *Opt, void *Mod);

// 0 for "CallEuro" and "PutEuro", 1 for every other option.
int dup1d_std_call_put_only(Option *opt);

// The strike-centred log grid x_0 = -L < ... < x_N = L, L = log(10 K), of
// the finite differences (N >= 3, K > 0.1).
std::vector<double> dupire_fd_grid(double K, int N);

// Crank-Nicolson in x = log S on that grid with M time steps. Returns 0, or
// UNTREATED_CASE with a message when N < 3, M < 1, K <= 0.1 or the spot is
// at or left of the grid's lower end; MEMORY_ALLOCATION_FAILURE when the
// tables are over the memory budget.
int dupire_fd(const Dup1dInputs &in, int N, int M, double *price, double *delta);

// The Euler Monte Carlo with its Black-Scholes control variate.
struct DupireMcResult {
  double price, delta, err_price, err_delta;
};
// The trapezoidal mean of the clamped surface over [0, T] x [S0/10, 10 S0].
double dupire_mean_vol(int type, double S0, double T);
// Returns 0, the generator's initialisation error, or UNTREATED_CASE when
// N < 2, M < 1 or S0 is not positive.
int dupire_mc(const Dup1dInputs &in, long N, int M, int gen, DupireMcResult *out);

// The diffusion coefficient of the discounted forward in the unbiased
// method (unclamped surface at the spot x e^(l t), times x).
double DiffCoeff(int type, double l, double t, double x);
// The unbiased estimator: N samples, event rate beta. Does not reset the
// generator. Returns 0, or UNTREATED_CASE when N < 2 or beta is not
// positive.
int dupire_unbiased_mc(const Dup1dInputs &in, long N, double beta, int gen, double *price,
                       double *err_price);

// The method records, in menu order.
extern PricingMethod DUP1D_STD_FD_Implicit;
extern PricingMethod DUP1D_STD_MC_Dupire;
extern PricingMethod DUP1D_STD_MC_UnbiasedDupire;

#endif
