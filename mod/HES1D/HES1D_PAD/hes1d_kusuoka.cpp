// Flows, coefficients and path schemes of the Heston Asian Monte Carlo.
#include "mod/HES1D/HES1D_PAD/hes1d_kusuoka.h"

#include <algorithm>
#include <cmath>

#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace hes1d_kusuoka {

namespace {
constexpr double kEps = 2.220446049250313e-16;
}

// The shorter operand sets the length: a five-entry state plus a three-entry increment comes back
// with three entries, so a control model needs an rv_vector built with control set.
HesState operator+(const HesState &a, const HesState &b) {
  HesState out(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < out.size(); i++) out[i] = a[i] + b[i];
  return out;
}
HesState operator*(const HesState &a, const HesState &b) {
  HesState out(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < out.size(); i++) out[i] = a[i] * b[i];
  return out;
}
HesState operator*(const HesState &a, double s) {
  HesState out(a);
  for (double &v : out) v *= s;
  return out;
}
HesState operator*(double s, const HesState &a) { return a * s; }

// Exact for the spot and the variance: theta_s moves the Stratonovich correction -sigma^2/4 into
// the mean level, so kappa = 2, theta = 0.04, sigma = 0.2 give theta_s = 0.035. The spot carries
// no rho sigma/4 term, so the flow suits rho = 0 only; kappa must not be 0.
HesState model_heston::exp_V0(double t, const HesState &x) const {
  HesState out(x);
  const double S = x[0], V = x[1];
  const double theta_s = theta - sigma * sigma / (4 * kappa);
  const double E = std::exp(-kappa * t);
  const double H = mu - V / 2;
  // The spot's integral holds the growth rate at its starting value H, so it is approximate; mu =
  // 0.05 with V = 0.1 gives H = 0, where the limit t replaces 0/0.
  const double J = std::fabs(H) <= kEps ? t : std::expm1(H * t) / H;
  out[0] = S * std::exp((V - theta_s) * (E - 1) / (2 * kappa) + (mu - theta_s / 2) * t);
  out[1] = theta_s + (V - theta_s) * E;
  out[2] = x[2] + J * S;
  return out;
}

HesState model_heston::f_b(const HesState &x) const {
  return {mu * x[0], kappa * (theta - x[1]), x[0]};
}

HesState model_heston::f_sigma(const HesState &x, double) const {
  // An Euler step can leave V negative; fabs keeps the root real until the drift pulls V back up.
  const double sv = std::sqrt(std::fabs(x[1]));
  return {sv * x[0], sigma * sv, 0.0};
}

HesState model_heston::exp_V1(double t, const HesState &x) const {
  HesState out(x);
  out[0] = x[0] * std::exp(std::sqrt(std::fabs(x[1])) * t);
  return out;
}

// Along this field the root of V moves by sigma t/2: V = 0.04, sigma = 0.4, t = 0.5 give 0.2 +
// 0.1, so V = 0.09. A root driven below zero is squared, so the new V is not negative.
HesState model_heston::exp_V2(double t, const HesState &x) const {
  HesState out(x);
  if (std::fabs(t) > kEps) {
    const double s = std::sqrt(std::fabs(x[1])) + t * sigma / 2;
    out[1] = s * s;
  }
  return out;
}

// The inner flow runs first, so the spot moves with the updated variance here and with the old one
// in f_2.
HesState model_heston::f_1(double h, const HesState &x, const HesState &z) const {
  const double sh = std::sqrt(h);
  return exp_V1(sh * z[0], exp_V2(sh * z[1], x));
}

HesState model_heston::f_2(double h, const HesState &x, const HesState &z) const {
  const double sh = std::sqrt(h);
  return exp_V2(sh * z[1], exp_V1(sh * z[0], x));
}

// The control's flows use its coefficients averaged over the unit time
// interval; its Euler coefficients use the expected variance at time t.
HesState model_heston_var_control::exp_V0(double t, const HesState &x) const {
  HesState out = model_heston::exp_V0(t, x);
  const double V0 = x0[1], Sc = x[3];
  const double vbar = theta + (V0 - theta) * (-std::expm1(-kappa)) / kappa;
  out[3] = Sc * std::exp((mu - vbar / 2) * t);
  if (std::fabs(Sc) > kEps) {
    const double c =
        theta / 2 - mu + (V0 - theta) * (std::exp(-kappa) / kappa + 1 - 1 / kappa) / kappa;
    out[4] = x[4] + t * std::log(Sc) - (t * t / 2) * c;
  }
  return out;
}

HesState model_heston_var_control::f_b(const HesState &x) const {
  HesState b = model_heston::f_b(x);
  b.push_back(mu * x[3]);
  b.push_back(std::fabs(x[3]) <= kEps ? 0.0 : std::log(std::fabs(x[3])));
  return b;
}

HesState model_heston_var_control::f_sigma(const HesState &x, double t) const {
  HesState s = model_heston::f_sigma(x, t);
  const double m = theta + (x0[1] - theta) * std::exp(-kappa * t);
  s.push_back(std::sqrt(std::fabs(m)) * x[3]);
  s.push_back(0.0);
  return s;
}

HesState model_heston_var_control::exp_V1(double t, const HesState &x) const {
  HesState out = model_heston::exp_V1(t, x);
  const double V0 = x0[1];
  const double st = std::sqrt(std::fabs(theta)), s0 = std::sqrt(std::fabs(V0));
  double s = st;
  if (std::fabs(V0 - theta) > kEps) {
    const double k = std::sqrt(std::fabs(theta + (V0 - theta) * std::exp(-kappa)));
    s = (2 * (s0 - k) + st * std::log(std::fabs((s0 + st) * (k - st) / ((s0 - st) * (st + k))))) /
        kappa;
  }
  out[3] = x[3] * std::exp(s * t);
  return out;
}

HesState model_heston_var_control::exp_V2(double t, const HesState &x) const {
  return model_heston::exp_V2(t, x);
}

// x[4] / T is the mean log spot, so its exponential is the geometric average; the payoff is not
// discounted.
double model_heston_var_control::f_control(const HesState &x) const {
  const double c = std::exp(x[4] / T) - K;
  return c > kEps ? c : 0.0;
}

// The log of the geometric average is normal with mean log(S0) + U and variance O / T^2; R and the
// variance come from its truncated first and second moments. K must be positive for the logarithm.
double model_heston_var_control::f_esp(double &variance) const {
  const double V0 = x0[1], S0 = x0[3];
  const double ek = std::exp(-kappa * T);
  const double O = theta * T * T * T / 3 +
                   (2 / kappa) * (V0 - theta) *
                       (1 / (kappa * kappa) + T * T / 2 - T / kappa - ek / (kappa * kappa));
  const double U =
      (mu - theta / 2) * (T / 2) - ((V0 - theta) / (2 * kappa)) * (1 - (1 - ek) / (kappa * T));
  // Here s would be near 0 and a could not be computed, so the average is taken as deterministic.
  if (std::fabs(O) <= kEps) {
    variance = 0;
    const double c = S0 * std::exp(mu * T / 2) - K;
    return c > kEps ? c : 0.0;
  }
  const double s = std::sqrt(O) / T;
  const double a = (std::log(K / S0) - U) / s;
  const double m1 = std::exp(O / (2 * T * T) + U);
  const double m2 = std::exp(2 * O / (T * T) + 2 * U);
  const double R = S0 * m1 * cdf_nor(s - a) - K * cdf_nor(-a);
  variance = S0 * S0 * m2 * cdf_nor(2 * s - a) - 2 * K * S0 * m1 * cdf_nor(s - a) +
             K * K * cdf_nor(-a) - R * R;
  return R;
}

HesState rv_vector_heston::get_rv() {
  // Two normals are drawn per step with or without the control, which reuses Z1 so that its spot
  // moves with the noise of the real one.
  const double Z1 = kova_rand_normal(generator);
  const double Z2 = kova_rand_normal(generator);
  HesState z{Z1, rho * Z1 + std::sqrt(1 - rho * rho) * Z2, 0.0};
  if (control) {
    z.push_back(Z1);
    z.push_back(0.0);
  }
  return z;
}

HesState scheme_euler(rv_vector *rv, model *m, int M, int) {
  HesState x = m->x0;
  const double h = m->T / M, sh = std::sqrt(h);
  for (int k = 0; k < M; k++) {
    // Both coefficients are read before x is replaced, which makes entry 2 a left-point sum of the
    // spot.
    const HesState b = m->f_b(x);
    const HesState s = m->f_sigma(x, k * h);
    const HesState z = rv->get_rv();
    x = (x + h * b) + (sh * s) * z;
  }
  return x;
}

// Half a drift step goes on each side of the diffusion. Joining the neighbouring halves of two
// steps would change entry 2, whose flow is approximate.
HesState scheme_kusuoka(rv_vector *rv, model *m, int M, int generator) {
  HesState x = m->x0;
  const double h = m->T / M;
  for (int k = 0; k < M; k++) {
    x = m->exp_V0(h / 2, x);
    // The uniform picks either order with equal odds; drawing it after the normals would change
    // the paths of a given generator.
    const double u = kova_rand_uni(generator);
    const HesState z = rv->get_rv();
    x = u >= 0.5 ? m->f_1(h, x, z) : m->f_2(h, x, z);
    x = m->exp_V0(h / 2, x);
  }
  return x;
}

}  // namespace hes1d_kusuoka
