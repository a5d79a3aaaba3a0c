// Hypergeometric functions: Gauss 2F1, Kummer 1F1, Tricomi U, 2F0 and 0F1.
// Each evaluator reports a loss of precision through mtherr and still returns
// its best value; U prints "No accurate results obtained in chgu" when fewer
// than six significant digits are reached.
#ifndef KOVA_HYPERG_H
#define KOVA_HYPERG_H

// 2F1(a, b; c; x) for x <= 1 (and for x > 1 when the series terminates).
// Overflow exits report ("hyp2f1", 3) and give the largest finite double.
double kova_sf_hyperg_2F1(double a, double b, double c, double x);
// 1F1(a; b; x).
double kova_sf_hyperg_1F1(double a, double b, double x);
// Tricomi's U(a, b, x), x > 0.
double kova_sf_hyperg_U(double a, double b, double x);
// 2F0(a, b; x) for x <= 0 through U. x > 0 or NaN: prints "x must be <= 0" in
// the library's message form (when messages are on) and returns NaN.
double kova_sf_hyperg_2F0(double a, double b, double x);
// 0F1(; b; x).
double kova_sf_hyperg_0F1(double b, double x);
// The asymptotic series 2F0(a, b; x) with a converging factor of the given
// type (1 or 2; any other value: none); *err receives its error estimate.
double hyp2f0(double a, double b, double x, int type, double *err);

#endif
