// Building blocks A-F of the Reiner-Rubinstein single-barrier formulas
// (call phi 1 or put -1, down eta 1 or up -1; limit L, rebate R), each with
// its exact spot derivative. The continuous barrier closed forms combine
// them by option; the discretely monitored ones shift the limit first.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_BLOCKS_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_BS1D_LIM_BLOCKS_H

#include <cmath>

#include "kova/kova_normal.h"

// A value and its derivative with respect to the spot.
struct Bs1dLimTerm {
  double v, d;
};

struct Bs1dLimBlocks {
  double S, K, L, R, s, mu, lambda, x1, x2, y1, y2, z, h, dq, dr;

  Bs1dLimBlocks(double S_, double K_, double L_, double R_, double tau, double r, double q,
                double sigma)
      : S(S_), K(K_), L(L_), R(R_) {
    const double var = sigma * sigma;
    s = sigma * std::sqrt(tau);
    mu = (r - q - var / 2) / var;
    lambda = std::sqrt(mu * mu + 2 * r / var);
    x1 = std::log(S / K) / s + (1 + mu) * s;
    x2 = std::log(S / L) / s + (1 + mu) * s;
    y1 = std::log(L * L / (S * K)) / s + (1 + mu) * s;
    y2 = std::log(L / S) / s + (1 + mu) * s;
    z = std::log(L / S) / s + lambda * s;
    h = L / S;
    dq = std::exp(-q * tau);
    dr = std::exp(-r * tau);
  }

  Bs1dLimTerm A(double phi) const {
    return {phi * S * dq * cdf_nor(phi * x1) - phi * K * dr * cdf_nor(phi * x1 - phi * s),
            phi * dq * cdf_nor(phi * x1)};
  }
  Bs1dLimTerm B(double phi) const {
    return {phi * S * dq * cdf_nor(phi * x2) - phi * K * dr * cdf_nor(phi * x2 - phi * s),
            phi * dq * cdf_nor(phi * x2) + dq * kova_normal_density(x2) * (1 - K / L) / s};
  }
  // The reflected blocks C (at y1) and D (at y2, with its density term).
  Bs1dLimTerm reflected(double phi, double eta, double y, bool with_density) const {
    const double h2 = std::pow(h, 2 * mu + 2), h0 = std::pow(h, 2 * mu);
    Bs1dLimTerm t{
        phi * S * dq * h2 * cdf_nor(eta * y) - phi * K * dr * h0 * cdf_nor(eta * y - eta * s),
        phi * (-(2 * mu + 1) * dq * h2 * cdf_nor(eta * y) +
               (2 * mu / S) * K * dr * h0 * cdf_nor(eta * y - eta * s))};
    if (with_density) t.d -= phi * eta * dq * h2 * kova_normal_density(y) * (1 - K / L) / s;
    return t;
  }
  Bs1dLimTerm C(double phi, double eta) const { return reflected(phi, eta, y1, false); }
  Bs1dLimTerm D(double phi, double eta) const { return reflected(phi, eta, y2, true); }
  // Rebate paid at maturity by a knock-in never activated.
  Bs1dLimTerm E(double eta) const {
    const double h0 = std::pow(h, 2 * mu);
    return {R * dr * (cdf_nor(eta * x2 - eta * s) - h0 * cdf_nor(eta * y2 - eta * s)),
            (2 * R * dr * h0 / S) *
                (eta * kova_normal_density(y2 - s) / s + mu * cdf_nor(eta * (y2 - s)))};
  }
  // Rebate paid when a knock-out is extinguished.
  Bs1dLimTerm F(double eta) const {
    const double hp = std::pow(h, mu + lambda), hm = std::pow(h, mu - lambda);
    const double n1 = cdf_nor(eta * z), n2 = cdf_nor(eta * z - 2 * eta * lambda * s);
    return {R * (hp * n1 + hm * n2), R *
                                         (-(mu + lambda) * hp * n1 - (mu - lambda) * hm * n2 -
                                          2 * eta * hp * kova_normal_density(z) / s) /
                                         S};
  }
};

#endif
