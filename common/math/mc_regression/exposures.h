// Counterparty exposures of a regression Monte Carlo method and the
// adjustment they give under a constant default intensity.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_EXPOSURES_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_EXPOSURES_H

#include <vector>

// Expected positive and negative exposures of date k: over the n paths, the
// mean of max(w, 0) and of min(w, 0) with w = disc v_i for the paths whose
// stopping index tau_i is at least k and w = 0 for the others (every path
// counts when tau is null). v holds the values at t_k, disc discounts them to
// the valuation date.
void getExposures(const std::vector<double> &v, const std::vector<int> *tau, int k, double disc,
                  double *epe, double *ene);

// (1 - R) sum over i = 1 .. N of (exp(-lambda t_(i-1)) - exp(-lambda t_i)) x_i
// for the dates t_0 .. t_N: the exposure profile x weighted by the default
// probability of each period and the loss given default.
double default_weighted_exposure(const std::vector<double> &t, const std::vector<double> &x,
                                 double lambda, double R);

#endif
