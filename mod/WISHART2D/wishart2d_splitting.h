// Monte Carlo of the Wishart model by operator splitting: the matrix state Y
// moves by a drift half step, one elementary Wishart step along each
// coordinate (exact, or of second weak order) and a second drift half step;
// the two prices move by half steps with the state frozen around it.
#ifndef QUORVEL_MOD_WISHART2D_SPLITTING_H
#define QUORVEL_MOD_WISHART2D_SPLITTING_H

#include <functional>

#include "mod/WISHART2D/wishart2d.h"

// Keys of "Discretization Scheme" (QuorvelEnumDiscretizationScheme).
enum Wishart2dScheme { WISHART2D_EXACT_SCHEME = 1, WISHART2D_WEAK_SCHEME = 2 };

// What a run fixes once.
struct WishartSplitting {
  double h = 0, psi = 0;
  double alpha = 0;
  double mu[2] = {0, 0};   // log-price drifts r - q_i
  double E[4] = {};        // exp(psi B), B = (Q^T)^-1 b Q^T
  double QT[4] = {};       // Q^T
  double K2_alpha = 0;     // weak-scheme threshold of the degree alpha
  double K2_alpha_m1 = 0;  // and of the degree alpha - 1
  int scheme = WISHART2D_WEAK_SCHEME;
  int gen = 0;
};

// Threshold of the weak scheme for the degree nu over the step h: 0 when
// nu >= 1, else (sqrt((1 - nu) h/2) + sqrt(3h))^2 + (1 - nu) h/2.
double wishart2d_weak_threshold(double nu, double h);

// Fixes the run's quantities for M steps over T. Returns 0, or UNTREATED_CASE
// with a message when alpha < 1 (no Wishart process) or when Q is singular
// while b is not zero.
int wishart2d_splitting_setup(const Wishart2dInputs &in, double T, long M, int scheme, int gen,
                              WishartSplitting *run);

// Non-central chi-square of nu > 0 degrees of freedom and non-centrality
// lambda >= 0: (sqrt(lambda) + G)^2 + 2 Gamma((nu - 1)/2) when nu > 1, else
// the Poisson mixture 2 Gamma(nu/2 + P), P Poisson of mean lambda/2.
double wishart2d_ncchi2(double nu, double lambda, int gen);

// One elementary Wishart step of the symmetric Y (row by row) along
// coordinate j (0 or 1) over the time h.
void wishart2d_elementary_step(const WishartSplitting &run, int j, double Y[4]);

// One whole time step of the state Y and the prices S.
void wishart2d_splitting_step(const WishartSplitting &run, double Y[4], double S[2]);

// Half step of the prices over tau with Y frozen: S_i *= exp(x_i) with
// x = Q^T sqrt(Y) G sqrt(tau).
void wishart2d_price_half_step(double S[2], const double Y[4], const double QT[4], int gen,
                               double tau);

// Runs N paths of M steps over T and averages payoff(S_T, A_T) times
// exp(-r T), A being the sum over the steps of h Y12 / sqrt(Y11 Y22) taken at
// the end of each step. out receives Price, Error Price, Inf Price and Sup
// Price at the confidence c. Returns 0 or an error index.
int wishart2d_splitting_mc(const Wishart2dInputs &in, double T, long N, long M, int scheme, int gen,
                           double c, const std::function<double(const double *, double)> &payoff,
                           double out[4]);

#endif
