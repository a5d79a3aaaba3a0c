#include "common/math/levy_pide/fourier_control.h"

#include <cmath>

#include "kova/kova_normal.h"

namespace {

constexpr int kNodes = 2048;
// Frequency step 2 pi/(2048 * 0.01): a log-strike step of 0.01.
constexpr double kStep = 0.30679615757712825;
// Volatility of the control and sigma0^2/2.
constexpr double kSigma0 = 0.2;
constexpr double kHalfVar0 = 0.02;

double node_weight(int j) {
  if (j == 0) return 1.0 / 3.0;
  if (j == kNodes - 1) return 2.0 / 3.0;
  return (j % 2 == 1) ? 4.0 / 3.0 : 2.0 / 3.0;
}

}  // namespace

FourierControlResult fourier_control_price(const Levy_measure &measure, double S, double K,
                                           double T, double r, double d, bool put) {
  const double F = S * std::exp(-d * T);
  const double disc = std::exp(-r * T);
  // Log of the forward over the strike.
  const double x = r * T - std::log(K / F);
  double Z = 0.0, Y = 0.0;
  for (int j = 0; j < kNodes; j++) {
    const double u = (j - 1023.5) * kStep;
    const dcomplex phi = measure.cf(T, dcomplex{u, -1.0});
    // The control's characteristic function at u - i and the difference.
    const double bs_mod = std::exp(-kHalfVar0 * T * u * u), bs_arg = kHalfVar0 * T * u;
    const double dr = phi.r - bs_mod * std::cos(bs_arg), di = phi.i - bs_mod * std::sin(bs_arg);
    // w = e^(i u x) (phi - phi_bs); z = w/(i u) and y = z/(1 + i u), of which
    // only the real parts are needed (written out: no complex division).
    const double c = std::cos(u * x), s = std::sin(u * x);
    const double wr = c * dr - s * di, wi = c * di + s * dr;
    const double w = node_weight(j);
    Z += w * wi / u;
    Y += w * (wi / u - wr) / (1.0 + u * u);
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
