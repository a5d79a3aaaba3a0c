// Reference prices of the European call and put of the GARCH(1,1) model
// (GARCH1D) at its defaults, by a plain Monte Carlo of the model's daily
// recursion, independent of the library's generators and of the empirical
// martingale correction of its method: under the pricing measure the
// log-return of day t is sigma_t z_t - sigma_t^2 / 2 + r / 252, with
//   sigma_1^2 = alpha0 / (1 - beta1 - alpha1 (1 + lambda^2)) (the stationary level),
//   sigma_t^2 = alpha0 + alpha1 sigma_(t-1)^2 (z_(t-1) - lambda)^2 + beta1 sigma_(t-1)^2.
// Each discounted payoff takes the discounted terminal price as a control
// variate (its mean is the spot: the log-returns are martingale steps), and
// the put is priced on the same paths.
//
// Usage: reference_garch_mc_reference [paths] [seed]
// At the model's defaults (spot 100, 10% annual interest, alpha0 1e-5,
// alpha1 0.2, lambda 0.01, beta1 0.7) and the options' (strike 100, one
// year of 252 trading days).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
  const long paths = argc > 1 ? std::atol(argv[1]) : 1000000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2024;
  if (paths < 2) {
    std::fprintf(stderr, "paths at least 2\n");
    return 2;
  }
  const double S0 = 100, K = 100, r = std::log(1.1);
  const double a0 = 1e-5, a1 = 0.2, lambda = 0.01, b1 = 0.7;
  const int days = 252;
  const double mu = r / days, disc = std::exp(-r);
  const double s0 = std::sqrt(a0 / (1 - b1 - a1 * (1 + lambda * lambda)));
  std::mt19937_64 g(seed);
  std::normal_distribution<double> normal;
  // Sums for the control-variate estimates of the call and the put.
  double sc = 0, sp = 0, sx = 0, scc = 0, spp = 0, sxx = 0, scx = 0, spx = 0;
  for (long k = 0; k < paths; k++) {
    double s = s0, z = 0, lnS = std::log(S0);
    for (int t = 1; t <= days; t++) {
      if (t > 1) {
        const double shifted = s * (z - lambda);
        s = std::sqrt(b1 * s * s + a1 * shifted * shifted + a0);
      }
      z = normal(g);
      lnS += s * z - 0.5 * s * s + mu;
    }
    const double ST = std::exp(lnS);
    const double c = disc * std::max(ST - K, 0.0), p = disc * std::max(K - ST, 0.0);
    const double x = disc * ST;
    sc += c, sp += p, sx += x, scc += c * c, spp += p * p, sxx += x * x, scx += c * x, spx += p * x;
  }
  const double n = static_cast<double>(paths);
  const double mx = sx / n, vx = sxx / n - mx * mx;
  const auto estimate = [&](double s, double ss, double sxy, const char *name) {
    const double m = s / n, cov = sxy / n - m * mx, beta = cov / vx;
    const double v = (ss / n - m * m) - 2 * beta * cov + beta * beta * vx;
    std::printf("%-8s %.7f +- %.7f (plain %.7f)\n", name, m - beta * (mx - S0),
                std::sqrt(v / (n - 1)), m);
  };
  std::printf("mean discounted terminal price %.7f (spot %.1f)\n", mx, S0);
  estimate(sc, scc, scx, "CallEuro");
  estimate(sp, spp, spx, "PutEuro");
  return 0;
}
