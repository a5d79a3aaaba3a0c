// Reference values of the American floating-strike Asian options under
// Black-Scholes (BS1D defaults), independent of the library (the accuracy
// table's references, docs/accuracy-references.txt).
//
// With A_t = (1/t) int_0^t S du the average since today, the value is
// homogeneous of degree one in (S, A): V = S w(y, t), y = A/S. Under the
// measure whose numeraire is the stock (no dividend), y follows
//   dy = ((1 - y)/t - r y) dt - sigma y dW,
// and w solves w_t + ((1 - y)/t - r y) w_y + sigma^2 y^2/2 w_yy = 0 with
// w >= g(y): the call (S - A)^+ gives g = (1 - y)^+, the put (A - S)^+
// gives g = (y - 1)^+. As t falls to 0 the drift pulls y to 1 (the average
// starts at the spot) and the price is S0 w(1, 0+). Fully implicit steps on
// a uniform grid in y over [0, 3] (central differences where the diffusion
// dominates, upwind elsewhere), on a time grid graded quadratically towards
// t = 0 where the drift is stiff, the exercise by projection; N and 2N
// nodes and steps, extrapolated to first order. "european" drops the
// exercise: a check against the European floating-strike references.
// Build: g++ -O2 -std=c++20 tools/references/asian_floating_american_reference.cpp -o
// /tmp/asian_floating
//   /tmp/asian_floating call|put N [european]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double solve(bool call, int N, bool american) {
  // BS1D defaults: S0 100, sigma 0.2, R 10% annual, no dividend; maturity 1.
  const double S0 = 100, T = 1, r = std::log(1.1), s = 0.2;
  const double ymax = 3, h = ymax / N;
  const int M = N;
  const auto g = [&](double y) { return std::max(call ? 1 - y : y - 1, 0.0); };
  const auto time = [&](int m) { return T * double(m) * m / (double(M) * M); };
  std::vector<double> w(N + 1), a(N + 1), b(N + 1), c(N + 1), d(N + 1);
  for (int i = 0; i <= N; i++) w[i] = g(i * h);
  for (int m = M - 1; m >= 1; m--) {
    const double t = time(m), dt = time(m + 1) - t;
    for (int i = 0; i <= N; i++) {
      const double y = i * h, mu = (1 - y) / t - r * y, D = 0.5 * s * s * y * y / (h * h);
      d[i] = w[i];
      if (i == N) {  // far boundary (A three times S): the call worthless, the put exercised
        a[i] = c[i] = 0;
        b[i] = 1;
        d[i] = call ? 0.0 : (american ? g(y) : w[i]);
        continue;
      }
      double lo = D, up = D;
      if (std::fabs(mu) / h <= 2 * D && i > 0) {
        lo -= 0.5 * mu / h;
        up += 0.5 * mu / h;
      } else if (mu >= 0) {
        up += mu / h;
      } else {
        lo += -mu / h;
      }
      if (i == 0) lo = 0;  // the flow enters at y = 0: no condition
      a[i] = -dt * lo;
      c[i] = -dt * up;
      b[i] = 1 + dt * (lo + up);
    }
    for (int i = 1; i <= N; i++) {
      const double f = a[i] / b[i - 1];
      b[i] -= f * c[i - 1];
      d[i] -= f * d[i - 1];
    }
    w[N] = d[N] / b[N];
    for (int i = N - 1; i >= 0; i--) w[i] = (d[i] - c[i] * w[i + 1]) / b[i];
    if (american)
      for (int i = 0; i <= N; i++) w[i] = std::max(w[i], g(i * h));
  }
  // y = 1 is the node N/3 when N is a multiple of 3.
  const double y1 = 1 / h;
  const int i = int(y1);
  const double f = y1 - i;
  return S0 * ((1 - f) * w[i] + f * w[std::min(i + 1, N)]);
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
  std::printf("BS1D Asian%sFloating%s: %.7f at %d nodes and steps, %.7f at %d, extrapolated %.7f\n",
              call ? "Call" : "Put", american ? "Amer" : "Euro", v1, N, v2, 2 * N, 2 * v2 - v1);
  return 0;
}
