// Standard errors of Monte Carlo means, shared by the simulation methods
// that report an "Error Price". They read the running sums the methods
// already keep (sum and sum of squares of the per-path values), so adding
// an error leaves the method's own mean, and its printed price, untouched.
#ifndef QUORVEL_COMMON_MATH_UTILITIES_SAMPLE_ERROR_H
#define QUORVEL_COMMON_MATH_UTILITIES_SAMPLE_ERROR_H

#include <cmath>

// The sample standard error of the mean of n draws with sum `sum` and sum of
// squares `sum2`: sqrt((sum2/n - mean^2)/(n - 1)). 0 with fewer than two
// draws (no spread to measure); a negative rounding residue of the variance
// counts as 0.
inline double sample_mean_error(double sum, double sum2, double n) {
  if (!(n > 1)) return 0.0;
  const double mean = sum / n;
  return std::sqrt(std::fmax(sum2 / n - mean * mean, 0.0) / (n - 1));
}

// Running sums of per-path values and the mean with its standard error.
struct SampleMoments {
  double sum = 0, sum2 = 0;
  long n = 0;

  void add(double x) {
    sum += x;
    sum2 += x * x;
    ++n;
  }
  double mean() const { return n > 0 ? sum / static_cast<double>(n) : 0.0; }
  double error() const { return sample_mean_error(sum, sum2, static_cast<double>(n)); }
};

// The standard error of a control-variate mean my - b (mz - z0) of n pairs
// (y_i, z_i) with the fitted slope b = cov(y, z) / var(z), from the sums of
// y, z, y^2, y z and z^2: the spread of the residuals y - b z,
// sqrt((var(y) - cov(y, z)^2 / var(z)) / (n - 1)). With corrected false (no
// spread in the control, nothing corrected) it is the plain mean's error.
inline double control_variate_error(double y, double z, double yy, double yz, double zz, double n,
                                    bool corrected) {
  if (!(n > 1)) return 0.0;
  if (!corrected) return sample_mean_error(y, yy, n);
  const double my = y / n, mz = z / n;
  const double vy = yy / n - my * my, vz = zz / n - mz * mz, cyz = yz / n - my * mz;
  return std::sqrt(std::fmax(vy - cyz * cyz / vz, 0.0) / (n - 1));
}

// The standard error of a stratified mean over cells of equal probability,
// the mean of the cells' means: sqrt(sum_c s_c^2 / n_c) / cells, s_c^2 the
// sample variance within cell c and n_c its draws. A cell with one draw
// adds nothing (its spread is unknown), so the error is only meaningful
// with at least two draws per cell.
struct StratifiedError {
  double sum_var = 0;
  long cells = 0;

  void add_cell(double sum, double sum2, long n) {
    const double e = sample_mean_error(sum, sum2, static_cast<double>(n));
    sum_var += e * e;
    ++cells;
  }
  double error() const { return cells > 0 ? std::sqrt(sum_var) / static_cast<double>(cells) : 0.0; }
};

// The standard error of an estimate that gives no per-path values (a
// dynamic programme on estimated cell transitions, a stochastic mesh): K
// independent sections, each the same estimator with its sample sizes a
// K-th of the estimate's, drawn from the generator after the estimate; the
// spread of their prices over sqrt(K). Were the estimate's variance one
// over its sample sizes, that would be its error; a cell chain's falls
// faster (its cells' means lose their small-sample noise as well), so there
// it estimates the error from above, and each method states the spread over
// generators it was measured against. run(&price) prices one section and
// returns 0 or an error index, which is returned at once.
constexpr int kErrorSections = 10;
template <class Run>
int sectioned_error(double *error, Run run) {
  *error = 0.0;
  double sum = 0.0, sum2 = 0.0;
  for (int k = 0; k < kErrorSections; k++) {
    double p = 0.0;
    if (const int st = run(&p)) return st;
    sum += p;
    sum2 += p * p;
  }
  // The sections' spread is that of one section: sqrt(K) times the full
  // run's; sample_mean_error divides it by sqrt(K) once.
  *error = sample_mean_error(sum, sum2, kErrorSections);
  return 0;
}

#endif
