#include "common/math/levy/cgmy_exponent.h"

#include <cmath>

#include "common/math/levy/levy_complex.h"
#include "kova/kova_specfun.h"

namespace {

using levy_cx::cx;

// (e^w - 1)/w, 1 at w = 0: a series for small |w|, where e^w - 1 would
// cancel; above 1e-3 the quotient loses at most 3 digits of the 16.
cx exprel(cx w) {
  if (std::abs(w) < 1e-3) return 1.0 + w * (0.5 + w * (1.0 / 6.0 + w * (1.0 / 24.0 + w / 120.0)));
  return (levy_cx::exp_finite(w) - 1.0) / w;
}

}  // namespace

CgmyExponent::CgmyExponent(double C, double G, double M, double Y) : G_(G), M_(M), Y_(Y) {
  // Y <= 1/2: Gamma(-Y) = -Gamma(1 - Y)/Y; above: Gamma(-Y) = Gamma(2 - Y)/(Y (Y - 1)).
  factor_ = Y <= 0.5 ? -C * kova_tgamma(1.0 - Y) : C * kova_tgamma(2.0 - Y) / Y;
  ln_B_[0] = std::log(M);
  ln_B_[1] = std::log(G);
  B_pow_Y_[0] = std::pow(M, Y);
  B_pow_Y_[1] = std::pow(G, Y);
  // The u-free part of the bracket above 1/2: sum_j B_j ln B_j exprel(e ln B_j).
  B_term_ = 0.0;
  for (int j = 0; j < 2; j++)
    B_term_ += (j == 0 ? M : G) * ln_B_[j] * exprel(cx((Y - 1.0) * ln_B_[j], 0.0)).real();
}

cx CgmyExponent::operator()(cx u) const {
  const cx I(0.0, 1.0);
  // The bracket is sum_j (A_j^Y - B_j^Y) with A = (M - i u, G + i u),
  // B = (M, G) and sum_j (A_j - B_j) = 0.
  const cx A[2] = {M_ - I * u, G_ + I * u};
  cx q = 0.0;
  if (Y_ <= 0.5) {
    // A^Y - B^Y = B^Y Y ln(A/B) exprel(Y ln(A/B)); the Y goes into factor_.
    for (int j = 0; j < 2; j++) {
      const cx l = levy_cx::log_principal(A[j]) - ln_B_[j];
      q += B_pow_Y_[j] * l * exprel(Y_ * l);
    }
  } else {
    // With e = Y - 1 and the sum of A_j - B_j being 0, the bracket is
    // e sum_j (A_j ln A_j exprel(e ln A_j) - B_j ln B_j exprel(e ln B_j));
    // the e goes into factor_.
    const double e = Y_ - 1.0;
    for (int j = 0; j < 2; j++) {
      const cx la = levy_cx::log_principal(A[j]);
      q += A[j] * la * exprel(e * la);
    }
    q -= B_term_;
  }
  return factor_ * q;
}

double CgmyExponent::martingale_drift() const { return -(*this)(cx(0.0, -1.0)).real(); }

cx cgmy_exponent(cx u, double C, double G, double M, double Y) {
  return CgmyExponent(C, G, M, Y)(u);
}

double cgmy_martingale_drift(double C, double G, double M, double Y) {
  return CgmyExponent(C, G, M, Y).martingale_drift();
}

double cgmy_jump_mean_rate(double C, double G, double M, double Y) {
  // Gamma(1 - Y) = -Gamma(2 - Y)/e with e = Y - 1, and
  // M^e - G^e = G^e e ln(M/G) exprel(e ln(M/G)).
  const double e = Y - 1.0, l = std::log(M / G);
  return -C * kova_tgamma(2.0 - Y) * std::pow(G, e) * l * exprel(cx(e * l, 0.0)).real();
}
