// Gap risk of a portfolio rebalanced at n equally spaced dates under an
// exponential Levy model: over each period of length D = T/n the holder
// loses the value of a one-period put struck at K (K <= S), and the
// protection stops after the first period in which the asset's martingale
// log-return falls below log(a). The one-period put and the probability of
// such a fall are Fourier integrals of the period's characteristic function
// against a Black-Scholes reference of volatility 0.2, whose closed forms
// are added back.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_GAP_RISK_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_GAP_RISK_H

#include "common/math/levy_pide/levy_measure.h"

// The Black-Scholes reference of one period, shared by every model.
struct GapReference {
  double d1, d2;  // at volatility 0.2 on the dividend-discounted spot
  double call;    // C0, the reference call of one period
};

GapReference gap_reference(double S, double K, double D, double r, double d);

// The one-period quantities of a model.
struct GapPeriod {
  double put;          // e^(-rD) E[(K - S_D)^+], the one-period put
  double put_delta;    // its derivative in S
  double probability;  // P(martingale log-return over D <= log a)
  long nodes;          // frequency nodes used by each integral
};

// The period's integrals over the frequency grid u_j = (j - (n - 1)/2) h,
// h = pi/10.24, with the composite weights 1/3, 4/3, 2/3, ..., 2/3. The
// grid has 2048 nodes; when the characteristic function has not decayed
// below 1e-8 at its ends (short periods of a model with little diffusion)
// it is doubled, keeping its step, until it has, up to 2^20 nodes. Returns
// 0, or UNTREATED_CASE (after a message) when even the largest grid is too
// short. A characteristic function that decays only like a power of u
// (power_decay: a law without a Brownian part and with a gamma-like clock)
// grows the grid until |phi(u)|/u at its ends is below 1e-8, which bounds
// the tails of the integrals, or up to the largest grid, which is then used.
int gap_period(const Levy_measure &measure, double S, double K, double D, double r, double d,
               double a, GapPeriod *out, bool power_decay = false);

// Price and delta of the gap risk over T with n >= 1 monitoring dates:
// e^(-rD) put sum_{k<n} ((1 - P) e^(-rD))^k, and the same with the put's
// delta. Returns 0, GAP_SHOULD_BE_NEGATIVE when K > S, UNTREATED_CASE (after
// a message naming method) for n < 1, a spot, strike or maturity that is not
// positive, or a grid that is too short, COMPUTATION_FAILED for a
// non-finite result.
int levy_gap(const char *method, const Levy_measure &measure, double S, double K, double T, long n,
             double a, double r, double d, double *price, double *delta, bool power_decay = false);

#endif
