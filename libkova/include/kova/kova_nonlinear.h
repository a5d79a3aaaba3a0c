// Front ends of the MINPACK-style solvers over the library's function records
// and vectors: square non-linear systems (Powell's hybrid method) and
// non-linear least squares (Levenberg-Marquardt).
//
// The record's F(x, fx, params) is always called; DF(x, jac, params), when
// set, selects the solver that uses the caller's Jacobian (row-major, dF_i/dx_j
// in row i, column j; DF must write every entry). FDF is never called.
// F and DF receive views over the solver's arrays: they must neither resize
// nor free them, nor keep them after returning.
#ifndef KOVA_NONLINEAR_H
#define KOVA_NONLINEAR_H

#include "kova/kova_func.h"
#include "kova/kova_minpack.h"
#include "kova/kova_vector.h"

// Solves F(x) = 0, n = size of x equations and unknowns, in place in x; fx
// receives F(x) (resized to n; a view must already hold n entries).
// xtol <= 0: sqrt(2*epsmch); maxfev <= 0: 100(n+1) with DF, 200(n+1)
// without; *nfev receives the evaluations of F. scale (optional): n positive
// scale factors of the variables. verbose nonzero prints why the solver
// stopped on the standard output.
// Returns 0 when converged, 1 otherwise (x, fx: the last accepted point),
// -1 when the work space cannot be allocated.
int kova_root_fsolve(const KovaFuncRnRmDeriv *f, KovaVect *x, KovaVect *fx, double xtol, int maxfev,
                     int *nfev, const KovaVect *scale, int verbose);

// Minimises the sum of squares of the m functions F_1..F_m of the n = size
// of x variables (m >= n), in place in x; fx receives the m values at the
// result (resized to m). ftol, xtol <= 0: sqrt(2*epsmch); gtol <= 0: 0;
// maxfev, nfev and scale as above. verbose 1 prints why the solver stopped.
// Returns 0 for the solver's codes 1-4 and 6-8, 1 for improper input (m < n,
// a scale entry <= 0) or too many evaluations, -1 when the work space cannot
// be allocated.
int kova_root_fsolve_lsq(const KovaFuncRnRmDeriv *f, KovaVect *x, int m, KovaVect *fx, double xtol,
                         double ftol, double gtol, int maxfev, int *nfev, const KovaVect *scale,
                         int verbose);

#endif
