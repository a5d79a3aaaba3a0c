// Reference prices of the lookback options of the NIG, CGMY, Variance
// Gamma and Merton models (NIG1D, CGMY1D, VARIANCEGAMMA1D, MER1D) at their
// defaults, continuously monitored, independent of the library's pricers.
//
// With the running extremum at the spot (M0 = m0 = S0 = K = 100) every
// lookback of the PAD family is a function of E[exp(M)] and E[exp(m)], M
// and m the maximum and the minimum of 0 and the log-return X_t = ln(S_t/S0)
// over [0, T]:
//   floating put  e^(-rT) S0 E[e^M] - S0 e^(-qT)
//   floating call S0 e^(-qT) - e^(-rT) S0 E[e^m]
//   fixed call    e^(-rT) (S0 E[e^M] - K)
//   fixed put     e^(-rT) (K - S0 E[e^m]).
// On n equally spaced dates the expectations are exact by Spitzer's
// identity for the random walk of the log-returns:
//   sum_n s^n E[e^(M_n)] = exp(sum_k s^k/k E[e^(max(X_k, 0))]),
// that is g_0 = 1 and n g_n = sum_{k=1..n} c_k g_{n-k}, with
// c_k = E[e^(max(X_k, 0))] = 1 + E[(e^(X_k) - 1)^+] (and for the minimum
// 1 - E[(1 - e^(X_k))^+]), each by Lewis's integral of the exact
// characteristic function of X at time k T/n on a logarithmic grid of
// Gauss-Legendre panels (the integrand decays slower as the time shrinks).
// The discretely monitored values are printed for n = 500 ... 32000 dates;
// the continuously monitored value is their limit, extrapolated from the
// last three with the observed rate of convergence (the ratio of successive
// differences).
// Build and run from the repository root:
//   g++ -O2 -std=c++20 tools/references/levy_lookback_references.cpp -o /tmp/levy_lookback
//   /tmp/levy_lookback nig|cgmy|vg|mer
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gauss_legendre_rule.h"

using C = std::complex<double>;

namespace {

struct Model {
  double r, q, omega;
  std::function<C(C, double)> exponent;  // log E[exp(i u X_t)] without drift, for time t
  // Characteristic function of X_t = (r - q + omega) t + Levy part.
  C chf(C u, double t) const {
    return std::exp(C(0, 1) * u * ((r - q + omega) * t) + exponent(u, t));
  }
};

Model nig() {
  // NIG1D defaults: sigma 0.12, theta -0.33, kappa 0.16, R 10% annual.
  const double s = 0.12, th = -0.33, k = 0.16;
  Model m;
  m.r = std::log(1.1);
  m.q = 0;
  // log E[exp(z X_1)] = (1 - sqrt(1 - 2 kappa theta z - kappa sigma^2 z^2))/kappa.
  const auto lap = [=](C z) {
    return (1.0 - std::sqrt(1.0 - 2 * k * th * z - k * s * s * z * z)) / k;
  };
  m.omega = -lap(1.0).real();
  m.exponent = [=](C u, double t) { return t * lap(C(0, 1) * u); };
  return m;
}

Model vg() {
  // VARIANCEGAMMA1D defaults: sigma 0.12, theta -0.33, kappa 0.16, R 10%
  // annual. log E[exp(z X_1)] = -ln(1 - theta kappa z - sigma^2 kappa z^2/2)/kappa.
  const double s = 0.12, th = -0.33, k = 0.16;
  Model m;
  m.r = std::log(1.1);
  m.q = 0;
  const auto lap = [=](C z) { return -std::log(1.0 - th * k * z - 0.5 * s * s * k * z * z) / k; };
  m.omega = -lap(1.0).real();
  m.exponent = [=](C u, double t) { return t * lap(C(0, 1) * u); };
  return m;
}

Model cgmy() {
  // CGMY1D defaults: C 0.0244, G 0.0765, M 7.5515, Y 1.2945, R 10% annual.
  const double Cc = 0.0244, G = 0.0765, M = 7.5515, Y = 1.2945;
  Model m;
  m.r = std::log(1.1);
  m.q = 0;
  const double g = std::tgamma(-Y);
  // log E[exp(z X_1)] = C Gamma(-Y) [(M - z)^Y - M^Y + (G + z)^Y - G^Y].
  const auto lap = [=](C z) {
    return Cc * g * (std::pow(M - z, Y) - std::pow(M, Y) + std::pow(G + z, Y) - std::pow(G, Y));
  };
  m.omega = -lap(1.0).real();
  m.exponent = [=](C u, double t) { return t * lap(C(0, 1) * u); };
  return m;
}

Model mer() {
  // MER1D defaults: volatility 0.2, 0.1 jumps a year whose logarithm is
  // normal of mean 0 and variance 0.16, R 10% annual.
  const double s = 0.2, lambda = 0.1, mu = 0, v = 0.16;
  Model m;
  m.r = std::log(1.1);
  m.q = 0;
  // log E[exp(z X_1)] = sigma^2 z^2/2 + lambda (exp(mu z + v z^2/2) - 1).
  const auto lap = [=](C z) {
    return 0.5 * s * s * z * z + lambda * (std::exp(mu * z + 0.5 * v * z * z) - 1.0);
  };
  m.omega = -lap(1.0).real();
  m.exponent = [=](C u, double t) { return t * lap(C(0, 1) * u); };
  return m;
}

// E[(e^X - 1)^+] (call = true) or E[(1 - e^X)^+] by Lewis's integral:
// with F = E[e^X], E[(e^X - 1)^+] = F - sqrt(F)/pi int_0^inf
// Re(e^(i u ln F) psi(u - i/2))/(u^2 + 1/4) du, psi the characteristic
// function of X - ln F; the put by parity (1 - F + call).
struct Lewis {
  std::vector<double> gx, gw;
  Lewis() { gauss_legendre(20, gx, gw); }
  double call(const Model &m, double t, bool call) const {
    const C one = m.chf(C(0, -1), t);
    const double F = one.real(), lf = std::log(F);
    // u = exp(y), y from ln(1e-8) to ln(umax): panels of width 0.25.
    const double umax = 1e9, y0 = std::log(1e-8), y1 = std::log(umax);
    const int panels = int((y1 - y0) / 0.25);
    const double h = (y1 - y0) / panels;
    double s = 0;
    for (int p = 0; p < panels; p++)
      for (size_t i = 0; i < gx.size(); i++) {
        const double y = y0 + h * (p + 0.5 + 0.5 * gx[i]), u = std::exp(y);
        const C uc(u, -0.5);
        const C psi = m.chf(uc, t) * std::exp(-C(0, 1) * uc * lf);
        const double v = (std::exp(C(0, u * lf)) * psi).real() / (u * u + 0.25);
        s += 0.5 * h * gw[i] * v * u;
      }
    // [0, 1e-8]: the integrand is Re psi(-i/2)/(1/4) there, below 4.
    s += 1e-8 * 4.0 * std::real(m.chf(C(0, -0.5), t)) / std::sqrt(F);
    const double c = F - std::sqrt(F) / M_PI * s;
    return call ? c : c - F + 1;
  }
};

// E[exp(extremum)] on n dates by Spitzer's recursion.
double spitzer(const Model &m, const Lewis &L, double T, int n, bool maximum) {
  std::vector<double> c(n + 1), g(n + 1);
  for (int k = 1; k <= n; k++) {
    const double t = T * k / n;
    c[k] = maximum ? 1 + L.call(m, t, true) : 1 - L.call(m, t, false);
  }
  g[0] = 1;
  for (int j = 1; j <= n; j++) {
    double s = 0;
    for (int k = 1; k <= j; k++) s += c[k] * g[j - k];
    g[j] = s / j;
  }
  return g[n];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s nig|cgmy|vg|mer\n", argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const Model m = which == "nig"   ? nig()
                  : which == "vg"  ? vg()
                  : which == "mer" ? mer()
                                   : cgmy();
  const Lewis L;
  const double S0 = 100, K = 100, T = 1, D = std::exp(-m.r * T), Q = std::exp(-m.q * T);
  std::printf("%s: omega %.10f, E[S_T]/S0 %.10f (e^(rT) %.10f)\n", which.c_str(), m.omega,
              m.chf(C(0, -1), T).real(), std::exp(m.r * T));
  const int ns[] = {500, 1000, 2000, 4000, 8000, 16000, 32000};
  double eM[7], em[7];
  for (int i = 0; i < 7; i++) {
    eM[i] = spitzer(m, L, T, ns[i], true);
    em[i] = spitzer(m, L, T, ns[i], false);
    std::printf("%6d dates: floating put %.7f floating call %.7f fixed call %.7f fixed put %.7f\n",
                ns[i], D * S0 * eM[i] - S0 * Q, S0 * Q - D * S0 * em[i], D * (S0 * eM[i] - K),
                D * (K - S0 * em[i]));
    std::fflush(stdout);
  }
  // Extrapolation: with differences d1, d2 of the last three values and
  // ratio rho = d2/d1 (the error falls like rho per doubling), the limit is
  // the last value plus d2 rho/(1 - rho).
  const auto limit = [](const double *v, double *rho) {
    const double d1 = v[5] - v[4], d2 = v[6] - v[5];
    *rho = d2 / d1;
    return v[6] + d2 * *rho / (1 - *rho);
  };
  double rM, rm;
  const double lM = limit(eM, &rM), lm = limit(em, &rm);
  std::printf(
      "continuous (ratios %.3f, %.3f per doubling): floating put %.7f floating call %.7f "
      "fixed call %.7f fixed put %.7f\n",
      rM, rm, D * S0 * lM - S0 * Q, S0 * Q - D * S0 * lm, D * (S0 * lM - K), D * (K - S0 * lm));
  return 0;
}
