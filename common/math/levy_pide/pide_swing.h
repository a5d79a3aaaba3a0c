// Swing options under an exponential Levy model by the explicit-implicit
// PIDE scheme: ncall call and nput put exercise rights at strike K, each
// exercise paying its payoff at once and opening a refraction period refr
// during which no further right may be used.
//
// One value function per state (ic, ip) of rights left, stepped backward
// from maturity; after each step a state is worth at least the payoff of
// one exercise plus the value of the state with one right fewer, taken
// refr later and rolled back to the present (compute_obst). Values are
// present values: the discount r V is part of the implicit step.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_SWING_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_PIDE_SWING_H

#include <vector>

#include "common/math/levy_pide/pide_pricer.h"

// Uniform grid record, as Grid.
struct GridSwing {
  double lower;
  double upper;
  double step;
  int n;
  GridSwing(double lower, double upper, int n);
};

// The payoff and far-field values of the swing pricer: those of init_cond
// and bound_cond.
double init_cond_swing(double x, double S0, double K, PideProduct product);
double bound_cond_swing(double x, double S0, double K, double rebate, double tau, double g,
                        PideProduct product, PideBarrier barrier);

// The inputs as for price2 (american is not read: exercise is always
// possible; product and barrier give only the values beyond the grid).
// ncall, nput >= 0 rights at the start, 0 <= refr <= T. price and delta are
// the value of the state (ncall, nput) at S0 and its S-derivative (no
// rights at all: 0 and 0). Returns 0, or an error index after writing
// "Error: " and the message (price and delta are then NaN).
int price2_swing(const Levy_measure &measure, const PideInputs &in, int ncall, int nput,
                 double refr, double &price, double &delta);

#endif
