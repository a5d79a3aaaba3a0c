// Characteristic functions, moments and tail bounds of Levy log-increments.
#include "common/math/levy/levy_increments.h"

#include <cmath>
#include <limits>

#include "common/math/levy/levy_complex.h"
#include "kova/kova_specfun.h"

using levy_cx::cx;
using levy_cx::from;
using levy_cx::I;
using levy_cx::to;

namespace {

// Evaluates Levy models in closed form and builds pricing quantities on top of them. The model
// formulas convert their argument with from, work in cx and convert back with to. cfLevy picks a
// model by code and folds the time into its parameters; cfrn adds the drift that makes exp(X) grow
// at rate r. The call, shifted, standardized and tail-bound functions go through cfrn, while cfCDF
// uses cfLevy directly. The moment functions apply the same drift analytically, so a change to a
// model formula has to be mirrored in its moments.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Principal power w^p of a complex base with a real exponent.
inline cx cpow(cx w, double p) { return std::pow(w, p); }

// Mean rate m and variance rate v both grow linearly in t. With m = 0.1, v = 0.04 and t = 0.5,
// kind 1 gives 0.05 and kind 2 gives 0.0025 + 0.02 = 0.0225, not the variance 0.02.
inline double moment(int kind, double m, double v, double t) {
  if (kind == 1) return m * t;
  if (kind == 2) return m * m * t * t + v * t;
  return 0.0;
}

}  // namespace

// ---- model characteristic functions ---------------------------------------

dcomplex cfGauss(double s, dcomplex u) {
  const cx w = from(u);
  return to(std::exp(-0.5 * s * s * w * w));
}

dcomplex cfNig(double alpha, double beta, double delta_t, dcomplex u) {
  const cx w = from(u);
  const cx b = beta + I * w;
  return to(std::exp(-delta_t *
                     (std::sqrt(alpha * alpha - b * b) - std::sqrt(alpha * alpha - beta * beta))));
}

dcomplex cfMeixner(double a, double b, double d_t, dcomplex u) {
  const cx w = from(u);
  const cx base = std::cos(0.5 * b) / std::cosh(0.5 * (a * w - I * b));
  return to(std::exp(2.0 * d_t * std::log(base)));
}

dcomplex cfVarianceGamma(double s, double nu_t, double theta_t, dcomplex u) {
  const cx w = from(u);
  // With the arguments from cfLevy the time cancels in theta_t nu_t = theta nu and in s^2 nu_t =
  // sigma^2 nu, and stays only in the power -t / nu.
  const cx base = 1.0 - I * theta_t * nu_t * w + 0.5 * s * s * nu_t * w * w;
  return to(cpow(base, -1.0 / nu_t));
}

dcomplex cfCgmy(double C_t, double G, double M, double Y, dcomplex u) {
  const cx w = from(u);
  const double gamma_mY = Ctgamma(dcomplex{-Y, 0.0}).r;
  const cx bracket = cpow(M - I * w, Y) - std::pow(M, Y) + cpow(G + I * w, Y) - std::pow(G, Y);
  return to(std::exp(C_t * gamma_mY * bracket));
}

dcomplex cfDe(double s, double lambda_t, double p, double eta1, double eta2, dcomplex u) {
  const cx w = from(u);
  // Upward jumps have probability p, downward ones 1 - p. At u = -i the first term is p eta1 /
  // (eta1 - 1), a moment only for eta1 > 1.
  const cx jumps = p * eta1 / (eta1 - I * w) + (1.0 - p) * eta2 / (eta2 + I * w) - 1.0;
  return to(std::exp(-0.5 * s * s * w * w + lambda_t * jumps));
}

dcomplex cfMerton(double s, double mu, double lambda_t, double delta, dcomplex u) {
  const cx w = from(u);
  const cx jumps = std::exp(I * mu * w - 0.5 * delta * delta * w * w) - 1.0;
  return to(std::exp(-0.5 * s * s * w * w + lambda_t * jumps));
}

dcomplex cfShiftedGamma(double k_t, double m, dcomplex u) {
  const cx w = from(u);
  return to(cpow(1.0 - I * w / m, -k_t));
}

dcomplex cfShiftedIG(double delta_t, double gamma, dcomplex u) {
  const cx w = from(u);
  return to(std::exp(-delta_t * (std::sqrt(gamma * gamma - 2.0 * I * w) - gamma)));
}

// Time goes into the parameters that scale with it: volatilities take sqrt(t), jump intensities
// and scale factors take t, and shape parameters pass unchanged. Variance Gamma divides nu by t,
// so t must be positive there.
dcomplex cfLevy(int code, const double *p, double t, dcomplex u) {
  const double st = std::sqrt(t);
  switch (code) {
    case 1: {
      const double s = st * p[1];
      const cx w = from(u);
      return to(std::exp(-0.5 * s * s * w * w));
    }
    case 2:
      return cfNig(p[1], p[2], p[3] * t, u);
    case 3:
      return cfMeixner(p[1], p[2], p[3] * t, u);
    case 4:
      return cfVarianceGamma(st * p[1], p[2] / t, p[3] * t, u);
    case 5:
      return cfCgmy(p[1] * t, p[2], p[3], p[4], u);
    case 6:
      return cfDe(st * p[1], p[2] * t, p[3], p[4], p[5], u);
    case 7:
      return cfMerton(st * p[1], p[2], p[3] * t, p[4], u);
    case 8: {
      const cx w = from(u);
      return to(cpow(1.0 - I * w / p[2], -p[1] * t));
    }
    case 9:
      return cfShiftedIG(p[1] * t, p[2], u);
    default:
      return dcomplex{kNaN, kNaN};
  }
}

dcomplex cfrn(int code, const double *params, double r, double Dt, dcomplex u) {
  // Unit time is enough because ln phi_t is linear in t; Dt scales omega below. For code 1 with
  // sigma = 0.2, phi_1(-i) = exp(0.02), so the drift is r - 0.02. The parameters must give a
  // finite phi_1(-i), and a NaN from an unknown code carries through.
  const double omega = std::log(from(cfLevy(code, params, 1.0, dcomplex{0.0, -1.0}))).real();
  const cx w = from(u);
  return to(std::exp(I * w * Dt * (r - omega)) * from(cfLevy(code, params, Dt, u)));
}

dcomplex cfrncall(int code, const double *params, double r, double Dt, dcomplex u, double alpha) {
  const cx w = from(u);
  const cx shifted = w - (alpha + 1.0) * I;
  const cx num = std::exp(-r * Dt) * from(cfrn(code, params, r, Dt, to(shifted)));
  // Equals (alpha + i u)(alpha + 1 + i u), which for real u vanishes only at u = 0 with alpha = 0
  // or alpha = -1.
  const cx den = alpha * alpha + alpha - w * w + I * (2.0 * alpha + 1.0) * w;
  return to(num / den);
}

dcomplex cfCDF(int code, const double *params, double t, dcomplex u, double alpha) {
  const cx w = from(u);
  return to(from(cfLevy(code, params, t, to(w - I * alpha))) / (alpha + I * w));
}

dcomplex cfrnshifted(int code, const double *params, double s, double r, double Dt, dcomplex u) {
  const cx w = from(u);
  return to(from(cfrn(code, params, r, Dt, u)) * std::exp(-I * s * w));
}

dcomplex cfrnstandardized(int code, const double *params, double r, double Dt, dcomplex u) {
  // The second moment is raw, so the squared mean comes off below. Only the argument is rescaled
  // afterwards; the mean stays in the result.
  const double m1 = MomentsLevy(code, 1, params, r, Dt);
  const double var = MomentsLevy(code, 2, params, r, Dt) - m1 * m1;
  const double inv_sd =
      (var == -std::numeric_limits<double>::infinity()) ? 0.0 : 1.0 / std::sqrt(var);
  return cfrn(code, params, r, Dt, to(from(u) * inv_sd));
}

// ---- moments --------------------------------------------------------------

double MomentsGauss(int kind, double r, double t, double sigma) {
  return moment(kind, r - 0.5 * sigma * sigma, sigma * sigma, t);
}

double MomentsNig(int kind, double r, double t, double alpha, double beta, double delta) {
  const double g = std::sqrt(alpha * alpha - beta * beta);
  // This is r - omega of cfrn plus the mean of the undrifted process, delta beta / g. The other
  // models' mean rates are put together the same way.
  const double m =
      r + delta * (std::sqrt(alpha * alpha - (beta + 1.0) * (beta + 1.0)) - g) + delta * beta / g;
  const double v = delta / g + delta * beta * beta / (g * g * g);
  return moment(kind, m, v, t);
}

double MomentsMeixner(int kind, double r, double t, double a, double b, double d) {
  const double m = r - 2.0 * d * std::log(std::cos(0.5 * b) / std::cos(0.5 * (a + b))) +
                   a * d * std::tan(0.5 * b);
  const double cb = std::cos(0.5 * b);
  const double v = a * a * d / (2.0 * cb * cb);
  return moment(kind, m, v, t);
}

double MomentsVarianceGamma(int kind, double r, double t, double sigma, double nu, double theta) {
  // The logarithm needs theta nu + sigma^2 nu / 2 < 1, the condition for E[exp(X)] to be finite.
  const double m = r + theta + std::log(1.0 - theta * nu - 0.5 * sigma * sigma * nu) / nu;
  const double v = sigma * sigma + theta * theta * nu;
  return moment(kind, m, v, t);
}

double MomentsCgmy(int kind, double r, double t, double C, double G, double M, double Y) {
  // The signed Gamma(-Y): it is negative for 0 < Y < 1, where its absolute
  // value would turn the variance rate negative.
  const double L = kova_tgamma(-Y);
  // The first four powers form omega; the two with Y - 1 are the undrifted mean with its sign
  // reversed. M below 1 makes the first power NaN for a fractional Y.
  const double m = r - C * L *
                           (std::pow(M - 1.0, Y) - std::pow(M, Y) + std::pow(G + 1.0, Y) -
                            std::pow(G, Y) + Y * std::pow(M, Y - 1.0) - Y * std::pow(G, Y - 1.0));
  const double v = C * L * Y * (Y - 1.0) * (std::pow(M, Y - 2.0) + std::pow(G, Y - 2.0));
  return moment(kind, m, v, t);
}

double MomentsDe(int kind, double r, double t, double sigma, double lambda, double p, double eta1,
                 double eta2) {
  const double m = r - 0.5 * sigma * sigma -
                   lambda * (p * eta1 / (eta1 - 1.0) + (1.0 - p) * eta2 / (eta2 + 1.0) - 1.0) +
                   lambda * (p / eta1 - (1.0 - p) / eta2);
  const double v =
      sigma * sigma + lambda * (2.0 * p / (eta1 * eta1) + 2.0 * (1.0 - p) / (eta2 * eta2));
  return moment(kind, m, v, t);
}

double MomentsMerton(int kind, double r, double t, double sigma, double mu, double lambda,
                     double delta) {
  const double m =
      r - 0.5 * sigma * sigma - lambda * (std::exp(mu + 0.5 * delta * delta) - 1.0) + lambda * mu;
  const double v = sigma * sigma + lambda * (mu * mu + delta * delta);
  return moment(kind, m, v, t);
}

double MomentsLevy(int code, int kind, const double *p, double r, double t) {
  switch (code) {
    case 1:
      return MomentsGauss(kind, r, t, p[1]);
    case 2:
      return MomentsNig(kind, r, t, p[1], p[2], p[3]);
    case 3:
      return MomentsMeixner(kind, r, t, p[1], p[2], p[3]);
    case 4:
      return MomentsVarianceGamma(kind, r, t, p[1], p[2], p[3]);
    case 5:
      return MomentsCgmy(kind, r, t, p[1], p[2], p[3], p[4]);
    case 6:
      return MomentsDe(kind, r, t, p[1], p[2], p[3], p[4], p[5]);
    case 7:
      return MomentsMerton(kind, r, t, p[1], p[2], p[3], p[4]);
    default:
      return 0.0;
  }
}

double sec(double x) { return 1.0 / std::cos(x); }

// ---- tail bounds ----------------------------------------------------------

namespace {

// min(1, min over j = 1..m of Re cfrn(sign i j) exp(-j x)).
double chernoff_bound(int code, int m, const double *params, double x, double r, double Dt,
                      double sign) {
  // The trivial bound, also the result for m below 1. For code 1 with sigma = 0.2, r = 0.02, Dt =
  // 1 and x = 0.1 the terms are exp(0.02 j^2 - 0.1 j): 0.923 for j = 1, then 0.887 for j = 2 and
  // 3.
  double bound = 1.0;
  for (int j = 1; j <= m; ++j) {
    // The bound holds only for j where the model has this exponential moment, so m is limited by
    // the parameters, for instance by eta1 in code 6.
    const double e = cfrn(code, params, r, Dt, dcomplex{0.0, sign * j}).r;
    const double b = e * std::exp(-j * x);
    if (b < bound) bound = b;
  }
  return bound;
}

}  // namespace

double BoundUpperTailLevy(int code, int m, const double *params, double x, double r, double Dt) {
  return chernoff_bound(code, m, params, x, r, Dt, -1.0);
}

double BoundLowerTailLevy(int code, int m, const double *params, double x, double r, double Dt) {
  return chernoff_bound(code, m, params, x, r, Dt, 1.0);
}
