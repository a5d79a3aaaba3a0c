// Fixed-strike Asian option, continuous average: the density of the log of
// the time integral expanded around the normal law with the same first two
// moments (third and fourth cumulant corrections); the moments of the log
// come from the Mellin-Laplace transform of the time integral.
#include <cmath>
#include <vector>

#include "common/math/functions/gauss_legendre.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_specfun.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 6.283185307179586;
constexpr double EULER_A = 18.4;
constexpr double EXP_HALF_A = 9897.129058743909;  // exp(A/2)
constexpr int FIRST_KEPT = 15, EULER_TERMS = 10;
constexpr int CIRCLE_NODES = 100, DENSITY_NODES = 100;

dcomplex lnG(dcomplex z) { return Clgamma(z); }

dcomplex index_mu(dcomplex lambda, double nu) { return Csqrt(CRadd(RCmul(2, lambda), nu * nu)); }

// Laplace transform in h of E[I^s], I the time integral over [0, tau] of
// S_u/S_0 with h = sigma^2 tau/4.
dcomplex mellintransform(dcomplex lambda, dcomplex s, double sigma, double b) {
  const double nu = 2 * b / (sigma * sigma) - 1;
  const dcomplex mu = index_mu(lambda, nu);
  const dcomplex a = CRmul(CRsub(mu, nu), 0.5), c = CRadd(CRmul(CRadd(mu, nu), 0.5), 1);
  dcomplex e = Cadd(lnG(CRadd(s, 1)), lnG(c));
  e = Cadd(e, lnG(Csub(a, s)));
  e = Csub(e, lnG(a));
  e = Csub(e, lnG(Cadd(c, s)));
  e = Cadd(e, RCmul(std::log(2 / (sigma * sigma)), s));
  return Cdiv(Cexp(e), lambda);
}

// The k-th derivative at s = 0 of the transform, by Cauchy's formula on a
// circle around 0 inside the first poles (s = -1 and s = (mu - nu)/2).
dcomplex dermellin(int k, dcomplex lambda, double sigma, double b, const std::vector<double> &th,
                   const std::vector<double> &w) {
  const double nu = 2 * b / (sigma * sigma) - 1;
  const dcomplex mu = index_mu(lambda, nu);
  double rho = 0.5 * (mu.r - nu);
  // A circle through the pole's real part would meet the pole when it is
  // real (lambda real): within the unit disk the radius is half the
  // distance.
  rho = rho > 1 ? 0.25 : rho / 2;
  double re = 0, im = 0;
  for (int i = 1; i <= CIRCLE_NODES; i++) {
    const dcomplex s = Complex_polar(rho, th[i]);
    const dcomplex f =
        Cdiv(mellintransform(lambda, s, sigma, b), Complex_polar(std::pow(rho, k), k * th[i]));
    re += w[i] * f.r;
    im += w[i] * f.i;
  }
  const double scale = std::exp(factln(k)) / TWO_PI;
  return Complex(scale * re, scale * im);
}

}  // namespace

// k-th raw moment of ln I_tau, by the Euler inversion in h of dermellin.
double MomentiLnAbWh(int k, double tau, double sigma, double b) {
  std::vector<double> th(CIRCLE_NODES + 1), w(CIRCLE_NODES + 1);
  gauleg(th.data(), w.data(), CIRCLE_NODES, 0, TWO_PI);
  const double h = sigma * sigma * tau / 4;
  double partial = 0, eul = 0;
  for (int j = 0; j <= FIRST_KEPT + EULER_TERMS; j++) {
    const dcomplex lambda = Complex(EULER_A / (2 * h), j * PI / h);
    const double term = dermellin(k, lambda, sigma, b, th, w).r;
    partial += j == 0 ? term / 2 : (j % 2 == 0 ? term : -term);
    if (j >= FIRST_KEPT)
      eul += bico(EULER_TERMS, j - FIRST_KEPT) * std::ldexp(partial, -EULER_TERMS);
  }
  return EXP_HALF_A / h * eul;
}

namespace {

int fusai_tagliani(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const double tau = in.tau, s = eff.s_eff, k = eff.k_eff;
  double m[5];
  for (int i = 1; i <= 4; i++) m[i] = MomentiLnAbWh(i, tau, in.sigma, in.b);
  const double v = m[2] - m[1] * m[1];
  const double c3 = m[3] - (3 * m[1] * v + m[1] * m[1] * m[1]);
  const double c4 = m[4] - 4 * m[1] * m[3] - 3 * m[2] * m[2] + 12 * m[1] * m[1] * m[2] -
                    6 * m[1] * m[1] * m[1] * m[1];
  const double sd = std::sqrt(v);
  std::vector<double> x(DENSITY_NODES + 1), w(DENSITY_NODES + 1);
  const double lower = std::log(tau * k / s);
  gauleg(x.data(), w.data(), DENSITY_NODES, lower, lower + 10);
  double p = 0, d = 0;
  for (int i = 1; i <= DENSITY_NODES; i++) {
    const double f = Normdens(x[i], m[1], sd) - c3 * Der3Normdens(x[i], m[1], sd) / 6 +
                     c4 * Der4Normdens(x[i], m[1], sd) / 24;
    p += w[i] * (s * std::exp(x[i]) / tau - k) * f;
    d += w[i] * std::exp(x[i]) * f / tau;
  }
  const double D = std::exp(-in.r * tau);
  *price = D * p;
  *delta = D * d;
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_AP_FixedAsian_FusaiTagliani(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, fusai_tagliani);
}

PricingMethod BS1D_PAD_AP_FixedAsian_FusaiTagliani = quorvel_method(
    "AP_FixedAsian_FusaiTagliani", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_FusaiTagliani,
    quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
