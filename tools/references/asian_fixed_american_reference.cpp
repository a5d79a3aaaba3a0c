// Reference values of the American fixed-strike Asian options under
// Black-Scholes (BS1D defaults), independent of the library (the accuracy
// table's references, docs/accuracy-references.txt).
//
// The state is the spot S and the average A_t = (1/t) int_0^t S du since
// today; exercise at t pays (A_t - K)^+ (call) or (K - A_t)^+ (put). The
// value V(S, A, t) solves
//   V_t + r S V_S + sigma^2 S^2/2 V_SS + (S - A)/t V_A - r V = 0,
// V >= payoff, and the price is V(S0, S0, 0+). Each time step (backwards)
// splits into: the transport of the average, exact for the frozen spot
// (the value at A is the value at S + (A - S) t/(t + dt) of the later
// date, interpolated by cubic Lagrange polynomials in A); an implicit
// Crank-Nicolson step in x = ln S on every line of A; and the exercise by
// projection. The time grid is graded quadratically towards t = 0, where
// the transport is stiff. Sizes N (nodes in x and in A, and steps) and 2N
// show the convergence (first order in the steps: the two are
// extrapolated). "european" drops the exercise: a check against the
// European fixed-strike references.
// Build: g++ -O2 -std=c++20 tools/references/asian_fixed_american_reference.cpp -o /tmp/asian_fixed
//   /tmp/asian_fixed call|put N [european]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double solve(bool call, int N, bool american) {
  // BS1D defaults: S0 100, sigma 0.2, R 10% annual, no dividend; strike
  // 100, maturity 1.
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), s = 0.2;
  const int Nx = N, Na = N, M = N;
  const double w = 6 * s * std::sqrt(T);
  const double x0 = std::log(S0) - w, hx = 2 * w / (Nx - 1);
  // The average stays between the extremes of the path: the same range.
  const double a0 = S0 * std::exp(-w), a1 = S0 * std::exp(w), ha = (a1 - a0) / (Na - 1);
  std::vector<double> S(Nx), A(Na);
  for (int i = 0; i < Nx; i++) S[i] = std::exp(x0 + i * hx);
  for (int j = 0; j < Na; j++) A[j] = a0 + j * ha;
  const auto pay = [&](double a) { return std::max(call ? a - K : K - a, 0.0); };
  std::vector<double> V(size_t(Nx) * Na), W(V.size());
  const auto at = [&](int i, int j) -> size_t { return size_t(i) * Na + j; };
  for (int i = 0; i < Nx; i++)
    for (int j = 0; j < Na; j++) V[at(i, j)] = pay(A[j]);
  const auto time = [&](int m) { return T * double(m) * m / (double(M) * M); };
  std::vector<double> a(Nx), b(Nx), c(Nx), d(Nx), u(Nx);
  const double mu = r - 0.5 * s * s, D = 0.5 * s * s / (hx * hx);
  for (int m = M - 1; m >= 0; m--) {
    const double t = time(m), t1 = time(m + 1), dt = t1 - t;
    // Transport: V(S, A, t) <- V(S, S + (A - S) t/t1, t1).
    const double f = t / t1;
    for (int i = 0; i < Nx; i++)
      for (int j = 0; j < Na; j++) {
        double ap = S[i] + (A[j] - S[i]) * f;
        ap = std::min(std::max(ap, a0), a1);
        double q = (ap - a0) / ha;
        int k = std::min(std::max(int(q) - 1, 0), Na - 4);
        const double y = q - k;  // in [0, 3]: cubic through k .. k+3
        const double l0 = -(y - 1) * (y - 2) * (y - 3) / 6, l1 = y * (y - 2) * (y - 3) / 2;
        const double l2 = -y * (y - 1) * (y - 3) / 2, l3 = y * (y - 1) * (y - 2) / 6;
        W[at(i, j)] =
            l0 * V[at(i, k)] + l1 * V[at(i, k + 1)] + l2 * V[at(i, k + 2)] + l3 * V[at(i, k + 3)];
      }
    // Crank-Nicolson in x on every line of A (the first steps implicit);
    // the end nodes keep their transported values.
    const double th = m > M - 5 ? 1.0 : 0.5;
    for (int j = 0; j < Na; j++) {
      for (int i = 0; i < Nx; i++) u[i] = W[at(i, j)];
      for (int i = 0; i < Nx; i++) {
        if (i == 0 || i == Nx - 1) {
          a[i] = c[i] = 0;
          b[i] = 1 + dt * r;
          d[i] = u[i];
          continue;
        }
        const double lo = D - 0.5 * mu / hx, up = D + 0.5 * mu / hx, mid = -2 * D - r;
        a[i] = -th * dt * lo;
        c[i] = -th * dt * up;
        b[i] = 1 - th * dt * mid;
        d[i] = u[i] + (1 - th) * dt * (lo * u[i - 1] + mid * u[i] + up * u[i + 1]);
      }
      for (int i = 1; i < Nx; i++) {
        const double g = a[i] / b[i - 1];
        b[i] -= g * c[i - 1];
        d[i] -= g * d[i - 1];
      }
      u[Nx - 1] = d[Nx - 1] / b[Nx - 1];
      for (int i = Nx - 2; i >= 0; i--) u[i] = (d[i] - c[i] * u[i + 1]) / b[i];
      for (int i = 0; i < Nx; i++) V[at(i, j)] = u[i];
    }
    if (american && m > 0)
      for (int i = 0; i < Nx; i++)
        for (int j = 0; j < Na; j++) V[at(i, j)] = std::max(V[at(i, j)], pay(A[j]));
  }
  // Today A = S = S0: bilinear interpolation.
  const double qx = (std::log(S0) - x0) / hx, qa = (S0 - a0) / ha;
  const int i = int(qx), j = int(qa);
  const double fx = qx - i, fa = qa - j;
  return (1 - fx) * ((1 - fa) * V[at(i, j)] + fa * V[at(i, j + 1)]) +
         fx * ((1 - fa) * V[at(i + 1, j)] + fa * V[at(i + 1, j + 1)]);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s call|put N [european]\n", argv[0]);
    return 2;
  }
  const bool call = std::string(argv[1]) == "call";
  const int N = std::atoi(argv[2]);
  const bool american = !(argc > 3 && std::string(argv[3]) == "european");
  const double v1 = solve(call, N, american), v2 = solve(call, 2 * N, american);
  std::printf("BS1D Asian%sFixed%s: %.7f at %d nodes and steps, %.7f at %d, extrapolated %.7f\n",
              call ? "Call" : "Put", american ? "Amer" : "Euro", v1, N, v2, 2 * N, 2 * v2 - v1);
  return 0;
}
