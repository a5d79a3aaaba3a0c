// The pricing record VARIANCEGAMMA1D_LIM: its method table in menu order,
// its consistency check and what the methods share.
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/jump_path_methods/lim_chkmix.h"

int VARIANCEGAMMA1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kVg1dCurrentDate(m), kVg1dSpot(m));
}

int vg1d_lim_check_inputs(const Vg1dLimInputs &in) {
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, in.T) || date_past_maturity(in.T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  // Written as a negated test so that a NaN barrier is refused too; L <= 0.0 would let it through
  // to the logarithm of L / S.
  if (!(in.L > 0.0) || !std::isfinite(in.L) || !std::isfinite(in.R)) {
    Fprintf(2, "The barrier must be positive and finite and the rebate finite\n");
    return COMPUTATION_FAILED;
  }
  return vg1d_check_model(in.sigma, in.theta, in.kappa);
}

namespace {
const VAR *params(const Option *opt) { return opt->OptionParams; }
// True only when the knock-in, Parisian and exercise flags are all 0; the side of the barrier is
// left to the callers.
bool plain_european_out(const Option *opt) {
  const VAR *o = params(opt);
  return kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0;
}
}  // namespace

// Turns the predicate into the check's convention, 0 to accept and 1 to refuse. Either barrier
// side passes.
int vg1d_lim_knock_out_euro(const Option *opt) { return plain_european_out(opt) ? 0 : 1; }
int vg1d_lim_down_out_euro(const Option *opt) {
  return plain_european_out(opt) && kLimUp(params(opt)) == 0 ? 0 : 1;
}
// Tests for exactly 1, so a flag other than 0 or 1 is refused by both one-sided checks.
int vg1d_lim_up_out_euro(const Option *opt) {
  return plain_european_out(opt) && kLimUp(params(opt)) == 1 ? 0 : 1;
}

// Shrinks h so that a whole number of steps, at least two, spans |ell|, which puts both the spot
// and the barrier on nodes. With ell = -0.1 and h = 0.03, 3.33 rounds up to 4 steps of 0.025; with
// h = 0.2 the cap a / 2 gives 2 steps of 0.05. ell must not be zero, or the division is 0 / 0: the
// finite-difference methods return the rebate before calling when the spot is on the barrier.
double vg1d_lim_fd_step(double ell, double h) {
  const double a = std::fabs(ell);
  const double nb = std::ceil(a / std::fmin(a / 2.0, h));
  return a / nb;
}

// Menu order.
PricingMethod *VARIANCEGAMMA1D_LIM_methods[] = {
    &VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg,
    &VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, &VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, nullptr};

DynamicTest *VARIANCEGAMMA1D_LIM_tests[] = {nullptr};

Pricing VARIANCEGAMMA1D_LIM_pricing = {"VARIANCEGAMMA1D_LIM", VARIANCEGAMMA1D_LIM_methods,
                                       VARIANCEGAMMA1D_LIM_tests, VARIANCEGAMMA1D_LIM_ChkMix};
