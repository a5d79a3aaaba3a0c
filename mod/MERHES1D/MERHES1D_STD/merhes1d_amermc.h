// What the regression Monte Carlo methods for American options under Bates
// share, for the vanilla options and the American fixed-strike Asian ones:
// the path tables of the Bates simulation on the exercise grid, the two
// regressors built from an approximate European value of the remaining
// option, the backward Longstaff-Schwartz regression and the dual phase of
// the primal-dual bounds with its nested one-period simulations.
//
// Exercise grid: n dates t_i = i h, h = T/(n - 1), i = 0 .. n - 1, t_0 the
// current date and t_(n-1) the maturity; DF_i = exp(-r t_i). Row i of a path
// table holds the states at t_i, one column per path. Cash flows and
// continuation values are held discounted to the current date.
#ifndef QUORVEL_MOD_MERHES1D_AMERMC_H
#define QUORVEL_MOD_MERHES1D_AMERMC_H

#include <vector>

#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_amermc.h"
#include "mod/MERHES1D/merhes1d.h"

struct Merhes1dAm {
  // The model; m.S is the spot the paths start from (the scaled spot S0' =
  // (1 - alpha) S0 for an Asian option whose averaging has begun).
  Merhes1dModelInputs m{};
  double T = 0;  // time to maturity
  Hes1dAmSettings s;
  double h = 0;  // period between exercise dates
  // Exactly one payoff is set: the vanilla one of the spot, or the Asian
  // one of the spot and the running average.
  NumFunc_1 *vanilla = nullptr;
  NumFunc_2 *asian = nullptr;

  bool is_asian() const { return asian != nullptr; }
  double payoff(double S, double A) const {
    return asian != nullptr ? asian->Compute(asian->Par, S, A) : vanilla->Compute(vanilla->Par, S);
  }
  double discount(int i) const;  // DF_i
  // The regressors x of the state (S, V, A) at t_i, from the approximate
  // European price P and delta D of the remaining option: x1 = P DF_i/S0,
  // x2 = D DF_i S sqrt(V)/S0. Vanilla: Alos' Heston approximation at the
  // variance V over tau_i = T - t_i. Asian: the lognormal Black-Scholes
  // Asian approximation at the elapsed time t_i with the volatility
  // sqrt(theta + (V - theta) exp(-kappa tau_i)).
  void regressors(double S, double V, double A, int i, double x[2]) const;
  // Simulates `paths` Bates paths from (S0, V0) over [0, len] on `dates`
  // dates with the settings' steps, generator and scheme order into S, V
  // and, for an Asian option, the running average A since the start (all
  // resized to dates x paths). Returns the simulator's status.
  int simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double len, long paths,
               int dates) const;
};

// Fills the common part of *am from the settings and the model (S, T and
// the payoff are set by the caller beforehand) and refuses, with a message
// and COMPUTATION_FAILED, what the methods cannot run: a spot that is not
// positive, the model values the Bates simulation refuses, a mean reversion
// that is not positive for a vanilla option and the settings hes1d_am_check
// refuses. Returns 0 or the error index.
int merhes1d_am_prepare(Merhes1dAm *am);

// The backward regression over n paths with the generator already
// initialised: Y receives the discounted cash flows of the exercise policy
// (n values); when coefs is not null, row i - 1 of it ("Dimension
// Approximation" values per row) receives the coefficients of date t_i, i =
// 1 .. dates - 2. Every path enters the regression; a path exercises where
// its positive discounted payoff beats the fitted continuation strictly.
// Returns 0 or an error index.
int merhes1d_am_backward(const Merhes1dAm &am, long n, std::vector<double> *Y,
                         std::vector<double> *coefs);

// The dual phase: `outer` new paths continuing the generator's stream,
// along each the martingale of the regression policy's value U_i = max(e_i,
// c_i) (U = e at maturity) whose increments are estimated by `inner` paths
// over one period where exercise was preferred at the previous date
// (e_(i-1) > c_(i-1), c_0 = lhat) and are U_i - U_(i-1) elsewhere; *gap
// receives the mean over the outer paths of the largest excess of the
// discounted payoff over the martingale. coefs as filled by
// merhes1d_am_backward. When inner_runs is not null it is increased by the
// number of inner simulations run. Returns 0 or an error index.
int merhes1d_am_dual(const Merhes1dAm &am, const std::vector<double> &coefs, double lhat,
                     long outer, long inner, double *gap, long *inner_runs = nullptr);

// The Longstaff-Schwartz lower bound: after merhes1d_am_prepare and the
// checks of the path count (at least 2) and the confidence value,
// initialises the generator and runs the backward regression on the
// settings' paths. With e_0 the immediate exercise value, price = max(e_0,
// mean cash flow), error = sqrt((max(second moment, e_0^2) - price^2)/(n -
// 1)) and the bounds price -/+ z error, z the (1 + confidence)/2 normal
// quantile. Returns 0, the generator's non-zero status, or an error index.
struct Merhes1dAmLower {
  double price = 0, error = 0, inf = 0, sup = 0;
};
int merhes1d_am_longstaff_schwartz(Merhes1dAm *am, double confidence, Merhes1dAmLower *out);

// The primal-dual bounds: after merhes1d_am_prepare and a check of the
// path counts, initialises the generator, runs the backward regression on
// the settings' paths (lower bound L = max(e_0, mean cash flow)) and the
// dual phase with `outer` and `inner` paths on the same stream. The
// midpoint L + gap/2 is the primal-dual price. Returns 0, the generator's
// non-zero status, or an error index.
struct Merhes1dAmBounds {
  double lower = 0, gap = 0;
};
int merhes1d_am_bounds(Merhes1dAm *am, long outer, long inner, Merhes1dAmBounds *out,
                       long *inner_runs = nullptr);

// The Asian methods' start: the averaging period of the option's "PathDep"
// must have begun ("T_0 < t_0, untreated case" and COMPUTATION_FAILED
// otherwise, nothing changed); fills am->m, am->T, am->asian and *season
// (the scaled spot and the effective strike the payoff holds while a run
// lasts).
int merhes1d_pad_am_start(const void *Opt, const void *Mod, Merhes1dAm *am, Hes1dPadSeason *season);

// Option check of the Asian methods: 0 for "AsianCallFixedAmer" and
// "AsianPutFixedAmer", 1 otherwise.
int merhes1d_pad_am_option(Option *opt);

#endif
