// Regression Monte Carlo for American (Bermudan) options on paths of the
// Alfonsi discretisation of the Heston model, with or without Bates jumps:
// the Longstaff-Schwartz backward regression (a lower bound) and the
// Andersen-Broadie dual phase (the gap to an upper bound), for a payoff of
// the spot and, for Asian options, of the running average since the start.
// What differs between the methods is handed in: the payoff, the two
// regressors of a state and which paths enter the regressions.
//
// Exercise grid: n dates t_i = i h, h = T/(n - 1), i = 0 .. n - 1, t_0 today
// and t_(n-1) the maturity; DF_i = exp(-r t_i). Row i of a path table holds
// the states at t_i, one column per path. Cash flows and continuation values
// are held discounted to today.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_ALFONSI_AMER_MC_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_ALFONSI_AMER_MC_H

#include <functional>
#include <memory>
#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Owners of the libkova records of a run, released on every exit.
struct AlfonsiAmMatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};
struct AlfonsiAmVectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
struct AlfonsiAmBasisFree {
  void operator()(KovaBasis *b) const { kova_basis_free(&b); }
};
using AlfonsiAmMatPtr = std::unique_ptr<KovaMat, AlfonsiAmMatFree>;
using AlfonsiAmVectPtr = std::unique_ptr<KovaVect, AlfonsiAmVectFree>;
using AlfonsiAmBasisPtr = std::unique_ptr<KovaBasis, AlfonsiAmBasisFree>;

// The simulation and regression settings. dims: the number of basis
// functions; basis: the key of QuorvelEnumBasis; order: the key of
// QuorvelEnumCirOrder.
struct AlfonsiAmSettings {
  long paths = 0;  // paths of the (first) path set
  int dates = 2;   // exercise dates, today and maturity included
  int steps = 1;   // scheme steps per period
  int generator = 0;
  int order = 2;
  int basis = 0;
  int dims = 1;
  const char *method = "The regression";  // the method named in refusals
};

// Refuses, with a message and COMPUTATION_FAILED, settings the simulation
// and the regressions cannot run: no path, a path count or a grid beyond
// what the matrices can index, fewer than one step per period, a generator
// that is not pseudo-random (each path draws many numbers from one stream),
// a scheme order other than 1 or 2, and, when with_basis, an unknown basis
// family or fewer than one basis function.
int alfonsi_am_check_settings(const AlfonsiAmSettings &s, bool with_basis);

// The model of the paths: Heston, with lognormal jumps exp(N(jump_mean,
// jump_var)) at the times of a Poisson process of intensity lambda when
// jumps is set.
struct AlfonsiAmModel {
  double S0 = 0, r = 0, q = 0, V0 = 0, kappa = 0, theta = 0, sigma = 0, rho = 0;
  bool jumps = false;
  double jump_mean = 0, jump_var = 0, lambda = 0;
};

struct AlfonsiAmProblem {
  AlfonsiAmModel model;
  double T = 0;  // time to maturity
  AlfonsiAmSettings s;
  // The path tables carry the running average since the start.
  bool with_average = false;
  // The payoff of the spot S and the running average A (A unused without
  // the average).
  std::function<double(double S, double A)> payoff;
  // The two regressors x of the state (S, V, A) at t_i with DF_i = D.
  std::function<void(double S, double V, double A, int i, double D, double x[2])> regressors;
  // Only the paths with a positive exercise value enter a regression (else
  // every path).
  bool in_the_money_only = false;

  double period() const { return T / (s.dates - 1); }
  double discount(int i) const;  // DF_i
  // Simulates `paths` paths from (S0, V0) over [0, len] on `dates` dates
  // with the settings' steps, generator and scheme order into S, V and,
  // with the average, A (all resized to dates x paths). Returns the
  // simulator's status.
  int simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double len, long paths,
               int dates) const;
};

// The backward regression over n paths with the generator already
// initialised: Y receives the discounted cash flows of the exercise policy
// (n values); when coefs is not null, row i - 1 of it (dims values per row)
// receives the coefficients of date t_i, i = 1 .. dates - 2. A path
// exercises where its positive discounted payoff beats the fitted
// continuation strictly; a date where no path enters the regression keeps
// the cash flows. Returns 0 or an error index.
int alfonsi_am_backward(const AlfonsiAmProblem &p, long n, std::vector<double> *Y,
                        std::vector<double> *coefs);

// The dual phase: `outer` new paths continuing the generator's stream,
// along each the martingale of the regression policy's value U_i =
// max(e_i, c_i) (U = e at maturity) whose increments are estimated by
// `inner` paths over one period where exercise was preferred at the
// previous date (e_(i-1) > c_(i-1), c_0 = lhat) and are U_i - U_(i-1)
// elsewhere; *gap receives the mean over the outer paths of the largest
// excess of the discounted payoff over the martingale and, when gap_error is
// not null, *gap_error its sample standard error (0 with one outer path).
// When inner_runs is not null it is increased by the number of inner
// simulations run. Returns 0 or an error index.
int alfonsi_am_dual(const AlfonsiAmProblem &p, const std::vector<double> &coefs, double lhat,
                    long outer, long inner, double *gap, long *inner_runs = nullptr,
                    double *gap_error = nullptr);

// The Longstaff-Schwartz lower bound on the settings' paths (at least 2),
// the generator initialised first. With e_0 the immediate exercise value,
// price = max(e_0, mean cash flow), error = sqrt((max(second moment, e_0^2) -
// price^2)/(n - 1)) and the bounds price -/+ z error, z the (1 +
// confidence)/2 normal quantile. Returns 0, the generator's non-zero status,
// or an error index after a message.
struct AlfonsiAmLower {
  double price = 0, error = 0, inf = 0, sup = 0;
};
int alfonsi_am_longstaff_schwartz(const AlfonsiAmProblem &p, double confidence,
                                  AlfonsiAmLower *out);

// The primal-dual bounds: the generator initialised, the backward
// regression on the settings' paths (lower bound L = max(e_0, mean cash
// flow); on every path, whatever in_the_money_only says, since the dual
// phase reads the fitted continuation out of the money too) and the dual
// phase with `outer` and `inner` paths on the same
// stream. The midpoint L + gap/2 is the primal-dual price; the two phases
// draw independent paths, so its standard error is
// sqrt(lower_error^2 + gap_error^2/4). lower_error is the sample standard
// error of the primal cash flows (0 where immediate exercise wins), gap_error
// that of the dual excesses. Returns 0, the generator's non-zero status, or
// an error index after a message.
struct AlfonsiAmBounds {
  double lower = 0, gap = 0, lower_error = 0, gap_error = 0;
  double midpoint_error() const;
};
int alfonsi_am_bounds(const AlfonsiAmProblem &p, long outer, long inner, AlfonsiAmBounds *out,
                      long *inner_runs = nullptr);

#endif
