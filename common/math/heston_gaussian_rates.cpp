// The Riccati characteristic function of the Heston model with two
// Gaussian short rates and its helpers.
#include "common/math/heston_gaussian_rates.h"

#include <cmath>

namespace {

using cplx = std::complex<double>;

// Simpson's rule on 50 subintervals (101 points).
constexpr int kSimpsonIntervals = 50;

// (1 - exp(-x T))/x, T at x = 0.
double decay(double x, double T) { return x == 0.0 ? T : -std::expm1(-x * T) / x; }

}  // namespace

// beta2 makes E(0) equal sqrt(V0), and beta3 makes E(1) equal Lambda. For V0 = theta = 0.04, kappa
// = 1 and gamma = 0.4, floor is 0.02, so beta1 is about 0.1414 and beta2 about 0.0586; delta = 1
// and lambda = 0.582 give Lambda = 0.1507, hence beta3 = -log(0.158), about 1.84.
SqrtVarianceProxy sqrt_variance_proxy(double V0, double kappa, double theta, double gamma) {
  SqrtVarianceProxy p;
  const double g2 = gamma * gamma, e1 = std::exp(-kappa);
  const double c = (1.0 - e1) * g2 / (4.0 * kappa);
  const double delta = 4.0 * kappa * theta / g2;
  const double lambda = 4.0 * kappa * V0 * e1 / ((1.0 - e1) * g2);
  const double Lambda =
      (delta == 0.0 || lambda == 0.0)
          ? 0.0
          : std::sqrt(c * (lambda - 1.0) + c * delta + c * delta / (2.0 * (delta + lambda)));
  const double floor = theta - g2 / (8.0 * kappa);
  p.valid = floor >= 0.0;
  p.beta1 = p.valid ? std::sqrt(floor) : 0.0;
  p.beta2 = std::sqrt(V0) - p.beta1;
  // The guards avoid a division by zero and the logarithm of zero. With beta3 = 0 the proxy stays
  // at beta1 + beta2 = sqrt(V0) for all s.
  p.beta3 = (p.beta2 != 0.0 && Lambda != p.beta1) ? -std::log((Lambda - p.beta1) / p.beta2) : 0.0;
  return p;
}

double proxy_decay_integral(const SqrtVarianceProxy &p, double lambda, double T) {
  // The constant part of the proxy: the integral of 1 - exp(-lambda (T - s)) is T minus
  // decay(lambda, T), which is 0 at lambda = 0.
  double J = p.beta1 * (T - decay(lambda, T));
  // int exp(-beta3 s) exp(-lambda (T - s)) ds = exp(-beta3 T) (1 - exp(-(lambda - beta3) T))
  // /(lambda - beta3).
  if (p.beta2 != 0.0)
    J += p.beta2 * (decay(p.beta3, T) - std::exp(-p.beta3 * T) * decay(lambda - p.beta3, T));
  return J;
}

cplx heston_variance_coefficient(double u, double tau, double kappa, double gamma, double rho12) {
  const cplx iu(0.0, u);
  const double g2 = gamma * gamma;
  const cplx beta = kappa - iu * rho12 * gamma;
  // The principal root has a non-negative real part, so exp(-d tau) stays bounded by 1 in modulus
  // for tau >= 0. At u = 0 with kappa > 0, d equals kappa and beta - d vanishes, which makes the
  // coefficient 0.
  const cplx d = std::sqrt(beta * beta + g2 * (u * u + iu));
  const cplx g = d == 0.0 ? cplx(1.0) : (beta - d) / (beta + d);
  const cplx X = std::exp(-d * tau);
  return (1.0 - X) / (g2 * (1.0 - g * X)) * (beta - d);
}

HestonGaussianRatesIntegrals heston_gaussian_rates_integrals(double u, const HestonGaussianRates &m,
                                                             const SqrtVarianceProxy &proxy,
                                                             double T) {
  // h is the distance between neighbouring nodes, half a subinterval. The weights 1, 4, 2, ..., 4,
  // 1 add up to 300, and 300 h/3 = T, so a constant is integrated exactly.
  const double h = T / (2 * kSimpsonIntervals);
  cplx I1(0.0), I2(0.0), I3(0.0);
  double Izeta = 0.0;
  for (int j = 0; j <= 2 * kSimpsonIntervals; j++) {
    const double s = j * h;
    const double w = (j == 0 || j == 2 * kSimpsonIntervals) ? 1.0 : (j % 2 ? 4.0 : 2.0);
    const double E = proxy.beta1 + proxy.beta2 * std::exp(-proxy.beta3 * s);
    // s is the time at which C is taken, while the rate factors depend on the remaining time T - s
    // and vanish at s = T. expm1 keeps the digits that exp(x) - 1 would lose for small x; the
    // division needs a nonzero mean reversion.
    const double psi_d = std::expm1(-m.lambda_d * (T - s)) / m.lambda_d;
    const double psi_f = std::expm1(-m.lambda_f * (T - s)) / m.lambda_f;
    const cplx C = heston_variance_coefficient(u, s, m.kappa, m.gamma, m.rho12);
    const double vd = m.rho23 * m.gamma * m.eta_d * E * psi_d;
    const double vf = m.rho24 * m.gamma * m.eta_f * E * psi_f;
    I1 += w * (m.kappa * m.theta + vd) * C;
    I2 += w * vd * C;
    I3 += w * vf * C;
    Izeta += w * (m.rho34 * m.eta_d * m.eta_f * psi_d * psi_f +
                  E * (m.rho13 * m.eta_d * psi_d - m.rho14 * m.eta_f * psi_f) -
                  0.5 * (m.eta_f * m.eta_f * psi_f * psi_f + m.eta_d * m.eta_d * psi_d * psi_d));
  }
  const double f = h / 3.0;
  return {I1 * f, I2 * f, I3 * f, Izeta * f};
}

cplx heston_gaussian_rates_chf(double u, const HestonGaussianRates &m,
                               const SqrtVarianceProxy &proxy, double T) {
  const cplx iu(0.0, u);
  // The binding is positional, so these names must keep the order of the struct's fields.
  const auto [I1, I2, I3, Izeta] = heston_gaussian_rates_integrals(u, m, proxy, T);
  const cplx CT = heston_variance_coefficient(u, T, m.kappa, m.gamma, m.rho12);
  // At u = 0 with kappa > 0 the integrals with C, the factor of Izeta and CT are all 0, so the
  // result is 1.
  return std::exp(I1 - iu * I2 + iu * I3 + (u * u + iu) * Izeta + m.V0 * CT);
}

// Closed form of the Izeta that the Simpson pass approximates, so a change to the integrand there
// must be made here too. It divides by ld, lf and ld + lf.
double heston_gaussian_rates_omega(const HestonGaussianRates &m, const SqrtVarianceProxy &proxy,
                                   double T) {
  const double ld = m.lambda_d, lf = m.lambda_f;
  const double Ed = std::exp(-ld * T), Ef = std::exp(-lf * T);
  const double cross = T / (ld * lf) - (1.0 - Ed) / (ld * ld * lf) - (1.0 - Ef) / (ld * lf * lf) +
                       (1.0 - Ed * Ef) / (ld * lf * (ld + lf));
  // int E(s) psi(s) ds = -J/lambda.
  const double Jd = proxy_decay_integral(proxy, ld, T) / ld;
  const double Jf = proxy_decay_integral(proxy, lf, T) / lf;
  // Integral of -eta^2 psi^2/2 for one rate, with e = exp(-l T). At T = 0 the bracket is 1/4 - 1 +
  // 0.75 = 0, as it must be.
  const auto own = [&](double eta, double l, double e) {
    return eta * eta / (l * l * l) * (e * e / 4.0 - e + 0.75 - l * T / 2.0);
  };
  return m.rho34 * m.eta_d * m.eta_f * cross - m.rho13 * m.eta_d * Jd + m.rho14 * m.eta_f * Jf +
         own(m.eta_d, ld, Ed) + own(m.eta_f, lf, Ef);
}

// The integral of e^y cos(omega (y - a)) from c to d, from its antiderivative; omega = 0 needs no
// special case and gives e^d - e^c.
double cosine_function_xi(double d, double c, double alpha_d, double alpha_c, double omega) {
  return (std::exp(d) * (std::cos(alpha_d) + omega * std::sin(alpha_d)) -
          std::exp(c) * (std::cos(alpha_c) + omega * std::sin(alpha_c))) /
         (1.0 + omega * omega);
}

double cosine_function_psi(double d, double c, double alpha_d, double alpha_c, double omega) {
  return omega == 0.0 ? d - c : (std::sin(alpha_d) - std::sin(alpha_c)) / omega;
}

// The payoff K (e^y - 1) is positive only for y > 0, hence the lower limit 0, which must lie in
// [a, b]. For K = 100, a = -1, b = 1 and omega = 0 the result is 100 (1.718 - 1), about 71.8.
double cosine_Vk(double K, double a, double b, double omega) {
  const double alpha_b = omega * (b - a), alpha_0 = omega * (0.0 - a);
  return 2.0 * K / (b - a) *
         (cosine_function_xi(b, 0.0, alpha_b, alpha_0, omega) -
          cosine_function_psi(b, 0.0, alpha_b, alpha_0, omega));
}

double heston_gaussian_rates_cosine_call(double K, double X, double a, double b, int N,
                                         const HestonGaussianRates &m,
                                         const SqrtVarianceProxy &proxy, double T) {
  // The k = 0 term has half weight, and its phase factor is 1, so it is left out. The loop starts
  // at 1 for this reason.
  double sum = 0.5 * heston_gaussian_rates_chf(0.0, m, proxy, T).real() * cosine_Vk(K, a, b, 0.0);
  const double step = M_PI / (b - a);
  for (int k = 1; k < N; k++) {
    const double u = k * step;
    const cplx phi = heston_gaussian_rates_chf(u, m, proxy, T) * std::exp(cplx(0.0, u * (X - a)));
    sum += phi.real() * cosine_Vk(K, a, b, u);
  }
  return sum;
}
