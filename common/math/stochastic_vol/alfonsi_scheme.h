// Second- and third-order discretisations of the CIR variance of the Heston
// model (moment-matching discrete draws), composed with the spot, its running
// time integral (Asian payoffs) and the integrated variance; single steps and
// whole-path generators for the Heston and Bates models.
//
// Scheme order: Second (discrete draw of DiscLawMatch5), Third
// (DiscLawMatch7); a value outside the enumeration leaves the variance
// unchanged while the spot still moves. Every draw goes through the indexed
// generator gen, which the caller initialises (kova_rand_init); the order of
// the draws is part of the contract, so a seeded generator reproduces the
// paths.
//
// Parameters: kappa mean-reversion speed, theta long-run variance, a =
// kappa*theta, sigma volatility of variance, rho correlation, mu the drift of
// the log-spot (r - q, lowered by the jump compensator under Bates).
#ifndef QUORVEL_COMMON_MATH_STOCHASTIC_VOL_ALFONSI_SCHEME_H
#define QUORVEL_COMMON_MATH_STOCHASTIC_VOL_ALFONSI_SCHEME_H

#include "kova/kova_matrix.h"

enum class AlfonsiOrder { Second = 1, Third = 2 };

// The coefficients of a step that stay fixed along the paths: the indexed
// generator, the order, a = kappa theta, kappa, sigma, the log-spot's drift
// mu, rho and the threshold coefficient thr of alfonsi_threshold.
struct AlfonsiStep {
  int gen = 0;
  AlfonsiOrder order = AlfonsiOrder::Second;
  double a = 0, kappa = 0, sigma = 0, mu = 0, rho = 0, thr = 0;
};

// (1 - exp(-k t))/k, and t when k = 0.
double psik(double t, double k);

// The discrete laws from one uniform u: Y5 = -sqrt(3) for u < 1/6, +sqrt(3)
// for 1/6 <= u < 1/3, else 0 (five moments of N(0, 1)); Y7 with o = 2u - 1:
// magnitude sqrt(3 + sqrt(6)) when |o| < 0.09175170953613694, else
// sqrt(3 - sqrt(6)), negative when o < 0 (seven moments).
double disc_law_match5_value(double u);
double disc_law_match7_value(double u);
// One draw of Y5 / Y7: one uniform of gen.
double DiscLawMatch5(int gen);
double DiscLawMatch7(int gen);

// Threshold coefficient thr of the variance step for the step dt: the step of
// length h switches to the two-point moment-matching law when V <= thr h
// (second order) or V < thr h (third order). 0 for any other order.
double alfonsi_threshold(double kappa, double a, double sigma, double dt, AlfonsiOrder order);

// Variance sub-step of length h (w = sqrt(h) Y) followed by the correlated
// spot part; updates V, IV (trapezoidal integral of V), S and IS (trapezoidal
// integral of S) and returns the new V. The second order uses its explicit
// scheme when
// thr h < V and V >= K2(h), the two-point law otherwise; K2 = 0 when sigma^2
// <= 4a, else e^(kappa h/2) (C + (sqrt(e^(kappa h/2) C) + sigma/2 sqrt(3h))^2)
// with C = (sigma^2/4 - a) psik(h/2, kappa), the level from which the explicit
// scheme is real and non-negative for every Y. Draws one uniform except in the
// explicit branch of the second order and for other orders.
double Heston01(double *V, double *IV, double *S, double *IS, const AlfonsiStep &c, double h,
                double w);
// Independent spot sub-step S <- S exp(z sqrt((1 - rho^2) V)); returns S.
double Heston02(double *V, double *S, double z, double rho);
// One full step (z = sqrt(h) G): one uniform u picks the order, the
// independent spot sub-step before Heston01 when u > 0.5, after it (with the
// new V) otherwise. Returns the new V.
double fct_Heston(double *V, double *IV, double *S, double *IS, const AlfonsiStep &c, double h,
                  double w, double z);

// The model and the paths of the generators: the Heston parameters, for
// the Bates generator the lognormal jumps exp(m + sqrt(delta2) G) at
// intensity lambda; M dates 0, T/(M - 1), ..., T with L steps between dates,
// N paths, the indexed generator gen and the order.
struct AlfonsiPaths {
  double S0 = 0, T = 0, r = 0, q = 0, V0 = 0, kappa = 0, theta = 0, sigma = 0, rho = 0;
  double m = 0, delta2 = 0, lambda = 0;
  long N = 0;
  int M = 0, L = 0, gen = 0;
  AlfonsiOrder order = AlfonsiOrder::Second;
};

// The matrices the generators fill; a null matrix is not filled (IV is
// filled by HestonSimulation_Alfonsi_Modified only).
struct AlfonsiMatrices {
  KovaMat *S = nullptr, *V = nullptr, *A = nullptr, *IV = nullptr;
};

// Path generators: each matrix of S, V and A given is resized to M x N (row
// = date, column = path); row 0 holds S0, V0 and S0, row i the spot, the
// variance and the running average IS/t of the spot. Per step the draws
// are: one uniform for Y, one normal for G, then those of fct_Heston.
// Return 0; COMPUTATION_FAILED (1) when M < 1, L < 1 (with M > 1), N < 0 or N
// beyond int, or when a matrix that is not resized is too small;
// MEMORY_ALLOCATION_FAILURE (2) when a resize fails. Nothing is drawn then.
int HestonSimulation_Alfonsi(const AlfonsiPaths &p, const AlfonsiMatrices &out);
// Lognormal jumps of the spot at the times of a Poisson process of
// intensity lambda, drawn exactly (one uniform per path for the first
// arrival, then per jump: the steps up to it, a uniform for the next arrival
// and a normal for the size); mu = r - q - lambda (exp(m + delta2/2) - 1).
int BatesSimulation_Alfonsi(const AlfonsiPaths &p, const AlfonsiMatrices &out);
// As HestonSimulation_Alfonsi, but only A is resized: S and V (when given)
// and IV (required: COMPUTATION_FAILED without it) must already have M rows
// and at least N columns; IV receives the integrated variance (row 0: 0).
int HestonSimulation_Alfonsi_Modified(const AlfonsiPaths &p, const AlfonsiMatrices &out);

#endif
