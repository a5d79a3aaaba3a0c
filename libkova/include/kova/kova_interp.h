// Interpolation on grids of strictly increasing knots: multilinear
// interpolation in any dimension, piecewise cubic Hermite evaluation, and
// bicubic splines and sub-splines.
//
// Out-of-grid modes (what an evaluator does with a coordinate outside
// [first knot, last knot]): 1 extrapolate with the end piece, 3 periodic,
// 7 the result is 0, 8 the value at the nearest end (derivatives across that
// end 0), 9 the end value continued with the end slope (Hermite only),
// 10 the result is NaN. A NaN coordinate always gives NaN.
#ifndef KOVA_INTERP_H
#define KOVA_INTERP_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// Spline types: 0 not-a-knot, 1 natural, 2 clamped, 3 periodic (cubic
// splines); 4 three-point, 5 three-point periodic, 6 monotone (sub-splines).

void ivra_nlinear_interp(double **x, double *val, int *dim, int n, double **xp, double *yp, int np,
                         int outmode, double *u, double *v, int *ad, int *k);
void ivra_eval_piecewise_hermite(double *t, double *st, double *dst, double *ddst, double *dddst,
                                 int m, double *x, double *y, double *d, int N, int outmode);

// Bicubic spline of the values u (ny rows of nx values along x) on the grid
// x, y; C receives 16 coefficients per cell. Returns 0, or 1 when a work
// array cannot be allocated or the type is not 0, 1 or 3 (C untouched).
int kova_bicubic_spline(const KovaVect *x, const KovaVect *y, const KovaMat *u, double *C,
                        int type);
// Bicubic sub-spline from local derivative estimates (types 4, 5, 6); the
// values u are stored with x varying fastest. Returns 0, or 1.
int ivra_bicubic_subspline(double *x, double *y, double *u, int nx, int ny, double *C, int type);
// Values (and gradients when dzdx is not null) at the points (xp, yp).
void kova_eval_bicubic(const KovaVect *x, const KovaVect *y, const double *C, const KovaVect *xp,
                       const KovaVect *yp, KovaVect *zp, KovaMat *dzdx, KovaMat *dzdy, int outmode);

#endif
