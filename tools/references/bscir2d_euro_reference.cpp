// Reference prices of the European options of Black-Scholes with a CIR
// short rate, independent of the model's lattice. With the stock's Brownian
// motion independent of the rate's (the model's default correlation 0), the
// stock given the rate path is lognormal with drift I, the integral of the
// rate over [0, T], and is discounted by exp(-I): a European price is the
// expectation over I of the Black-Scholes price at the constant rate I / T.
// I is sampled by the exact CIR transition (a scaled noncentral chi-square,
// drawn as a Poisson mixture of gamma variables) on a fine grid and
// integrated by the trapezoid rule; the conditional Black-Scholes prices
// leave only the rate's randomness, so the standard error is small. The
// trapezoid's error is of order dt^2: the output at two step counts shows it.
//
// Usage: reference_bscir2d_euro_reference [paths] [steps a year] [seed]
// At the model's defaults (spot 100, volatility 0.1358, rate 0.04, speed 1,
// rate volatility 0.2, long-term mean 0.04) and the options' (strike 100
// over a year for the call and the put, 95/105 over a year for the call
// spread, 90/110 over a quarter for the butterfly, its middle strike their
// mean).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

const double S0 = 100, SIGMA = 0.1358;
const double R0 = 0.04, KAPPA = 1, ETA = 0.2, THETA = 0.04;

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double bs_call(double K, double T, double rbar) {
  const double sq = SIGMA * std::sqrt(T);
  const double d1 = (std::log(S0 / K) + (rbar + 0.5 * SIGMA * SIGMA) * T) / sq;
  return S0 * ncdf(d1) - K * std::exp(-rbar * T) * ncdf(d1 - sq);
}

// One draw of the integral of the rate over [0, T] on n steps.
double integrated_rate(double T, int n, std::mt19937_64 &g) {
  const double dt = T / n, e = std::exp(-KAPPA * dt);
  const double c = ETA * ETA * (1 - e) / (4 * KAPPA);
  const double df = 4 * KAPPA * THETA / (ETA * ETA);
  double r = R0, total = 0.5 * r * dt;
  for (int i = 0; i < n; i++) {
    const double lambda = r * e / c;
    std::poisson_distribution<long> pois(lambda / 2);
    const long k = lambda > 0 ? pois(g) : 0;
    std::gamma_distribution<double> gam(df / 2 + static_cast<double>(k), 2.0);
    r = c * gam(g);
    total += (i == n - 1 ? 0.5 : 1.0) * r * dt;
  }
  return total;
}

struct Mean {
  double s = 0, s2 = 0;
  long n = 0;
  void add(double x) { s += x, s2 += x * x, n++; }
  double mean() const { return s / n; }
  double se() const { return std::sqrt((s2 / n - mean() * mean()) / (n - 1)); }
};

}  // namespace

int main(int argc, char **argv) {
  const long paths = argc > 1 ? std::atol(argv[1]) : 200000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 400;
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 12345;
  if (paths < 2 || steps < 1) {
    std::fprintf(stderr, "paths at least 2, steps at least 1\n");
    return 1;
  }
  std::mt19937_64 g(seed);
  Mean call, put, spread, fly;
  for (long p = 0; p < paths; p++) {
    const double I1 = integrated_rate(1.0, steps, g);
    const double c = bs_call(100, 1.0, I1);
    call.add(c);
    put.add(c - S0 + 100 * std::exp(-I1));
    spread.add(bs_call(95, 1.0, I1) - bs_call(105, 1.0, I1));
    const int nq = steps / 4 > 0 ? steps / 4 : 1;
    const double rq = integrated_rate(0.25, nq, g) / 0.25;
    fly.add(bs_call(90, 0.25, rq) + bs_call(110, 0.25, rq) - 2 * bs_call(100, 0.25, rq));
  }
  std::printf("CallEuro       %.7f +- %.7f\n", call.mean(), call.se());
  std::printf("PutEuro        %.7f +- %.7f\n", put.mean(), put.se());
  std::printf("CallSpreadEuro %.7f +- %.7f\n", spread.mean(), spread.se());
  std::printf("ButterflyEuro  %.7f +- %.7f\n", fly.mean(), fly.se());
  return 0;
}
