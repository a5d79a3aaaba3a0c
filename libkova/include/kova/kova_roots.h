// Root finders for real functions of one variable and a Newton solver for
// square systems.
//
// Failures caused by the caller's data (no sign change on the bracket, a
// zero derivative, a singular Jacobian) are returned, never fatal: Brent
// gives NaN, the others return 1. With the library's messages switched on,
// the reason is printed on the standard error stream.
#ifndef KOVA_ROOTS_H
#define KOVA_ROOTS_H

#include "kova/kova_func.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Brent's method on the bracket [x1, x2] (either order). *tol: in, the
// absolute tolerance; out, the width |c - b| of the final bracket (0 when an
// end of the bracket is a zero). At most 100 iterations: when they are spent
// the last point is returned and *tol is larger than asked. Returns NaN, *tol
// unchanged, when f(x1) and f(x2) have the same strict sign.
double kova_root_brent(const KovaFunc *F, double x1, double x2, double *tol);

// Newton's method kept inside a sign-change bracket, bisecting when the
// Newton point leaves it. 0 on success (*res written), 1 when the ends do
// not bracket a sign change or N_max iterations pass (*res untouched).
int kova_root_newton_bisection(const KovaFuncDeriv *F, double x_min, double x_max, double tol,
                               int N_max, double *res);

// Damped Newton's method from x0. Stops when |f| < fx_eps or the full Newton
// step is below x_eps*|x|. *res always written; returns 1 when N_max
// iterations were made or the derivative vanished, else 0.
int kova_root_newton(const KovaFuncDeriv *F, double x0, double x_eps, double fx_eps, int N_max,
                     double *res);

// Bisection; stops when the bracket width is below epsrel*|u| + epsabs (u
// the end where f is negative). *res always written (NaN when the ends do
// not bracket a sign change); returns 1 on that failure or when N_max
// halvings were made without meeting the tolerance, else 0.
int kova_root_bisection(const KovaFunc *F, double xmin, double xmax, double epsrel, double epsabs,
                        int N_max, double *res);

// Damped Newton's method for n equations in n unknowns (n = size of x0).
// Calls FDF when set, else F then DF. verbose = 1 prints the iterations.
// x is resized to n and receives the last point. Returns 1 when N_max
// iterations were made, the Jacobian could not be inverted, or neither
// evaluation form is available; else 0.
int kova_multiroot_newton(const KovaFuncRnRmDeriv *func, const KovaVect *x0, double x_eps,
                          double fx_eps, int N_max, int verbose, KovaVect *x);

#endif
