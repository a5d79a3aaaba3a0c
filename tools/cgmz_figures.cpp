// Figures of the endowment tree under Black-Scholes equity and CIR rates: the
// price as the steps per year grow and the tolerance shrinks, with and
// without surrender, the longest list, and a large Monte Carlo simulation of
// the contract without surrender (fund and premium legs by CIR bond prices,
// the guarantee's put simulated).
// Build and run from the repository root after a Release build:
//   g++ -O2 -std=c++20 -I. -Ilibkova/include tools/cgmz_figures.cpp \
//     -Lbuild/release/lib -lquorvel -lkova -Wl,-rpath,$PWD/build/release/lib -o /tmp/cgmz_fig
//   /tmp/cgmz_fig [rho] [g] [T] [largest steps a year]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"

namespace {

double cir_bond(const Bscir2dInputs &m, double t) {
  const double g = std::sqrt(m.kappa * m.kappa + 2 * m.omega * m.omega), e = std::exp(g * t) - 1;
  const double den = (g + m.kappa) * e + 2 * g;
  const double A = std::pow(2 * g * std::exp((m.kappa + g) * t / 2) / den,
                            2 * m.kappa * m.theta / (m.omega * m.omega));
  return A * std::exp(-2 * e / den * m.r0);
}

// Contract without surrender with N = T m steps: legs in closed form, the put
// at death and maturity by simulation (sub Euler steps per tree step).
void monte_carlo(const Bscir2dInputs &mi, const CgmzContract &c, int m, int sub, int paths) {
  const int N = static_cast<int>(c.T) * m;
  const double dt = c.T / N, h = dt / sub;
  const std::vector<double> GM = bscir2d_cgmz_guarantee(N, m, dt, c.DC, c.g);
  std::vector<double> s(N + 1, 1.0);
  for (int i = 0; i < N; i++) {
    const int x = static_cast<int>(i * dt) + c.age;
    s[i + 1] = s[i] * (1 - (c.l[x] - c.l[x + 1]) / c.l[x] / m);
  }
  double legs = 0;
  for (int i = 0; i < N; i += m) legs += s[i] * (c.DC - c.P) * cir_bond(mi, i * dt);
  std::mt19937_64 gen(11);
  std::normal_distribution<double> normal;
  double sum = 0, sum2 = 0;
  for (int p = 0; p < paths; p++) {
    double S = mi.S0, r = mi.r0, integral = 0, units = 0, put = 0;
    for (int i = 0; i < N; i++) {
      if (i % m == 0) units += c.DC / S;
      for (int k = 0; k < sub; k++) {
        const double z1 = normal(gen),
                     z2 = mi.rho * z1 + std::sqrt(1 - mi.rho * mi.rho) * normal(gen);
        const double rp = std::max(r, 0.0);
        S *= std::exp((rp - mi.sigma * mi.sigma / 2) * h + mi.sigma * std::sqrt(h) * z1);
        const double rn = r + mi.kappa * (mi.theta - rp) * h + mi.omega * std::sqrt(rp * h) * z2;
        integral += (rp + std::max(rn, 0.0)) / 2 * h;
        r = rn;
      }
      const double q = 1 - s[i + 1] / s[i];
      const double weight = s[i] * q + (i == N - 1 ? s[N] : 0.0);
      put += weight * std::exp(-integral) * std::max(GM[i + 1] - units * S, 0.0);
    }
    sum += put;
    sum2 += put * put;
  }
  const double mean = sum / paths, se = std::sqrt((sum2 / paths - mean * mean) / paths);
  std::printf("MC (m %d, %d substeps, %d paths): legs %.5f put %.5f (se %.5f) total %.5f\n", m, sub,
              paths, legs, mean, se, legs + mean);
}

}  // namespace

int main(int argc, char **argv) {
  InitErrorMsg();
  Bscir2dInputs mi{0, 100, 0.1358, 0.04, 1.0, 0.2, 0.04, 0.0};
  if (argc > 1) mi.rho = std::atof(argv[1]);
  CgmzContract c{1, 5.0, 100.0, 106.0, 0.02, 50, {}};
  if (argc > 2) c.g = std::atof(argv[2]);
  if (argc > 3) c.T = std::atof(argv[3]);
  const int mmax = argc > 4 ? std::atoi(argv[4]) : 40;
  if (bscir2d_cgmz_read_survivors("data/Mortality.dat", &c.l) != 0) return 1;
  std::printf("rho %g g %g T %g\n", mi.rho, c.g, c.T);
  for (double tol : {1e-2, 1e-3, 1e-4}) {
    for (int m = 5; m <= mmax; m *= 2) {
      for (int sur : {0, 1}) {
        c.surrender = sur;
        double price = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const int st = bscir2d_cgmz_tree(mi, c, static_cast<int>(c.T) * m, m, tol, 1 << 20, &price);
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("tol %g m %3d surrender %d: status %d price %.5f (%.3f s)\n", tol, m, sur, st,
                    price, secs);
      }
    }
  }
  c.surrender = 0;
  for (int m = 5; m <= mmax; m *= 2) monte_carlo(mi, c, m, std::max(1, 80 / m), 200000);
  return 0;
}
