// Interpolating cubic spline with not-a-knot end conditions on strictly
// monotone knots (increasing or decreasing), its evaluator with first and
// second derivatives, and three wrappers that resample a table through it.
//
// Coefficients c (dmatrix(0, n-1, 0, 2)): on the interval from x[i] to
// x[i+1], with w = t - x[i], s(t) = y[i] + c[i][0] w + c[i][1] w^2 +
// c[i][2] w^3; c[i][0] is the slope at x[i] and the last row holds the slope
// at x[n-1] (its other two entries are 0).
//
// The evaluator starts its search from the interval it found on the previous
// call (one index kept in this module): evaluations are not re-entrant, and
// the remembered index is only a starting guess.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_CUBIC_SPLINE_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_CUBIC_SPLINE_H

// Result codes.
constexpr int SPLINE_OK = 0;
constexpr int SPLINE_BEYOND_LAST = 24;   // t beyond x[n-1]: the last cubic extrapolated
constexpr int SPLINE_BEFORE_FIRST = 25;  // t before x[0]: the first cubic extrapolated
constexpr int SPLINE_TOO_FEW_KNOTS = 201;
constexpr int SPLINE_TOO_FEW_POINTS = 202;

// Two knots give the straight line, three the parabola through them, four or
// more the not-a-knot cubic spline. Returns 0, or 201 when n < 2.
int spline(const double *x, const double *y, int n, double **c);

// s(t); writes s'(t), s''(t) and the code (0, 24, 25, or 201 with a value
// of 0 when n <= 1). d1_out and d2_out may be null.
double splevl(int n, const double *x, const double *y, double **c, double *d1_out, double *d2_out,
              double t, int *code_out);

// Builds the spline, then evaluates it at m equally spaced points from x[0]
// to x[n-1] (xs_out[i] = x[0] + (x[n-1] - x[0]) i / (m - 1)). Returns the
// spline's code when it fails, 202 when m < 2, else 0.
int smooth(int n, const double *x, const double *y, double **c, int m, double *xs_out,
           double *ys_out);

// Builds the spline and evaluates it at the m points xs. Codes as smooth.
int smoothmod(int n, const double *x, const double *y, double **c, int m, const double *xs,
              double *ys_out);

// Builds the spline and returns s(t). When the spline fails the value is NaN
// (never a result code standing in for a value) and *code_out, when given,
// receives the spline's code; otherwise it receives the evaluator's code
// (0, 24 or 25).
double smoothscalar(int n, const double *x, const double *y, double **c, double t,
                    int *code_out = nullptr);

#endif
