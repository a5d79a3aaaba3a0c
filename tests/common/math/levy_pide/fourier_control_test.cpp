// The Fourier integral against a Black-Scholes control at short maturities:
// prices against the closed form, and a law whose transform does not decay
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "common/math/levy_pide/fourier_control.h"
#include "kova/kova_bs.h"

namespace {

// ln E[e^(i u X_T)] of the martingale log-return of Black-Scholes with the
// volatility *ctx.
dcomplex bs_ln_cf(const void *ctx, double T, dcomplex u) {
  const double s = *static_cast<const double *>(ctx);
  const std::complex<double> z(u.r, u.i), i(0, 1);
  const std::complex<double> l = -0.5 * s * s * T * (z * z + i * z);
  return dcomplex{l.real(), l.imag()};
}

// Compound Poisson without diffusion (normal log-jumps of mean -0.1 and
// deviation 0.2, 50 a year): the transform tends to e^(-50 T) times a phase.
dcomplex jumps_ln_cf(const void *, double T, dcomplex u) {
  const double lambda = 50, m = -0.1, s = 0.2;
  const std::complex<double> z(u.r, u.i), i(0, 1);
  const std::complex<double> l = lambda * T * (std::exp(i * z * m - 0.5 * s * s * z * z) - 1.0) -
                                 i * z * lambda * T * (std::exp(m + 0.5 * s * s) - 1.0);
  return dcomplex{l.real(), l.imag()};
}

}  // namespace

// The 1024 positive frequencies end at v = 314, where the transforms of a
// log-price variance of 1e-4 still hold e^-4.9 of their size: the grid
// grows until the sum is complete (the fixed grid priced a call at 101 with
// T 0.001 and volatility 0.3 with an error of 0.5% of its value).
TEST(FourierControl, ShortMaturitiesMeetTheClosedForm) {
  struct Case {
    double sigma, T, K;
  };
  for (const Case c :
       {Case{0.3, 0.01, 95}, Case{0.3, 0.001, 101}, Case{0.1, 0.001, 100}, Case{0.3, 1e-4, 99}}) {
    double bs, bs_delta;
    kova_cf_call_bs(100, c.K, c.T, 0.04, 0.01, c.sigma, &bs, &bs_delta);
    for (bool put : {false, true}) {
      const FourierControlResult res = fourier_control_price_ln(
          bs_ln_cf, nullptr, &c.sigma,
          {.S = 100, .K = c.K, .T = c.T, .r = 0.04, .d = 0.01, .put = put});
      const double parity = put ? c.K * std::exp(-0.04 * c.T) - 100 * std::exp(-0.01 * c.T) : 0;
      EXPECT_NEAR(res.price, bs + parity, 1e-6) << c.sigma << " " << c.T << " " << c.K;
      EXPECT_NEAR(res.delta, bs_delta - (put ? std::exp(-0.01 * c.T) : 0), 1e-5)
          << c.sigma << " " << c.T << " " << c.K;
    }
  }
}

TEST(FourierControl, RefusesALawWhoseTransformDoesNotDecay) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const FourierControlResult res =
      fourier_control_price_ln(jumps_ln_cf, nullptr, nullptr,
                               {.S = 100, .K = 101, .T = 0.001, .r = 0.04, .d = 0.0, .put = false});
  const std::string said =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isnan(res.price));
  EXPECT_TRUE(std::isnan(res.delta));
  EXPECT_NE(said.find("does not decay"), std::string::npos);
}
