#include "common/math/levy/cgmy_exponent.h"

#include <cmath>

#include "common/math/levy/levy_complex.h"
#include "kova/kova_specfun.h"

namespace {

using levy_cx::cx;

// (e^w - 1)/w, 1 at w = 0, without cancellation for small |w|.
cx exprel(cx w) {
  if (std::abs(w) < 1e-3) return 1.0 + w * (0.5 + w * (1.0 / 6.0 + w * (1.0 / 24.0 + w / 120.0)));
  const double x = w.real(), y = w.imag(), sh = std::sin(0.5 * y);
  const cx em1(std::expm1(x) * std::cos(y) - 2.0 * sh * sh, std::exp(x) * std::sin(y));
  return em1 / w;
}

}  // namespace

cx cgmy_exponent(cx u, double C, double G, double M, double Y) {
  const cx I(0.0, 1.0);
  // The bracket is sum_j (A_j^Y - B_j^Y) with A = (M - i u, G + i u),
  // B = (M, G) and sum_j (A_j - B_j) = 0.
  const cx A[2] = {M - I * u, G + I * u};
  const double B[2] = {M, G};
  if (Y <= 0.5) {
    // Gamma(-Y) = -Gamma(1 - Y)/Y and A^Y - B^Y = B^Y Y ln(A/B) exprel(Y ln(A/B)).
    cx q = 0.0;
    for (int j = 0; j < 2; j++) {
      const cx l = levy_cx::log_principal(A[j]) - std::log(B[j]);
      q += std::pow(B[j], Y) * l * exprel(Y * l);
    }
    return -C * kova_tgamma(1.0 - Y) * q;
  }
  // Gamma(-Y) = Gamma(2 - Y)/(Y (Y - 1)) and, with e = Y - 1 and the sum of
  // A_j - B_j being 0, the bracket is e sum_j (A_j ln A_j exprel(e ln A_j) -
  // B_j ln B_j exprel(e ln B_j)).
  const double e = Y - 1.0;
  cx q = 0.0;
  for (int j = 0; j < 2; j++) {
    const cx la = levy_cx::log_principal(A[j]);
    const double lb = std::log(B[j]);
    q += A[j] * la * exprel(e * la) - B[j] * lb * exprel(cx(e * lb, 0.0));
  }
  return C * kova_tgamma(2.0 - Y) / Y * q;
}

double cgmy_martingale_drift(double C, double G, double M, double Y) {
  return -cgmy_exponent(cx(0.0, -1.0), C, G, M, Y).real();
}

double cgmy_jump_mean_rate(double C, double G, double M, double Y) {
  // Gamma(1 - Y) = -Gamma(2 - Y)/e with e = Y - 1, and
  // M^e - G^e = G^e e ln(M/G) exprel(e ln(M/G)).
  const double e = Y - 1.0, l = std::log(M / G);
  return -C * kova_tgamma(2.0 - Y) * std::pow(G, e) * l * exprel(cx(e * l, 0.0)).real();
}
