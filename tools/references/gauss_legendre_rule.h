// Gauss-Legendre nodes and weights on [-1, 1] by Newton's method on the
// Legendre recurrence, for the reference programs (written out here rather
// than taken from the library, so that the references stay independent of
// the code they check).
#ifndef QUORVEL_TOOLS_REFERENCES_GAUSS_LEGENDRE_RULE_H
#define QUORVEL_TOOLS_REFERENCES_GAUSS_LEGENDRE_RULE_H

#include <cmath>
#include <vector>

inline void gauss_legendre(int n, std::vector<double> &x, std::vector<double> &w) {
  x.assign(n, 0);
  w.assign(n, 0);
  for (int i = 0; i < n; i++) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; it++) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; k++) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[i] = z;
    w[i] = 2 / ((1 - z * z) * dp * dp);
  }
}

#endif
