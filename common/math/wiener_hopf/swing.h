// Swing option pricer: nr rights to exercise a call or put payoff at strike
// K before maturity, each exercise opening a refraction period delta during
// which the next right cannot be used. Backward induction over M implicit
// time steps on a damped log-price grid (2n points at spacing h, n as in the
// fast pricers, x = ln(S/K) half a step off the strike), each step split by
// the two Wiener-Hopf factors of the implicit symbol q0/(q0 + psi), the
// exercise decision being the maximum taken between the two factors. The
// value with j + 1 rights exercises into the payoff plus the value with j
// rights one refraction period later, so the spectra of every step of the
// previous number of rights are kept.
//
// Inputs: the WienerHopfInputs record of the fast pricers
// (fast_wiener_hopf.h), with nr = rights and delta = refraction: exponent
// (any of the five), payoff Call or Put, M = steps, mu = drift the drift of
// the log-price, rho = killing the discount rate of the symbol, alpha =
// omega the damping exponent (values held multiplied by exp(-alpha x)),
// S0 = spot, lambda1 = lambda_minus < 0 and lambda2 = lambda_plus > 0 (the
// sides of wiener_hopf.h), nu1 = nu_plus, nu2 = nu_minus (the orders of
// those sides), c1 = c_plus, c2 = c_minus (their weights), T = maturity, h,
// K = strike, scale. interest and dividend have no effect (the discounting
// is rho); side, barrier and rebate are not read. Kou: sigma = nu2; Merton:
// sigma = nu1, c1 the jump intensity, c2 the mean and nu2 the standard
// deviation of the normal log-jumps.
//
// A spot at or above 0.8 K 2^scale or at or below 1.2 K 2^-scale is off the
// grid (wh_reach.h): a line on the screen, price and delta 0 and
// COMPUTATION_FAILED.
//
// Sizes: a grid wider than 10 on each side of the strike in log-price (n h
// above 10, where the transforms' rounding of the payoff's growth spoils
// the prices) is refused, and so is each of the space step, the time steps
// (the exercise dates) and the range whose refinement (half the step, twice
// the steps, twice the range) moves the price by over 2.5% (an error
// estimate, twice the move, over 5%): a line naming the parameter and the
// size, refined from the one given, that passes, price and delta 0 and
// COMPUTATION_FAILED. Pricings past 4e8 units of work are not checked.
//
// A refraction period of T or more leaves no time for a second exercise:
// the price is that of one right. Return: 0 on success; price and delta 0
// and an error index for an exponent code outside 1 to 5 or a spacing or
// maturity that is not positive and finite (UNTREATED_CASE), nr < 1 or
// M < 1 (STEP_NUMBER_TOO_SMALL), storage over the memory budget
// (MEMORY_ALLOCATION_FAILURE).
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_SWING_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_SWING_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"

int swing(const WienerHopfInputs &inputs, int rights, double refraction, double *price,
          double *delta);

#endif
