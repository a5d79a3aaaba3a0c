// What the Monte Carlo methods of the single- and double-barrier pricings
// share: the positions of their parameters, the refusal of run parameters
// they cannot use, the step count of the Parisian windows, the sums of the
// base and shifted path values and the forming of the eight results.
#ifndef QUORVEL_MOD_BS1D_BS1D_BARRIER_MC_H
#define QUORVEL_MOD_BS1D_BS1D_BARRIER_MC_H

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

// The draws of one time step that the two paths of a sample share, each
// drawn when the first path needs it: the uniform of a return across the
// limit, the normal and the uniform of a first touch, those of a last touch.
struct Bs1dStepDraws {
  enum Slot { CROSS_U = 0, FIRST_Z, FIRST_U, LAST_Z, LAST_U, SLOTS };
  int gen;
  double v[SLOTS];
  bool drawn[SLOTS] = {};
  explicit Bs1dStepDraws(int g) : gen(g) {}
  double at(Slot k);
};

// Fraction of a step at which a Brownian bridge first touches a limit,
// conditioned on touching it: a and b are its distances to the limit at the
// step's start and end (b on either side; a limit moving linearly within the
// step is the same as a fixed one for the difference), v the variance of the
// log over the step, z and u a normal and a uniform draw. The time tau of the
// touch gives s = tau / (dt - tau) the inverse Gaussian law of mean a / b and
// shape a^2 / v (the Levy law of shape a^2 / v when b = 0), drawn as in
// Michael, Schucany and Haas. Returns s / (1 + s).
double bs1d_bridge_touch_fraction(double a, double b, double v, double z, double u);

// Side of a log-price x in a corridor: 0 inside [lo, hi], -1 below, +1 above.
inline int bs1d_corridor_side(double x, double lo, double hi) {
  return x < lo ? -1 : (x > hi ? 1 : 0);
}

// One step (tp, tp + dt] of the stay of a path outside its live region,
// with the crossing times of the Brownian bridge between the step's points:
// sp and sd are the sides of the path at the two dates (0 live, -1 or +1
// beyond the lower or the upper limit), ap and a its distances at tp and at
// the step's end from the limit on side sp, dp and d those from the limit on
// side sd. *start is the date the current stay began (kept while the path
// is live). A stay that begins in the step begins at the bridge's last
// crossing; one that goes on ends at its first crossing back, or not at all
// with the probability that the bridge does not come back. Returns true
// when the stay exceeds the window D within the step; dt must be shorter
// than D (a stay within a single step is then too short to count).
bool bs1d_parisian_stay_step(int sp, int sd, double ap, double a, double dp, double d, double tp,
                             double dt, double v, double D, Bs1dStepDraws &draws, double *start);

// Writes "Price", "Delta", their errors sqrt(mean of squares - square of
// mean) / sqrt(N - 1) (a variance that rounding leaves below 0 counts as 0)
// and the bounds of the two-sided normal interval at the confidence value.
void bs1d_barrier_mc_results(PricingMethod *met, const Bs1dBarrierMcSums &s, long N,
                             double confidence);

#endif
