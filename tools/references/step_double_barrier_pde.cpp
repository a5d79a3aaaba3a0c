// Reference prices of the American (and European) put knocked out by a
// double barrier that steps once (BS1D "TwoDoubleStepPutOutAmer" and
// "TwoDoubleStepPutOutEuro" at their defaults), independent of the library's
// lattice: the Black-Scholes equation in the log-price on a uniform grid
// between each period's barriers (value 0 on them, no rebate), Crank-Nicolson
// steps after four implicit half steps at the start of each period, the
// American one projected on the put's payoff after every step. At the date
// where the barriers step the later period's values are interpolated (cubic)
// onto the earlier period's grid, 0 outside its corridor. Grids of
// increasing size show the convergence.
//
// Usage: reference_step_double_barrier_pde [space points] [time steps a period]
// Defaults of the model (spot 100, volatility 0.2, 10% annual interest, no
// dividend) and of the option (strike 100, barriers 70 and 130 until 0.25,
// 75 and 125 until the maturity 0.5).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const double S0 = 100, K = 100, sigma = 0.2, r = std::log(1.1), T = 0.5, t1 = 0.25;

struct Period {
  double lo, hi, h;
  int J;
  double x(int j) const { return lo + j * h; }
};

// One theta step of the equation on the period's grid (Dirichlet 0 at both
// ends), theta 1 implicit, 0.5 Crank-Nicolson.
void step(const Period &p, std::vector<double> &V, double dt, double theta) {
  const double a = 0.5 * sigma * sigma / (p.h * p.h), b = (r - 0.5 * sigma * sigma) / (2 * p.h);
  const double lw = a - b, up = a + b, md = -2 * a - r;  // L V_j = lw V_j-1 + md V_j + up V_j+1
  const int J = p.J;
  std::vector<double> rhs(J + 1), cp(J + 1), dp(J + 1);
  for (int j = 1; j < J; j++)
    rhs[j] = V[j] + (1 - theta) * dt * (lw * V[j - 1] + md * V[j] + up * V[j + 1]);
  const double A = -theta * dt * lw, B = 1 - theta * dt * md, C = -theta * dt * up;
  cp[1] = C / B;
  dp[1] = rhs[1] / B;
  for (int j = 2; j < J; j++) {
    const double m = B - A * cp[j - 1];
    cp[j] = C / m;
    dp[j] = (rhs[j] - A * dp[j - 1]) / m;
  }
  V[J - 1] = dp[J - 1];
  for (int j = J - 2; j >= 1; j--) V[j] = dp[j] - cp[j] * V[j + 1];
  V[0] = V[J] = 0;
}

void solve_period(const Period &p, std::vector<double> &V, double length, int steps,
                  bool american) {
  const double dt = length / steps;
  auto project = [&]() {
    if (american)
      for (int j = 1; j < p.J; j++) V[j] = std::max(V[j], K - std::exp(p.x(j)));
  };
  for (int k = 0; k < 4; k++) {
    step(p, V, dt / 2, 1.0);
    project();
  }
  for (int n = 2; n < steps; n++) {
    step(p, V, dt, 0.5);
    project();
  }
}

double cubic(const Period &p, const std::vector<double> &V, double x) {
  if (x <= p.lo || x >= p.hi) return 0;
  const double pos = (x - p.lo) / p.h;
  int i = static_cast<int>(std::floor(pos));
  i = std::clamp(i, 1, p.J - 2);
  const double t = pos - i;
  return V[i - 1] * (-t * (t - 1) * (t - 2) / 6) + V[i] * ((t + 1) * (t - 1) * (t - 2) / 2) +
         V[i + 1] * (-(t + 1) * t * (t - 2) / 2) + V[i + 2] * ((t + 1) * t * (t - 1) / 6);
}

double price(int J, int steps, bool american) {
  const Period late{std::log(75.0), std::log(125.0), 0, J};
  const Period early{std::log(70.0), std::log(130.0), 0, J};
  Period p2 = late, p1 = early;
  p2.h = (p2.hi - p2.lo) / J;
  p1.h = (p1.hi - p1.lo) / J;
  std::vector<double> V2(J + 1), V1(J + 1);
  for (int j = 1; j < J; j++) V2[j] = std::max(K - std::exp(p2.x(j)), 0.0);
  solve_period(p2, V2, T - t1, steps, american);
  for (int j = 1; j < J; j++) {
    V1[j] = cubic(p2, V2, p1.x(j));
    if (american) V1[j] = std::max(V1[j], K - std::exp(p1.x(j)));
  }
  solve_period(p1, V1, t1, steps, american);
  return cubic(p1, V1, std::log(S0));
}

}  // namespace

int main(int argc, char **argv) {
  const int J = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::printf("%d points, %d steps a period: American %.7f, European %.7f\n", J, steps,
              price(J, steps, true), price(J, steps, false));
  return 0;
}
