// Reference value of the CGMY model's value at risk (CGMY1D, option
// "VaRisk") at its defaults, independent of the library's FFT grid (the
// accuracy table's references, docs/accuracy-references.txt).
//
// The holding's price at the horizon is S0 e^X, X = mu tau + the CGMY
// process without martingale correction (mu the model's "Trend", 0 by
// default; no rate enters). The value at risk is S0 e^(x_a) - K with x_a
// the alpha-quantile of X, and the conditional tail expectation
// S0 E[e^X 1{X >= x_a}]/(1 - alpha) - K. The distribution function comes
// from the Gil-Pelaez inversion of the exact characteristic function
// (Gauss-Legendre panels), the quantile by bisection, and the tail
// expectation from the same inversion under the measure tilted by e^X.
// Build: g++ -O2 -std=c++20 tools/references/cgmy_var_reference.cpp -o /tmp/cgmy_var
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "gauss_legendre_rule.h"

using C = std::complex<double>;

namespace {

// CGMY1D defaults: C 0.0244, G 0.0765, M 7.5515, Y 1.2945, Trend 0; VaRisk
// maturity 1, alpha 0.95, strike 100, spot 100.
const double Cc = 0.0244, G = 0.0765, M = 7.5515, Y = 1.2945, mu = 0, tau = 1;

C chf(C u) {  // E[exp(i u X)]
  const C z = C(0, 1) * u;
  const double g = std::tgamma(-Y);
  return std::exp(
      tau * (mu * z +
             Cc * g * (std::pow(M - z, Y) - std::pow(M, Y) + std::pow(G + z, Y) - std::pow(G, Y))));
}

struct Inversion {
  std::vector<double> u, w;
  Inversion(double umax, int panels) {
    std::vector<double> gx, gw;
    gauss_legendre(16, gx, gw);
    const double h = umax / panels;
    for (int p = 0; p < panels; p++)
      for (int i = 0; i < 16; i++) {
        u.push_back(h * (p + 0.5 + 0.5 * gx[i]));
        w.push_back(0.5 * h * gw[i]);
      }
  }
  // P(X <= x) under the law with characteristic function f.
  template <class F>
  double cdf(F f, double x) const {
    double s = 0;
    for (size_t j = 0; j < u.size(); j++)
      s += w[j] * (std::exp(C(0, -u[j] * x)) * f(u[j])).imag() / u[j];
    return 0.5 - s / M_PI;
  }
};

}  // namespace

int main() {
  const double S0 = 100, K = 100, alpha = 0.95;
  const double mexp = chf(C(0, -1)).real();  // E[e^X]
  const auto tilted = [&](double u) { return chf(C(u, -1)) / mexp; };
  const auto plain = [&](double u) { return chf(C(u, 0)); };
  for (int res = 0; res < 2; res++) {
    const Inversion I(res ? 1200.0 : 600.0, res ? 24000 : 6000);
    double lo = -5, hi = 5;
    for (int it = 0; it < 200 && hi - lo > 1e-13; it++) {
      const double mid = 0.5 * (lo + hi);
      (I.cdf(plain, mid) < alpha ? lo : hi) = mid;
    }
    const double xa = 0.5 * (lo + hi);
    const double tail = mexp * (1 - I.cdf(tilted, xa));  // E[e^X 1{X > x_a}]
    std::printf(
        "CGMY1D VaRisk (frequencies to %g): quantile %.10f, Value At Risk %.7f, Conditional "
        "Tail Expectation %.7f (E[e^X] %.8f)\n",
        res ? 1200.0 : 600.0, xa, S0 * std::exp(xa) - K, S0 * tail / (1 - alpha) - K, mexp);
  }
  return 0;
}
