// Wiener-Hopf lookback pricers under the Levy exponents 1 (tempered
// stable/CGMY) and 4 (Kou) of wiener_hopf.h, continuously monitored:
//   lookback_fls: floating strike, S_T - min S (call), max S - S_T (put);
//   lookback_fxs: fixed strike, (max S - K)^+ (call), (K - min S)^+ (put);
// the extremum includes the running extremum Mx already observed (the
// minimum for a floating call or a fixed put, the maximum otherwise).
//
// The discounted expected payoff of the extremum is recovered from its
// Laplace transform in time by the 14-term Gaver-Stehfest formula: the term
// at s_j = j ln 2/T is the payoff row on the log-price grid x = ln(S/Mx)
// (2n points x_i = (i - n) h, n as in the fast pricers) taken through the
// infimum or supremum Wiener-Hopf factor of the implicit symbol
// q_j/(q_j + psi), q_j = s_j + rho, divided by q_j. Each term is
// interpolated at x0 = ln(S0/Mx) by the parabola in the price through the
// nodes l - 2, l - 1, l, l the first node above x0.
//
// Inputs: the WienerHopfInputs record of the fast pricers
// (fast_wiener_hopf.h) and the running extremum Mx: exponent (TemperedStable
// or Kou), payoff Call or Put, mu = drift the drift of the log-price,
// rho = killing the discount rate added to the Laplace variable,
// alpha = omega a tilt of the measure added to both decay rates (0 in every
// method), S0 = spot, lambda1 = lambda_minus < 0 and lambda2 = lambda_plus
// > 0, nu_plus, nu_minus, c_plus, c_minus as in wiener_hopf.h (Kou:
// nu_minus the volatility, c_plus and c_minus the intensities of the upward
// and downward jumps, nu_plus not read), r = interest, q = dividend
// (floating strike only; the fixed-strike pricer's q has no effect),
// T = maturity, h, scale and, for the fixed strike, K = strike. steps,
// side, barrier and rebate are not read.
//
// Return: 0 on success. Price and delta are set to 0 and an error index is
// returned for an exponent other than TemperedStable and Kou, a maturity or
// spacing that is not positive and finite (UNTREATED_CASE), a grid over the
// memory budget (MEMORY_ALLOCATION_FAILURE), and a spot whose interpolation
// nodes leave the grid (COMPUTATION_FAILED, after the off-grid line of
// wh_reach.h on the screen).
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_LOOKBACK_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_LOOKBACK_H

#include "common/math/wiener_hopf/fast_wiener_hopf.h"

// Gaver-Stehfest weights of the 14-term formula, entries 1 to 14 (entry 0
// is unused): f(T) ~ (ln 2/T) sum_j w_j F(j ln 2/T).
extern const double lookback_stehfest_weights[15];

int lookback_fls(const WienerHopfInputs &in, double extremum, double *price, double *delta);

int lookback_fxs(const WienerHopfInputs &in, double extremum, double *price, double *delta);

#endif
