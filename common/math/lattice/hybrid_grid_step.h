// The log-spot grid step of the hybrid tree schemes (Heston variance and
// Gaussian rate factors on binomial trees, the log-spot on a grid at every
// node combination): reading the next step's grid function at shifted
// points, and the implicit finite-difference step on the interior points.
#ifndef QUORVEL_COMMON_MATH_LATTICE_HYBRID_GRID_STEP_H
#define QUORVEL_COMMON_MATH_LATTICE_HYBRID_GRID_STEP_H

#include <vector>

// The log-spot grid steps per standard deviation of the log-spot over the
// maturity that the hybrid schemes need: with the interpolation of the shifted
// values and the implicit step, a step of 0.4 standard deviation holds a
// vanilla price within a few per cent, at any volatility and maturity (the
// error follows the step in units of the law's scale); coarser steps leave
// 5 to 50 %.
constexpr double kHybridGridStepsPerSd = 2.5;

// 0 when a hybrid scheme's log-spot grid of M intervals (parameter `param`)
// over `width` has its step within sd / kHybridGridStepsPerSd (sd the
// log-spot's standard deviation over the maturity) and M is at most `most`
// (what the work and memory allow); otherwise the refusal naming the range,
// and COMPUTATION_FAILED.
int hybrid_grid_space_check(const char *method, const char *param, long long M, double width,
                            double sd, long long most);

// The value at x of the grid function p over the increasing grid z[0..M]:
// quadratic through the three points around x, straight in the last two
// intervals, constant beyond the ends. The search for the interval resumes
// at *index (start it at 0), so a sweep over increasing x is linear in M.
double hybrid_grid_interpolate(const double *p, const double *z, int M, double x, int *index);

// Solves for w[1..M-1] (M >= 2) the rows lower w[m-1] + diag w[m] +
// upper w[m+1] = u[m], m = 1..M-1, with w[0] = w[1] and w[M] = w[M-1]:
// reduced from the last row upward, solved from the first row downward.
// u, w and work hold at least M entries (work is scratch).
void hybrid_grid_implicit_step(double lower, double diag, double upper, int M, const double *u,
                               double *w, std::vector<double> *work);

#endif
