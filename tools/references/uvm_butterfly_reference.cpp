// Reference price of the butterfly of the uncertain volatility model (UVM1D,
// "ButterflyEuro" at its defaults), independent of the library's Fourier
// cosine method: the lowest value over all volatility paths inside
// [smin, smax], the solution of the Black-Scholes-Barenblatt equation in
// y = ln(S / S0),
//   u_tau = (r - s^2/2) u_y + s^2/2 u_yy - r u,  s = smin where u_yy > u_y
//   (the value convex in the spot), smax elsewhere,
// from the payoff (S - K1)^+ + (S - K2)^+ - 2 (S - (K1 + K2)/2)^+, which is
// 0 far on both sides. Uniform grid of y in [-2, 2], Crank-Nicolson after
// four implicit half steps, policy iteration on the volatility at each step
// until the volatilities or the solution no longer change (at most 100
// sweeps, reported when reached), 0 at both ends.
// Build and run from the repository root:
//   g++ -O2 -std=c++20 tools/references/uvm_butterfly_reference.cpp -o /tmp/uvm_butterfly
//   /tmp/uvm_butterfly [y intervals] [time steps]
// (defaults 2000 and 1000; the model's spot 100, rate 10% a year compounded,
// r = ln 1.1, volatilities 0.2 and 0.3; the option's strikes 90 and 110 over
// a quarter of a year.)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Solves (I - theta dt L_s) u_new = (I + (1 - theta) dt L_s) u_old for the
// volatilities s of each node; L discretised by central differences.
void step(const std::vector<double> &old, const std::vector<double> &s, double dt, double theta,
          double h, double r, std::vector<double> *out) {
  const size_t n = old.size();
  std::vector<double> lo(n), di(n), up(n), rhs(n);
  for (size_t i = 1; i + 1 < n; i++) {
    const double a = 0.5 * s[i] * s[i] / (h * h), b = (r - 0.5 * s[i] * s[i]) / (2 * h);
    const double l = a - b, c = -2 * a - r, u = a + b;  // L u_i = l u_(i-1) + c u_i + u u_(i+1)
    const double Lold = l * old[i - 1] + c * old[i] + u * old[i + 1];
    lo[i] = -theta * dt * l;
    di[i] = 1 - theta * dt * c;
    up[i] = -theta * dt * u;
    rhs[i] = old[i] + (1 - theta) * dt * Lold;
  }
  di[0] = di[n - 1] = 1;
  rhs[0] = rhs[n - 1] = 0;
  // Thomas algorithm.
  for (size_t i = 1; i < n; i++) {
    const double m = lo[i] / di[i - 1];
    di[i] -= m * up[i - 1];
    rhs[i] -= m * rhs[i - 1];
  }
  (*out)[n - 1] = rhs[n - 1] / di[n - 1];
  for (size_t i = n - 1; i-- > 0;) (*out)[i] = (rhs[i] - up[i] * (*out)[i + 1]) / di[i];
}

}  // namespace

int main(int argc, char **argv) {
  const int m = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
  if (m < 10 || steps < 4) return 2;
  const double S0 = 100, K1 = 90, K2 = 110, T = 0.25, r = std::log(1.1), smin = 0.2, smax = 0.3;
  const double y0 = -2, y1 = 2, h = (y1 - y0) / m;
  std::vector<double> u(m + 1), s(m + 1, smax), next(m + 1);
  for (int i = 0; i <= m; i++) {
    const double S = S0 * std::exp(y0 + i * h), Km = 0.5 * (K1 + K2);
    u[i] = std::fmax(S - K1, 0) + std::fmax(S - K2, 0) - 2 * std::fmax(S - Km, 0);
  }
  u[0] = u[m] = 0;
  int capped = 0;
  const double dt = T / steps;
  for (int k = 0; k < steps + 2; k++) {
    // Four implicit half steps first (the kinks of the payoff), then
    // Crank-Nicolson: steps + 2 solves cover steps full steps.
    const bool half = k < 4;
    const double tau = half ? 0.5 * dt : dt, theta = half ? 1.0 : 0.5;
    for (int i = 1; i < m; i++) s[i] = (u[i + 1] - 2 * u[i] + u[i - 1]) / (h * h) > (u[i + 1] - u[i - 1]) / (2 * h) ? smin : smax;
    int it = 0;
    std::vector<double> last;
    for (; it < 100; it++) {
      step(u, s, tau, theta, h, r, &next);
      // A node whose convexity sits at 0 may flip between the two
      // volatilities without moving the solution: stop on a fixed solution.
      if (!last.empty()) {
        double change = 0;
        for (int i = 0; i <= m; i++) change = std::fmax(change, std::fabs(next[i] - last[i]));
        if (change < 1e-13) break;
      }
      last = next;
      bool same = true;
      for (int i = 1; i < m; i++) {
        const double g = (next[i + 1] - 2 * next[i] + next[i - 1]) / (h * h) -
                         (next[i + 1] - next[i - 1]) / (2 * h);
        const double want = g > 0 ? smin : smax;
        if (want != s[i]) s[i] = want, same = false;
      }
      if (same) break;
    }
    if (it == 100) capped++;
    u.swap(next);
  }
  const double pos = -y0 / h;
  const int i = static_cast<int>(pos);
  const double w = pos - i, value = (1 - w) * u[i] + w * u[i + 1];
  std::printf("UVM butterfly, %d y intervals, %d steps: %.7f%s\n", m, steps, value,
              capped ? " (policy iteration reached its cap)" : "");
  return 0;
}
