// Build: g++ -O2 -o varswap3d_reference varswap3d_reference.cpp; run: ./varswap3d_reference [steps]
// [paths] Reference for the three-factor model at its defaults (rho = 0): the call is the mean of
// the Black-Scholes call on the integrated variance sigma0^2 int f(Y)^2 dt, the factors' paths
// simulated with exact Gaussian transitions of the joint OU vector (one common Brownian motion).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
int main(int argc, char **argv) {
  const int n = 3;
  double nu[3] = {0.8, 0.5, 0.3}, ka[3] = {2.0, 1.5, 0.8};
  const double s0 = 0.2, T = 1, K = 100, F = 100;
  const int M = argc > 1 ? atoi(argv[1]) : 1000;
  const long N = argc > 2 ? atol(argv[2]) : 200000;
  const double dt = T / M;
  // Exact transition: Y_k' = e^{-k dt} Y_k + eps_k, cov(eps_j, eps_k) =
  // sqrt(2kj)sqrt(2kk) (1 - e^{-(kj+kk)dt})/(kj+kk).
  double C[3][3], L[3][3] = {{0}};
  double a[3], c[3];
  for (int j = 0; j < n; j++) {
    a[j] = std::exp(-ka[j] * dt);
    c[j] = nu[j] / std::sqrt(2 * ka[j]) / 2;
  }
  for (int j = 0; j < n; j++)
    for (int k = 0; k < n; k++)
      C[j][k] = std::sqrt(2 * ka[j]) * std::sqrt(2 * ka[k]) * (-std::expm1(-(ka[j] + ka[k]) * dt)) /
                (ka[j] + ka[k]);
  for (int j = 0; j < n; j++)
    for (int k = 0; k <= j; k++) {
      double s = C[j][k];
      for (int l = 0; l < k; l++) s -= L[j][l] * L[k][l];
      L[j][k] = (j == k) ? std::sqrt(std::fmax(s, 0)) : (L[k][k] > 0 ? s / L[k][k] : 0);
    }
  std::mt19937_64 g(12345);
  std::normal_distribution<double> nd;
  double sum = 0, sum2 = 0;
  for (long p = 0; p < N; p++) {
    double Y[3] = {0, 0, 0}, I = 0, fprev = 1;
    for (int m = 0; m < M; m++) {
      double z[3];
      for (int k = 0; k < n; k++) z[k] = nd(g);
      double Yn[3];
      for (int j = 0; j < n; j++) {
        double e = 0;
        for (int k = 0; k <= j; k++) e += L[j][k] * z[k];
        Yn[j] = a[j] * Y[j] + e;
      }
      double s = 0;
      for (int j = 0; j < n; j++) {
        Y[j] = Yn[j];
        s += c[j] * Y[j];
      }
      const double f2 = std::exp(2 * s);
      I += 0.5 * (fprev + f2) * dt;
      fprev = f2;
    }
    const double v = s0 * std::sqrt(I);
    const double d1 = (std::log(F / K) + 0.5 * v * v) / v;
    const double call = F * ncdf(d1) - K * ncdf(d1 - v);
    sum += call;
    sum2 += call * call;
  }
  const double m = sum / N, se = std::sqrt((sum2 / N - m * m) / N);
  std::printf("M %d N %ld call %.5f se %.5f\n", M, N, m, se);
}
