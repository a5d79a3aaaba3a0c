// Small numerical tools of the Fourier kit: a uniform grid, three-point
// quadratic interpolation, Neville polynomial interpolation (zero-based) and
// Romberg integration on a refinable trapezoidal rule.
#ifndef QUORVEL_COMMON_MATH_FOURIER_FOURIER_TOOLS_H
#define QUORVEL_COMMON_MATH_FOURIER_FOURIER_TOOLS_H

struct x_grid {
  double x_min;
  double x_max;
  double step;  // (x_max - x_min)/(n - 1)
  int n;
};

// The caller releases the grid with free.
x_grid *x_grid_create(int n, double x_min, double x_max);
double x_grid_point(const x_grid *grid, int i);

// Value and derivative at x of the parabola through (x0, y0), (x1, y1),
// (x2, y2).
void quadratic_interpolation(double *value_out, double *derivative_out, double y0, double y1,
                             double y2, double x0, double x1, double x2, double x);

// Integrand of trapzd and qromb: f(x, params).
struct fourier_integrand {
  double (*function)(double x, void *params);
};

// Level 1: (b - a)(f(a) + f(b))/2; level k >= 2 refines the previous level's
// estimate with the 2^(k-2) midpoints.
double trapzd(const fourier_integrand *f, void *params, int level, double a, double b,
              double previous);
// Romberg integral of f over [a, b] (relative tolerance 1e-8, at most 20
// refinements). Without convergence (or on a non-finite estimate) it writes "Too many steps in
// routine qromb" to the standard error stream and returns NaN.
double qromb(const fourier_integrand *f, void *params, double a, double b);

// Neville's tableau over zero-based arrays. The global name polint belongs to
// the one-based routine of the numerical helpers, hence the namespace.
namespace fourier_tools {
// Value at x of the polynomial through the n points (xa[i], ya[i]) and an
// error estimate (the last correction). Two equal abscissas write "Error in
// routine polint" to the standard error stream, set both outputs to NaN and
// return 1; otherwise 0.
int polint(const double *xa, const double *ya, int n, double x, double *y_out, double *dy_out);
}  // namespace fourier_tools

#endif
