// Characteristic functions, derived transforms, moments and Chernoff tail
// bounds of the log-increment of an asset over one monitoring step, for nine
// Levy models chosen by an integer code. The parameter vector is indexed from
// 1 (dvector(1, k)), in the order of the table:
//
//   code  model                      params[1..]
//   1     Gaussian                   sigma
//   2     normal inverse Gaussian    alpha, beta, delta
//   3     Meixner                    a, b, d
//   4     Variance Gamma             sigma, nu, theta
//   5     CGMY                       C, G, M, Y
//   6     double exponential         sigma, lambda, p, eta1, eta2
//   7     Merton                     sigma, mu, lambda, delta
//   8     shifted gamma              k, m
//   9     shifted inverse Gaussian   delta, gamma
//
// phi_t(u) = E[exp(i u X_t)] is the characteristic function of the process
// without drift over a time t; cfrn is the risk-neutral one over a step Dt,
// exp(i u Dt (r - omega)) phi_Dt(u) with omega = Re ln phi_1(-i), so that
// cfrn(-i) = exp(r Dt). Complex powers, roots and logarithms take their
// principal branches. Every function is pure.
#ifndef QUORVEL_COMMON_MATH_LEVY_LEVY_INCREMENTS_H
#define QUORVEL_COMMON_MATH_LEVY_LEVY_INCREMENTS_H

#include "kova/kova_complex.h"

// The model formulas with the time already folded into the arguments.
dcomplex cfGauss(double s, dcomplex u);
dcomplex cfNig(double alpha, double beta, double delta_t, dcomplex u);
dcomplex cfMeixner(double a, double b, double d_t, dcomplex u);
// (1 - i theta_t nu_t u + s^2 nu_t u^2 / 2)^(-1 / nu_t), nu_t = nu / t.
dcomplex cfVarianceGamma(double s, double nu_t, double theta_t, dcomplex u);
dcomplex cfCgmy(double C_t, double G, double M, double Y, dcomplex u);
dcomplex cfDe(double s, double lambda_t, double p, double eta1, double eta2, dcomplex u);
dcomplex cfMerton(double s, double mu, double lambda_t, double delta, dcomplex u);
dcomplex cfShiftedGamma(double k_t, double m, dcomplex u);
dcomplex cfShiftedIG(double delta_t, double gamma, dcomplex u);

// phi_t(u) by model code; NaN for a code outside 1 to 9.
dcomplex cfLevy(int code, const double *params, double t, dcomplex u);
// Risk-neutral characteristic function of the log-increment over Dt.
dcomplex cfrn(int code, const double *params, double r, double Dt, dcomplex u);
// Damped call transform exp(-r Dt) cfrn(u - (alpha + 1) i) /
// (alpha^2 + alpha - u^2 + i (2 alpha + 1) u).
dcomplex cfrncall(int code, const double *params, double r, double Dt, dcomplex u, double alpha);
// phi_t(u - i alpha) / (alpha + i u), without the risk-neutral drift.
dcomplex cfCDF(int code, const double *params, double t, dcomplex u, double alpha);
// cfrn(u) exp(-i s u).
dcomplex cfrnshifted(int code, const double *params, double s, double r, double Dt, dcomplex u);
// cfrn(u / sd), sd the standard deviation of the increment from MomentsLevy
// (1 / sd taken as 0 when the variance is minus infinity).
dcomplex cfrnstandardized(int code, const double *params, double r, double Dt, dcomplex u);

// Kind 1: the mean m t, kind 2: the raw second moment m^2 t^2 + v t of the
// risk-neutral log-increment over t (m, v its mean and variance rates); 0
// for any other kind, and from MomentsLevy for codes other than 1 to 7.
double MomentsLevy(int code, int kind, const double *params, double r, double t);
double MomentsGauss(int kind, double r, double t, double sigma);
double MomentsNig(int kind, double r, double t, double alpha, double beta, double delta);
double MomentsMeixner(int kind, double r, double t, double a, double b, double d);
double MomentsVarianceGamma(int kind, double r, double t, double sigma, double nu, double theta);
// Uses the signed Gamma(-Y), so the variance rate C Gamma(2 - Y)
// (M^(Y-2) + G^(Y-2)) is positive for every Y in (0, 2) other than 1.
double MomentsCgmy(int kind, double r, double t, double C, double G, double M, double Y);
double MomentsDe(int kind, double r, double t, double sigma, double lambda, double p, double eta1,
                 double eta2);
double MomentsMerton(int kind, double r, double t, double sigma, double mu, double lambda,
                     double delta);

double sec(double x);

// min(1, min over j = 1..m of E[exp(j X)] exp(-j x)), a bound on P(X > x),
// and min(1, min over j of E[exp(-j X)] exp(-j x)), a bound on P(X < -x);
// E[exp(+-j X)] = Re cfrn(-+i j) over Dt. A NaN term is passed over.
double BoundUpperTailLevy(int code, int m, const double *params, double x, double r, double Dt);
double BoundLowerTailLevy(int code, int m, const double *params, double x, double r, double Dt);

#endif
