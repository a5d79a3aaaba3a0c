// Spread option: the two-dimensional Fourier sum of Hurd and Zhou, on a
// fixed 256 x 256 grid shifted into the strip where the payoff's transform
// exists.
#include <cmath>
#include <complex>
#include <cstdio>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_complex.h"
#include "kova/kova_specfun.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"

namespace {

using cplx = std::complex<double>;

cplx gamma(cplx z) {
  const dcomplex g = Ctgamma(Complex(z.real(), z.imag()));
  return {g.r, g.i};
}

constexpr int kGrid = 256;
constexpr double kStep = 0.3125;
constexpr double kLow = -40.0;
constexpr double kShift1 = -5.0;  // imaginary part of u1
constexpr double kShift2 = 3.0;   // imaginary part of u2

// The sum for strike 1.
void unit_strike(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2) {
  const auto &[S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho] = in;
  const cplx I(0.0, 1.0);
  // The payoff transform Gamma(i(u1 + u2) - 1) Gamma(-i u2) / Gamma(i u1 + 1)
  // depends on i + j, j and i separately: its gamma values are tabulated.
  cplx g_sum[2 * kGrid - 1], g_u2[kGrid], g_u1[kGrid];
  for (int k = 0; k < 2 * kGrid - 1; k++) {
    const cplx u(2 * kLow + kStep * k, kShift1 + kShift2);
    g_sum[k] = gamma(I * u - 1.0);
  }
  for (int k = 0; k < kGrid; k++) {
    const cplx u1(kLow + kStep * k, kShift1), u2(kLow + kStep * k, kShift2);
    g_u1[k] = gamma(I * u1 + 1.0);
    g_u2[k] = gamma(-I * u2);
  }
  const double x1 = std::log(S1), x2 = std::log(S2);
  cplx sum(0), sum1(0), sum2(0);
  for (int i = 0; i < kGrid; i++) {
    const cplx u1(kLow + kStep * i, kShift1);
    for (int j = 0; j < kGrid; j++) {
      const cplx u2(kLow + kStep * j, kShift2);
      const cplx P = g_sum[i + j] * g_u2[j] / g_u1[i];
      const cplx expo =
          tau * (I * ((r - q1) * u1 + (r - q2) * u2) - rho * sigma1 * sigma2 * u1 * u2 -
                 (sigma1 * u1 * (sigma1 * u1 + I * sigma1) +
                  sigma2 * u2 * (sigma2 * u2 + I * sigma2)) /
                     2.0) +
          I * (u1 * x1 + u2 * x2);
      const cplx term = P * std::exp(expo);
      sum += term;
      sum1 += I * u1 * term;
      sum2 += I * u2 * term;
    }
  }
  // e^(-r tau) step^2 / (2 pi)^2
  const double c = std::exp(-r * tau) * kStep * kStep / (4 * M_PI * M_PI);
  *price = c * sum.real();
  *delta1 = c * sum1.real() / S1;
  *delta2 = c * sum2.real() / S2;
}

}  // namespace

int Spread_HurdZhou_bsAn(const Bs2dPairInputs &in, double *price, double *delta1, double *delta2) {
  const auto &[S1, S2, K, tau, r, q1, q2, sigma1, sigma2, rho] = in;
  const double e1 = std::exp(-q1 * tau), e2 = std::exp(-q2 * tau);
  if (K < 0) {
    // Parity: the call spread of strike K is the forward spread plus the
    // spread of the swapped assets with strike -K.
    double p, D1, D2;
    const int status =
        Spread_HurdZhou_bsAn({S2, S1, -K, tau, r, q2, q1, sigma2, sigma1, rho}, &p, &D1, &D2);
    if (status != 0) return status;
    *price = S1 * e1 + p - S2 * e2 - K * std::exp(-r * tau);
    *delta1 = D2 + e1;
    *delta2 = D1 - e2;
    return 0;
  }
  if (K == 0) {
    std::printf("strike = 0 ! use margrabe ! ");
    return ExchangeAn(price, delta1, delta2, S1, S2, 1.0, tau, q1, q2, sigma1, sigma2, rho);
  }
  if (K != 1) {
    // Homogeneity: the spread of strike K is K times the spread of strike 1
    // on the prices divided by K; the deltas are unchanged.
    const int status = Spread_HurdZhou_bsAn(
        {S1 / K, S2 / K, 1.0, tau, r, q1, q2, sigma1, sigma2, rho}, price, delta1, delta2);
    *price *= K;
    return status;
  }
  unit_strike(in, price, delta1, delta2);
  return quorvel_finite({*price, *delta1, *delta2});
}

int CALC_BS2D_STD2Dg_AP_Spread_HurdZhou_bs(void *Opt, void *Mod, PricingMethod *met) {
  return bs2d_spread_compute(Opt, Mod, met, Spread_HurdZhou_bsAn);
}

PricingMethod BS2D_STD2Dg_AP_Spread_HurdZhou_bs = quorvel_method(
    "AP_Spread_HurdZhou_bs", quorvel_no_params, CALC_BS2D_STD2Dg_AP_Spread_HurdZhou_bs,
    bs2d_price_deltas, quorvel_chk_accepts<bs2d_spread_options>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
