// Fixed-strike Asian option, continuous average: the Geman-Yor Laplace
// transform in time of the normalised call, inverted by the Euler
// (Abate-Whitt) summation.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_specfun.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double EULER_A = 19.1;
constexpr double EXP_HALF_A = 14044.69467150283;  // exp(A/2)
constexpr int FIRST_KEPT = 15, EULER_TERMS = 11;
constexpr double BUMP = 1.00000001;

// Euler sum of the transform in the Geman-Yor time h at the normalised
// strike k: the real parts of the partial sums s_15 to s_26 weighted by
// C(11, i) 2^-11.
double euler_sum(double h, double k, double nu) {
  double partial = 0, eul = 0;
  for (int j = 0; j <= FIRST_KEPT + EULER_TERMS; j++) {
    const dcomplex lambda = Complex(EULER_A / (2 * h), j * PI / h);
    const double term = Creal(fnRf_3_as(lambda, k, nu));
    partial += j == 0 ? term / 2 : (j % 2 == 0 ? term : -term);
    if (j >= FIRST_KEPT)
      eul += kova_sf_choose(EULER_TERMS, j - FIRST_KEPT) * std::ldexp(partial, -EULER_TERMS);
  }
  return eul;
}

int laplace(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const double tau = in.tau, sigma = in.sigma, s = eff.s_eff;
  const double h = sigma * sigma * tau / 4, nu = 2 * in.b / (sigma * sigma) - 1;
  const double D = std::exp(-in.r * tau);
  const double k0 = tau * eff.k_eff * sigma * sigma / (4 * s);
  const double k1 = tau * eff.k_eff * sigma * sigma / (4 * BUMP * s);
  const double scale = 4 * D * (EXP_HALF_A / h) / (tau * sigma * sigma);
  *price = s * scale * euler_sum(h, k0, nu);
  const double bumped = BUMP * s * scale * euler_sum(h, k1, nu);
  *delta = (bumped - *price) / (1e-8 * s);
  return 0;
}

}  // namespace

dcomplex fnRf_3_as(dcomplex lambda, double k, double nu) {
  const dcomplex mu = Csqrt(Complex(nu * nu + 2 * lambda.r, 2 * lambda.i));
  // J: the integral over [0, 1/(2k)] of exp(-x) x^((mu - nu)/2 - 2)
  // (1 - 2kx)^((mu + nu)/2 + 1), on the 999 interior points of 1000 steps.
  const int steps = 1000;
  const double dx = 0.5 / (steps * k);
  const double pa = (mu.r + nu) / 2 + 1, pb = (mu.r - nu) / 2 - 2, phase = mu.i / 2;
  double jr = 0, ji = 0;
  for (int j = 1; j < steps; j++) {
    const double x = j * dx;
    const double modulus = std::exp(std::log(1 - 2 * k * x) * pa + std::log(x) * pb - x);
    const double angle = phase * std::log(x - 2 * k * x * x);
    jr += modulus * std::cos(angle) * dx;
    ji += modulus * std::sin(angle) * dx;
  }
  const dcomplex gamma = Ctgamma(Complex((mu.r - nu) / 2 - 1, mu.i / 2));
  const dcomplex denominator = Cmul(Cmul(lambda, CRsub(lambda, 2 * nu + 2)), gamma);
  return Cdiv(Complex(jr, ji), denominator);
}

int CALC_BS1D_PAD_AP_FixedAsian_Laplace(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, laplace);
}

PricingMethod BS1D_PAD_AP_FixedAsian_Laplace =
    quorvel_method("AP_FixedAsian_Laplace", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_Laplace,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
