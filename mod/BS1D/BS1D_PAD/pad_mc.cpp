/*
 * Turns random draws into Asian path averages, and sample sums into discounted estimates with
 * errors and interval bounds. The start function has to succeed before a path is drawn, since it
 * checks the step count and initialises the generator the paths read from. Drawing is kept apart
 * from the path arithmetic, so the same path can be formed from given Gaussians. The Gaussian
 * buffer, one per thread, is the one state this code itself keeps between calls.
 */
#include "mod/BS1D/BS1D_PAD/pad_mc.h"
#include "common/param_binder.h"

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

int bs1d_pad_mc_refuse(long N, double confidence) {
  if (N < 2) {
    Fprintf(0, "At least 2 paths are needed for the error estimates, untreated case\n");
    return COMPUTATION_FAILED;
  }
  // The negated test also refuses NaN, which would pass a plain check for values outside the
  // range.
  if (!(confidence > 0 && confidence < 1)) {
    Fprintf(0, "Confidence Value must lie strictly between 0 and 1, untreated case\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

long bs1d_pad_asian_dimension(int scheme, long n) {
  return scheme == PAD_BROWNIAN_BRIDGE ? 2 * n : n;
}

int bs1d_pad_asian_mc_start(long N, double confidence, int scheme, long n, int gen) {
  const int refused = bs1d_pad_mc_refuse(N, confidence);
  if (refused != 0) return refused;
  const long dim = bs1d_pad_asian_dimension(scheme, n);
  // At least one step keeps the later division by n and the write to g[0] valid; the upper bound
  // comes before the narrowing of dim to int.
  if (n < 1 || dim > KOVA_GAUSS_CACHE_SIZE) {
    Fprintf(0, "TimeStepNumber must lie between 1 and %ld for this scheme, untreated case\n",
            scheme == PAD_BROWNIAN_BRIDGE ? KOVA_GAUSS_CACHE_SIZE / 2L
                                          : static_cast<long>(KOVA_GAUSS_CACHE_SIZE));
    return COMPUTATION_FAILED;
  }
  const int status = kova_rand_init(gen, static_cast<int>(dim), N);
  if (status != 0)
    Fprintf(0, "The random generator refuses %ld draws per path, untreated case\n", dim);
  return status;
}

PadAsianPath bs1d_pad_asian_path_from(const PadAsianScheme &s, const double *g) {
  const double dt = s.tau / s.n, sdt = std::sqrt(dt), bridge = std::sqrt(dt / 12);
  const double drift = s.b - s.sigma * s.sigma / 2;
  double W = 0, sumS = 0, sumW = 0, sum1 = 0, sum2 = 0;
  for (long k = 0; k < s.n; k++) {
    const double t = k * dt;
    const double S = s.X0 * std::exp(s.sigma * (s.theta * t + W) + drift * t);
    double c = 1, mean_w = W;
    if (s.scheme == PAD_TRAPEZOIDAL) {
      const double Wn = W + sdt * g[k];
      // First-order ratio of the step's average spot to its left value S. With b = 0.05, sigma =
      // 0.2, theta = 0, dt = 0.01 and a move of 0.1 in W, c = 1 + 0.00025 + 0.01 = 1.01025.
      c = 1 + s.b * dt / 2 + s.sigma * (Wn - W + s.theta * dt) / 2;
      mean_w = (W + Wn) / 2;
      W = Wn;
    } else if (s.scheme == PAD_BROWNIAN_BRIDGE) {
      // The mean of W over the step given its two ends: their midpoint plus
      // an independent normal of variance dt/12.
      const double Wn = W + sdt * g[2 * k];
      const double M = (W + Wn) / 2 + bridge * g[2 * k + 1];
      c = 1 + s.b * dt / 2 + s.sigma * (M - W + s.theta * dt / 2);
      mean_w = M;
      W = Wn;
    } else {
      // W advances only after S and mean_w have taken its left-end value.
      W += sdt * g[k];
    }
    const double Sc = S * c;
    sumS += Sc;
    sumW += mean_w;
    // The step's value stands for the whole step: its time moments are those
    // of the step, (t_k + dt/2) and (t_k^2 + t_k dt + dt^2/3).
    sum1 += (t + dt / 2) * Sc;
    sum2 += (t * t + t * dt + dt * dt / 3) * Sc;
  }
  const double n = static_cast<double>(s.n);
  return {sumS / n, sumW / n, W, sum1 / n, sum2 / n};
}

PadAsianPath bs1d_pad_asian_path(const PadAsianScheme &s, int gen) {
  const int dim = static_cast<int>(bs1d_pad_asian_dimension(s.scheme, s.n));
  // A per-thread buffer keeps the path loop free of allocations.
  thread_local std::vector<double> g;
  g.resize(static_cast<size_t>(dim));
  // Second argument 0 makes the new draw; the calls with 1 then read its remaining entries, so
  // this one must come first.
  g[0] = kova_rand_gauss(dim, 0, 0, gen);
  for (int k = 1; k < dim; k++) g[static_cast<size_t>(k)] = kova_rand_gauss(dim, 1, k, gen);
  return bs1d_pad_asian_path_from(s, g.data());
}

double PadMcSums::var_x() const {
  const double m = x / n;
  return std::fmax(x2 / n - m * m, 0.0);
}
double PadMcSums::var_y() const {
  const double m = y / n;
  return std::fmax(y2 / n - m * m, 0.0);
}

void pad_mc_write(PricingMethod *met, double price, double delta, double err_price,
                  double err_delta, double z) {
  VAR *res = met->Res;
  kResPrice(res) = price;
  kResDelta(res) = delta;
  kResErrorPrice(res) = err_price;
  kResErrorDelta(res) = err_delta;
  kResInfPrice(res) = price - z * err_price;
  kResSupPrice(res) = price + z * err_price;
  kResInfDelta(res) = delta - z * err_delta;
  kResSupDelta(res) = delta + z * err_delta;
}

// Half of 1 - c goes to each tail: c = 0.95 gives the 0.975 quantile, about 1.96.
double pad_mc_z(double c) { return kova_inv_cdfnor(1 - (1 - c) / 2); }

PadMcEstimate bs1d_pad_mc_estimate(double sum, double sum2, long N, double D) {
  const double n = static_cast<double>(N), mean = sum / n;
  const double var = sum2 / n - mean * mean;
  // Samples 1 and 3 with D = 1 give mean 2, variance 5 - 4 = 1 and error 1.
  return {D * mean, D * std::sqrt(var > 0 ? var : 0) / std::sqrt(n - 1)};
}

void bs1d_pad_mc_results(PricingMethod *met, double price, double err_price, double delta,
                         double err_delta, double confidence, bool errors) {
  if (errors) {
    // The argument order differs from this function's own: delta comes before err_price, and a
    // swap of doubles would compile unnoticed.
    pad_mc_write(met, price, delta, err_price, err_delta, pad_mc_z(confidence));
    return;
  }
  // Without errors the other six result slots are left untouched.
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
}
