// Monte Carlo reference of the Heston model with a CIR short rate, shared by
// the unit tests and tools/references/hescir_mc_reference.cpp.
#ifndef QUORVEL_TESTS_MOD_HESCIR1D_HESCIR1D_MC_H
#define QUORVEL_TESTS_MOD_HESCIR1D_HESCIR1D_MC_H

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

struct Hescir1dMcParams {
  double S = 100, r0 = 0.04, kappa_r = 0.3, theta_r = 0.04, sigma_r = 0.1;
  double V0 = 0.1, kappa_v = 1.5, theta_v = 0.02, sigma_v = 0.2;
  double rho_Sr = 0.1, rho_SV = 0.0, rho_rV = 0.0;
};

// European put by a Monte Carlo simulation of the three-factor model: log-
// Euler spot, full-truncation Euler variance and rate, the three Brownian
// increments correlated by a Cholesky factor. Returns the price and its
// standard error (antithetic pairs).
struct McResult {
  double price, error;
};
inline McResult mc_put(const Hescir1dMcParams &p, double K, double T, int paths, int steps,
                       unsigned seed) {
  const double c11 = 1.0, c21 = p.rho_SV, c22 = std::sqrt(1 - c21 * c21);
  const double c31 = p.rho_Sr, c32 = (p.rho_rV - p.rho_Sr * p.rho_SV) / c22;
  const double c33 = std::sqrt(1 - c31 * c31 - c32 * c32);
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> N01;
  const double dt = T / steps, sdt = std::sqrt(dt);
  double sum = 0, sum2 = 0;
  std::vector<double> z(3 * steps);
  for (int i = 0; i < paths; i++) {
    for (double &v : z) v = N01(gen);
    double pair = 0;
    for (int sign : {1, -1}) {
      double x = std::log(p.S), V = p.V0, r = p.r0, integral = 0;
      for (int k = 0; k < steps; k++) {
        const double z1 = sign * z[3 * k], z2 = sign * z[3 * k + 1], z3 = sign * z[3 * k + 2];
        const double wS = c11 * z1, wV = c21 * z1 + c22 * z2, wr = c31 * z1 + c32 * z2 + c33 * z3;
        const double Vp = std::max(V, 0.0), rp = std::max(r, 0.0);
        x += (r - 0.5 * Vp) * dt + std::sqrt(Vp) * sdt * wS;
        integral += r * dt;
        V += p.kappa_v * (p.theta_v - Vp) * dt + p.sigma_v * std::sqrt(Vp) * sdt * wV;
        r += p.kappa_r * (p.theta_r - rp) * dt + p.sigma_r * std::sqrt(rp) * sdt * wr;
      }
      pair += 0.5 * std::exp(-integral) * std::max(K - std::exp(x), 0.0);
    }
    sum += pair;
    sum2 += pair * pair;
  }
  const double mean = sum / paths;
  return {mean, std::sqrt((sum2 / paths - mean * mean) / paths)};
}

#endif
