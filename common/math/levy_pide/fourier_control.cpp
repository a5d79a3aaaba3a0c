#include "common/math/levy_pide/fourier_control.h"

#include <cmath>

#include "common/error_msg.h"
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
// The control's terms follow a recurrence, restarted exactly this often.
constexpr int kRestart = 64;

// 1/v_m and 1/(1 + v_m^2) of the positive frequencies, computed once.
struct NodeFactors {
  double inv_u[kHalf], inv_1u2[kHalf];
  NodeFactors() {
    for (int m = 0; m < kHalf; m++) {
      const double u = (m + 0.5) * kStep;
      inv_u[m] = 1.0 / u;
      inv_1u2[m] = 1.0 / (1.0 + u * u);
    }
  }
};

// model_term(v) = e^(i v x) phi(v - i) at the positive frequencies
// v_m = (m + 1/2) h, m = 0 .. 1023; node j = 1024 + m of the composite rule
// and its mirror 1023 - m carry the weights 2 (4/3 + 2/3) except the last
// pair (2/3 + 1/3).
template <class ModelTerm>
FourierControlResult control_sum(ModelTerm &&model_term, double S, double K, double T, double r,
                                 double d, bool put) {
  static const NodeFactors factors;
  const double F = S * std::exp(-d * T);
  const double disc = std::exp(-r * T);
  // Log of the forward over the strike.
  const double x = r * T - std::log(K / F);
  // The control's term e^(i v x) phi_bs(v - i) = e^(-a v^2) e^(i v (x + a)),
  // a = sigma0^2 T/2: its modulus by the ratio of successive nodes
  // e^(-2 a h^2 (m + 1)), its phase by a rotation.
  const double a = kHalfVar0 * T;
  const double q = std::exp(-2.0 * a * kStep * kStep);
  const cx rot = std::polar(1.0, kStep * (x + a));
  double g = 0.0, ratio = 0.0;
  cx phase;
  double Z = 0.0, Y = 0.0;
  for (int m = 0; m < kHalf; m++) {
    const double u = (m + 0.5) * kStep;
    if (m % kRestart == 0) {
      g = std::exp(-a * u * u);
      ratio = std::exp(-2.0 * a * kStep * kStep * (m + 1));
      phase = std::polar(1.0, u * (x + a));
    } else {
      g *= ratio;
      ratio *= q;
      phase *= rot;
    }
    const cx w = model_term(u, x) - g * phase;
    const double weight = m == kHalf - 1 ? 1.0 : 2.0;
    // z = w/(i u) and y = z/(1 + i u), of which only the real parts are
    // needed (written out: no complex division).
    const double zr = w.imag() * factors.inv_u[m];
    Z += weight * zr;
    Y += weight * (zr - w.real()) * factors.inv_1u2[m];
  }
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
  return control_sum(
      [&](double u, double x) {
        const dcomplex phi = measure.cf(T, dcomplex{u, -1.0});
        double s, c;
        fast_math::sincos(u * x, &s, &c);
        return cx(phi.r, phi.i) * cx(c, s);
      },
      S, K, T, r, d, put);
}

FourierControlResult fourier_control_price_ln(FourierControlLnCf ln_cf, const void *ctx, double S,
                                              double K, double T, double r, double d, bool put) {
  return control_sum(
      [&](double u, double x) {
        const dcomplex l = ln_cf(ctx, T, dcomplex{u, -1.0});
        return levy_cx::exp_finite(cx(l.r, l.i + u * x));
      },
      S, K, T, r, d, put);
}
