// Reference price of the European put knocked out by a double barrier that
// steps once (BS1D "TwoDoubleStepPutOutEuro" at its defaults), by a
// conditional Monte Carlo, independent of the library's lattice. The
// Black-Scholes log-price is drawn exactly on a fine grid; the probability
// that the Brownian bridge of a step left the corridor, the sum of the two
// one-sided crossing probabilities exp(-2 (x0 - b)(x1 - b) / (sigma^2 dt))
// (their common part is negligible for steps this small against the
// corridor), is taken out of a survival weight instead of being sampled; the
// barrier of a step is that of the period it lies in (the grid meets the
// date where the barriers step). No rebate: the estimate per path is the
// surviving weight times the discounted put, with the discounted put
// without barrier (the Black-Scholes price its known mean) as a control
// variate.
//
// Usage: reference_step_double_barrier_mc_reference [paths] [steps] [seed]
// Defaults of the model (spot 100, volatility 0.2, 10% annual interest, no
// dividend) and of the option (strike 100, barriers 70 and 130 until 0.25,
// 75 and 125 until the maturity 0.5).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
  const long paths = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 17;
  if (paths < 2 || steps < 2 || steps % 2 != 0) {
    std::fprintf(stderr, "paths at least 2, an even step count\n");
    return 2;
  }
  const double S0 = 100, K = 100, sigma = 0.2, r = std::log(1.1), T = 0.5, t1 = 0.25;
  const double lo1 = std::log(70.0), up1 = std::log(130.0), lo2 = std::log(75.0),
               up2 = std::log(125.0);
  const double dt = T / steps, sd = sigma * std::sqrt(dt), drift = (r - 0.5 * sigma * sigma) * dt;
  const double s2dt = sigma * sigma * dt, disc = std::exp(-r * T);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> normal;
  // The Black-Scholes put, the control's mean.
  const double sT = sigma * std::sqrt(T);
  const double d1 = (std::log(S0 / K) + (r + 0.5 * sigma * sigma) * T) / sT;
  const auto ncdf = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  const double put_bs = K * disc * ncdf(sT - d1) - S0 * ncdf(-d1);
  double sum = 0, sum2 = 0, sc = 0, scc = 0, svc = 0;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), w = 1;
    bool out = false;
    for (int i = 1; i <= steps; i++) {
      const bool first = i * dt <= t1 + 1e-12;
      const double lo = first ? lo1 : lo2, up = first ? up1 : up2;
      const double x1 = x + drift + sd * normal(g);
      // At the step date the corridor narrows: a price outside the new one
      // knocks the option out there.
      // The path goes on after a knock-out for the control's sake.
      if (!out && (x <= lo || x >= up || x1 <= lo || x1 >= up)) out = true;
      if (!out) {
        const double q = std::exp(-2 * (x - lo) * (x1 - lo) / s2dt) +
                         std::exp(-2 * (up - x) * (up - x1) / s2dt);
        w *= std::fmax(1 - q, 0.0);
      }
      x = x1;
    }
    const double c = disc * std::fmax(K - std::exp(x), 0.0), v = out ? 0.0 : w * c;
    sum += v, sum2 += v * v, sc += c, scc += c * c, svc += v * c;
  }
  const double n = static_cast<double>(paths), m = sum / n, mc = sc / n;
  const double vc = scc / n - mc * mc, cov = svc / n - m * mc, beta = cov / vc;
  const double var = (sum2 / n - m * m) - 2 * beta * cov + beta * beta * vc;
  std::printf("TwoDoubleStepPutOutEuro, %d steps: %.7f +- %.7f (plain %.7f; control %.7f, known %.7f)\n",
              steps, m - beta * (mc - put_bs), std::sqrt(var / (n - 1)), m, mc, put_bs);
  return 0;
}
