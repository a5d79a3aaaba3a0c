// Small special functions, densities and moments used by pricing methods:
// lognormal and normal densities with their derivatives, Gamma density,
// moments of the time integral of a geometric Brownian motion, log-factorials
// and binomial coefficients, incomplete gamma functions, the exponential
// integral, modified Bessel functions I1 and K1, Neville interpolation, the
// normal distribution, and the built-in test local-volatility surfaces.
//
// Failures (bad arguments, a series or continued fraction that does not
// converge within its cap) write "Error: " and the message on the standard
// error stream and never end the process: the function returns 0 and sets
// *status, when given, to 1 (COMPUTATION_FAILED); on success *status is 0.
//
// factln, factrl, bico and Moments share this module's factorial caches
// (filled on demand, never cleared): not re-entrant.
#ifndef QUORVEL_COMMON_MATH_FUNCTIONS_SPECIAL_FUNCTIONS_H
#define QUORVEL_COMMON_MATH_FUNCTIONS_SPECIAL_FUNCTIONS_H

// Gamma density with shape a and scale theta:
// exp((a - 1) log x - a log theta - x/theta - lgamma(a)).
double gammadensity(double x, double a, double theta);

// Density of exp(N(m, s^2)) at x, and its first to fourth derivatives in x;
// 0 for x <= 0.
double logdens(double x, double m, double s);
double Der1Logdens(double x, double m, double s);
double Der2Logdens(double x, double m, double s);
double Der3Logdens(double x, double m, double s);
double Der4Logdens(double x, double m, double s);

// Density of N(m, s^2) at x, and its first to fourth derivatives in x.
double Normdens(double x, double m, double s);
double Der1Normdens(double x, double m, double s);
double Der2Normdens(double x, double m, double s);
double Der3Normdens(double x, double m, double s);
double Der4Normdens(double x, double m, double s);

// exp(n m + n^2 v/2): n-th moment of a lognormal variable with log-mean m and
// log-variance v.
double momlog(int n, double m, double v);

// n-th moment of A = integral over [0, T] of exp((r - sigma^2/2) t + sigma W_t)
// dt, by the finite sum over i = 0..n. r = 0 uses closed forms for n = 1 (T)
// and n = 2; rates within 1e-6 of a rate where the sum's denominators vanish
// (r = sigma^2 (1 - k)/2, k = 1..2n - 1, among them r = 0) are moved to 1e-6
// above it. sigma = 0 gives the deterministic value. 0 for n < 0.
double Moments(int n, double r, double sigma, double T);

// Standard normal density and distribution function (the latter through the
// incomplete gamma functions; normCDF(0) = 0.5 exactly).
double normPDF(double x);
double normCDF(double x);

// log(n!): 0 for n < 2; cached for n <= 100.
double factln(int n);
// n!: cached table up to 32, exp(lgamma(n + 1)) above; 0 for n < 0.
double factrl(int n);
// Binomial coefficient floor(0.5 + exp(factln(n) - factln(k) - factln(n - k))).
double bico(int n, int k);

// Regularised lower and upper incomplete gamma functions P(a, x), Q(a, x);
// a <= 0, x < 0 or NaN arguments fail ("Invalid arguments in routine gammp",
// "... gammq").
double gammp(double a, double x, int *status = nullptr);
double gammq(double a, double x, int *status = nullptr);
// Series for P(a, x) and continued fraction for Q(a, x): the result goes to
// *result and is returned; *gln receives log Gamma(a). At most 100 terms,
// relative tolerance 1e-8.
double gser(double *result, double *gln, double a, double x, int *status = nullptr);
double gcf(double *result, double *gln, double a, double x, int *status = nullptr);

// Exponential integral E_n(x). n < 0, x < 0 (or NaN), or x = 0 with n = 0
// or 1 fail with "bad argument in expint".
double expint(int n, double x, int *status = nullptr);

// Modified Bessel functions I1 (odd in x) and K1 (x > 0) by polynomial
// approximations (absolute errors of a few 1e-8 relative to their scale).
double bessi1(double x);
double bessk1(double x);

// Neville's tableau through the n points (xa[i], ya[i]), i = 0..n-1, at x:
// value in *y, last correction in *dy. Returns 0, or 1 (outputs unset) when
// two abscissas are equal. Prints nothing: callers word their own message.
int neville_interpolation(const double *xa, const double *ya, int n, double x, double *y,
                          double *dy);

// Neville interpolation through (xa[i], ya[i]), i = 1..n (1-based), at x:
// value in *y, error estimate in *dy. With n < 1, *y = ya[1] and *dy is not
// written. Returns 0, or 1 with "Error in routine polint" when two abscissas
// are equal.
int polint(const double *xa, const double *ya, int n, double x, double *y, double *dy);

// Test local-volatility surfaces: type 0 gives 15/S, type 1
// 0.01 + 0.1 exp(-S/100) + 0.01 t, other types 0.01; the value is clamped to
// [0.01, 1]. The derivatives in S are those of the unclamped surface.
double quorvel_local_vol(int type, double t, double S);
double quorvel_local_vol_x(int type, double t, double S);
double quorvel_local_vol_xx(int type, double t, double S);

#endif
