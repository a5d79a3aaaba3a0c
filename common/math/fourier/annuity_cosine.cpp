// The cosine valuation of a put on the policy account and the secant fee
// search of the Fourier-cosine guarantee methods.
#include "common/math/fourier/annuity_cosine.h"

#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/size_limits.h"

double annuity_cosine_put(int N, double G, double x, double lo, double hi, double t, double r,
                          const std::function<std::complex<double>(double)> &phi) {
  const double width = hi - lo;
  // The put pays G (1 - e^y) for y = ln(W_t/G) in [lo, top]: top is 0 unless
  // the whole range lies below it.
  const double top = std::fmin(std::fmax(0.0, lo), hi);
  const double e_top = std::exp(top), e_lo = std::exp(lo);
  double sum = 0.0;
  for (int k = 0; k < N; k++) {
    const double u = k * M_PI / width;
    double F = std::real(phi(u) * std::exp(std::complex<double>(0.0, u * (x - lo))));
    if (k == 0) F *= 0.5;
    // Integrals over [lo, top] of cos(u (y - lo)) and of e^y cos(u (y - lo)).
    const double psi = k == 0 ? top - lo : std::sin(u * (top - lo)) / u;
    const double chi =
        (std::cos(u * (top - lo)) * e_top - e_lo + u * std::sin(u * (top - lo)) * e_top) /
        (1.0 + u * u);
    sum += F * (2.0 / width) * G * (psi - chi);
  }
  return std::exp(-r * t) * sum;
}

double stda_cosine_put(int N, double G, double x, double a, double b, double t, double c, double r,
                       double sigma) {
  // The fee moves the whole log-return by -t c: shift the range with it.
  const double nu = (r - c - 0.5 * sigma * sigma) * t, v = sigma * sigma * t;
  return annuity_cosine_put(N, G, x, a - t * c, b - t * c, t, r, [&](double u) {
    return std::exp(std::complex<double>(-0.5 * v * u * u, u * nu));
  });
}

int annuity_cosine_terms_check(const char *method, long long N, double terms_per_deviation,
                               double valuations) {
  // The terms resolve a feature of the range's width over N: at most a
  // deviation over terms_per_deviation.
  const double width = 2.0 * ANNUITY_COSINE_HALF_WIDTH;
  const long long lo = quorvel_grid_min_intervals(width, 1.0, terms_per_deviation, 2);
  const long long hi = quorvel_count_within(QUORVEL_GRID_MAX_WORK, valuations);
  char why[200];
  std::snprintf(why, sizeof why,
                "(%g terms for each of the %g standard deviations of the log-return the range "
                "spans resolve its law; more would take over a minute)",
                terms_per_deviation, width);
  return quorvel_count_range_check(method, "SpaceStepNumber", N, lo, hi, why);
}

double annuity_fee_value(double g, double s0, double T, double mu) {
  const double k = g + mu;
  return k == 0.0 ? g * s0 * T : -g * s0 * std::expm1(-k * T) / k;
}

int stda_cosine_fee(const std::function<double(double)> &f, int max_iter, double *fee, double c1,
                    double tol) {
  double c0 = 0.0;
  double f0 = f(c0), f1 = f(c1);
  for (int it = 0; it < max_iter; it++) {
    const double slope = (f0 - f1) / (c0 - c1);
    const double delta = f0 / slope;
    const double c2 = c0 - delta;
    if (!std::isfinite(c2)) break;
    c1 = c0;
    f1 = f0;
    c0 = c2;
    if (std::fabs(delta) <= tol) {
      *fee = c2;
      return QUORVEL_OK;
    }
    f0 = f(c0);
  }
  Fprintf(2, "The fair fee search does not converge.\n");
  return COMPUTATION_FAILED;
}
