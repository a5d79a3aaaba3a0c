// What the Monte Carlo methods of the single- and double-barrier pricings
// share: the positions of their parameters, the refusal of run parameters
// they cannot use, the step count of the Parisian windows, the sums of the
// base and shifted path values and the forming of the eight results.
#ifndef QUORVEL_MOD_BS1D_BARRIER_MC_H
#define QUORVEL_MOD_BS1D_BARRIER_MC_H

#include "common/catalogue.h"

// Parameter positions, the same in every barrier Monte Carlo method ("Delta
// Method" only in the single-barrier Baldi knock-out).
enum Bs1dBarrierMcParam {
  BMC_ITERATIONS = 0,
  BMC_GENERATOR = 1,
  BMC_STEPS = 2,
  BMC_INCREMENT = 3,
  BMC_CONFIDENCE = 4,
  BMC_DELTA_METHOD = 5,
};

// Most time steps a Parisian window may force.
constexpr long BS1D_BARRIER_MC_MAX_STEPS = 1000000;

// Refuses, with a message on the screen, run parameters that give no finite
// result or that the step-by-step draws cannot use: fewer than 2 paths, a
// zero delta increment, a confidence value outside (0, 1), a quasi-random
// generator (each step draws a normal and, for some paths, a uniform from
// one stream, so the number of draws per path varies). Returns 0 or
// COMPUTATION_FAILED.
int bs1d_barrier_mc_refuse(long N, int gen, double increment, double confidence);

// Step count of a Parisian method: when a time step of tau / *M is not
// shorter than the window D, *M becomes ceil(tau / D) + 1 and the warning
// "WARNING!!! N is forced to <M>" goes to the screen. A window that would
// force more than BS1D_BARRIER_MC_MAX_STEPS steps is refused with a message
// (COMPUTATION_FAILED); otherwise 0.
int bs1d_barrier_mc_parisian_steps(double tau, double D, int *M);

// Sums over the samples of the base value V and of the delta sample
// d = (Vs - V) / (S h).
struct Bs1dBarrierMcSums {
  double v = 0, v2 = 0, d = 0, d2 = 0;
  void add(double V, double Vs, double Sh) {
    const double ds = (Vs - V) / Sh;
    v += V;
    v2 += V * V;
    d += ds;
    d2 += ds * ds;
  }
};

// Writes "Price", "Delta", their errors sqrt(mean of squares - square of
// mean) / sqrt(N - 1) (a variance that rounding leaves below 0 counts as 0)
// and the bounds of the two-sided normal interval at the confidence value.
void bs1d_barrier_mc_results(PricingMethod *met, const Bs1dBarrierMcSums &s, long N,
                             double confidence);

// The six error and bound results hidden when the method's chosen generator
// is quasi-random, shown otherwise.
void bs1d_barrier_mc_visibility(PricingMethod *met);

#endif
