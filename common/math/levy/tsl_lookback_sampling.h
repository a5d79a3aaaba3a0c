// Lookback options of the tempered stable Levy model by sampling the
// extremum of the log-price at maturity. No path is simulated: the
// distribution function of the running maximum (or minimum) is computed on
// the log-price grid from the Wiener-Hopf factor of the extremum at an
// exponential time (14-term Gaver-Stehfest inversion in time), the extremum
// is drawn from it by inverse-transform sampling and the payoff is averaged.
//
// Model: exponent code 1 of wiener_hopf.h with no Brownian part and the
// martingale drift
//   mu = r - d + c- G(-nu-) (l-^nu- - (l- + 1)^nu-) + c+ G(-nu+) (l+^nu+ - (l+ - 1)^nu+),
// G the gamma function, l+ > 1 the decay rate of the upward jumps and l- > 0
// that of the downward ones.
//
// Arguments of TSL_lookbackfixed_WHMC, in order: call (1 call on the
// maximum, 0 put on the minimum), generator_type (a pseudo-random generator
// id of kova_rng.h, seeded with 0), samples (number of draws, at least 2),
// price and error (outputs: the price and the half-width of its 95%
// confidence interval), spot, strike, extremum (the maximum for the call,
// the minimum for the put, observed so far), T, r, dividend (continuous
// rates), lambda_minus = -l+ (negative), lambda_plus = l- (positive),
// nu_plus, nu_minus, intensity_plus = c+, intensity_minus = c-, h (spacing
// of the log-price grid), scale (the grid reaches scale ln 2 on each side).
// Fixed strike pays max(extremum' - K, 0) for the call, max(K - extremum', 0)
// for the put, extremum' the extremum including the one observed.
//
// TSL_lookbackfloat_WHMC takes the same arguments without the strike; call
// 1 pays S_T - minimum (extremum = the minimum observed so far), call 0 pays
// maximum - S_T (extremum = the maximum observed so far); S_T is valued at
// S0 e^(-dT), its present value under the model.
//
// Return: 0 with the results. The outputs are set to 0 and an error index
// of common/error_msg.h is returned, without drawing, for fewer than 2
// samples, a generator id that is not a seedable pseudo-random generator
// (quasi-random ids, the dynamically created twister that needs its own
// parameters, unknown ids), a maturity, spacing or spot that is not positive
// and finite or a decay rate on the wrong side (UNTREATED_CASE), and a grid
// over the memory budget (MEMORY_ALLOCATION_FAILURE).
#ifndef QUORVEL_COMMON_MATH_LEVY_TSL_LOOKBACK_SAMPLING_H
#define QUORVEL_COMMON_MATH_LEVY_TSL_LOOKBACK_SAMPLING_H

int TSL_lookbackfixed_WHMC(int call, int generator_type, int samples, double *price, double *error,
                           double spot, double strike, double extremum, double T, double r,
                           double dividend, double lambda_minus, double lambda_plus, double nu_plus,
                           double nu_minus, double intensity_plus, double intensity_minus, double h,
                           double scale);

int TSL_lookbackfloat_WHMC(int call, int generator_type, int samples, double *price, double *error,
                           double spot, double extremum, double T, double r, double dividend,
                           double lambda_minus, double lambda_plus, double nu_plus, double nu_minus,
                           double intensity_plus, double intensity_minus, double h, double scale);

#endif
