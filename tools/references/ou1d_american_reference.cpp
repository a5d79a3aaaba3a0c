// Reference value of the American put under the Ornstein-Uhlenbeck energy
// model (OU1D) at its defaults, independent of the library (the accuracy
// table's references, docs/accuracy-references.txt).
//
// ln S_t = ln f(t) + X_t, f(t) = a1 + a2 sin(a3 t), dX = -kappa X dt + sigma
// dW, X_0 = ln S0 - ln f(0); the put pays (K - S_t)^+ when exercised, values
// discounted at r. The value V(t, X) solves
//   V_t - kappa X V_X + sigma^2/2 V_XX - r V = 0
// with V >= (K - f(t) e^X)^+; fully implicit steps in X on a uniform grid
// of N nodes over ten stationary standard deviations, the exercise by
// projection after each step (the continuous American put); N and 2N nodes
// and steps extrapolated to first order. With "bermudan M" the exercise is
// allowed on M equally spaced dates only (the exercise dates of the group's
// Bermudan method), a check of what that method computes.
// Build: g++ -O2 -std=c++20 tools/references/ou1d_american_reference.cpp -o /tmp/ou1d_american
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double solve(int N, int dates) {
  // OU1D defaults: S0 100, R 10% annual, kappa 0.301, sigma 0.334, a1 100,
  // a2 1, a3 1; PutAmer strike 100, maturity 1.
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), k = 0.301, s = 0.334;
  const double a1 = 100, a2 = 1, a3 = 1;
  const auto f = [&](double t) { return a1 + a2 * std::sin(a3 * t); };
  const double X0 = std::log(S0) - std::log(f(0)), sd = s / std::sqrt(2 * k);
  const double lo = -10 * sd, hi = 10 * sd, h = (hi - lo) / (N - 1);
  const int M = N;  // time steps
  const double dt = T / M;
  std::vector<double> x(N), V(N), a(N), b(N), c(N), d(N);
  for (int i = 0; i < N; i++) {
    x[i] = lo + i * h;
    V[i] = std::max(K - f(T) * std::exp(x[i]), 0.0);
  }
  for (int m = M - 1; m >= 0; m--) {
    const double t = m * dt;
    for (int i = 0; i < N; i++) {
      d[i] = V[i];
      if (i == 0 || i == N - 1) {
        a[i] = c[i] = 0;
        b[i] = 1;
        continue;
      }
      const double drift = -k * x[i], diff = 0.5 * s * s / (h * h);
      // Upwind-free central differences: the drift is small against the
      // diffusion on this grid (|kappa x| h < sigma^2).
      a[i] = -dt * (diff - 0.5 * drift / h);
      c[i] = -dt * (diff + 0.5 * drift / h);
      b[i] = 1 + dt * (2 * diff + r);
    }
    // Boundaries: far below the put is exercised (its payoff), far above it
    // is worth nothing.
    d[0] = std::max(K - f(t) * std::exp(x[0]), 0.0);
    d[N - 1] = 0;
    for (int i = 1; i < N; i++) {
      const double mlt = a[i] / b[i - 1];
      b[i] -= mlt * c[i - 1];
      d[i] -= mlt * d[i - 1];
    }
    V[N - 1] = d[N - 1] / b[N - 1];
    for (int i = N - 2; i >= 0; i--) V[i] = (d[i] - c[i] * V[i + 1]) / b[i];
    // Exercise at t: always for the American put, on the dates t = j T/dates
    // (j >= 1) for the Bermudan one.
    const bool date = dates == 0 || (m > 0 && (m * (long)dates) % M == 0);
    if (date)
      for (int i = 0; i < N; i++) V[i] = std::max(V[i], std::max(K - f(t) * std::exp(x[i]), 0.0));
  }
  const int i = int((X0 - lo) / h);
  const double w = (X0 - x[i]) / h;
  return (1 - w) * V[i] + w * V[i + 1];
}

}  // namespace

int main(int argc, char **argv) {
  const std::string which = argc > 1 ? argv[1] : "american";
  const int N = argc > 2 ? std::atoi(argv[2]) : 2000;
  int dates = 0;
  if (which == "bermudan") dates = argc > 3 ? std::atoi(argv[3]) : 100;
  if (N < 10 || (which != "american" && which != "bermudan")) {
    std::fprintf(stderr, "usage: %s american N | bermudan N DATES\n", argv[0]);
    return 2;
  }
  const double v1 = solve(N, dates), v2 = solve(2 * N, dates);
  std::printf("OU1D PutAmer (%s): %.7f at %d nodes and steps, %.7f at %d, extrapolated %.7f\n",
              dates ? "Bermudan" : "American", v1, N, v2, 2 * N, 2 * v2 - v1);
  return 0;
}
