// Monte Carlo pricing of European lookback options, continuously monitored,
// under a jump-diffusion: log-price paths on N equal steps with the jumps at
// their exact times, each path's extremum paired with that of its time
// reversal, the continuity correction e^(+-0.5826 sigma sqrt(dt)) of a
// discretely observed extremum, and two control variates: the lookback of
// the diffusion part alone (known in closed form for continuous monitoring)
// and the discounted terminal price.
#ifndef QUORVEL_COMMON_MATH_MC_PATHS_JUMP_LOOKBACK_MC_H
#define QUORVEL_COMMON_MATH_MC_PATHS_JUMP_LOOKBACK_MC_H

#include <functional>

// The option: on the maximum or the minimum, fixed or floating strike.
enum JumpLookbackKind {
  JUMP_LOOKBACK_FIXED_CALL = 0,     // (max(M, max S) - K)^+
  JUMP_LOOKBACK_FIXED_PUT = 1,      // (K - min(m, min S))^+
  JUMP_LOOKBACK_FLOATING_CALL = 2,  // S_T - min(m, min S)
  JUMP_LOOKBACK_FLOATING_PUT = 3    // max(M, max S) - S_T
};

struct JumpLookbackMcInputs {
  double S, r, d, sigma, lambda, tau;
  double strike;   // K (fixed strike only)
  double running;  // the extremum observed so far (M or m)
  int kind;        // JumpLookbackKind
  int generator;   // generator index of the numerical library's table
  long steps;      // N
  long paths;      // P
  // E[e^Y] of a log-jump Y, and one draw of Y from the generator.
  double mean_exp_jump;
  std::function<double(int generator)> draw_jump;
};

struct JumpLookbackMcResult {
  double price, delta, price_error, delta_error;  // errors: 95 % half-widths
};

// Returns 0 with *out filled; UNTREATED_CASE after a message when N < 1,
// P < 2, sigma <= 0, tau <= 0, the generator cannot be started, or the
// level max(M, K) of an option on the maximum lies below the spot (the
// level on the minimum above it); MEMORY_ALLOCATION_FAILURE over the memory
// budget; COMPUTATION_FAILED when a result is not finite.
int jump_lookback_mc(const JumpLookbackMcInputs &in, JumpLookbackMcResult *out);

// The closed-form discounted expectation e^(-r tau) E[ext(level, S e^(ext
// X))] over [0, tau] of the continuously monitored extremum of a geometric
// Brownian motion of growth g and volatility sigma, ext the maximum
// (maximum true, level >= S) or the minimum (level <= S).
double jump_lookback_gbm_extremum(double S, double level, double g, double r, double sigma,
                                  double tau, bool maximum);

#endif
