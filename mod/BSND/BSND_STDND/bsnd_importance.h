// Drift of the importance sampling of a European payoff of the driving
// Brownian motion: the constant drift theta that minimises the sample
// estimate of the variance of the re-weighted payoff.
#ifndef QUORVEL_MOD_BSND_BSND_STDND_BSND_IMPORTANCE_H
#define QUORVEL_MOD_BSND_BSND_STDND_BSND_IMPORTANCE_H

// f holds N payoff values and G the N Gaussian vectors (d entries each, row
// by row) that produced them at horizon T. Newton's method on the logarithm
// of v(theta) = (1/N) sum f_i^2 exp(-sqrt(T) theta.G_i + |theta|^2 T/2),
// from theta = 0, at most 30 iterations; it stops when the gradient (divided
// by T) falls below d * 1e-8, when the weights vanish (below the machine
// epsilon: theta stays as it is, 0 for a payoff zero on the whole sample) or
// when the Newton system cannot be solved. Writes theta (d entries) and the
// number of Newton steps taken; returns 0 or MEMORY_ALLOCATION_FAILURE.
int bsnd_is_drift(const double *f, const double *G, long N, int d, double T, double *theta,
                  int *iterations);

#endif
