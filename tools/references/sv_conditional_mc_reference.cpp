// Reference prices of European options of three stochastic-volatility
// models at their defaults, by conditional Monte Carlo, independent of the
// library's pricers: the Scott model (SCOTT1D, volatility exp(Y), Y an
// Ornstein-Uhlenbeck process), the fast mean-reverting model (FPS1D,
// volatility sigma_F exp(Y)) and the 4/2 model (HES4over2, volatility
// a sqrt(V) + b / sqrt(V), V a square-root process).
//
// With sigma_t the volatility and B the factor's Brownian motion,
// d<W, B> = rho dt, the log-price given the path of the factor is normal,
//   ln S_T = ln S0 + r T + rho I1 - I2 / 2 + sqrt(1 - rho^2) int sigma dW',
// W' independent of B, so S_T is lognormal with spot S0 exp(rho I1 - rho^2 I2 / 2) and variance
// (1 - rho^2) I2, I1 = int sigma dB, I2 = int sigma^2 dt, and the price is
// the mean of Black-Scholes prices at that spot and variance (with the spot
// as a control variate, whose mean is known). The factor is
// drawn by its exact transition on a fine grid (Gaussian for the
// Ornstein-Uhlenbeck factors, a Poisson mixture of gamma variables for the
// square-root process); the stochastic integral I1 is written by Ito's
// formula as path integrals (for the 4/2 model through V and ln V), which
// the trapezoid rule takes to second order in the step.
//
// Usage: reference_sv_conditional_mc_reference scott|fps|hes42 [paths]
//        [steps a year] [seed]
// Defaults of the models: Scott V0 0.01, speed 2, long-run 0.01,
// volatility 0.2, rho 0.5; FPS Y0 0, speed 1, long-run standard deviation
// 0.5, rho -0.15, sigma_F 0.2; 4/2 a 0.5, b 0.005, V0 0.01, speed 2,
// long-run 0.04, volatility 0.3, rho -0.5; spot 100, 10% annual interest.
// Options: strike 100 over a year (call, put, digital paying 1), the call
// spread 95/105 over a year, the butterfly 90/110 over a quarter (its
// middle strike their mean).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

const double S0 = 100;
const double R = std::log(1.1);

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes call and cash-or-nothing digital at spot s, total variance w.
double call(double s, double K, double T, double w) {
  const double sd = std::sqrt(w);
  const double d1 = (std::log(s / K) + R * T + 0.5 * w) / sd;
  return s * ncdf(d1) - K * std::exp(-R * T) * ncdf(d1 - sd);
}
double digit(double s, double K, double T, double w) {
  const double sd = std::sqrt(w);
  return std::exp(-R * T) * ncdf((std::log(s / K) + R * T - 0.5 * w) / sd);
}

// The path integrals over [0, T]: I1 = int sigma dB, I2 = int sigma^2 dt.
struct Integrals {
  double I1, I2;
};

struct Scott {  // dY = kappa (theta - Y) dt + nu dB, sigma = exp(Y)
  double y0 = 0.01, kappa = 2, theta = 0.01, nu = 0.2, rho = 0.5;
  Integrals path(double T, int n, std::mt19937_64 &g) const {
    std::normal_distribution<double> z;
    const double dt = T / n, e = std::exp(-kappa * dt);
    const double sd = nu * std::sqrt((1 - e * e) / (2 * kappa));
    double y = y0;
    // d e^Y = e^Y (kappa (theta - Y) + nu^2 / 2) dt + nu e^Y dB.
    auto drift = [&](double v) { return std::exp(v) * (kappa * (theta - v) + 0.5 * nu * nu); };
    double a = 0.5 * drift(y), b = 0.5 * std::exp(2 * y);
    for (int i = 0; i < n; i++) {
      y = theta + (y - theta) * e + sd * z(g);
      const double w = i == n - 1 ? 0.5 : 1.0;
      a += w * drift(y);
      b += w * std::exp(2 * y);
    }
    return {(std::exp(y) - std::exp(y0) - a * dt) / nu, b * dt};
  }
};

struct Fps {  // dY = -alpha Y dt + nu sqrt(2 alpha) dB, sigma = sigma_F exp(Y)
  double y0 = 0, alpha = 1, nu = 0.5, rho = -0.15, sf = 0.2;
  Integrals path(double T, int n, std::mt19937_64 &g) const {
    std::normal_distribution<double> z;
    const double dt = T / n, e = std::exp(-alpha * dt), c = nu * std::sqrt(2 * alpha);
    const double sd = nu * std::sqrt(1 - e * e);
    double y = y0;
    // d e^Y = e^Y (alpha nu^2 - alpha Y) dt + c e^Y dB.
    auto drift = [&](double v) { return std::exp(v) * alpha * (nu * nu - v); };
    double a = 0.5 * drift(y), b = 0.5 * std::exp(2 * y);
    for (int i = 0; i < n; i++) {
      y = y * e + sd * z(g);
      const double w = i == n - 1 ? 0.5 : 1.0;
      a += w * drift(y);
      b += w * std::exp(2 * y);
    }
    return {sf * (std::exp(y) - std::exp(y0) - a * dt) / c, sf * sf * b * dt};
  }
};

struct FourTwo {  // dV = kappa (theta - V) dt + s sqrt(V) dB, sigma = a sqrt(V) + b / sqrt(V)
  double a = 0.5, b = 0.005, v0 = 0.01, kappa = 2, theta = 0.04, s = 0.3, rho = -0.5;
  Integrals path(double T, int n, std::mt19937_64 &g) const {
    const double dt = T / n, e = std::exp(-kappa * dt);
    const double c = s * s * (1 - e) / (4 * kappa), df = 4 * kappa * theta / (s * s);
    double v = v0, iv = 0.5 * v0, iinv = 0.5 / v0;
    for (int i = 0; i < n; i++) {
      const double lambda = v * e / c;
      std::poisson_distribution<long> pois(lambda / 2);
      std::gamma_distribution<double> gam(df / 2 + static_cast<double>(pois(g)), 2.0);
      v = c * gam(g);
      const double w = i == n - 1 ? 0.5 : 1.0;
      iv += w * v;
      iinv += w / v;
    }
    iv *= dt;
    iinv *= dt;
    // int sqrt(V) dB = (V_T - V_0 - kappa theta T + kappa int V) / s;
    // int dB / sqrt(V) = (ln V_T - ln V_0 + kappa T - (kappa theta - s^2/2) int 1/V) / s.
    const double j1 = (v - v0 - kappa * theta * T + kappa * iv) / s;
    const double j2 = (std::log(v / v0) + kappa * T - (kappa * theta - 0.5 * s * s) * iinv) / s;
    return {a * j1 + b * j2, a * a * iv + 2 * a * b * T + b * b * iinv};
  }
};

// The mean of x with the conditional spot s as a control variate (E[s] is
// the spot: exp(rho I1 - rho^2 I2 / 2) has mean 1), its coefficient fitted
// on the sample.
struct Mean {
  double sx = 0, ss = 0, sxx = 0, sxs = 0, sss = 0;
  long n = 0;
  void add(double x, double s) {
    sx += x, ss += s, sxx += x * x, sxs += x * s, sss += s * s;
    n++;
  }
  double beta() const {
    const double vs = sss / n - (ss / n) * (ss / n);
    return vs > 0 ? (sxs / n - (sx / n) * (ss / n)) / vs : 0.0;
  }
  double mean() const { return sx / n - beta() * (ss / n - S0); }
  double se() const {
    const double b = beta(), mx = sx / n, ms = ss / n;
    const double v = (sxx / n - mx * mx) - 2 * b * (sxs / n - mx * ms) + b * b * (sss / n - ms * ms);
    return std::sqrt(v / (n - 1));
  }
};

template <class M>
void price(const M &m, long paths, int steps, unsigned long seed) {
  std::mt19937_64 g(seed);
  Mean c, p, sp, dg, fly;
  const double r2 = m.rho * m.rho;
  for (long k = 0; k < paths; k++) {
    Integrals y = m.path(1.0, steps, g);
    double s = S0 * std::exp(m.rho * y.I1 - 0.5 * r2 * y.I2), w = (1 - r2) * y.I2;
    const double cc = call(s, 100, 1.0, w);
    c.add(cc, s);
    p.add(cc - s + 100 * std::exp(-R), s);
    sp.add(call(s, 95, 1.0, w) - call(s, 105, 1.0, w), s);
    dg.add(digit(s, 100, 1.0, w), s);
    const int nq = steps / 4 > 0 ? steps / 4 : 1;
    y = m.path(0.25, nq, g);
    s = S0 * std::exp(m.rho * y.I1 - 0.5 * r2 * y.I2), w = (1 - r2) * y.I2;
    fly.add(call(s, 90, 0.25, w) + call(s, 110, 0.25, w) - 2 * call(s, 100, 0.25, w), s);
  }
  std::printf("CallEuro       %.7f +- %.7f\n", c.mean(), c.se());
  std::printf("PutEuro        %.7f +- %.7f\n", p.mean(), p.se());
  std::printf("CallSpreadEuro %.7f +- %.7f\n", sp.mean(), sp.se());
  std::printf("DigitEuro      %.7f +- %.7f\n", dg.mean(), dg.se());
  std::printf("ButterflyEuro  %.7f +- %.7f\n", fly.mean(), fly.se());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s scott|fps|hes42 [paths] [steps a year] [seed]\n", argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const long paths = argc > 2 ? std::atol(argv[2]) : 200000;
  const int steps = argc > 3 ? std::atoi(argv[3]) : 400;
  const unsigned long seed = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 12345;
  if (paths < 2 || steps < 4) {
    std::fprintf(stderr, "paths at least 2, steps at least 4\n");
    return 2;
  }
  if (which == "scott")
    price(Scott{}, paths, steps, seed);
  else if (which == "fps")
    price(Fps{}, paths, steps, seed);
  else if (which == "hes42")
    price(FourTwo{}, paths, steps, seed);
  else {
    std::fprintf(stderr, "unknown model %s\n", which.c_str());
    return 2;
  }
  return 0;
}
