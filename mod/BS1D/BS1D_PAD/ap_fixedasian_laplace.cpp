// Fixed-strike Asian option, continuous average: the Geman-Yor Laplace
// transform in time of the normalised call, inverted by the Euler
// (Abate-Whitt) summation.
#include <cmath>
#include <complex>
#include <limits>

#include "common/math/levy/levy_complex.h"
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
// C(11, i) 2^-11, on the line of abscissa A/(2h) + shift.
double euler_sum(double h, double k, double nu, double shift) {
  double partial = 0, eul = 0;
  for (int j = 0; j <= FIRST_KEPT + EULER_TERMS; j++) {
    const dcomplex lambda = Complex(EULER_A / (2 * h) + shift, j * PI / h);
    const double term = Creal(fnRf_3_as(lambda, k, nu));
    partial += j == 0 ? term / 2 : (j % 2 == 0 ? term : -term);
    if (j >= FIRST_KEPT)
      eul += kova_sf_choose(EULER_TERMS, j - FIRST_KEPT) * std::ldexp(partial, -EULER_TERMS);
  }
  return eul;
}

// The transform's rightmost singularity is its pole at 2 nu + 2 when that is
// positive: the function inverted grows like e^((2 nu + 2) h), and the Euler
// sum's relative error like e^-A times that growth over 2h, e^(-A + 2 b tau).
// Past 2 b tau = 1 (an error of 1e-8) the line moves right by the pole and
// the function inverted is e^(-(2 nu + 2) h) times the call: at 2 b tau
// near A the line ran beside the pole (281.64 for 10.48 at a volatility of
// 0.1 over 100 years).
double contour_shift(double h, double nu) {
  const double pole = 2 * nu + 2;
  return pole > 0 && 2 * h * pole > 1 ? pole : 0;
}

// Up to this reach 1/(2k) of the inner integral (long maturities and large
// variances: 0.4 at a volatility of 0.5 over 20 years, 50 at the defaults)
// the integral is taken in closed form. Its grid of 1000 steps misses the
// mass near the ends there: the call came out 0.18% low at a volatility of
// 0.3 over 30 years, 1.3% low at 0.5 over 20 and 9% low at 1 over 10. Past
// it the grid agrees with the closed form to 1e-12, and the defaults keep it.
constexpr double kClosedFormReach = 40;

// Kummer's function M(a, b, -x), x >= 0, through Kummer's transformation
// e^-x M(b - a, b, x): the series in x converges for any x, its terms
// falling once n passes x (at most some 150 terms up to the reach). NaN if
// it has not settled after 1000 terms.
std::complex<double> kummer_m_negative(std::complex<double> a, std::complex<double> b, double x) {
  const std::complex<double> c = b - a;
  std::complex<double> term = 1, sum = 1;
  for (int n = 0; n < 1000; n++) {
    term *= (c + static_cast<double>(n)) / (b + static_cast<double>(n)) * (x / (n + 1));
    sum += term;
    if (n + 1 > x && std::abs(term) <= 1e-17 * std::abs(sum)) return std::exp(-x) * sum;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The transform with its inner integral in closed form: with a = (mu - nu)/2 - 1
// and b = (mu + nu)/2 + 2, the integral of x^(a-1) (1 - 2kx)^(b-1) e^-x over
// [0, 1/(2k)] is (2k)^-a Gamma(a) Gamma(b)/Gamma(mu + 1) M(a, mu + 1, -1/(2k)).
dcomplex closed_form(dcomplex lambda, dcomplex mu_c, double k, double nu) {
  using levy_cx::from;
  const std::complex<double> mu = from(mu_c), l = from(lambda);
  const std::complex<double> a = (mu - nu) / 2.0 - 1.0, b = (mu + nu) / 2.0 + 2.0;
  const std::complex<double> gammas = std::exp(
      from(Clgamma(levy_cx::to(b))) - from(Clgamma(levy_cx::to(mu + 1.0))) - a * std::log(2 * k));
  const std::complex<double> value =
      gammas * kummer_m_negative(a, mu + 1.0, 0.5 / k) / (l * (l - (2 * nu + 2)));
  return levy_cx::to(value);
}

int laplace(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price, double *delta) {
  const double tau = in.tau, sigma = in.sigma, s = eff.s_eff;
  const double h = sigma * sigma * tau / 4, nu = 2 * in.b / (sigma * sigma) - 1;
  const double D = std::exp(-in.r * tau);
  const double k0 = tau * eff.k_eff * sigma * sigma / (4 * s);
  const double k1 = tau * eff.k_eff * sigma * sigma / (4 * BUMP * s);
  const double shift = contour_shift(h, nu);
  const double scale =
      4 * D * (EXP_HALF_A / h) / (tau * sigma * sigma) * (shift > 0 ? std::exp(shift * h) : 1);
  *price = s * scale * euler_sum(h, k0, nu, shift);
  const double bumped = BUMP * s * scale * euler_sum(h, k1, nu, shift);
  *delta = (bumped - *price) / (1e-8 * s);
  return 0;
}

}  // namespace

dcomplex fnRf_3_as(dcomplex lambda, double k, double nu) {
  const dcomplex mu = Csqrt(Complex(nu * nu + 2 * lambda.r, 2 * lambda.i));
  if (0.5 / k <= kClosedFormReach) return closed_form(lambda, mu, k, nu);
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
