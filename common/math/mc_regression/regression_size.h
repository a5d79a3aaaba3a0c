// The most basis functions the least-squares regressions of continuation
// values take, shared by the regression Monte Carlo methods.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_REGRESSION_SIZE_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_REGRESSION_SIZE_H

// The most basis functions a least-squares regression of continuation
// values takes: beyond 20 the normal equations of a polynomial basis lose
// their digits in double precision and the exercise policy drifts (an
// American spread by Longstaff-Schwartz regression priced 2.4% low with 25
// functions and 24% low with 40, against 0.2% with 20).
constexpr int QUORVEL_MOST_REGRESSION_FUNCTIONS = 20;
constexpr const char *QUORVEL_REGRESSION_FUNCTIONS_WHY =
    "(more basis functions than a least-squares regression resolves in double precision)";

#endif
