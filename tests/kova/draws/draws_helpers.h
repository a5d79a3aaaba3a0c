// Helpers of the draw tests: generators in a known state and the
// Kolmogorov-Smirnov statistic.
#ifndef QUORVEL_TESTS_KOVA_DRAWS_DRAWS_HELPERS_H
#define QUORVEL_TESTS_KOVA_DRAWS_DRAWS_HELPERS_H

#include "kova/kova_rand.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

struct RngDeleter {
  void operator()(KovaRng *r) const { kova_rng_free(&r); }
};
using RngPtr = std::unique_ptr<KovaRng, RngDeleter>;

inline RngPtr make_pseudo(int id, unsigned long seed) {
  RngPtr r(kova_rng_create(id));
  kova_rng_sseed(r.get(), seed);
  return r;
}

inline RngPtr make_quasi(int id, int dim) {
  RngPtr r(kova_rng_create(id));
  kova_rng_sdim(r.get(), dim);
  return r;
}

// sqrt(n) times the largest distance between the empirical distribution
// function of x and cdf. Its law tends to Kolmogorov's: exceeded with
// probability about 1e-6 at 2.6.
template <class F>
double ks_statistic(std::vector<double> x, F cdf) {
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  double d = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double f = cdf(x[i]);
    d = std::max(d, std::max(f - i / n, (i + 1) / n - f));
  }
  return d * std::sqrt(n);
}
constexpr double KS_LIMIT = 2.6;

// Mean and variance of a sample.
inline void moments(const std::vector<double> &x, double *mean, double *var) {
  double s = 0.0;
  for (double v : x) s += v;
  *mean = s / x.size();
  double q = 0.0;
  for (double v : x) q += (v - *mean) * (v - *mean);
  *var = q / (x.size() - 1);
}

#endif
