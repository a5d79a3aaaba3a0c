// Reference price of the two-factor CIR receiver swaption, independent of the
// model's moment expansion and Monte Carlo: the swaption is a call struck at
// 1 on the coupon bond at the option date T0, so its price is
// P(0, T0) E^T0[(CB(x1, x2) - 1)^+], and under the forward measure of T0 each
// factor is an independent scaled non-central chi-square variable
// (2 (rho + psi) x ~ chi2(4 kappa theta / sigma^2, 2 rho^2 x0 e^(h T0) /
// (rho + psi)), rho = 2 h / (sigma^2 (e^(h T0) - 1)), psi = (kappa + h) /
// sigma^2). The double integral: for each first factor, the second factor
// up to where the coupon bond falls to 1 (the integrand is smooth there), by
// Gauss-Legendre rules after substitutions that take out the densities'
// power behaviour at 0. The same machinery prints E^T0[P(T0, S)] against
// P(0, S) / P(0, T0) as a check of the laws.
//
// Usage: reference_cir2d_swaption_reference [rule points] [zcb]
// ("zcb": the zero-coupon bond options of the model instead: the call
// struck at 0.67 and the put at 0.9, option maturity 1, bond maturity 5)
// At the model's defaults (x 0.04 and 0.02, speeds 0.02, volatilities 0.04
// and 0.02, means 0.03 and 0.01, shift 0.02) and the receiver swaption's
// (option maturity 2, contract maturity 7, reset 0.5, fixed rate 0.0578).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/references/gauss_legendre_rule.h"

namespace {

struct Factor {
  double x0, k, s, th;
  double h() const { return std::sqrt(k * k + 2 * s * s); }
  double B(double t) const {
    const double e = std::expm1(h() * t);
    return 2 * e / ((k + h()) * e + 2 * h());
  }
  double logA(double t) const {
    const double g = h(), e = std::expm1(g * t);
    return 2 * k * th / (s * s) *
           (std::log(2 * g) + 0.5 * (k + g) * t - std::log((k + g) * e + 2 * g));
  }
  // The law of x(T) under the T-forward measure: x = Y / c, Y ~ chi2(d, lam).
  double c = 0, d = 0, lam = 0;
  void forward_law(double T) {
    const double g = h(), rho = 2 * g / (s * s * std::expm1(g * T)), psi = (k + g) / (s * s);
    c = 2 * (rho + psi);
    d = 4 * k * th / (s * s);
    lam = 2 * rho * rho * x0 * std::exp(g * T) / (rho + psi);
  }
  // Density of x, as a Poisson mixture of central chi-square densities.
  double density(double x) const {
    if (!(x > 0)) return 0;
    const double y = c * x, m = lam / 2;
    const int jmax = static_cast<int>(m + 40 * std::sqrt(m + 1) + 60);
    double sum = 0;
    for (int j = 0; j <= jmax; j++) {
      const double nu = d / 2 + j;
      const double log_term = -m + (j > 0 ? j * std::log(m) : 0) - std::lgamma(j + 1.0) +
                              (nu - 1) * std::log(y) - y / 2 - nu * std::log(2.0) - std::lgamma(nu);
      sum += std::exp(log_term);
    }
    return c * sum;
  }
  double mean() const { return (d + lam) / c; }
  double sd() const { return std::sqrt(2 * (d + 2 * lam)) / c; }
};

struct Rule {
  std::vector<double> x, w;  // on [0, 1]
  explicit Rule(int n) {
    gauss_legendre(n, x, w);
    for (int i = 0; i < n; i++) {
      x[i] = 0.5 * (x[i] + 1);
      w[i] *= 0.5;
    }
  }
};

// E^T0[(CB - 1)^+] for the bond paying flows[j] at T0 + taus[j], with the
// factors' laws under the T0-forward measure; also E^T0[P(T0, T0 + last)].
struct CallOnBond {
  double value, check;
};

CallOnBond call_on_bond(Factor f1, Factor f2, double shift, double T0,
                        const std::vector<double> &flows, const std::vector<double> &taus,
                        const Rule &rule) {
  f1.forward_law(T0);
  f2.forward_law(T0);
  const size_t count = flows.size();
  std::vector<double> b1, b2, la;
  for (double tau : taus) {
    b1.push_back(f1.B(tau));
    b2.push_back(f2.B(tau));
    la.push_back(f1.logA(tau) + f2.logA(tau) - shift * tau);
  }
  auto coupon_bond = [&](double x1, double x2) {
    double cb = 0;
    for (size_t j = 0; j < count; j++) cb += flows[j] * std::exp(la[j] - b1[j] * x1 - b2[j] * x2);
    return cb;
  };
  const double top1 = f1.mean() + 14 * f1.sd(), top2 = f2.mean() + 14 * f2.sd();
  // Integral of g(x) density(x) over [0, top] with x = top u^4 (the density
  // behaves as x^(d/2 - 1) at 0).
  auto integrate = [&](const Factor &f, double lo, double top, auto g) {
    double sum = 0;
    for (size_t i = 0; i < rule.x.size(); i++) {
      const double u = rule.x[i], x = lo + (top - lo) * u * u * u * u;
      sum += rule.w[i] * 4 * u * u * u * (top - lo) * g(x) * f.density(x);
    }
    return sum;
  };
  const size_t last = count - 1;
  const double check = integrate(f1, 0, top1, [&](double x1) {
    return integrate(f2, 0, top2,
                     [&](double x2) { return std::exp(la[last] - b1[last] * x1 - b2[last] * x2); });
  });
  auto root_x2 = [&](double x1) {  // CB(x1, x2) = 1, CB(x1, 0) > 1
    double lo = 0, hi = top2;
    for (int it = 0; it < 200 && coupon_bond(x1, hi) > 1; it++) hi *= 2;
    for (int it = 0; it < 200; it++) {
      const double mid = 0.5 * (lo + hi);
      (coupon_bond(x1, mid) > 1 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  // The first factor where the coupon bond at x2 = 0 reaches 1.
  double a = 0, b = top1;
  if (coupon_bond(b, 0) > 1) b = 1e3;
  for (int it = 0; it < 200; it++) {
    const double mid = 0.5 * (a + b);
    (coupon_bond(mid, 0) > 1 ? a : b) = mid;
  }
  const double x1c = 0.5 * (a + b);
  const double value = integrate(f1, 0, x1c, [&](double x1) {
    const double r = root_x2(x1);
    return integrate(f2, 0, r, [&](double x2) { return coupon_bond(x1, x2) - 1; });
  });
  return {value, check};
}

}  // namespace

int main(int argc, char **argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  const bool zcb = argc > 2 && std::string(argv[2]) == "zcb";
  const Factor f1{0.04, 0.02, 0.04, 0.03}, f2{0.02, 0.02, 0.02, 0.01};
  const double shift = 0.02;
  const Rule rule(n);
  auto P0 = [&](double t) {
    return std::exp(f1.logA(t) + f2.logA(t) - f1.B(t) * f1.x0 - f2.B(t) * f2.x0 - shift * t);
  };
  if (zcb) {
    // The zero-coupon bond options: P(0, T0) K E^T0[(P(T0, S) / K - 1)^+]
    // for the call, and the put by parity, E^T0[P(T0, S)] = P(0, S) / P(0, T0).
    const double T0 = 1.0, S = 5.0, Kc = 0.67, Kp = 0.9;
    const CallOnBond c = call_on_bond(f1, f2, shift, T0, {1 / Kc}, {S - T0}, rule);
    const CallOnBond p = call_on_bond(f1, f2, shift, T0, {1 / Kp}, {S - T0}, rule);
    std::printf("E[P(T0,S)] %.12f against P(0,S)/P(0,T0) %.12f\n", c.check,
                P0(S) / P0(T0));
    std::printf("zero-coupon call (strike %g), rule %d: %.10f\n", Kc, n, P0(T0) * Kc * c.value);
    std::printf("zero-coupon put (strike %g), rule %d: %.10f\n", Kp, n,
                P0(T0) * (Kp * p.value - P0(S) / P0(T0) + Kp));
    return 0;
  }
  const double T0 = 2.0, S = 7.0, delta = 0.5, K = 0.0578;
  std::vector<double> flows, taus;
  const int count = static_cast<int>((S - T0) / delta + 1e-9);
  for (int j = 1; j <= count; j++) {
    taus.push_back(j * delta);
    flows.push_back(K * delta + (j == count ? 1 : 0));
  }
  // The check: E^T0[P(T0, S)] = P(0, S) / P(0, T0) for the last coupon date.
  const CallOnBond r = call_on_bond(f1, f2, shift, T0, flows, taus, rule);
  std::printf("E[P(T0,S)] %.12f against P(0,S)/P(0,T0) %.12f\n", r.check,
              P0(S) / P0(T0));
  std::printf("receiver swaption, rule %d: %.10f (P(0,T0) %.10f)\n", n, P0(T0) * r.value,
              P0(T0));
  return 0;
}
