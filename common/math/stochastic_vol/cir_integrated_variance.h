// Law of the integrated variance I = int V ds of the CIR process over one
// step of length Delta, conditional on the variance V_u at its start and V_t
// at its end (exact and almost-exact simulation of the Heston model), and a
// golden-section minimiser of a bracketed function of one variable.
//
// The constants of the law are process-wide: ESM_update_const_char fixes
// (kappa, sigma, Delta, d = 4 kappa theta / sigma^2) for every later call of
// Moments_ESM and values_all_ESM, which are therefore not re-entrant.
#ifndef QUORVEL_COMMON_MATH_STOCHASTIC_VOL_CIR_INTEGRATED_VARIANCE_H
#define QUORVEL_COMMON_MATH_STOCHASTIC_VOL_CIR_INTEGRATED_VARIANCE_H

#include "kova/kova_func.h"

void ESM_update_const_char(double kappa, double sigma, double Delta, double d);

// Mean and variance of I given V_u and V_t; returns the number of terms of
// the Bessel-ratio series (at most 20000).
int Moments_ESM(double *mean, double *variance, double V_u, double V_t, double sigma);

// values[j - 1] = Re(Phi(j h))/j, Phi the conditional characteristic function
// of I, for j = 1, 2, ... until j reaches N or |Phi(j h)|/j <= eps pi/2;
// *count = number of values written - 1. values holds N doubles (N >= 1).
void values_all_ESM(int N, int *count, double *values, double V_u, double V_t, double kappa,
                    double sigma, double Delta, double eps, double h);

// The tables of values_all_AESM, G entries each (tables[i] of N doubles).
struct AesmTables {
  double *means = nullptr, *variances = nullptr, *steps = nullptr;
  int *counts = nullptr;
  double **tables = nullptr;
};

// For the G conditioning values v_i = (i + 1) x_max / G, V_u = V_t = v_i: the
// moments into means[i] and variances[i], steps[i] = pi/(5 sqrt(variances[i])
// + means[i]) and the table of values_all_ESM (capacity N, that step) into
// tables[i] and counts[i].
void values_all_AESM(int N, int G, double x_max, double kappa, double sigma, double Delta,
                     double eps, const AesmTables &out);

// The x in [0, pi/h] where F(x) = (2/pi)(h x/2 + sum_{i=0..n} sin((i + 1) h x)
// table[i]) equals u (Brent, absolute tolerance 1e-6). NaN, after the message
// "Roots must be bracketed" of the root finder, when F - u does not change
// sign on the interval.
double inverse_ESM(int n, const double *table, double u, double h);

// Golden-section search for a minimum of F bracketed by ax, bx, cx (bx between
// the others, F(bx) below F(ax) and F(cx)), until the bracket is narrower than
// tol (|x1| + |x2|). Returns the minimum value and its abscissa in *xmin. At
// most 10000 reductions: when they are spent "golden: no convergence after
// 10000 iterations" is printed on the standard error stream and the best
// point so far is returned.
double golden(const KovaFunc *F, double *xmin, double ax, double bx, double cx, double tol);

#endif
