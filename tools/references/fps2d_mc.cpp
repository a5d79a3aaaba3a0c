// Monte Carlo reference prices of European calls and puts under the FPS2D
// model (the equations of mod/FPS2D/fps2d.h), independent of the library:
// the log-spot by Euler steps, the two factors by their exact Gaussian
// transitions driven by the same correlated normals; the put with the
// discounted terminal spot as control variate, the call by parity.
// Build and run from the repository root:
//   g++ -O2 -std=c++20 tools/references/fps2d_mc.cpp -o /tmp/fps2d_mc
//   /tmp/fps2d_mc PATHS STEPS SEED [S0 K T R% D% Y0 Z0 sigmaY sigmaZ kappaS kappaF mS mF rho1 rho2
//   rho12]
// With no model values the model's defaults are used (K = 100, T = 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
  if (argc != 4 && argc != 20) {
    std::fprintf(stderr,
                 "usage: %s PATHS STEPS SEED [S0 K T R%% D%% Y0 Z0 sigmaY sigmaZ kappaS kappaF "
                 "mS mF rho1 rho2 rho12]\n",
                 argv[0]);
    return 2;
  }
  const long paths = std::atol(argv[1]);
  const int steps = std::atoi(argv[2]);
  double v[16] = {100, 100, 1, 10, 0, -1, -1, 0.8, 0.5, 0.01, 100, -0.8, -0.8, -0.2, -0.2, 0};
  if (argc == 20)
    for (int i = 0; i < 16; i++) v[i] = std::atof(argv[4 + i]);
  const double S0 = v[0], K = v[1], T = v[2], r = std::log(1 + v[3] / 100);
  const double q = std::log(1 + v[4] / 100), Y0 = v[5], Z0 = v[6];
  const double sY = v[7], sZ = v[8], ks = v[9], kf = v[10], ms = v[11], mf = v[12];
  const double r1 = v[13], r2 = v[14], r12 = v[15];
  if (paths < 2 || steps < 1) return 2;
  // Correlated normals: W1 = e1, W0 = r1 e1 + sqrt(1 - r1^2) e2,
  // W2 = a e1 + b e2 + c e3 with corr(W1, W2) = a = r1 r2 + r12 sqrt(1 - r1^2)
  // and corr(W0, W2) = r2.
  const double s1 = std::sqrt(1 - r1 * r1), a = r1 * r2 + r12 * s1, b = (r2 - r1 * a) / s1;
  const double c = std::sqrt(std::max(0.0, 1 - a * a - b * b));
  const double dt = T / steps, sq = std::sqrt(dt);
  const double ef = std::exp(-kf * dt), es = std::exp(-ks * dt);
  const double vf = sY * std::sqrt(1 - ef * ef), vs = sZ * std::sqrt(1 - es * es);
  std::mt19937_64 gen(std::strtoull(argv[3], nullptr, 10));
  std::normal_distribution<double> normal;
  double sp = 0, sp2 = 0, sx = 0, sx2 = 0, spx = 0;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), y = Y0, z = Z0;
    for (int k = 0; k < steps; k++) {
      const double e1 = normal(gen), e2 = normal(gen), e3 = normal(gen);
      const double f = std::exp(y + z);
      x += (r - q - 0.5 * f * f) * dt + f * sq * (r1 * e1 + s1 * e2);
      y = mf + (y - mf) * ef + vf * e1;
      z = ms + (z - ms) * es + vs * (a * e1 + b * e2 + c * e3);
    }
    const double disc = std::exp(-r * T), X = std::exp(x) * disc;  // mean S0 e^(-qT)
    const double put = std::max(K * disc - X, 0.0);
    sp += put;
    sp2 += put * put;
    sx += X;
    sx2 += X * X;
    spx += put * X;
  }
  const double n = paths, mp = sp / n, mx = sx / n;
  const double vp = sp2 / n - mp * mp, vx = sx2 / n - mx * mx, cpx = spx / n - mp * mx;
  const double beta = cpx / vx;
  const double fwd = S0 * std::exp(-q * T);
  const double put = mp - beta * (mx - fwd), se = std::sqrt((vp - beta * cpx) / n);
  std::printf("put %.4f call %.4f standard error %.4f\n", put, put + fwd - K * std::exp(-r * T),
              se);
  return 0;
}
