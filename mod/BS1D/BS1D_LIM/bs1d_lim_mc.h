// What the four single-barrier Monte Carlo methods share: the time grid and
// the limit in logarithms, the bridge crossing probability of one step, the
// order in which the two paths of a sample meet the uniform draw, and the
// European value a knock-in becomes when it is activated.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_MC_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_MC_H

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_LIM/barrier_mc_run.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d_barrier_mc.h"

// Everything fixed for one run of a method. The base path of a sample starts
// at ln S, the shifted path inc above it, and both move by the same normal
// draws: X(k) = X(k - 1) + m + s G on the grid t(k) = k dt.
// The run parameters (N, M, gen, inc, confidence) come from the base.
struct Bs1dLimMc : Bs1dBarrierMcRun {
  Bs1dLimInputs in;
  double dt, m, s, s2, lnL, disc;
  // The path examined first in a step: the base path below a down limit,
  // the shifted path (the nearer one) below an up limit.
  int first;

  // True when the log-price y lies beyond the limit.
  bool beyond(double y) const { return in.up ? y > lnL : y < lnL; }
  // Probability that the bridge from yp to y, both on one side of the limit,
  // touches it within the step.
  double bridge(double yp, double y) const { return std::exp(-2 * (y - lnL) * (yp - lnL) / s2); }
  // Whether path i (0 the base path, 1 the shifted one) crossed the limit
  // in the step from Xp to X: beyond it at the step's end, or by the bridge
  // test against the step's uniform *u, drawn by the first path that needs
  // it (negative until then).
  bool crossed(int i, double Xp, double X, double *u) const {
    const double y = i == 0 ? X : X + inc, yp = i == 0 ? Xp : Xp + inc;
    bool hit = beyond(y);
    if (!hit && !beyond(yp)) {
      if (*u < 0) *u = kova_rand_uni(gen);
      hit = *u < bridge(yp, y);
    }
    return hit;
  }
  // Date of step k, the maturity itself at the last step.
  double date(int k) const { return k == M ? in.tau : k * dt; }
  // Payoff of the option at the spot x.
  double payoff(double x) const { return in.payoff->Compute(in.payoff->Par, x); }
  // Black-Scholes European value at the spot x with time to maturity t of a
  // call or put payoff (0 for any other payoff); its intrinsic value when t
  // is not positive.
  double vanilla(double x, double t) const {
    const NumFunc_1 *p = in.payoff;
    if (p->Compute != Call && p->Compute != Put) return 0;
    if (t <= 0) return payoff(x);
    double price = 0, delta = 0;
    if (p->Compute == Call)
      kova_cf_call_bs(x, in.K, t, in.r, in.q, in.sigma, &price, &delta);
    else
      kova_cf_put_bs(x, in.K, t, in.r, in.q, in.sigma, &price, &delta);
    return price;
  }
};

// Reads the option, the model and the method's parameters, refuses the run
// parameters the methods cannot use, forces the step count of a Parisian
// window and initialises the generator. Returns 0, COMPUTATION_FAILED after
// a message, or the generator's initialisation status.
inline int bs1d_lim_mc_setup(void *Opt, void *Mod, PricingMethod *met, bool parisian,
                             Bs1dLimMc *mc) {
  mc->in = bs1d_lim_inputs(Opt, Mod);
  int status = bs1d_barrier_mc_read_run(met, mc);
  if (status != 0) return status;  // reason printed by the callee
  const Bs1dLimInputs &in = mc->in;
  if (parisian) {
    status = bs1d_barrier_mc_parisian_steps(in.tau, kLimLimitDelay(kLimLimit(Opt)->Par), &mc->M);
    if (status != 0) return status;  // reason printed by the callee
  }
  status = kova_rand_init(mc->gen, mc->M, mc->N);
  if (status != 0) return status;
  mc->dt = in.tau / mc->M;
  mc->m = (in.r - in.q - in.sigma * in.sigma / 2) * mc->dt;
  mc->s = in.sigma * std::sqrt(mc->dt);
  mc->s2 = mc->s * mc->s;
  mc->lnL = std::log(in.L);
  mc->disc = std::exp(-in.r * in.tau);
  mc->first = in.up ? 1 : 0;
  return 0;
}

// A cut-off of the Baldi file: 0 for x <= -1, (1 + x) exp(-1/(x^2 (x - 1)^2))
// on (-1, 0] (0 at 0 itself, where the exponent is -infinity) and 1 for
// x > 0.
double regul(double x);
// The derivative of regul on (-1, 0); 0 elsewhere (regul is flat there; at
// 0, where regul jumps to 1, the left derivative, 0, is given).
double der_regul(double x);

#endif
