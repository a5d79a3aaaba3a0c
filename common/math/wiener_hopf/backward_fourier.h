// Backward Fourier pricers of the Variance Gamma model: knock-out barrier
// options with a rebate, the up one-touch digital and American calls and
// puts, by backward induction on a uniform damped log-price grid where each
// time step is one multiplication in Fourier space by the discounted
// transform of the log-price increment over the step. The barrier is
// monitored at the M time steps.
//
// Grid: 2n points at spacing h, n the smallest power of two of at least 64
// with n >= scale ln 2/h, centred on the barrier (or the strike), half a step
// off it. Values are held damped by exp(-alpha x), x = ln(S/L) or ln(S/K).
// The multiplier of frequency xi over one step dt = T/M is
//   exp(-dt (c2 + w ln((xi^2 - a1 a2 - i (a1 + a2) xi)/(-a1 a2)) - i mu xi)),
// a1 = lambda1 + alpha < 0 < a2 = lambda2 + alpha: with the arguments the
// Variance Gamma methods pass (lambda1,2 = B -/+ A, w = 1/kappa,
// c2 = r - psi(alpha) - alpha mu), exp(-r dt) E[exp((alpha + i xi) X_dt)].
// The price is the parabola in the price through the node before the spot
// and the two after it, floored at 0; the delta is its derivative.
//
// A spot the grid does not resolve (wh_reach.h) has no price on it: the
// pricers say so in one line and return COMPUTATION_FAILED.
//
// Return: 0 on success and for the immediate cases. On inputs the grid
// cannot be built from, price and delta are set to 0 and an error index of
// common/error_msg.h is returned: STEP_NUMBER_TOO_SMALL for M < 1,
// UNTREATED_CASE for a spacing h or a maturity that is not positive and
// finite or for a1 >= 0 or a2 <= 0, MEMORY_ALLOCATION_FAILURE when the grid
// is over the memory budget, COMPUTATION_FAILED for a spot off the grid.
#ifndef QUORVEL_MATH_WIENER_HOPF_BACKWARD_FOURIER_H
#define QUORVEL_MATH_WIENER_HOPF_BACKWARD_FOURIER_H

#include "kova/kova_vector.h"

// v holds the packed spectrum of a real array of 2n values (the layout of
// wiener_hopf.h); it is multiplied entry-wise by the packed multiplier c and
// transformed back, so that v holds the real array of the product. c is not
// changed. Returns 1; 0 (v left as it is) when n < 2 or either vector is
// missing or shorter than 2n.
int expectation(long n, KovaVect *v, KovaVect *c);

// Knock-out barrier option with its rebate R paid at the touch: up != 0 up
// barrier, else down barrier; payoff 1 call, 2 no terminal payoff (the
// one-touch digital: callers pass up = 1 and K = L), any other value put.
// The three doubles after lambda2 and the dividend have no effect.
//
// Immediate case: spot at or beyond the barrier gives R and delta 0. A spot
// at or beyond 0.8 L 2^scale (down) or at or below 1.2 L 2^-scale (up) is
// off the grid.
long bi_barr(int up, int payoff, long M, double *price, double *delta, double mu, double c2,
             double alpha, double S0, double lambda1, double lambda2, double ignored1,
             double ignored2, double ignored3, double w, double r, double ignored_dividend,
             double T, double h, double K, double L, double R, double scale);

// American call (call != 0) or put, exercisable at the M time steps; q is
// the continuous dividend rate.
//
// A spot at or above 0.8 K 2^scale or at or below 1.2 K 2^-scale is off the
// grid.
long bi_american(int call, long M, double *price, double *delta, double mu, double c2, double alpha,
                 double S0, double lambda1, double lambda2, double ignored1, double ignored2,
                 double ignored3, double w, double r, double q, double T, double h, double K,
                 double scale);

#endif
