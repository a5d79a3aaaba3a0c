// Random variates for the Monte Carlo methods of the CGMY and tempered-stable
// models, and the standard normal distribution function at a complex point.
// Draws go through the numerical library's indexed generators.
#ifndef QUORVEL_COMMON_MATH_LEVY_LEVY_SIMULATORS_H
#define QUORVEL_COMMON_MATH_LEVY_LEVY_SIMULATORS_H

#include "kova/kova_complex.h"

// CGMY increments as a Brownian motion with drift A run on a subordinator
// (Madan-Yor): the subordinator's jumps above epsilon arrive at rate lambda
// from the stable law and are kept by rejection with the acceptance
// function; the jumps below epsilon are replaced by the drift d.
class CGMYSimulator {
 public:
  double C, G, M, Y;
  double epsilon;  // truncation level of the subordinator's jumps
  int generator;   // index of the generator in the indexed interface
  double A;        // (G - M) / 2
  double B;        // (G + M) / 2
  double d;        // C K_Y epsilon^(1 - Y/2) / (1 - Y/2)
  double lambda;   // 2 C K_Y / (Y epsilon^(Y/2))
  double K_Y;      // Gamma(1/2) / (Gamma((Y + 1)/2) 2^(Y/2))

  CGMYSimulator(double C, double G, double M, double Y, double epsilon, int generator);

  // One increment over dt: uniforms three per candidate jump, then one
  // normal. NaN when the constants are not finite (Y = 2, epsilon = 0) or
  // the candidate count reaches its cap of 10^8.
  double sim(double dt);
  // Runs up to the first accepted large jump within t. When one is accepted
  // at time s: t = s, x_before = the increment just before it, x_after =
  // x_before plus the jump's contribution, result false. Otherwise x_before
  // = x_after = the increment over t, result true.
  bool simtojump(double &t, double &x_before, double &x_after);
  // k-th cumulant per unit time, C Gamma(k - Y) (M^(Y-k) + (-1)^k G^(Y-k)).
  double cumulant(int k);
  // Drift that makes exp(X) a martingale.
  double gamma_mart();
};

// Stable variates by the Chambers-Mallows-Stuck formula, in single precision
// (parameters, constants, angles and their sines and cosines; powers and
// logarithms in double precision).
class StableRnd {
 public:
  float B;  // atan(beta tan(pi alpha / 2)) / alpha, set when alpha != 1
  float S;  // (1 + beta^2 tan^2(pi alpha / 2))^(1 / (2 alpha)), likewise
  float alpha, sigma, beta, mu;
  int generator;

  StableRnd(float alpha, float sigma, float beta, float mu, int generator);
  // sigma X + mu (alpha = 1: plus (2/pi) beta sigma ln sigma), X standard
  // stable from two uniform draws.
  float next();
};

// The same draw as StableRnd(alpha, sigma, beta, mu, generator).next().
float stablernd(int generator, float alpha, float sigma, float beta, float mu);

// (1 + erf(z / sqrt 2)) / 2 with the complex error function.
dcomplex normal_cerf(dcomplex z);

#endif
