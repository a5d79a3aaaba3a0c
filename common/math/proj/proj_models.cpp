// Characteristic functions, cumulants and drifts of the frame-projection
// models.
#include "common/math/proj/proj_models.h"

#include <cmath>
#include <complex>

#include "kova/kova_specfun.h"

namespace {

using cx = std::complex<double>;

inline dcomplex to_dc(cx z) { return dcomplex{z.real(), z.imag()}; }

// x^y for x > 0 as exp(y log x).
inline double rpow(double x, double y) { return std::exp(y * std::log(x)); }

}  // namespace

// Half-width of the log-return grid. c2 and c4 are per unit time, hence the factor T; the inner
// root brings c4 to the scale of a variance. With c2 = 0.04, c4 = 0, T = 1 and L = 10 the result
// is 2. setParams must have run first.
double Model_proj::get_truncation_alpha(double L, double T) const {
  return L * std::sqrt(std::fabs(c2 * T) + std::sqrt(std::fabs(c4 * T)));
}

// ---- Black-Scholes ----------------------------------------------------------

void BlackScholes_Model_proj::setParams(double sigma_, double theta) {
  sigma = sigma_;
  tilt = theta;
  // Chosen so that the mean of the price grows at r - q; r and q must therefore be set beforehand.
  drift = r - q - 0.5 * sigma * sigma;
  c1 = drift;
  c2 = sigma * sigma;
  c4 = 0.0;
}

void BlackScholes_Model_proj::rn_symbol(double xi, dcomplex *out) const {
  *out = dcomplex{-0.5 * sigma * sigma * xi * xi, drift * xi};
}

// The real part of the symbol gives the modulus and the imaginary part the angle; at xi = 0 the
// result is 1.
void BlackScholes_Model_proj::rn_chf(double dt, double xi, dcomplex *out) const {
  dcomplex s;
  rn_symbol(xi, &s);
  const double m = std::exp(dt * s.r);
  *out = dcomplex{m * std::cos(dt * s.i), m * std::sin(dt * s.i)};
}

// Roots of sigma^2 b^2 / 2 + drift b - x = 0, with b1 > 0 > b2 for x > 0. For sigma^2 = 0.04,
// drift = 0.01, x = 0.06: sd = 0.07, b1 = 1.5, b2 = -2. sigma must not be 0.
void BlackScholes_Model_proj::bs_roots(double x, double *b1, double *b2) const {
  const double s2 = sigma * sigma;
  const double sd = std::pow(drift * drift + 2.0 * s2 * x, 0.5);
  *b1 = (sd - drift) / s2;
  *b2 = (-drift - sd) / s2;
}

void BlackScholes_Model_proj::cf_phim_BS(double a, double b, dcomplex *out) const {
  *out = to_dc(cx(b, 0.0) / cx(b, -a));
}

// ---- Kou double-exponential jump diffusion ----------------------------------

void Kou_Model_proj::setParams(double sigma_, double lambda_, double p_, double eta1_, double eta2_,
                               double theta) {
  sigma = sigma_;
  lambda = lambda_;
  p = p_;
  eta1 = eta1_;
  eta2 = eta2_;
  tilt = theta;
  // Mean relative price change per jump. With p = 0.4, eta1 = 5, eta2 = 4 it is 0.5 + 0.48 - 1 =
  // -0.02, so the drift gains 0.02 lambda to compensate.
  const double zeta = p * eta1 / (eta1 - 1.0) + (1.0 - p) * eta2 / (eta2 + 1.0) - 1.0;
  drift = (r - q) - 0.5 * sigma * sigma - lambda * zeta;
  c1 = drift + lambda * (p / eta1 - (1.0 - p) / eta2);
  c2 = sigma * sigma + 2.0 * lambda * (p / (eta1 * eta1) + (1.0 - p) / (eta2 * eta2));
  // The fourth moment of an exponential jump is 24 / eta^4. Even powers add for both directions,
  // whereas c1 subtracts the down-jumps.
  c4 = 24.0 * lambda * (p / std::pow(eta1, 4) + (1.0 - p) / std::pow(eta2, 4));
}

void Kou_Model_proj::rn_symbol(double xi, dcomplex *out) const {
  const cx ixi(0.0, xi);
  const cx jumps = p * eta1 / (eta1 - ixi) + (1.0 - p) * eta2 / (eta2 + ixi) - 1.0;
  *out = to_dc(drift * ixi - 0.5 * sigma * sigma * xi * xi + lambda * jumps);
}

void Kou_Model_proj::rn_chf(double dt, double xi, dcomplex *out) const {
  dcomplex s;
  rn_symbol(xi, &s);
  *out = to_dc(std::exp(dt * cx(s.r, s.i)));
}

// ---- Normal inverse Gaussian ------------------------------------------------

void NIG_Model_proj::setParams(double alpha_, double beta_, double delta_, double theta) {
  alpha = alpha_;
  beta = beta_;
  delta = delta_;
  tilt = theta;
  alpha2 = alpha * alpha;
  beta2 = beta * beta;
  gamma = std::sqrt(alpha2 - beta2);
  // Both roots need real arguments: alpha > |beta| and alpha > |beta + 1|, which make_nig ensures.
  drift = (r - q) + delta * (std::sqrt(alpha2 - (1.0 + beta) * (1.0 + beta)) - gamma);
  c1 = beta * delta / gamma + drift;
  c2 = alpha2 * delta * std::pow(alpha2 - beta2, -1.5);
  c4 = 3.0 * delta * alpha2 * (alpha2 + 4.0 * beta2) * std::pow(alpha2 - beta2, -3.5);
}

// The real part of w stays positive because alpha2 > beta2, so the root never meets its branch
// cut.
void NIG_Model_proj::rn_symbol(double xi, dcomplex *out) const {
  // alpha^2 - (beta + i xi)^2 on the principal branch of the square root.
  const cx w(xi * xi + alpha2 - beta2, -2.0 * beta * xi);
  *out = to_dc(cx(0.0, drift * xi) - delta * (std::sqrt(w) - gamma));
}

void NIG_Model_proj::rn_chf(double dt, double xi, dcomplex *out) const {
  dcomplex s;
  rn_symbol(xi, &s);
  *out = to_dc(std::exp(dt * cx(s.r, s.i)));
}

// ---- CGMY -------------------------------------------------------------------

void CGMY_Model_proj::setParams(double C_, double G_, double M_, double Y_, double theta) {
  C = C_;
  Y = Y_;
  tilt = theta;
  // A positive theta raises G and lowers M; both must stay positive for the logarithms in rpow.
  G = G_ + theta;
  M = M_ - theta;
  // Drift and mean use the untilted G_ and M_; the variance and the fourth
  // cumulant the tilted ones.
  const double g = kova_sf_gamma(-Y);
  // M_ - 1 must be positive here, the reason for M > 1 in make_cgmy.
  drift = (r - q) + C * g * ((rpow(M_, Y) - rpow(M_ - 1.0, Y)) + (rpow(G_, Y) - rpow(G_ + 1.0, Y)));
  c1 = C * kova_sf_gamma(1.0 - Y) * (rpow(M_, Y - 1.0) - rpow(G_, Y - 1.0)) + drift;
  c2 = C * kova_sf_gamma(2.0 - Y) * (rpow(M, Y - 2.0) + rpow(G, Y - 2.0));
  c4 = C * kova_sf_gamma(4.0 - Y) * (rpow(M, Y - 4.0) + rpow(G, Y - 4.0));
  // Without tilt this cancels the jump term at xi = 0, so rn_chf gives 1 there.
  k0 = C * g * (rpow(M_, Y) + rpow(G_, Y)) - theta * drift;
}

// Positive M and G keep zm and zg in the right half-plane, where the principal logarithm is
// continuous in xi.
void CGMY_Model_proj::rn_chf(double dt, double xi, dcomplex *out) const {
  const double g = C * kova_sf_gamma(-Y);
  const cx zm(M, -xi), zg(G, xi);
  const cx pw = std::exp(Y * std::log(zm)) + std::exp(Y * std::log(zg));
  *out = to_dc(std::exp(dt * (g * pw - k0 + cx(0.0, xi * drift))));
}
