// Finite-difference set-up shared by the barrier schemes.
#include "mod/BS1D/bs1d_barrier_fd.h"

#include <algorithm>

#include "common/payoff.h"

double bs1d_knock_out_limit_value(NumFunc_1 *payoff, bool american, double level, double rebate) {
  if (!american) return rebate;
  return std::max(rebate, payoff->Compute(payoff->Par, level));
}
