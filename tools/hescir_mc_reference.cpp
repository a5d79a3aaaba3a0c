// Monte Carlo reference of a European put under Heston with a CIR short
// rate: log-Euler spot, full-truncation Euler variance and rate, correlated
// increments by a Cholesky factor, antithetic pairs. Prints price and
// standard error.
//   g++ -O2 -o /tmp/hescir_mc tools/hescir_mc_reference.cpp
//   /tmp/hescir_mc S K T r0 kappa_r theta_r sigma_r V0 kappa_v theta_v sigma_v
//                  rho_Sr rho_SV rho_rV paths steps
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char **argv) {
  if (argc != 17) {
    std::fprintf(stderr, "16 arguments expected\n");
    return 1;
  }
  double a[14];
  for (int i = 0; i < 14; i++) a[i] = std::atof(argv[i + 1]);
  const double S = a[0], K = a[1], T = a[2], r0 = a[3], kr = a[4], tr = a[5], sr = a[6];
  const double V0 = a[7], kv = a[8], tv = a[9], sv = a[10], rSr = a[11], rSV = a[12], rrV = a[13];
  const long paths = std::atol(argv[15]);
  const int steps = std::atoi(argv[16]);
  const double c21 = rSV, c22 = std::sqrt(1 - c21 * c21), c31 = rSr, c32 = (rrV - rSr * rSV) / c22;
  const double c33 = std::sqrt(1 - c31 * c31 - c32 * c32);
  std::mt19937_64 gen(20261217);
  std::normal_distribution<double> N01;
  const double dt = T / steps, sdt = std::sqrt(dt);
  double sum = 0, sum2 = 0;
  std::vector<double> z(3 * steps);
  for (long i = 0; i < paths; i++) {
    for (double &v : z) v = N01(gen);
    double pair = 0;
    for (int sign : {1, -1}) {
      double x = std::log(S), V = V0, r = r0, integral = 0;
      for (int k = 0; k < steps; k++) {
        const double z1 = sign * z[3 * k], z2 = sign * z[3 * k + 1], z3 = sign * z[3 * k + 2];
        const double wV = c21 * z1 + c22 * z2, wr = c31 * z1 + c32 * z2 + c33 * z3;
        const double Vp = std::max(V, 0.0), rp = std::max(r, 0.0);
        x += (r - 0.5 * Vp) * dt + std::sqrt(Vp) * sdt * z1;
        integral += r * dt;
        V += kv * (tv - Vp) * dt + sv * std::sqrt(Vp) * sdt * wV;
        r += kr * (tr - rp) * dt + sr * std::sqrt(rp) * sdt * wr;
      }
      pair += 0.5 * std::exp(-integral) * std::max(K - std::exp(x), 0.0);
    }
    sum += pair;
    sum2 += pair * pair;
  }
  const double mean = sum / paths;
  std::printf("%.6f %.6f\n", mean, std::sqrt((sum2 / paths - mean * mean) / paths));
  return 0;
}
