// Reference values of counterparty-risk adjustments computed by finite
// differences in one dimension, independent of the library (the accuracy
// table's references, docs/accuracy-references.txt).
//
//   branching N
//       BS1D_DEFAULT "CVA": the value at the spot of the solution of
//         u_t + (r - s^2/2) u_x + s^2/2 u_xx + beta (F(u) - u) = 0,
//         u(T, x) = 1 for e^x <= K and -1 above,
//       F(u) = 0.0589 + 0.5 u + 0.8164 u^2 - 0.4043 u^4 (the polynomial whose
//       branching particles the model's method simulates, without
//       discounting), x = ln S. Crank-Nicolson in x on N nodes over eight
//       standard deviations (the first four steps implicit, for the jump
//       of the terminal value), the reaction by a Runge-Kutta step in a
//       Strang splitting; N and 2N steps show the convergence.
//   geometric call|put N
//       BSND_DEFAULT CVA_CallGeomAmer_nd and CVA_PutGeomAmer_nd: the
//       geometric mean of the three independent assets is one Black-Scholes
//       asset (volatility 0.2/sqrt 3, dividend yield (0.04 - 0.04/3)/2, rate
//       ln 1.05). The CVA of the American option whose holder exercises at
//       tau is (1 - R) E[e^(-r tau) g(tau) (1 - e^(-lambda tau))] = (1 - R)
//       (u - w): u the American value, w the value of the same stopping rule
//       discounted at r + lambda (the same equation at rate r + lambda, set
//       to the payoff wherever u exercises). Fully implicit steps with the
//       exercise by projection, N nodes and N steps; N and 2N extrapolated
//       (first order).
//   geometric_held call|put N D
//       The same options when the exposure of each of the D dates of the
//       method's grid counts the option as still held (every path
//       contributes, whatever an earlier exercise decided):
//       (1 - R) sum_i (e^(-lambda t_(i-1)) - e^(-lambda t_i)) E[e^(-r t_i)
//       u(t_i, G_t_i)], u the Bermudan value on the D dates (or the American
//       one), integrated against the law of G_t_i on the nodes; N and 2N
//       nodes (steps a multiple of D), extrapolated.
// Build: g++ -O2 -std=c++20 tools/references/cva_references.cpp -o /tmp/cva_references
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Solves a tridiagonal system (sub a, diagonal b, super c) in place of d.
void thomas(std::vector<double> a, std::vector<double> b, std::vector<double> c,
            std::vector<double> &d) {
  const size_t n = d.size();
  for (size_t i = 1; i < n; i++) {
    const double m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    d[i] -= m * d[i - 1];
  }
  d[n - 1] /= b[n - 1];
  for (size_t i = n - 1; i-- > 0;) d[i] = (d[i] - c[i] * d[i + 1]) / b[i];
}

double branching(int N) {
  // BS1D_DEFAULT defaults: S0 100, r 0.05, sigma 0.2, beta 0.03; CVA
  // maturity 1, strike 100.
  const double S0 = 100, K = 100, T = 1, r = 0.05, s = 0.2, beta = 0.03;
  const auto F = [](double u) {
    return 0.0589 + 0.5 * u + 0.8164 * u * u - 0.4043 * u * u * u * u;
  };
  const auto react = [&](double u, double h) {  // u' = beta (F(u) - u) over h (RK4)
    const auto f = [&](double v) { return beta * (F(v) - v); };
    const double k1 = f(u), k2 = f(u + 0.5 * h * k1), k3 = f(u + 0.5 * h * k2), k4 = f(u + h * k3);
    return u + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  };
  const double w = 8 * s * std::sqrt(T), xk = std::log(K);
  // Grid with the strike midway between two nodes (the terminal jump).
  const double h = 2 * w / N, x0 = xk - w + 0.5 * h;
  const int M = N;
  const double dt = T / M, mu = r - 0.5 * s * s;
  std::vector<double> x(N), u(N);
  for (int i = 0; i < N; i++) {
    x[i] = x0 + i * h;
    u[i] = std::exp(x[i]) <= K ? 1.0 : -1.0;
  }
  const double al = 0.5 * s * s / (h * h) - 0.5 * mu / h, ga = 0.5 * s * s / (h * h) + 0.5 * mu / h;
  const double be = -s * s / (h * h);
  for (int m = 0; m < M; m++) {
    const double th = m < 4 ? 1.0 : 0.5;  // four implicit steps first
    for (auto &v : u) v = react(v, 0.5 * dt);
    std::vector<double> a(N, 0), b(N, 1), c(N, 0), d(N);
    for (int i = 0; i < N; i++) {
      if (i == 0 || i == N - 1) {
        d[i] = u[i];  // far from the strike the diffusion leaves u flat
        continue;
      }
      a[i] = -th * dt * al;
      b[i] = 1 - th * dt * be;
      c[i] = -th * dt * ga;
      d[i] = u[i] + (1 - th) * dt * (al * u[i - 1] + be * u[i] + ga * u[i + 1]);
    }
    thomas(a, b, c, d);
    u = d;
    for (auto &v : u) v = react(v, 0.5 * dt);
  }
  // Value at the spot: interpolation between the nodes around ln S0.
  const double xs = std::log(S0);
  const int i = int((xs - x0) / h);
  const double t = (xs - x[i]) / h;
  return (1 - t) * u[i] + t * u[i + 1];
}

// American value u and the companion w of the geometric-mean option.
void geometric(bool call, int N, double *uu, double *ww) {
  const double S0 = 100, K = 100, T = 1, r = std::log(1.05), sig = 0.2 / std::sqrt(3.0);
  const double q = 0.5 * (0.04 - sig * sig), lam = 0.03;
  const double w = 8 * sig * std::sqrt(T), xs = std::log(S0);
  const double h = 2 * w / N, x0 = xs - w;
  const int M = N;
  const double dt = T / M, mu = r - q - 0.5 * sig * sig;
  std::vector<double> x(N + 1), g(N + 1), u, v;
  for (int i = 0; i <= N; i++) {
    x[i] = x0 + i * h;
    g[i] = std::max(call ? std::exp(x[i]) - K : K - std::exp(x[i]), 0.0);
  }
  u = g;
  v = g;
  const double al = 0.5 * sig * sig / (h * h) - 0.5 * mu / h;
  const double ga = 0.5 * sig * sig / (h * h) + 0.5 * mu / h, be = -sig * sig / (h * h);
  for (int m = 0; m < M; m++) {
    for (int pass = 0; pass < 2; pass++) {
      const double rate = pass ? r + lam : r;
      std::vector<double> &f = pass ? v : u;
      std::vector<double> a(N + 1, 0), b(N + 1, 1), c(N + 1, 0), d = f;
      for (int i = 1; i < N; i++) {
        a[i] = -dt * al;
        b[i] = 1 - dt * (be - rate);
        c[i] = -dt * ga;
      }
      // Boundaries: the payoff (deep in the money it is exercised; far out
      // of the money the value is 0).
      d[0] = g[0];
      d[N] = g[N];
      thomas(a, b, c, d);
      f = d;
    }
    for (int i = 0; i <= N; i++)
      if (u[i] <= g[i]) {
        u[i] = g[i];
        v[i] = g[i];
      }
  }
  *uu = u[N / 2];
  *ww = v[N / 2];
}

// The CVA of the geometric-mean option whose exposure at each of D dates
// t_i = i T/D counts the option as still held, whatever an earlier exercise
// decided: (1 - R) sum_i (e^(-lambda t_(i-1)) - e^(-lambda t_i))
// E[e^(-r t_i) u(t_i, X_t_i)], u the option's value at t_i (exercise on the
// D dates only, or at every step when bermudan is false). The expectation
// integrates u against the normal law of X_t = ln G_t on the nodes.
double geometric_held(bool call, int N, int D, bool bermudan) {
  const double S0 = 100, K = 100, T = 1, r = std::log(1.05), sig = 0.2 / std::sqrt(3.0);
  const double q = 0.5 * (0.04 - sig * sig), lam = 0.03, R = 0.4;
  const double w = 8 * sig * std::sqrt(T), xs = std::log(S0);
  const double h = 2 * w / N, x0 = xs - w;
  const int M = N / D * D;  // steps, a multiple of D
  const double dt = T / M, mu = r - q - 0.5 * sig * sig;
  std::vector<double> x(N + 1), g(N + 1), u;
  for (int i = 0; i <= N; i++) {
    x[i] = x0 + i * h;
    g[i] = std::max(call ? std::exp(x[i]) - K : K - std::exp(x[i]), 0.0);
  }
  u = g;
  const double al = 0.5 * sig * sig / (h * h) - 0.5 * mu / h;
  const double ga = 0.5 * sig * sig / (h * h) + 0.5 * mu / h, be = -sig * sig / (h * h);
  const auto expect = [&](double t) {  // E[u(t, X_t)] by the trapezoidal rule
    const double m = xs + mu * t, sd = sig * std::sqrt(t);
    double s = 0;
    for (int i = 0; i <= N; i++) {
      const double z = (x[i] - m) / sd;
      s += (i == 0 || i == N ? 0.5 : 1.0) * u[i] * std::exp(-0.5 * z * z);
    }
    return s * h / (sd * std::sqrt(2 * M_PI));
  };
  double cva = 0;
  for (int m = M; m > 0; m--) {
    const double t = m * dt;
    if (m % (M / D) == 0) {  // a date: its exposure (u holds the value at t)
      const double t1 = t, t0 = t - T / D;
      cva += (std::exp(-lam * t0) - std::exp(-lam * t1)) * std::exp(-r * t) * expect(t);
    }
    std::vector<double> a(N + 1, 0), b(N + 1, 1), c(N + 1, 0), d = u;
    for (int i = 1; i < N; i++) {
      a[i] = -dt * al;
      b[i] = 1 - dt * (be - r);
      c[i] = -dt * ga;
    }
    d[0] = g[0];
    d[N] = g[N];
    thomas(a, b, c, d);
    u = d;
    const bool date = (m - 1) % (M / D) == 0 && m - 1 > 0;
    if (!bermudan || date)
      for (int i = 0; i <= N; i++) u[i] = std::max(u[i], g[i]);
  }
  return (1 - R) * cva;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  if (which == "branching" && argc == 3) {
    const int N = std::atoi(argv[2]);
    const double a = branching(N), b = branching(2 * N);
    std::printf("BS1D_DEFAULT CVA: %.7f at %d nodes and steps, %.7f at %d, extrapolated %.7f\n", a,
                N, b, 2 * N, b + (b - a) / 3);
    return 0;
  }
  if (which == "geometric" && argc == 4) {
    const bool call = std::string(argv[2]) == "call";
    const int N = std::atoi(argv[3]);
    double u1, w1, u2, w2;
    geometric(call, N, &u1, &w1);
    geometric(call, 2 * N, &u2, &w2);
    const double c1 = 0.6 * (u1 - w1), c2 = 0.6 * (u2 - w2);
    std::printf(
        "BSND_DEFAULT CVA_%sGeomAmer_nd: American %.7f / %.7f, CVA %.7f at %d nodes and "
        "steps, %.7f at %d, extrapolated %.7f (American %.7f)\n",
        call ? "Call" : "Put", u1, u2, c1, N, c2, 2 * N, 2 * c2 - c1, 2 * u2 - u1);
    return 0;
  }
  if (which == "geometric_held" && argc == 5) {
    const bool call = std::string(argv[2]) == "call";
    const int N = std::atoi(argv[3]), D = std::atoi(argv[4]);
    const double b1 = geometric_held(call, N, D, true), b2 = geometric_held(call, 2 * N, D, true);
    const double a1 = geometric_held(call, N, D, false), a2 = geometric_held(call, 2 * N, D, false);
    std::printf(
        "BSND_DEFAULT CVA_%sGeomAmer_nd, exposure of the option held at each of %d dates: "
        "Bermudan on those dates %.7f / %.7f at %d / %d nodes, extrapolated %.7f; "
        "American %.7f / %.7f, extrapolated %.7f\n",
        call ? "Call" : "Put", D, b1, b2, N, 2 * N, 2 * b2 - b1, a1, a2, 2 * a2 - a1);
    return 0;
  }
  std::fprintf(stderr,
               "usage: %s branching N | geometric call|put N | geometric_held call|put N D\n",
               argv[0]);
  return 2;
}
