// Reference prices of European calls and puts under stochastic-volatility
// models whose characteristic function is exact, independent of the
// library's pricers (the accuracy table's references, docs/accuracy-references.txt):
//   stein        Stein-Stein (STEIN1D): Ornstein-Uhlenbeck volatility;
//   timeheston   Heston with piecewise-constant long-run variance, volatility
//                of variance and correlation read from the model's data file
//                (TIMEHES1D);
//   hesvasicek   Heston with a Vasicek short rate independent of the spot and
//                of the variance (HESVASICEK1D at its defaults, where every
//                correlation is 0);
//   hesvasicek2d Heston with two independent Gaussian rates fitted to flat
//                curves at their current levels (HESVASICEK2D at its
//                defaults, every correlation 0).
// The characteristic function of the log-price comes from its Riccati
// equations, integrated by the classical Runge-Kutta rule in the time to
// maturity (steps aligned with the intervals of constancy); the call is
// Lewis's single integral
//   C = D [F - sqrt(F K)/pi int_0^inf Re(exp(i u ln(F/K)) psi(u - i/2)) / (u^2 + 1/4) du],
// psi the characteristic function of ln(S_T/F), by Gauss-Legendre panels;
// the put by parity. With independent Gaussian rates the price is the
// expectation over the rate integrals of the price at those rates (their
// law is Gaussian: Gauss-Legendre panels on the normal density). Each case prints the price at two
// resolutions so that the quadrature's error shows.
// Build and run from the repository root:
//   g++ -O2 -std=c++20 tools/references/sv_fourier_references.cpp -o /tmp/sv_fourier
//   /tmp/sv_fourier heston|stein|timeheston FILE|hesvasicek|hesvasicek2d
// ("heston" checks the integration against HES1D's closed form.)
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "gauss_legendre_rule.h"

using C = std::complex<double>;
using Chf = std::function<C(C)>;  // psi(u) = E[exp(i u ln(S_T / F))]

namespace {

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on the recurrence).
// Nodes and weights of the standard normal law: Gauss-Legendre panels on
// [-10, 10] times the density.
void normal_rule(int panels, std::vector<double> &x, std::vector<double> &w) {
  std::vector<double> gx, gw;
  gauss_legendre(16, gx, gw);
  x.clear();
  w.clear();
  const double h = 20.0 / panels;
  for (int p = 0; p < panels; p++)
    for (int i = 0; i < 16; i++) {
      const double v = -10 + h * (p + 0.5 + 0.5 * gx[i]);
      x.push_back(v);
      w.push_back(0.5 * h * gw[i] * std::exp(-0.5 * v * v) / std::sqrt(2 * M_PI));
    }
}

// Lewis's call on a forward F with discount D. The values psi(u - i/2) on
// the quadrature nodes are computed once per case and reused for every F.
struct Lewis {
  std::vector<double> u, w;
  std::vector<C> psi;
  Lewis(const Chf &chf, double umax, int panels, int order = 16) {
    std::vector<double> x, wx;
    gauss_legendre(order, x, wx);
    const double h = umax / panels;
    for (int p = 0; p < panels; p++)
      for (int i = 0; i < order; i++) {
        const double v = h * (p + 0.5 + 0.5 * x[i]);
        u.push_back(v);
        w.push_back(0.5 * h * wx[i]);
        psi.push_back(chf(C(v, -0.5)));
      }
  }
  double call(double F, double K, double D) const {
    const double k = std::log(F / K);
    double s = 0;
    for (size_t j = 0; j < u.size(); j++)
      s += w[j] * (std::exp(C(0, u[j] * k)) * psi[j]).real() / (u[j] * u[j] + 0.25);
    return D * (F - std::sqrt(F * K) / M_PI * s);
  }
};

// Heston Riccati coefficients with piecewise-constant theta, xi, rho on
// calendar intervals [i dt, (i+1) dt): psi(u) = exp(A + B v0) for
// ln(S_T/F) (no drift term: the forward carries the rates).
struct Piece {
  double theta, xi, rho;
};
C heston_psi(C u, double v0, double kappa, double T, double width, const std::vector<Piece> &pc,
             int steps_per_piece) {
  const C phi = C(0, 1) * u;
  C A = 0, B = 0;
  const int n = int(pc.size());
  // Integrate in the time to maturity tau from 0 (calendar T) to T
  // (calendar 0): the last calendar interval first.
  double tau = 0;
  for (int i = n - 1; i >= 0; i--) {
    const double start = i * width, end = (i == n - 1) ? T : (i + 1) * width;
    const double len = end - start;
    if (len <= 0) continue;
    const Piece &p = pc[i];
    const auto f = [&](C b, C *dA, C *dB) {
      *dB = 0.5 * (phi * phi - phi) + (p.rho * p.xi * phi - kappa) * b + 0.5 * p.xi * p.xi * b * b;
      *dA = kappa * p.theta * b;
    };
    const int m = steps_per_piece;
    const double h = len / m;
    for (int s = 0; s < m; s++) {
      C a1, b1, a2, b2, a3, b3, a4, b4;
      f(B, &a1, &b1);
      f(B + 0.5 * h * b1, &a2, &b2);
      f(B + 0.5 * h * b2, &a3, &b3);
      f(B + h * b3, &a4, &b4);
      A += h / 6 * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
      B += h / 6 * (b1 + 2.0 * b2 + 2.0 * b3 + b4);
    }
    tau += len;
  }
  return std::exp(A + B * v0);
}

// Stein-Stein: d sigma = kappa (theta - sigma) dt + nu dW1, the stock's
// noise correlated rho with W1; psi(u) = exp(A + B sigma0 + C sigma0^2) for
// ln(S_T/F), the Riccati system in the time to maturity:
//   C' = (phi^2 - phi)/2 - 2 kappa C + 2 nu^2 C^2 + 2 rho nu phi C,
//   B' = 2 kappa theta C - kappa B + 2 nu^2 B C + rho nu phi B,
//   A' = kappa theta B + nu^2 B^2/2 + nu^2 C.
C stein_psi(C u, double s0, double kappa, double theta, double nu, double rho, double T,
            int steps) {
  const C phi = C(0, 1) * u;
  const auto f = [&](const C y[3], C d[3]) {
    d[2] = 0.5 * (phi * phi - phi) - 2.0 * kappa * y[2] + 2.0 * nu * nu * y[2] * y[2] +
           2.0 * rho * nu * phi * y[2];
    d[1] = 2.0 * kappa * theta * y[2] - kappa * y[1] + 2.0 * nu * nu * y[1] * y[2] +
           rho * nu * phi * y[1];
    d[0] = kappa * theta * y[1] + 0.5 * nu * nu * y[1] * y[1] + nu * nu * y[2];
  };
  C y[3] = {0.0, 0.0, 0.0};
  const double h = T / steps;
  for (int s = 0; s < steps; s++) {
    C k1[3], k2[3], k3[3], k4[3], t[3];
    f(y, k1);
    for (int i = 0; i < 3; i++) t[i] = y[i] + 0.5 * h * k1[i];
    f(t, k2);
    for (int i = 0; i < 3; i++) t[i] = y[i] + 0.5 * h * k2[i];
    f(t, k3);
    for (int i = 0; i < 3; i++) t[i] = y[i] + h * k3[i];
    f(t, k4);
    for (int i = 0; i < 3; i++) y[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  }
  return std::exp(y[0] + y[1] * s0 + y[2] * s0 * s0);
}

// Variance of int_0^T x dt for dx = -a x dt + s dW, x(0) = 0.
double ou_integral_variance(double a, double s, double T) {
  const double e = std::exp(-a * T);
  return s * s / (a * a) * (T - 2 * (1 - e) / a + (1 - e * e) / (2 * a));
}

void report(const char *what, double call1, double call2, double fwd_minus_strike) {
  std::printf("%s: call %.7f (coarse %.7f), put %.7f (call - put = %.7f)\n", what, call2, call1,
              call2 - fwd_minus_strike, fwd_minus_strike);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s heston|stein|timeheston FILE|hesvasicek|hesvasicek2d\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  if (which == "stein") {
    // STEIN1D defaults: S0 = K = 100, T = 1, R = 10% annual, sigma0 = theta
    // = 0.01, kappa 2, nu 0.2, rho 0.5.
    const double S0 = 100, K = 100, T = 1, r = std::log(1.1);
    const double F = S0 * std::exp(r * T), D = std::exp(-r * T);
    double c[2];
    for (int res = 0; res < 2; res++) {
      const int steps = res ? 800 : 200;
      Lewis L([&](C u) { return stein_psi(u, 0.01, 2.0, 0.01, 0.2, 0.5, T, steps); },
              res ? 2000.0 : 1000.0, res ? 4000 : 1000);
      c[res] = L.call(F, K, D);
    }
    report("STEIN1D", c[0], c[1], S0 - K * D);
    return 0;
  }
  if (which == "heston") {
    // Check of the Riccati integration against HES1D's closed form at its
    // defaults (CF_Call_Heston 9.658413, CF_Put_Heston 0.567504): S0 = K =
    // 100, T = 1, R = 10% annual, v0 = theta = 0.01, kappa 2, xi 0.2, rho 0.5.
    const double S0 = 100, K = 100, T = 1, r = std::log(1.1);
    const std::vector<Piece> pc = {{0.01, 0.2, 0.5}};
    const double F = S0 * std::exp(r * T), D = std::exp(-r * T);
    double c[2];
    for (int res = 0; res < 2; res++) {
      Lewis L([&](C u) { return heston_psi(u, 0.01, 2.0, T, T, pc, res ? 400 : 100); },
              res ? 800.0 : 400.0, res ? 1600 : 400);
      c[res] = L.call(F, K, D);
    }
    report("HES1D", c[0], c[1], S0 - K * D);
    return 0;
  }
  if (which == "timeheston") {
    if (argc < 3) return 2;
    // TIMEHES1D defaults: S0 = K = 100, T = 1, R = 5% annual, v0 0.04,
    // kappa 3, intervals of 0.25: floor(T / 0.25) = 4 rows of the file.
    const double S0 = 100, K = 100, T = 1, r = std::log(1.05), v0 = 0.04, kappa = 3, width = 0.25;
    std::vector<Piece> pc;
    FILE *f = std::fopen(argv[2], "r");
    if (!f) return 2;
    char line[256];
    const int n = int(std::floor(T / width + 1e-12));
    while (std::fgets(line, sizeof line, f) && int(pc.size()) < n) {
      if (line[0] == '#' || line[0] == '%') continue;
      Piece p;
      if (std::sscanf(line, "%lf %lf %lf", &p.theta, &p.xi, &p.rho) == 3) pc.push_back(p);
    }
    std::fclose(f);
    if (int(pc.size()) < n) return 2;
    // The last partial interval, if any, is ignored by the model: its
    // parameters are those of the last whole one (T is a multiple here).
    const double F = S0 * std::exp(r * T), D = std::exp(-r * T);
    double c[2];
    for (int res = 0; res < 2; res++) {
      Lewis L([&](C u) { return heston_psi(u, v0, kappa, T, width, pc, res ? 400 : 100); },
              res ? 400.0 : 200.0, res ? 800 : 200);
      c[res] = L.call(F, K, D);
    }
    report("TIMEHES1D", c[0], c[1], S0 - K * D);
    return 0;
  }
  if (which == "hesvasicek") {
    // HESVASICEK1D defaults: S0 = K = 100, T = 1, q = 0, r0 = b = 0.04, a = 1,
    // sigma_r = 0.3, V0 = theta = 0.2, kappa 2, gamma 0.3, correlations 0.
    const double S0 = 100, K = 100, T = 1, q = 0;
    const double r0 = 0.04, a = 1, b = 0.04, sr = 0.3;
    const std::vector<Piece> pc = {{0.2, 0.3, 0.0}};
    // R = int r dt is Gaussian: mean b T + (r0 - b)(1 - e^{-aT})/a.
    const double mR = b * T + (r0 - b) * (1 - std::exp(-a * T)) / a;
    const double vR = ou_integral_variance(a, sr, T);
    double c[2], P = 0;
    for (int res = 0; res < 2; res++) {
      Lewis L([&](C u) { return heston_psi(u, 0.2, 2.0, T, T, pc, res ? 400 : 100); },
              res ? 200.0 : 100.0, res ? 400 : 100);
      std::vector<double> x, w;
      normal_rule(res ? 16 : 8, x, w);
      double s = 0;
      P = 0;
      for (size_t i = 0; i < x.size(); i++) {
        const double R = mR + std::sqrt(vR) * x[i];
        s += w[i] * L.call(S0 * std::exp(R - q * T), K, std::exp(-R));
        P += w[i] * std::exp(-R);
      }
      c[res] = s;
    }
    std::printf("zero-coupon bond %.7f\n", P);
    report("HESVASICEK1D", c[0], c[1], S0 * std::exp(-q * T) - K * P);
    return 0;
  }
  if (which == "hesvasicek2d") {
    // HESVASICEK2D defaults: S0 = K = 100, T = 1; V0 0.2, r0 0.04, q0 0.03;
    // speeds (2, 1, 1); theta 0.2; sigmas (0.3, 0.3, 0.3); correlations 0.
    // The two rates are Hull-White processes fitted to flat curves at r0
    // and q0: their integrals are Gaussian with E[exp(-R)] = exp(-y T).
    const double S0 = 100, K = 100, T = 1, r0 = 0.04, q0 = 0.03;
    const std::vector<Piece> pc = {{0.2, 0.3, 0.0}};
    const double vd = ou_integral_variance(1.0, 0.3, T), vf = ou_integral_variance(1.0, 0.3, T);
    const double md = r0 * T + 0.5 * vd, mf = q0 * T + 0.5 * vf;
    double c[2];
    for (int res = 0; res < 2; res++) {
      Lewis L([&](C u) { return heston_psi(u, 0.2, 2.0, T, T, pc, res ? 400 : 100); },
              res ? 200.0 : 100.0, res ? 400 : 100);
      std::vector<double> x, w;
      normal_rule(res ? 8 : 4, x, w);
      double s = 0;
      for (size_t i = 0; i < x.size(); i++)
        for (size_t j = 0; j < x.size(); j++) {
          const double Rd = md + std::sqrt(vd) * x[i], Rf = mf + std::sqrt(vf) * x[j];
          s += w[i] * w[j] * L.call(S0 * std::exp(Rd - Rf), K, std::exp(-Rd));
        }
      c[res] = s;
    }
    report("HESVASICEK2D", c[0], c[1], S0 * std::exp(-q0 * T) - K * std::exp(-r0 * T));
    return 0;
  }
  std::fprintf(stderr, "unknown case %s\n", which.c_str());
  return 2;
}
