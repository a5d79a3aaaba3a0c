// Independent valuation of CDO tranches for the tests of the factor-copula
// methods: binomial default counts given the Gaussian factor, continuous-time
// legs on a fine grid.
#ifndef QUORVEL_TESTS_MOD_COPULA_CDO_REFERENCE_H
#define QUORVEL_TESTS_MOD_COPULA_CDO_REFERENCE_H

#include <cmath>
#include <vector>

#include "kova/kova_normal.h"
#include "kova/kova_vector.h"
#include "mod/COPULA/copula.h"
#include "opt/STDNDc/STDNDc.h"

namespace cdo_reference {

struct Legs {
  std::vector<double> price, dleg, pleg;
};

// Expected tranche losses given k defaults, k = 0..n, for names of nominal
// 1 / n: pt[k][l] for tranche l.
using PayoffTable = std::vector<std::vector<double>>;

inline double tranche(double L, double a, double b) {
  return std::fmax(L - a, 0.0) - std::fmax(L - b, 0.0);
}

// Constant recovery R: k defaults lose k (1 - R) / n.
inline PayoffTable constant_recovery_payoffs(int n, double R, const std::vector<double> &K) {
  PayoffTable pt(n + 1, std::vector<double>(K.size() - 1));
  for (int k = 0; k <= n; k++)
    for (size_t l = 0; l + 1 < K.size(); l++) pt[k][l] = tranche(k * (1.0 - R) / n, K[l], K[l + 1]);
  return pt;
}

// Recovery uniform on [a, b]: a default loses a uniform amount on
// [(1 - b) / n, (1 - a) / n], taken as J equal-probability atoms at the
// midpoints of their cells; the law of the loss of k defaults is their k-fold
// convolution on the lattice of the atoms.
inline PayoffTable uniform_recovery_payoffs(int n, double a, double b, const std::vector<double> &K,
                                            int J = 40) {
  const double lo = (1.0 - b) / n, w = (b - a) / n / J;
  PayoffTable pt(n + 1, std::vector<double>(K.size() - 1, 0.0));
  std::vector<double> law{1.0};  // law of the sum of the atom indices
  for (int k = 0; k <= n; k++) {
    if (k > 0) {
      std::vector<double> next(law.size() + J - 1, 0.0);
      for (size_t s = 0; s < law.size(); s++)
        for (int j = 0; j < J; j++) next[s + j] += law[s] / J;
      law.swap(next);
    }
    for (size_t s = 0; s < law.size(); s++) {
      const double L = k * lo + (s + 0.5 * k) * w;
      for (size_t l = 0; l + 1 < K.size(); l++) pt[k][l] += law[s] * tranche(L, K[l], K[l + 1]);
    }
  }
  return pt;
}

// Independent valuation of the tranches of a portfolio of n names of equal
// nominal and intensity under the one-factor Gaussian copula: the number of
// defaults given the factor is binomial; the factor is integrated at the
// midpoints of M equal-probability cells; the legs are continuous-time
// integrals on a fine time grid (the protection paid at the middle of each
// fine step, the premium on the outstanding notional at every payment date
// plus the premium accrued to the default).
inline Legs reference_legs(int n, double r, double rho, double lambda, double T, int f,
                           const std::vector<double> &K, const PayoffTable &pt,
                           int fine_per_year = 48, int M = 600) {
  const int D = static_cast<int>(std::floor(f * T + 1e-9));
  const double last = static_cast<double>(D) / f;
  const int steps = static_cast<int>(std::lround(last * fine_per_year));
  const int m = static_cast<int>(K.size()) - 1;
  const double s = std::sqrt(1.0 - rho * rho);
  auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  std::vector<double> factor(M);
  for (int j = 0; j < M; j++) factor[j] = kova_inv_cdfnor((j + 0.5) / M);
  auto expected_loss = [&](double t) {
    std::vector<double> el(m, 0.0);
    if (t <= 0.0) return el;
    const double q = kova_inv_cdfnor(1.0 - std::exp(-lambda * t));
    std::vector<double> pk(n + 1), P(n + 1, 0.0);
    for (int j = 0; j < M; j++) {
      const double p = Phi((q - rho * factor[j]) / s);
      pk[0] = std::pow(1.0 - p, n);
      for (int k = 0; k < n; k++) pk[k + 1] = pk[k] * (n - k) / (k + 1.0) * p / (1.0 - p);
      for (int k = 0; k <= n; k++) P[k] += pk[k] / M;
    }
    for (int k = 0; k <= n; k++)
      for (int l = 0; l < m; l++) el[l] += P[k] * pt[k][l];
    return el;
  };
  Legs out{std::vector<double>(m), std::vector<double>(m, 0.0), std::vector<double>(m, 0.0)};
  std::vector<double> prev = expected_loss(0.0);
  double last_pay = 0.0;
  const double h = last / steps;
  for (int i = 1; i <= steps; i++) {
    const double t = i * h, mid = t - 0.5 * h;
    const std::vector<double> el = expected_loss(t);
    for (int l = 0; l < m; l++) {
      const double dEL = el[l] - prev[l];
      out.dleg[l] += std::exp(-r * mid) * dEL;
      out.pleg[l] += std::exp(-r * mid) * dEL * (mid - last_pay);
    }
    if (std::fabs(t * f - std::round(t * f)) < 1e-9) {
      for (int l = 0; l < m; l++)
        out.pleg[l] += std::exp(-r * t) * (K[l + 1] - K[l] - el[l]) * (t - last_pay);
      last_pay = t;
    }
    prev = el;
  }
  for (int l = 0; l < m; l++) out.price[l] = 1e4 * out.dleg[l] / out.pleg[l];
  return out;
}

// Access to the parameters of the COPULA model and the CDO option.
struct CdoParams {
  static VAR *mod() { return COPULA_model.ModelParams; }
  static VAR *opt() { return STDNDc_CDO.OptionParams; }
  static VAR *member(VAR *v, int key) { return lookup_quorvel_enum_par(v, key); }
  // Copula key (1 Gaussian, 2 Clayton, 3 NIG, 4 Student, 5 double t).
  static void set_copula(int key, std::vector<double> params) {
    mod()[COPULA_COPULA].Vvalue.V_INT = key;
    KovaVect *v = member(&mod()[COPULA_COPULA], key)->Vvalue.V_VECT;
    kova_vect_resize(v, static_cast<int>(params.size()));
    for (size_t i = 0; i < params.size(); i++) v->array[i] = params[i];
  }
  static void set_tranches(std::vector<double> K) {
    KovaVect *v = opt()[STDNDC_TRANCHES].Vvalue.V_VECT;
    kova_vect_resize(v, static_cast<int>(K.size()));
    for (size_t i = 0; i < K.size(); i++) v->array[i] = K[i];
  }
};

}  // namespace cdo_reference

#endif
