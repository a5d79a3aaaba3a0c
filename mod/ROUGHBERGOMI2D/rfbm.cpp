// Exact generator of the Riemann-Liouville fractional Brownian motion.
#include "mod/ROUGHBERGOMI2D/rfbm.h"

#include <cmath>
#include <stdexcept>

#include "kova/kova_hyperg.h"
#include "kova/kova_rand.h"

namespace {

// Builds the covariance matrix of 2n jointly Gaussian components, increments first and fractional
// values after, and factorises it once in the constructor. Each later draw fills z with
// independent normals and multiplies it by the stored factor L, so its cost is quadratic in n
// while the set-up is cubic. The entries come from A, which picks one of three closed forms by
// block.
std::size_t checked_size(int n) {
  if (n < 0) throw std::length_error("RfBm: negative number of points");
  return static_cast<std::size_t>(n);
}

}  // namespace

RfBm::RfBm() { zview = kova_vect_wrap_array(z.data(), 0); }

RfBm::RfBm(int n_, double H_, KovaRng *rng_)
    : n(n_),
      H(H_),
      gamma(0.5 - H_),
      rng(rng_),
      L(2 * checked_size(n_), std::vector<double>(2 * checked_size(n_), 0.0)),
      z(2 * checked_size(n_), 0.0) {
  // The view points into z's storage, so resizing z later would leave it dangling.
  zview = kova_vect_wrap_array(z.data(), 2 * n);
  const int N = 2 * n;
  // Column by column: column g needs only the columns before it, and its pivot L[g][g] must be set
  // before the rows below divide by it.
  for (int g = 0; g < N; g++) {
    double s = A(g, g);
    for (int k = 0; k < g; k++) s -= L[g][k] * L[g][k];
    L[g][g] = std::sqrt(s);
    for (int j = g + 1; j < N; j++) {
      double t = A(j, g);
      for (int k = 0; k < g; k++) t -= L[j][k] * L[g][k];
      L[j][g] = t / L[g][g];
    }
  }
}

double RfBm::A(int i, int j) const {
  if (i < n && j < n) return cBm(i, j);
  if (i < n) return cMixed(i, j - n);
  // By symmetry the increment index goes first: with n = 4, A(5, 1) becomes cMixed(1, 1).
  if (j < n) return cMixed(j, i - n);
  return cfBm(i - n, j - n);
}

double RfBm::cBm(int i, int j) const { return i == j ? 1.0 : 0.0; }

double RfBm::cMixed(int i, int j) const {
  // An increment starting at or after t_j+1 is independent of V_j+1.
  if (j < i) return 0.0;
  const double dn = n, a = H + 0.5;
  return 2 * std::sqrt(2 * H * dn) *
         (std::pow((j + 1) / dn - i / dn, a) - std::pow((j + 1) / dn - (i + 1) / dn, a)) /
         (2 * H + 1);
}

double RfBm::cfBm(int i, int j) const {
  // One-based ordered indices keep M/m >= 1, hence the hypergeometric argument 1/x in (0, 1]. On
  // the diagonal G(1) = 1, so V_k has variance t_k^(2H).
  const int m = (i < j ? i : j) + 1, M = (i < j ? j : i) + 1;
  return std::pow(static_cast<double>(m) / n, 2 * H) * G(static_cast<double>(M) / m);
}

double RfBm::G(double x) const {
  const double F = kova_sf_hyperg_2F1(1.0, gamma + 1, 3 - gamma, 1 / x);
  return 2 * H *
         (std::pow(x, -gamma) / (1 - gamma) +
          gamma * std::pow(x, -(gamma + 1)) * F / ((1 - gamma) * (2 - gamma)));
}

void RfBm::generate(std::vector<double> &w, std::vector<double> &v) {
  if (n == 0) return;
  kova_vect_rng_normal(&zview, 2 * n, rng);
  for (int i = 0; i < n; i++) {
    double a = 0, b = 0;
    for (int k = 0; k <= i; k++) a += L[i][k] * z[k];
    // Both sums read the same z, which correlates w and v; row n + i of L is zero beyond column n
    // + i.
    for (int k = 0; k <= n + i; k++) b += L[n + i][k] * z[k];
    w[i] = a;
    v[i] = b;
  }
}

std::vector<std::vector<double>> RfBm::GetA() const {
  const std::size_t N = 2 * checked_size(n);
  std::vector<std::vector<double>> M(N, std::vector<double>(N));
  for (std::size_t i = 0; i < N; i++)
    for (std::size_t j = 0; j < N; j++) M[i][j] = A(static_cast<int>(i), static_cast<int>(j));
  return M;
}
