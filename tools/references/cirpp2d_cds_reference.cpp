// Reference spread of the credit default swap under the two-factor CIR++
// model (CirPP2D), independent of the Gaussian mapping and of the model's
// simulation classes. The short rate is x_r + phi_r and the intensity
// x_l + phi_l, the shifts fitting the market curves (data/zcb.txt: zero-coupon
// prices, read as a piecewise-constant forward rate between their dates;
// data/intensity.txt: intensities, linear between their dates and flat
// beyond them). With D(t) = P_M(t) S_M(t) / (P_r(t) P_l(t)) (market bond and
// survival over the two CIR factors' closed-form bonds) the legs need only
//   M2(t) = E[exp(-int_0^t (x_r + x_l))],  M1(t) = E[x_l(t) exp(-int ...)]:
// premium = sum_i (T_i - T_(i-1)) D(T_i) M2(T_i), default density
// f(t) = D(t) (phi_l(t) M2(t) + M1(t)), protection = int_0^T f, accrual =
// int_0^T (t - T_j) f, spread = (1 - R) protection / (premium + accrual).
// Without correlation M2 = P_r P_l and M1 = P_r P_l f_l (f_l the intensity
// factor's forward rate), exactly; with it, M2 and M1 are those values plus
// the mean difference between correlated and uncorrelated paths driven by the
// same normals (full-truncation Euler steps, trapezoidal integrals), whose
// noise is small. The legs are integrated by the trapezoidal rule on the
// simulation grid, which holds the payment dates.
//
// Usage: reference_cirpp2d_cds_reference DATA_DIR [PATHS] [STEPS_PER_YEAR] [SEED]
// At the defaults of the model (x_r 0.05, speed 0.15, mean 0.05, volatility
// 0.1 for both factors, correlation 0.5) and of the swap (maturity 5, four
// payments a year, recovery 0.4).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Cir {
  double k, th, s, x0;
  double h() const { return std::sqrt(k * k + 2 * s * s); }
  double bond(double t) const {
    const double g = h(), e = std::expm1(g * t), D = 0.5 * (k + g) * e + g;
    return std::pow(g * std::exp(0.5 * (k + g) * t) / D, 2 * k * th / (s * s)) *
           std::exp(-x0 * e / D);
  }
  double forward(double t) const {
    const double g = h(), e = std::exp(g * t), D = 0.5 * (k + g) * (e - 1) + g;
    return k * th * (e - 1) / D + x0 * g * g * e / (D * D);
  }
};

std::vector<std::pair<double, double>> read_pairs(const std::string &path) {
  std::ifstream f(path);
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<std::pair<double, double>> v;
  double a, b;
  while (f >> a >> b) v.emplace_back(a, b);
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR [PATHS] [STEPS_PER_YEAR] [SEED]\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];
  const long paths = argc > 2 ? std::atol(argv[2]) : 20000;
  const int per_year = argc > 3 ? std::atoi(argv[3]) : 2000;
  const unsigned long seed = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 7;
  const Cir rate{0.15, 0.05, 0.1, 0.05}, intensity{0.15, 0.05, 0.1, 0.05};
  const double rho = 0.5, T = 5.0, R = 0.4;
  const int n = 4;

  // Market bond: a constant forward rate on each interval between dates.
  const auto zc = read_pairs(dir + "/zcb.txt");
  auto market_bond = [&](double t) {
    double logP = 0, prev_t = 0, prev_P = 1;
    for (const auto &[ti, Pi] : zc) {
      if (ti <= prev_t) continue;
      const double f = -std::log(Pi / prev_P) / (ti - prev_t);
      if (t <= ti) return std::exp(logP - f * (t - prev_t));
      logP -= f * (ti - prev_t);
      prev_t = ti;
      prev_P = Pi;
    }
    // Beyond the last date the last forward rate holds.
    const size_t m = zc.size();
    const double f =
        -std::log(zc[m - 1].second / zc[m - 2].second) / (zc[m - 1].first - zc[m - 2].first);
    return std::exp(logP - f * (t - prev_t));
  };
  // Market intensity: linear between its points, flat outside.
  const auto li = read_pairs(dir + "/intensity.txt");
  auto lambda_m = [&](double t) {
    if (t <= li.front().first) return li.front().second;
    for (size_t i = 1; i < li.size(); i++)
      if (t <= li[i].first) {
        const double w = (t - li[i - 1].first) / (li[i].first - li[i - 1].first);
        return li[i - 1].second + w * (li[i].second - li[i - 1].second);
      }
    return li.back().second;
  };

  const int N = static_cast<int>(std::lround(T * per_year));
  const double dt = T / N, sdt = std::sqrt(dt);
  // Mean differences of exp(-I) and x_l exp(-I), correlated minus not.
  std::vector<double> d2(N + 1, 0.0), d1(N + 1, 0.0), d2sq(N + 1, 0.0);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> z;
  for (long p = 0; p < paths; p++) {
    double xr = rate.x0, xc = intensity.x0, xu = intensity.x0, Ic = 0, Iu = 0;
    for (int k = 1; k <= N; k++) {
      const double z1 = z(g), z2 = z(g);
      const double w1 = sdt * z1, wc = sdt * (rho * z1 + std::sqrt(1 - rho * rho) * z2),
                   wu = sdt * z2;
      auto step = [&](const Cir &c, double x, double dw) {
        const double xp = std::fmax(x, 0.0);
        return x + c.k * (c.th - xp) * dt + c.s * std::sqrt(xp) * dw;
      };
      const double xr1 = step(rate, xr, w1), xc1 = step(intensity, xc, wc),
                   xu1 = step(intensity, xu, wu);
      Ic += 0.5 * dt *
            (std::fmax(xr, 0.0) + std::fmax(xr1, 0.0) + std::fmax(xc, 0.0) + std::fmax(xc1, 0.0));
      Iu += 0.5 * dt *
            (std::fmax(xr, 0.0) + std::fmax(xr1, 0.0) + std::fmax(xu, 0.0) + std::fmax(xu1, 0.0));
      xr = xr1;
      xc = xc1;
      xu = xu1;
      const double e2 = std::exp(-Ic) - std::exp(-Iu);
      d2[k] += e2;
      d2sq[k] += e2 * e2;
      d1[k] += std::fmax(xc, 0.0) * std::exp(-Ic) - std::fmax(xu, 0.0) * std::exp(-Iu);
    }
  }
  std::vector<double> f(N + 1), M2(N + 1);
  for (int k = 0; k <= N; k++) {
    const double t = k * dt;
    const double Pr = rate.bond(t), Pl = intensity.bond(t);
    const double S_m = std::exp(-[&] {  // integral of the market intensity
      double s = 0;
      const int sub = 64;
      for (int j = 0; j < sub; j++) {
        const double a = t * j / sub, b = t * (j + 1) / sub;
        s += 0.5 * (b - a) * (lambda_m(a) + lambda_m(b));
      }
      return s;
    }());
    const double D = market_bond(t) * S_m / (Pr * Pl);
    M2[k] = Pr * Pl + d2[k] / paths;
    const double M1 = Pr * Pl * intensity.forward(t) + d1[k] / paths;
    const double phi_l = lambda_m(t) - intensity.forward(t);
    f[k] = D * (phi_l * M2[k] + M1);
    M2[k] *= D;
  }
  double protection = 0, accrual = 0, premium = 0;
  const int per_period = N / static_cast<int>(std::lround(T * n));
  for (int k = 1; k <= N; k++) {
    const double t0 = (k - 1) * dt, t1 = k * dt;
    const int j = (k - 1) / per_period;  // the period holding [t0, t1]
    const double Tj = j * per_period * dt;
    protection += 0.5 * dt * (f[k - 1] + f[k]);
    accrual += 0.5 * dt * ((t0 - Tj) * f[k - 1] + (t1 - Tj) * f[k]);
    if (k % per_period == 0) premium += per_period * dt * M2[k];
  }
  const double se_last =
      std::sqrt(std::fmax(d2sq[N] / paths - std::pow(d2[N] / paths, 2), 0.0) / paths);
  std::printf(
      "%ld paths, %d steps a year: spread %.8f (protection %.8f, premium %.8f, accrual %.8f; "
      "correlation moves E[exp(-I)] at the maturity by %.3e +- %.1e)\n",
      paths, per_year, (1 - R) * protection / (premium + accrual), protection, premium, accrual,
      d2[N] / paths, se_last);
  return 0;
}
