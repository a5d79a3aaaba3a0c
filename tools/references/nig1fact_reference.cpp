// Reference value of the European call of the one-factor NIG forward model
// (NIG1FACT1D) at its defaults, by simulation, independent of the library's
// transform pricer (the accuracy table's references,
// docs/accuracy-references.txt).
//
// The model prices a call on the forward F_T = F0 exp(X_1 + ... + X_10), the
// ten period log-increments iid NIG(alpha, beta, delta D, mu D), D = T/10,
// under the signed measure with density prod_j (1 - theta (e^(X_j) - m1)),
// m1 = E[e^X], v = Var[e^X], theta = (m1 - 1)/v, under which e^(X_j) has
// mean 1; the price is not discounted:
//   E[(F_T - K)^+ prod_j (1 - theta (e^(X_j) - m1))].
// The increments are drawn exactly as normal variance-mean mixtures over an
// inverse Gaussian variable (Michael-Schucany-Haas sampler); the weight's
// mean 1 and the weighted forward's mean F0 are printed as checks, and the
// weighted forward serves as control variate.
// Build: g++ -O2 -std=c++20 tools/references/nig1fact_reference.cpp -o /tmp/nig1fact_reference
//   /tmp/nig1fact_reference PATHS SEED
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PATHS SEED\n", argv[0]);
    return 2;
  }
  const long paths = std::atol(argv[1]);
  // NIG1FACT1D defaults: F0 100, alpha 15.81, beta -1.581, delta 15.57,
  // mu 1.56; CallEuro strike 100, maturity 1.
  const double F0 = 100, K = 100, T = 1, al = 15.81, be = -1.581, de = 15.57, mu = 1.56;
  const int n = 10;
  const double D = T / n, ga = std::sqrt(al * al - be * be);
  const auto L = [&](double z) {  // E[exp(z X)] over one period
    return std::exp(D * (mu * z + de * (ga - std::sqrt(al * al - (be + z) * (be + z)))));
  };
  const double m1 = L(1), v = L(2) - m1 * m1, theta = (m1 - 1) / v;
  // X = mu D + beta V + sqrt(V) Z with V inverse Gaussian of mean delta D /
  // gamma and shape (delta D)^2.
  const double ig_mean = de * D / ga, ig_shape = de * D * de * D;
  std::mt19937_64 g(std::strtoull(argv[2], nullptr, 10));
  std::normal_distribution<double> N01;
  std::uniform_real_distribution<double> U01(0, 1);
  double sw = 0, sy = 0, sz = 0, syy = 0, szz = 0, syz = 0;
  for (long p = 0; p < paths; p++) {
    double x = 0, w = 1;
    for (int j = 0; j < n; j++) {
      const double y = N01(g), yy = y * y, m = ig_mean;
      double V = m + m * m * yy / (2 * ig_shape) -
                 m / (2 * ig_shape) * std::sqrt(4 * m * ig_shape * yy + m * m * yy * yy);
      if (U01(g) > m / (m + V)) V = m * m / V;
      const double X = mu * D + be * V + std::sqrt(V) * N01(g);
      x += X;
      w *= 1 - theta * (std::exp(X) - m1);
    }
    const double F = F0 * std::exp(x), Y = w * std::max(F - K, 0.0), Z = w * F;
    sw += w;
    sy += Y;
    sz += Z;
    syy += Y * Y;
    szz += Z * Z;
    syz += Y * Z;
  }
  const double N = paths, my = sy / N, mz = sz / N, vy = syy / N - my * my, vz = szz / N - mz * mz;
  const double cyz = syz / N - my * mz, b = cyz / vz;
  const double price = my - b * (mz - F0), se = std::sqrt((vy - b * cyz) / (N - 1));
  std::printf(
      "NIG1FACT1D CallEuro %ld paths: %.5f +- %.5f (without the control %.5f +- %.5f); mean "
      "weight %.5f, mean weighted forward %.4f (F0 %.1f)\n",
      paths, price, se, my, std::sqrt(vy / (N - 1)), sw / N, mz, F0);
  return 0;
}
