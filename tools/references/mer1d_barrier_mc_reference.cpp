// Reference prices of the continuously monitored knock-out options of the
// Merton jump-diffusion (MER1D) at its defaults, by a conditional Monte
// Carlo, independent of the library's integro-differential solvers. On a
// fine grid the diffusion part of each step is drawn exactly and the
// probability that its Brownian bridge crossed the barrier,
// exp(-2 (x0 - b)(x1 - b) / (sigma^2 dt)), is taken out of a survival weight
// instead of being sampled; the rebate is paid at the crossing (discounted
// to the middle of its step). A Poisson number of Gaussian log-jumps is
// added at the end of each step; a jump across the barrier knocks the
// option out there. The estimate per path is the rebate collected on the
// weight lost plus the payoff on the weight left at maturity.
//
// Usage: reference_mer1d_barrier_mc_reference [paths] [steps a year] [seed]
// Defaults: volatility 0.2, 0.1 jumps a year of log-size normal with mean 0
// and variance 0.16, 10% annual interest, spot 100; the options' strike 100,
// rebate 10, maturity 1, the down barrier 90 and the up barrier 110.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

struct Mean {
  double s = 0, s2 = 0;
  long n = 0;
  void add(double x) { s += x, s2 += x * x, n++; }
  double mean() const { return s / n; }
  double se() const { return std::sqrt((s2 / n - mean() * mean()) / (n - 1)); }
};

}  // namespace

int main(int argc, char **argv) {
  const long paths = argc > 1 ? std::atol(argv[1]) : 400000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 99;
  if (paths < 2 || steps < 1) return 2;
  const double S0 = 100, K = 100, rebate = 10, T = 1, r = std::log(1.1);
  const double sigma = 0.2, lambda = 0.1, mu = 0, v = 0.16;
  const double down = std::log(90.0), up = std::log(110.0);
  const double dt = T / steps, k = std::exp(mu + 0.5 * v) - 1;
  const double drift = (r - 0.5 * sigma * sigma - lambda * k) * dt, sd = sigma * std::sqrt(dt);
  const double s2dt = sigma * sigma * dt;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> normal;
  std::poisson_distribution<int> jumps(lambda * dt);
  Mean cdo, pdo, cuo, puo;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), wd = 1, wu = 1, rd = 0, ru = 0;  // weights, rebates collected
    for (int i = 1; i <= steps && (wd > 0 || wu > 0); i++) {
      const double x1 = x + drift + sd * normal(g);
      const double mid = std::exp(-r * (i - 0.5) * dt), end = std::exp(-r * i * dt);
      if (wd > 0) {
        const double q = x1 <= down ? 1.0 : std::exp(-2 * (x - down) * (x1 - down) / s2dt);
        rd += wd * q * rebate * mid;
        wd *= 1 - q;
      }
      if (wu > 0) {
        const double q = x1 >= up ? 1.0 : std::exp(-2 * (up - x) * (up - x1) / s2dt);
        ru += wu * q * rebate * mid;
        wu *= 1 - q;
      }
      x = x1;
      for (int j = jumps(g); j > 0; j--) x += mu + std::sqrt(v) * normal(g);
      if (x <= down && wd > 0) rd += wd * rebate * end, wd = 0;
      if (x >= up && wu > 0) ru += wu * rebate * end, wu = 0;
    }
    const double ST = std::exp(x), disc = std::exp(-r * T);
    const double call = disc * std::max(ST - K, 0.0), put = disc * std::max(K - ST, 0.0);
    cdo.add(rd + wd * call);
    pdo.add(rd + wd * put);
    cuo.add(ru + wu * call);
    puo.add(ru + wu * put);
  }
  std::printf("CallDownOutEuro %.7f +- %.7f\n", cdo.mean(), cdo.se());
  std::printf("PutDownOutEuro  %.7f +- %.7f\n", pdo.mean(), pdo.se());
  std::printf("CallUpOutEuro   %.7f +- %.7f\n", cuo.mean(), cuo.se());
  std::printf("PutUpOutEuro    %.7f +- %.7f\n", puo.mean(), puo.se());
  return 0;
}
