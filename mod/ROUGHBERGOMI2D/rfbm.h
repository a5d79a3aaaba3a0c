// Exact generator of a Brownian motion and the Riemann-Liouville fractional
// Brownian motion built on it, on the grid t_k = k/n of the unit interval:
// the 2n-vector of the normalised increments Z_k = sqrt(n) (W(t_k) -
// W(t_k-1)) and the values V_k = sqrt(2H) times the integral from 0 to t_k
// of (t_k - s)^(H - 1/2) dW(s), drawn through the Cholesky factor of their
// covariance matrix.
#ifndef QUORVEL_MOD_ROUGHBERGOMI2D_RFBM_H
#define QUORVEL_MOD_ROUGHBERGOMI2D_RFBM_H

#include <vector>

#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

class RfBm {
 public:
  int n = 0;                           // number of time points
  double H = 0;                        // Hurst parameter
  double gamma = 0;                    // 1/2 - H
  KovaRng *rng = nullptr;              // not owned
  std::vector<std::vector<double>> L;  // lower Cholesky factor of A
  std::vector<double> z;               // standard normal draws
  KovaVect zview{};                    // z seen as a vector (not owning)

  // An empty generator.
  RfBm();
  // Factorises the covariance of the 2n components for n points, Hurst
  // parameter H, drawing from rng. A negative n raises std::length_error.
  RfBm(int n, double H, KovaRng *rng);
  RfBm(const RfBm &) = delete;
  RfBm &operator=(const RfBm &) = delete;

  // Covariance of components i and j (0 .. 2n-1).
  double A(int i, int j) const;
  // Covariance of the increments Z_i+1 and Z_j+1.
  double cBm(int i, int j) const;
  // Covariance of Z_i+1 with V_j+1 (0 when j < i).
  double cMixed(int i, int j) const;
  // Covariance of V_i+1 with V_j+1.
  double cfBm(int i, int j) const;
  // The function with cfBm(i, j) = (m/n)^(2H) G(M/m), m <= M.
  double G(double x) const;

  // One draw: w[0 .. n-1] the increments, v[0 .. n-1] the fractional
  // values. Both must hold at least n entries.
  void generate(std::vector<double> &w, std::vector<double> &v);
  void operator()(std::vector<double> &w, std::vector<double> &v) { generate(w, v); }

  // The whole 2n x 2n covariance matrix, row by row.
  std::vector<std::vector<double>> GetA() const;
};

#endif
