// Shared pieces of the regression Monte Carlo methods for American
// fixed-strike Asian options on Alfonsi paths.
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

void hes1d_pad_am_features(NumFunc_2 *payoff, const AlfonsiAmModel &m, double T, double t_i,
                           double S, double V, double A, double D, double x[2]) {
  // With theta = 0.04, V = 0.09, kappa = 2 and half a year left this is 0.0584, a volatility near
  // 0.242; the fmax below keeps the root real if it falls below zero.
  const double var = m.theta + (V - m.theta) * std::exp(-m.kappa * (T - t_i));
  double P = 0, Delta = 0;  // the delta is not used
  Ap_FixedAsian_BlackScholes(payoff, &P, &Delta, S, A, t_i, T, m.r, m.q,
                             std::sqrt(std::fmax(var, 0.0)));
  x[0] = P * D / m.S0;
  x[1] = A / m.S0;
}

void hes1d_pad_am_problem(NumFunc_2 *payoff, AlfonsiAmProblem *p) {
  p->with_average = true;
  p->in_the_money_only = true;
  // The lambdas hold pointers, not copies: the strike is read at each call, so a
  // Hes1dPadStrikeSwap made later still takes effect, and *p must stay at its address while
  // regressors is in use.
  p->payoff = [payoff](double S, double A) { return payoff->Compute(payoff->Par, S, A); };
  p->regressors = [p, payoff](double S, double V, double A, int i, double D, double x[2]) {
    hes1d_pad_am_features(payoff, p->model, p->T, i * p->period(), S, V, A, D, x);
  };
}

int hes1d_pad_am_start(const void *Opt, const void *Mod, PricingMethod *met,
                       const Hes1dAmPositions &pos, AlfonsiAmProblem *p, NumFunc_2 **payoff,
                       Hes1dPadSeason *season) {
  p->s = hes1d_am_read_settings(met, pos);
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  if (const int err = hes1d_pad_season(in, season)) return err;
  if (!(in.S > 0) || !(in.T > 0)) {
    Fprintf(0, "\"Spot\" and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dInputs model = hes1d_pad_model_inputs(in);
  if (const int err = hes1d_am_check(model, p->s, true)) return err;
  p->model = hes1d_am_model(model);
  // Replaced after the checks, which see the full spot; T > 0 keeps alpha below 1, so the scaled
  // spot stays positive. On return the payoff still holds the contract's strike, and the caller
  // must swap in season->K.
  p->model.S0 = season->S;
  p->T = in.T;
  *payoff = in.payoff;
  hes1d_pad_am_problem(in.payoff, p);
  return 0;
}
