// Reference values of the insurance option "Gap" under the Kou and NIG
// models (KOU1D, NIG1D) at their defaults, independent of the library (the
// accuracy table's references, docs/accuracy-references.txt).
//
// The option pays, over N = 252 periods of length D = T/N, the one-period
// put V = e^(-r D) e^(-r D) E[(K - F e^(r D + X))^+] (strike 90, F the spot
// net of the dividend over the period) weighted by the probability that no
// period before has seen a return e^X below alpha = 0.9:
//   price = V (1 - (1 - P)^N e^(-r T)) / (1 - (1 - P) e^(-r D)),
// P = Prob(X < ln alpha), X the period's log-return without the rate (its
// exponential has mean 1). V and P are computed here directly:
//   kou   Fourier integrals of the characteristic function (the Gaussian
//         part makes it decay like exp(-sigma^2 D u^2/2)): P by the
//         Gil-Pelaez inversion, the put by Lewis's integral, on
//         Gauss-Legendre panels to 40 standard deviations of the frequency;
//   nig   integrals of the NIG density of X (closed form with the Bessel
//         function K1) on Gauss-Legendre panels;
//   merton the Fourier route of "kou" on the Merton model, a check against
//         its series (tools/references/accuracy_references.py: 0.7650301).
// Build: g++ -O2 -std=c++20 tools/references/gap_references.cpp -o /tmp/gap_references
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gauss_legendre_rule.h"

using C = std::complex<double>;

namespace {

// Integral of f over [a, b] by Gauss-Legendre panels.
double integrate(const std::function<double(double)> &f, double a, double b, int panels) {
  static std::vector<double> gx, gw;
  if (gx.empty()) gauss_legendre(16, gx, gw);
  const double h = (b - a) / panels;
  double s = 0;
  for (int p = 0; p < panels; p++)
    for (size_t i = 0; i < gx.size(); i++)
      s += 0.5 * h * gw[i] * f(a + h * (p + 0.5 + 0.5 * gx[i]));
  return s;
}

struct Gap {
  double S = 100, K = 90, T = 1, r, q = 0, alpha = 0.9;
  int N = 252;
  double price(double V, double P) const {
    const double D = T / N;
    return V * (1 - std::pow(1 - P, N) * std::exp(-r * T)) / (1 - (1 - P) * std::exp(-r * D));
  }
};

// Fourier route: phi(u) = E[exp(i u X)] over one period, X without the rate.
void fourier(const Gap &g, const std::function<C(C)> &phi, double umax, double *V, double *P) {
  const double D = g.T / g.N, k = std::log(g.alpha);
  // Gil-Pelaez: P = 1/2 - (1/pi) int_0^inf Im(e^(-i u k) phi(u))/u du.
  const int panels = int(umax * 2);
  *P = 0.5 - integrate([&](double u) { return (std::exp(C(0, -u * k)) * phi(u)).imag() / u; }, 0,
                       umax, panels) /
                 M_PI;
  // Lewis: with F' = F e^(r D) the forward of the period, E[(F' e^X - K)^+]
  // = F' - sqrt(F' K)/pi int_0^inf Re(e^(i u l) phi(u - i/2))/(u^2 + 1/4) du,
  // l = ln(F'/K) (phi is already centred: E[e^X] = 1); the put by parity.
  const double Fp = g.S * std::exp(-g.q * D) * std::exp(g.r * D), l = std::log(Fp / g.K);
  const double I = integrate(
      [&](double u) { return (std::exp(C(0, u * l)) * phi(C(u, -0.5))).real() / (u * u + 0.25); },
      0, umax, panels);
  const double call = Fp - std::sqrt(Fp * g.K) / M_PI * I;  // E[(F' e^X - K)^+]
  const double put = call - Fp + g.K;                       // E[(K - F' e^X)^+]
  *V = std::exp(-2 * g.r * D) * put;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  Gap g;
  double V = 0, P = 0;
  if (which == "kou") {
    // KOU1D defaults: sigma 0.3, rate 0.05 (5.12711% annual), lambda 7,
    // lambda+ 50, lambda- 25, p 0.6.
    g.r = 0.05;
    const double s = 0.3, lam = 7, lp = 50, lm = 25, p = 0.6, D = g.T / g.N;
    const double zeta = p * lp / (lp - 1) + (1 - p) * lm / (lm + 1) - 1;
    const auto phi = [=](C u) {
      const C iu = C(0, 1) * u;
      return std::exp(D * (iu * (-0.5 * s * s - lam * zeta) + 0.5 * s * s * iu * iu +
                           lam * (p * lp / (lp - iu) + (1 - p) * lm / (lm + iu) - 1.0)));
    };
    const double umax = 40 / (s * std::sqrt(D));
    double V2, P2;
    fourier(g, phi, umax, &V, &P);
    fourier(g, phi, 1.5 * umax, &V2, &P2);
    std::printf("KOU1D Gap: V %.10g P %.10g price %.7f (1.5 times the range: %.7f)\n", V, P,
                g.price(V, P), g.price(V2, P2));
    return 0;
  }
  if (which == "merton") {
    // MER1D defaults: sigma 0.2, R 10% annual, lambda 0.1, jump log-size
    // mean 0 and variance 0.16.
    g.r = std::log(1.1);
    const double s = 0.2, lam = 0.1, m = 0, d = 0.4, D = g.T / g.N;
    const double kbar = std::exp(m + 0.5 * d * d) - 1;
    const auto phi = [=](C u) {
      const C iu = C(0, 1) * u;
      return std::exp(D * (iu * (-0.5 * s * s - lam * kbar) + 0.5 * s * s * iu * iu +
                           lam * (std::exp(iu * m + 0.5 * d * d * iu * iu) - 1.0)));
    };
    fourier(g, phi, 40 / (s * std::sqrt(D)), &V, &P);
    std::printf("MER1D Gap: V %.10g P %.10g price %.7f\n", V, P, g.price(V, P));
    return 0;
  }
  if (which == "nig") {
    // NIG1D defaults: sigma 0.12, theta -0.33, kappa 0.16, R 10% annual.
    g.r = std::log(1.1);
    const double s = 0.12, th = -0.33, ka = 0.16, D = g.T / g.N;
    const double al = std::sqrt(s * s / ka + th * th) / (s * s), be = th / (s * s);
    const double de = s / std::sqrt(ka) * D, ga = std::sqrt(al * al - be * be);
    const double omega = (std::sqrt(1 - 2 * th * ka - s * s * ka) - 1) / ka, mu = omega * D;
    const auto f = [=](double x) {
      const double z = std::sqrt(de * de + (x - mu) * (x - mu));
      return al * de / M_PI * std::exp(de * ga + be * (x - mu)) * std::cyl_bessel_k(1.0, al * z) /
             z;
    };
    const double k = std::log(g.alpha), Fp = g.S * std::exp(-g.q * D) * std::exp(g.r * D);
    const double kp = std::log(g.K / Fp);
    // The density's tail beyond -8 is below e^(-8 (alpha + beta)) ~ 1e-28.
    double res[2][2];
    for (int r = 0; r < 2; r++) {
      const int panels = r ? 40000 : 20000;
      res[r][0] = integrate(f, -8, k, panels);
      res[r][1] =
          std::exp(-2 * g.r * D) *
          integrate([&](double x) { return (g.K - Fp * std::exp(x)) * f(x); }, -8, kp, panels);
    }
    // Check: the density integrates to 1 and e^X to 1.
    const double one = integrate(f, -8, 8, 400000),
                 mean = integrate([&](double x) { return std::exp(x) * f(x); }, -8, 8, 400000);
    P = res[1][0];
    V = res[1][1];
    std::printf(
        "NIG1D Gap: V %.10g P %.10g price %.7f (half the panels: %.7f); mass %.10f, E[e^X] %.10f\n",
        V, P, g.price(V, P), g.price(res[0][1], res[0][0]), one, mean);
    return 0;
  }
  std::fprintf(stderr, "usage: %s kou|nig|merton\n", argv[0]);
  return 2;
}
