#include "common/math/levy_pide/fourier_control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/levy/fourier_batch.h"
#include "common/math/levy/levy_complex.h"
#include "kova/kova_normal.h"

namespace {

using levy_cx::cx;

constexpr int kNodes = 2048;
constexpr int kHalf = kNodes / 2;
// Frequency step 2 pi/(2048 * 0.01): a log-strike step of 0.01.
constexpr double kStep = 0.30679615757712825;
// Volatility of the control and sigma0^2/2.
constexpr double kSigma0 = 0.2;
constexpr double kHalfVar0 = 0.02;

// The positive frequencies v_m = (m + 1/2) h, m = 0 .. 1023: node
// j = 1024 + m of the composite rule and its mirror 1023 - m carry the
// weights 2 (4/3 + 2/3) except the last pair (2/3 + 1/3).
constexpr FourierLine kLine{0.5 * kStep, kStep, -1.0, kHalf};

// The weights, 1/v_m and 1/(1 + v_m^2), computed once.
struct NodeFactors {
  double weight[kHalf], inv_u[kHalf], inv_1u2[kHalf];
  NodeFactors() {
    for (int m = 0; m < kHalf; m++) {
      const double u = (m + 0.5) * kStep;
      weight[m] = m == kHalf - 1 ? 1.0 : 2.0;
      inv_u[m] = 1.0 / u;
      inv_1u2[m] = 1.0 / (1.0 + u * u);
    }
  }
};
const NodeFactors &node_factors() {
  static const NodeFactors factors;
  return factors;
}

// Working arrays of one sum: the model's values and the two terms.
struct ControlWork {
  std::vector<double> data = std::vector<double>(4 * kHalf);
  double *re() { return data.data(); }
  double *im() { return data.data() + kHalf; }
  double *Z() { return data.data() + 2 * kHalf; }
  double *Y() { return data.data() + 3 * kHalf; }
};

// Node m's terms from the model's term w = e^(i v x) phi(v - i), by the
// library's functions (for nodes the line kernels leave out).
void scalar_terms(cx w, int m, double x, double a, double *Z, double *Y) {
  const NodeFactors &f = node_factors();
  const double u = (m + 0.5) * kStep;
  const cx d = w - std::exp(-a * u * u) * std::polar(1.0, u * (x + a));
  const double zr = d.imag() * f.inv_u[m];
  *Z = f.weight[m] * zr;
  *Y = f.weight[m] * (zr - d.real()) * f.inv_1u2[m];
}

// The price from the two sums: z = w/(i u) and y = z/(1 + i u) summed over
// the nodes, of which only the real parts count.
FourierControlResult finish(const double *Zt, const double *Yt, double S, double K, double T,
                            double r, double d, bool put) {
  double Z = 0.0, Y = 0.0;
  for (int m = 0; m < kHalf; m++) {
    Z += Zt[m];
    Y += Yt[m];
  }
  const double F = S * std::exp(-d * T);
  const double disc = std::exp(-r * T);
  const double scale = kStep / (2.0 * M_PI);
  const double sd = kSigma0 * std::sqrt(T);
  const double d1 = (std::log(F / K) + (r + kHalfVar0) * T) / sd;
  const double d2 = d1 - sd;
  FourierControlResult res;
  res.price = F * cdf_nor(d1) - K * disc * cdf_nor(d2) + F * scale * Y;
  res.delta = std::exp(-d * T) * (cdf_nor(d1) + scale * Z);
  if (put) {
    res.price = res.price + K * disc - F;
    res.delta = res.delta - std::exp(-d * T);
  }
  return res;
}

// Log of the forward over the strike, the control's a = sigma0^2 T/2.
inline double log_moneyness(double S, double K, double T, double r, double d) {
  return r * T - std::log(K / (S * std::exp(-d * T)));
}

}  // namespace

int fourier_control_check(const char *method, double variance) {
  if (variance <= FOURIER_CONTROL_MAX_VARIANCE) return 0;
  Fprintf(0,
          "%s: the log-price's variance over the maturity, %g, is too large for the method's "
          "Fourier grid (at most %g)\n",
          method, variance, FOURIER_CONTROL_MAX_VARIANCE);
  return COMPUTATION_FAILED;
}

FourierControlResult fourier_control_price(const Levy_measure &measure, double S, double K,
                                           double T, double r, double d, bool put) {
  const NodeFactors &f = node_factors();
  const double x = log_moneyness(S, K, T, r, d), a = kHalfVar0 * T;
  ControlWork w;
  for (int m = 0; m < kHalf; m++) {
    const dcomplex phi = measure.cf(T, dcomplex{(m + 0.5) * kStep, -1.0});
    w.re()[m] = phi.r;
    w.im()[m] = phi.i;
  }
  control_terms(w.re(), w.im(), false, kLine, x, a, f.weight, f.inv_u, f.inv_1u2, w.Z(), w.Y());
  for (int m = 0; m < kHalf; m++)
    if (std::isnan(w.Z()[m]) || std::isnan(w.Y()[m])) {
      const double u = (m + 0.5) * kStep;
      scalar_terms(cx(w.re()[m], w.im()[m]) * std::polar(1.0, u * x), m, x, a, &w.Z()[m],
                   &w.Y()[m]);
    }
  return finish(w.Z(), w.Y(), S, K, T, r, d, put);
}

FourierControlResult fourier_control_price_ln(FourierControlLnCf ln_cf,
                                              FourierControlLnCfLine ln_cf_line, const void *ctx,
                                              double S, double K, double T, double r, double d,
                                              bool put) {
  const NodeFactors &f = node_factors();
  const double x = log_moneyness(S, K, T, r, d), a = kHalfVar0 * T;
  ControlWork w;
  if (ln_cf_line != nullptr)
    ln_cf_line(ctx, T, kLine, w.re(), w.im());
  else
    std::fill(w.data.begin(), w.data.begin() + 2 * kHalf, std::nan(""));
  for (int m = 0; m < kHalf; m++)
    if (std::isnan(w.re()[m]) || std::isnan(w.im()[m])) {
      const dcomplex l = ln_cf(ctx, T, dcomplex{(m + 0.5) * kStep, -1.0});
      w.re()[m] = l.r;
      w.im()[m] = l.i;
    }
  control_terms(w.re(), w.im(), true, kLine, x, a, f.weight, f.inv_u, f.inv_1u2, w.Z(), w.Y());
  for (int m = 0; m < kHalf; m++)
    if (std::isnan(w.Z()[m]) || std::isnan(w.Y()[m])) {
      const double u = (m + 0.5) * kStep;
      scalar_terms(levy_cx::exp_finite(cx(w.re()[m], w.im()[m] + u * x)), m, x, a, &w.Z()[m],
                   &w.Y()[m]);
    }
  return finish(w.Z(), w.Y(), S, K, T, r, d, put);
}
