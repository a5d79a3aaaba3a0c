// Reference prices of the floating-strike Asian call and put of the Merton
// and Kou jump-diffusions (MER1D, KOU1D) at their defaults, by a plain
// Monte Carlo of the exact log-price increments between the monitoring
// dates, independent of the library's Fourier-matrix recursion: the average
// is that of the price today and at the 52 equally spaced dates of the
// year, the call pays (S_T - A)^+ and the put (A - S_T)^+. The increments:
// a Gaussian part with the model's compensated drift and a Poisson number of
// jumps (Gaussian log-jumps for Merton, double exponential for Kou). The
// discounted S_T - A, whose mean is known, is the control variate of both.
//
// Usage: reference_jump_floating_asian_mc_reference mer|kou [paths] [seed]
// Defaults: Merton volatility 0.2, 0.1 jumps a year of log-size normal with
// mean 0 and variance 0.16, 10% annual interest; Kou volatility 0.3, 7 jumps
// a year, up with probability 0.6 and rate 50, down with rate 25, instant
// rate 0.05; spot 100, maturity 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct Model {
  double r, sigma, lambda;
  bool kou;
  double mu, v;          // Merton: log-jump mean and variance
  double p, up, down;    // Kou: probability of an up jump and the two rates
  double compensator() const {  // E[e^Y] - 1
    return kou ? p * up / (up - 1) + (1 - p) * down / (down + 1) - 1
               : std::exp(mu + 0.5 * v) - 1;
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s mer|kou [paths] [seed]\n", argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  Model m{};
  if (which == "mer")
    m = Model{std::log(1.1), 0.2, 0.1, false, 0.0, 0.16, 0, 0, 0};
  else if (which == "kou")
    m = Model{0.05, 0.3, 7.0, true, 0, 0, 0.6, 50.0, 25.0};
  else {
    std::fprintf(stderr, "unknown model %s\n", which.c_str());
    return 2;
  }
  const long paths = argc > 2 ? std::atol(argv[2]) : 1000000;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 4242;
  if (paths < 2) return 2;
  const double S0 = 100, T = 1;
  const int n = 52;
  const double dt = T / n, disc = std::exp(-m.r * T);
  const double drift = (m.r - 0.5 * m.sigma * m.sigma - m.lambda * m.compensator()) * dt;
  const double sd = m.sigma * std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> normal;
  std::poisson_distribution<int> jumps(m.lambda * dt);
  std::uniform_real_distribution<double> uniform;
  std::exponential_distribution<double> eup(m.up > 0 ? m.up : 1), edown(m.down > 0 ? m.down : 1);
  // E[A] = (S0 + sum S0 e^(r t_i)) / (n + 1).
  double mean_avg = S0;
  for (int i = 1; i <= n; i++) mean_avg += S0 * std::exp(m.r * i * dt);
  mean_avg /= n + 1;
  const double mean_x = disc * (S0 * std::exp(m.r * T) - mean_avg);
  double sc = 0, sp = 0, sx = 0, scc = 0, spp = 0, sxx = 0, scx = 0, spx = 0;
  for (long k = 0; k < paths; k++) {
    double lnS = std::log(S0), sum = S0;
    for (int i = 1; i <= n; i++) {
      double step = drift + sd * normal(g);
      for (int j = jumps(g); j > 0; j--)
        step += m.kou ? (uniform(g) < m.p ? eup(g) : -edown(g))
                      : m.mu + std::sqrt(m.v) * normal(g);
      lnS += step;
      sum += std::exp(lnS);
    }
    const double ST = std::exp(lnS), A = sum / (n + 1);
    const double c = disc * std::max(ST - A, 0.0), p = disc * std::max(A - ST, 0.0);
    const double x = disc * (ST - A);
    sc += c, sp += p, sx += x, scc += c * c, spp += p * p, sxx += x * x, scx += c * x, spx += p * x;
  }
  const double N = static_cast<double>(paths), mx = sx / N, vx = sxx / N - mx * mx;
  const auto estimate = [&](double s, double ss, double sxy, const char *name) {
    const double mean = s / N, cov = sxy / N - mean * mx, beta = cov / vx;
    const double var = (ss / N - mean * mean) - 2 * beta * cov + beta * beta * vx;
    std::printf("%-22s %.7f +- %.7f (plain %.7f)\n", name, mean - beta * (mx - mean_x),
                std::sqrt(var / (N - 1)), mean);
  };
  std::printf("%s: control mean %.7f, known %.7f\n", which.c_str(), mx, mean_x);
  estimate(sc, scc, scx, "AsianCallFloatingEuro");
  estimate(sp, spp, spx, "AsianPutFloatingEuro");
  return 0;
}
