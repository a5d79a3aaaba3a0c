// The pricing DUP1D_STD: European calls and puts in the Dupire
// local-volatility model, and what its methods share.
#ifndef QUORVEL_MOD_DUP1D_DUP1D_STD_DUP1D_STD_H
#define QUORVEL_MOD_DUP1D_DUP1D_STD_DUP1D_STD_H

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

// The adaptive space-time finite elements: continuous linear elements in
// the spot on [S0/10, 5 S0], discontinuous linear elements in time, one
// mesh per time level, adapted over `passes` passes from dual-weighted
// error indicators. error receives the sum of the indicators of the last
// adaptation (left as it is when passes is 1). Returns 0, or UNTREATED_CASE
// with a message when S0 is not positive, N0 < 2, 2 N0 is above the
// largest mesh, M0 < 2 or above the largest time grid, or passes < 1.
int dupire_adaptive(const Dup1dInputs &in, int N0, int M0, int passes, double *price, double *delta,
                    double *error);

// Largest number of intervals of a level and of slabs of the time grid.
constexpr int kDupireMaxIntervals = 499;
constexpr int kDupireMaxSlabs = 999;

// One refinement walk over a spatial mesh x_0 .. x_N with node levels
// (updated in place) and element indicators eta[k], k = 1 .. N (eta[0]
// unused): splits elements above theta_r and merges pairs below theta_c
// where the neighbours' levels allow it; never more than
// kDupireMaxIntervals intervals nor fewer than 2. Returns the new mesh and
// its levels in *nx and *nlev.
void dupire_adapt_space(const std::vector<double> &x, std::vector<int> *lev,
                        const std::vector<double> &eta, double theta_r, double theta_c,
                        std::vector<double> *nx, std::vector<int> *nlev);

// One refinement walk over the time grid t_0 = 0 < ... < t_M with node
// levels (updated in place) and slab indicators eta[n], n = 1 .. M: splits
// above rho_r, merges below rho_c (never the nodes 0.25 and 0.5 of the
// surface type 1); at most kDupireMaxSlabs slabs and at least 2. *from[i]
// receives, for each new node i, the old level whose mesh it carries.
void dupire_adapt_times(const std::vector<double> &t, std::vector<int> *lev,
                        const std::vector<double> &eta, double rho_r, double rho_c, int type,
                        std::vector<double> *nt, std::vector<int> *nlev, std::vector<int> *from);

// The method records, in menu order.
extern PricingMethod DUP1D_STD_FD_Implicit;
extern PricingMethod DUP1D_STD_FD_Adaptive;
extern PricingMethod DUP1D_STD_MC_Dupire;
extern PricingMethod DUP1D_STD_MC_UnbiasedDupire;

#endif
