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
// Both write the price and the half-width of its 95% confidence interval.
// TSL_lookbackfixed_WHMC pays max(extremum' - K, 0) for the call on the
// maximum, max(K - extremum', 0) for the put on the minimum, extremum' the
// extremum including the one observed. TSL_lookbackfloat_WHMC does not read
// the strike; its call pays S_T - minimum (extremum = the minimum observed
// so far), its put maximum - S_T (extremum = the maximum observed so far);
// S_T is valued at S0 e^(-dT), its present value under the model.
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

#include "common/math/wiener_hopf/fast_wiener_hopf.h"

// The option, the draws and the model: payoff Call or Put; generator a
// pseudo-random generator id of kova_rng.h, seeded with 0; samples the
// number of draws, at least 2; extremum the one observed so far (the
// maximum for a fixed call or a floating put, the minimum otherwise);
// maturity, interest and dividend (continuous rates); lambda_minus = -l+
// (negative), lambda_plus = l- (positive), the orders nu_plus and nu_minus,
// the intensities c+ and c- (not multiplied by the gamma function); h the
// spacing of the log-price grid, scale its reach (scale ln 2 on each side).
struct TslLookbackInputs {
  WhPayoff payoff = WhPayoff::Call;
  int generator = 0;
  int samples = 0;
  double spot = 0, strike = 0, extremum = 0;
  double maturity = 0, interest = 0, dividend = 0;
  double lambda_minus = 0, lambda_plus = 0, nu_plus = 0, nu_minus = 0;
  double intensity_plus = 0, intensity_minus = 0;
  double h = 0, scale = 0;
};

int TSL_lookbackfixed_WHMC(const TslLookbackInputs &in, double *price, double *error);

int TSL_lookbackfloat_WHMC(const TslLookbackInputs &in, double *price, double *error);

#endif
