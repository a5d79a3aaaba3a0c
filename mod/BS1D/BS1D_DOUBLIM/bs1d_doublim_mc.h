// What the four double-barrier Monte Carlo methods share: the time grid,
// the limits in logarithms at a date of the grid, the bridge crossing
// probability of one step and the European value a knock-in becomes.
#ifndef QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_MC_H
#define QUORVEL_MOD_BS1D_BS1D_DOUBLIM_BS1D_DOUBLIM_MC_H

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/barrier_mc_run.h"
#include "mod/BS1D/bs1d_barrier_mc.h"

// Everything fixed for one run of a method. The base path of a sample starts
// at ln S, the shifted path inc above it, and both move by the same normal
// draws on the grid t(k) = k dt, t = 0 at the pricing date.
// The run parameters (N, M, gen, inc, confidence) come from the base.
struct Bs1dDoublimMc : Bs1dBarrierMcRun {
  Bs1dDoublimInputs in;
  double dt, m, s, s2, disc;
  // The logarithms of the limits at the dates of the grid, k = 0..M.
  std::vector<double> log_lower, log_upper;

  // Date of step k, the maturity itself at the last step.
  double date(int k) const { return k == M ? in.T : k * dt; }
  double lower(double t) const { return in.lower->Compute(in.lower->Par, t); }
  double upper(double t) const { return in.upper->Compute(in.upper->Par, t); }
  double rebate(double t) const { return in.rebate->Compute(in.rebate->Par, t); }
  double payoff(double x) const { return in.payoff->Compute(in.payoff->Par, x); }
  // Probability that the bridge from yp to y touches the limit that moves
  // from bp to b within the step, both ends on one side of it.
  double bridge(double yp, double y, double bp, double b) const {
    return std::exp(-2 * (yp - bp) * (y - b) / s2);
  }
  // European value of the payoff at the spot x with time to maturity t: the
  // vanilla boundary value, the intrinsic value of a call or put when t is
  // not positive.
  double vanilla(double x, double t) const {
    if (t > 0) return BS1D_DOUBLIM_Boundary_lib(in.payoff, x, t, in.r, in.q, in.sigma);
    return in.payoff->Compute == Call || in.payoff->Compute == Put ? payoff(x) : 0;
  }
};

// Reads the option, the model and the method's parameters, refuses the run
// parameters the methods cannot use, forces the step count of a Parisian
// window and initialises the generator. Returns 0, COMPUTATION_FAILED after
// a message, or the generator's initialisation status.
inline int bs1d_doublim_mc_setup(void *Opt, void *Mod, PricingMethod *met, bool parisian,
                                 Bs1dDoublimMc *mc) {
  mc->in = bs1d_doublim_inputs(Opt, Mod);
  int status = bs1d_barrier_mc_read_run(met, mc);
  if (status != 0) return status;  // reason printed by the callee
  if (parisian) {
    status = bs1d_barrier_mc_parisian_steps(mc->in.T, kDoublimLowerLimitDelay(mc->in.lower->Par),
                                            &mc->M);
    if (status != 0) return status;  // reason printed by the callee
  }
  status = kova_rand_init(mc->gen, mc->M, mc->N);
  if (status != 0) return status;
  const Bs1dDoublimInputs &in = mc->in;
  mc->dt = in.T / mc->M;
  mc->m = (in.r - in.q - in.sigma * in.sigma / 2) * mc->dt;
  mc->s = in.sigma * std::sqrt(mc->dt);
  mc->s2 = mc->s * mc->s;
  mc->disc = std::exp(-in.r * in.T);
  status = quorvel_check_budget(quorvel_bytes(2LL * (mc->M + 1), sizeof(double)));
  if (status != 0) return status;
  mc->log_lower.resize(static_cast<size_t>(mc->M) + 1);
  mc->log_upper.resize(static_cast<size_t>(mc->M) + 1);
  for (int k = 0; k <= mc->M; k++) {
    mc->log_lower[k] = std::log(mc->lower(mc->date(k)));
    mc->log_upper[k] = std::log(mc->upper(mc->date(k)));
  }
  return 0;
}

// Option check of the four methods: a European option without the two-step
// feature, with the given In and Parisian flags; the Parisian methods also
// need the rebate flag set.
inline int bs1d_doublim_mc_check(const Option *opt, int in, int parisian) {
  const VAR *o = opt->OptionParams;
  if (kDoublimTwoStep(o) != 0 || kDoublimExercise(o) != 0) return 1;
  if (kDoublimIn(o) != in || kDoublimParisian(o) != parisian) return 1;
  if (parisian == 1 && kDoublimRebateFlag(o) != 1) return 1;
  return 0;
}

// The limits in logarithms at the two dates of a step: lower and upper at
// its start, then at its end.
struct Bs1dCorridorStep {
  double lLp, lUp, lL, lU;
};

// One step of the crossing test of the Baldi methods for the two paths of a
// sample (0 the base path, 1 the shifted one): yp and y their log values at
// the step's two dates, the limits in logarithms at the same dates. A path
// alive whose new value lies strictly outside the corridor is hit; each path
// still alive is then tested once against the bridge crossing probability of
// the limit nearer the middle of its step, with one common uniform when both
// are alive and a Bernoulli draw of its own otherwise. A path hit here gets
// alive false and upper true when the limit hit is the upper one.
inline void bs1d_doublim_baldi_step(const Bs1dDoublimMc &mc, const Bs1dCorridorStep &c,
                                    const double yp[2], const double y[2], bool alive[2],
                                    bool upper[2]) {
  const double lLp = c.lLp, lUp = c.lUp, lL = c.lL, lU = c.lU;
  for (int i = 0; i < 2; i++) {
    if (alive[i] && (y[i] > lU || y[i] < lL)) {
      alive[i] = false;
      upper[i] = y[i] > lU;
    }
  }
  double P[2] = {0, 0};
  bool near_upper[2] = {false, false};
  for (int i = 0; i < 2; i++) {
    if (!alive[i]) continue;
    near_upper[i] = !(lUp + lLp > yp[i] + y[i]);
    P[i] = near_upper[i] ? mc.bridge(yp[i], y[i], lUp, lU) : mc.bridge(yp[i], y[i], lLp, lL);
  }
  if (alive[0] && alive[1]) {
    const double u = kova_rand_uni(mc.gen);
    for (int i = 0; i < 2; i++) {
      if (P[i] > u) {
        alive[i] = false;
        upper[i] = near_upper[i];
      }
    }
    return;
  }
  for (int i = 0; i < 2; i++) {
    if (alive[i] && kova_rand_bernoulli(P[i], mc.gen) == 1) {
      alive[i] = false;
      upper[i] = near_upper[i];
    }
  }
}

// One step (t - dt, t] of the Parisian methods for the two paths of a
// sample (0 the base path, 1 the shifted one), with the limits in logarithms
// at the step's two dates: each path not settled updates the start of its
// current stay outside the corridor from the crossing times of the bridge
// between its two points (bs1d_parisian_stay_step, the two paths sharing
// the step's draws) and is settled once the stay exceeds the window D.
inline void bs1d_doublim_parisian_step(const Bs1dDoublimMc &mc, double t, const Bs1dCorridorStep &c,
                                       const double yp[2], const double y[2], double D,
                                       double start[2], bool settled[2]) {
  const double lLp = c.lLp, lUp = c.lUp, lL = c.lL, lU = c.lU;
  // Distance of x from the limit on side `side` of the corridor [lo, hi].
  auto dist = [](int side, double x, double lo, double hi) {
    return side < 0 ? std::fabs(x - lo) : std::fabs(x - hi);
  };
  Bs1dStepDraws draws(mc.gen);
  for (int i = 0; i < 2; i++) {
    if (settled[i]) continue;
    const int sp = bs1d_corridor_side(yp[i], lLp, lUp), sd = bs1d_corridor_side(y[i], lL, lU);
    settled[i] = bs1d_parisian_stay_step(sp, sd, dist(sp, yp[i], lLp, lUp), dist(sp, y[i], lL, lU),
                                         dist(sd, yp[i], lLp, lUp), dist(sd, y[i], lL, lU),
                                         t - mc.dt, mc.dt, mc.s2, D, draws, &start[i]);
  }
}

#endif
