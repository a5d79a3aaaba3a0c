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
// a1 = lambda1 + alpha < 0 < a2 = lambda2 + alpha: with the inputs the
// Variance Gamma methods pass (lambda1,2 = B -/+ A, w = 1/kappa,
// c2 = r - psi(alpha) - alpha mu), exp(-r dt) E[exp((alpha + i xi) X_dt)].
//
// Both pricers read the WienerHopfInputs record of the fast pricers
// (fast_wiener_hopf.h): M = steps, mu = drift, c2 = killing, alpha = omega,
// S0 = spot, lambda1 = lambda_minus, lambda2 = lambda_plus, w = c_minus,
// r = interest, q = dividend, T = maturity, h, scale, K = strike, L =
// barrier, R = rebate. The exponent, nu_plus, nu_minus and c_plus are not
// read.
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
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_BACKWARD_FOURIER_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_BACKWARD_FOURIER_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "kova/kova_vector.h"

// v holds the packed spectrum of a real array of 2n values (the layout of
// wiener_hopf.h); it is multiplied entry-wise by the packed multiplier c and
// transformed back, so that v holds the real array of the product. c is not
// changed. Returns 1; 0 (v left as it is) when n < 2 or either vector is
// missing or shorter than 2n.
int expectation(long n, KovaVect *v, KovaVect *c);

// Knock-out barrier option with its rebate R paid at the touch, on the
// barrier side of the record; payoff Call, Put or TouchDigital (no terminal
// payoff: callers set an up barrier at the strike). The dividend has no
// effect.
//
// Immediate case: spot at or beyond the barrier gives R and delta 0. A spot
// at or beyond 0.8 L 2^scale (down) or at or below 1.2 L 2^-scale (up) is
// off the grid.
int bi_barr(const WienerHopfInputs &in, double *price, double *delta);

// American call or put (payoff Call or Put), exercisable at the M time
// steps; q is the continuous dividend rate. Side, barrier and rebate are not
// read.
//
// A spot at or above 0.8 K 2^scale or at or below 1.2 K 2^-scale is off the
// grid.
int bi_american(const WienerHopfInputs &in, double *price, double *delta);

#endif
