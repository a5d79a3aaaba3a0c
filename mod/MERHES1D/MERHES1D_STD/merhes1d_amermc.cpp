// What the regression Monte Carlo methods for American options under Bates
// share.
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"

#include <cstring>

#include "common/error_msg.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"

// Turns Bates inputs into the problem the American regression methods run on, reusing the Heston
// checks and model builder and adding the jumps. The vanilla methods call merhes1d_am_problem
// directly; the Asian start first derives the season, then goes through the same function with the
// season's spot. The problem is filled only once all checks have passed.
int merhes1d_am_problem(const Merhes1dModelInputs &m, double T, const Hes1dAmSettings &s,
                        bool vanilla, AlfonsiAmProblem *p) {
  if (!(m.S > 0) || !(T > 0)) {
    Fprintf(0, "\"Spot\" and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = merhes1d_check_inputs(m)) return err;
  // Alos' approximation of the vanilla regressors divides by the mean
  // reversion.
  if (vanilla && !(m.kappa > 0.0)) {
    Fprintf(0, "This Monte Carlo method needs a positive \"Mean Reversion\"\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dInputs h{m.S, m.r, m.q, m.V0, m.kappa, m.theta, m.sigma, m.rho, T, nullptr, 1};
  if (const int err = hes1d_am_check(h, s, true)) return err;
  // The dates include today, so there is one period fewer than dates: 120 dates of 5 steps make
  // 595 steps. The cast comes first so that the product is formed as a long.
  if (const int err = merhes1d_jump_work_check(
          s.method, s.paths, static_cast<long>(s.steps) * (s.dates - 1), m.lambda, T))
    return err;
  p->model = hes1d_am_model(h);
  // The jump fields must follow the assignment above, which replaces the whole model.
  p->model.jumps = true;
  p->model.jump_mean = m.m;
  p->model.jump_var = m.v;
  p->model.lambda = m.lambda;
  p->T = T;
  p->s = s;
  return 0;
}

int merhes1d_pad_am_start(const void *Opt, const void *Mod, const Hes1dAmSettings &s,
                          AlfonsiAmProblem *p, NumFunc_2 **payoff, Hes1dPadSeason *season) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Merhes1dModelInputs m = merhes1d_model_inputs(Mod);
  const double T = kMerhes1dPadMaturity(opt) - m.t0;
  // The season needs only the dates, the spot, the strike and the average
  // so far.
  Hes1dPadInputs in{};
  in.S = m.S;
  in.t = m.t0;
  in.T = T;
  in.payoff = kPadPayoff(opt);
  in.path = kPadPathDep(opt);
  in.kind = kPadPathKind(opt);
  if (const int err = hes1d_pad_season(in, season)) return err;
  // m is a local copy, so the caller's model keeps its own spot.
  m.S = season->S;
  if (const int err = merhes1d_am_problem(m, T, s, false, p)) return err;
  *payoff = in.payoff;
  hes1d_pad_am_problem(in.payoff, p);
  return 0;
}
