// The cosine valuation of a put on the policy account and the secant fee
// search of the Fourier-cosine guarantee methods.
#include "mod/BS1D/BS1D_STDa/bs1d_stda_cosine.h"

#include <cmath>

#include "common/error_msg.h"

double stda_cosine_put(int N, double G, double x, double a, double b, double t, double c, double r,
                       double sigma) {
  // The fee moves the whole log-return by -t c: shift the range with it.
  const double lo = a - t * c, hi = b - t * c;
  const double nu = (r - c - 0.5 * sigma * sigma) * t, v = sigma * sigma * t;
  const double width = hi - lo;
  // The put pays G (1 - e^y) for y = ln(W_t/G) in [lo, top]: top is 0 unless
  // the whole range lies below it.
  const double top = std::fmin(std::fmax(0.0, lo), hi);
  const double e_top = std::exp(top), e_lo = std::exp(lo);
  double sum = 0.0;
  for (int k = 0; k < N; k++) {
    const double u = k * M_PI / width;
    // Re of exp(i u (nu + x - lo) - v u^2 / 2); the first term counts half.
    double phi = std::exp(-0.5 * v * u * u) * std::cos(u * (nu + x - lo));
    if (k == 0) phi *= 0.5;
    // Integrals over [lo, top] of cos(u (y - lo)) and of e^y cos(u (y - lo)).
    const double psi = k == 0 ? top - lo : std::sin(u * (top - lo)) / u;
    const double chi =
        (std::cos(u * (top - lo)) * e_top - e_lo + u * std::sin(u * (top - lo)) * e_top) /
        (1.0 + u * u);
    sum += phi * (2.0 / width) * G * (psi - chi);
  }
  return std::exp(-r * t) * sum;
}

int stda_cosine_fee(const std::function<double(double)> &f, int max_iter, double *fee) {
  double c0 = 0.0, c1 = 0.1;
  double f0 = f(c0), f1 = f(c1);
  for (int it = 0; it < max_iter; it++) {
    const double slope = (f0 - f1) / (c0 - c1);
    const double delta = f0 / slope;
    const double c2 = c0 - delta;
    if (!std::isfinite(c2)) break;
    c1 = c0;
    f1 = f0;
    c0 = c2;
    if (std::fabs(delta) <= 1e-8) {
      *fee = c2;
      return QUORVEL_OK;
    }
    f0 = f(c0);
  }
  Fprintf(2, "The fair fee search does not converge.\n");
  return COMPUTATION_FAILED;
}
