/*
 * Averages signed path values into two exposures and weights a profile by default probability.
 */
#include "common/math/mc_regression/exposures.h"

#include <cmath>

void getExposures(const std::vector<double> &v, const std::vector<int> *tau, int k, double disc,
                  double *epe, double *ene) {
  double pos = 0.0, neg = 0.0;
  for (size_t i = 0; i < v.size(); i++) {
    // A stopped path adds nothing but still counts in the divisor: 3, -1 and a stopped 2 give disc
    // and -disc/3.
    if (tau != nullptr && (*tau)[i] < k) continue;
    if (v[i] > 0.0)
      pos += v[i];
    else
      neg += v[i];
  }
  // An empty v gives zeros.
  const double n = v.empty() ? 1.0 : static_cast<double>(v.size());
  *epe = disc * pos / n;
  *ene = disc * neg / n;
}

double default_weighted_exposure(const std::vector<double> &t, const std::vector<double> &x,
                                 double lambda, double R) {
  double s = 0.0;
  for (size_t i = 1; i < t.size() && i < x.size(); i++)
    s += (std::exp(-lambda * t[i - 1]) - std::exp(-lambda * t[i])) * x[i];
  return (1.0 - R) * s;
}
