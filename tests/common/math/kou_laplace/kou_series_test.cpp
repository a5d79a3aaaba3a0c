// Terminal-distribution series of the double-exponential jump-diffusion
// against Fourier inversion of its characteristic function and the
// Black-Scholes closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "common/error_msg.h"
#include "common/math/kou_laplace/kou_series.h"
#include "kova/kova_bs.h"

namespace {

using cplx = std::complex<double>;

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// E[e^(i u X_T)] over a distribution block, u complex.
cplx kou_cf(cplx u, const long double *par) {
  const cplx I(0, 1);
  const double mu = par[0], sigma = par[1], lambda = par[2], p = par[3];
  const double eta1 = par[4], eta2 = par[5], T = par[7];
  const cplx psi = I * u * mu - sigma * sigma * u * u / 2.0 +
                   lambda * (p * eta1 / (eta1 - I * u) + (1 - p) * eta2 / (eta2 + I * u) - 1.0);
  return std::exp(T * psi);
}

// Gil-Pelaez: P(Y >= a) = 1/2 + (1/pi) integral over (0, inf) of
// Im(e^(-iua) phi(u))/u du, by the midpoint rule up to where the Gaussian
// factor is below 1e-300; phi = cf times extra(u).
template <class Extra>
double gil_pelaez(const long double *par, double a, Extra extra) {
  const double scale = par[1] * std::sqrt(static_cast<double>(par[7]));
  const double U = 38 / scale;
  const int n = 200000;
  const double h = U / n;
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const double u = (i + 0.5) * h;
    s += std::imag(std::exp(cplx(0, -u * a)) * kou_cf(u, par) * extra(u)) / u;
  }
  return 0.5 + s * h / M_PI;
}

double gil_pelaez(const long double *par, double a) {
  return gil_pelaez(par, a, [](double) { return cplx(1, 0); });
}

// Kou model in risk-neutral form: the pricing block and the share-measure
// block at level log(K/S).
struct KouModel {
  double S, K, T, r, d, sigma, lambda, p, eta1, eta2;
  double zeta() const { return p * eta1 / (eta1 - 1) + (1 - p) * eta2 / (eta2 + 1) - 1; }
  void blocks(long double *P, long double *Ps) const {
    const double z = zeta(), a = std::log(K / S);
    const long double v[8] = {
        r - d - sigma * sigma / 2 - lambda * z, sigma, lambda, p, eta1, eta2, a, T};
    const long double w[8] = {r - d + sigma * sigma / 2 - lambda * z,
                              sigma,
                              lambda * (1 + z),
                              p * eta1 / ((1 + z) * (eta1 - 1)),
                              eta1 - 1,
                              eta2 + 1,
                              a,
                              T};
    for (int i = 0; i < 8; ++i) {
      P[i] = v[i];
      Ps[i] = w[i];
    }
  }
  // Call from the series with N terms.
  double call_series(int N) const {
    long double P[8], Ps[8];
    blocks(P, Ps);
    return static_cast<double>(S * std::exp(-d * T) * psiVN(Ps, N) -
                               K * std::exp(-r * T) * psiVN(P, N));
  }
  // Call by Gil-Pelaez on the pricing measure only: the share-measure
  // probability from phi(u - i)/phi(-i).
  double call_fourier() const {
    long double P[8], Ps[8];
    blocks(P, Ps);
    const double a = std::log(K / S);
    const cplx norm = kou_cf(cplx(0, -1), P);
    const double p1 = gil_pelaez(P, a);
    // Share measure: Im(e^(-iua) phi(u - i)/phi(-i)) with phi of the
    // pricing block.
    const double scale = sigma * std::sqrt(T);
    const int n = 200000;
    const double h = 38 / scale / n;
    double s = 0;
    for (int i = 0; i < n; ++i) {
      const double u = (i + 0.5) * h;
      s += std::imag(std::exp(cplx(0, -u * a)) * kou_cf(cplx(u, -1), P) / norm) / u;
    }
    const double p2 = 0.5 + s * h / M_PI;
    return S * std::exp(-d * T) * p2 - K * std::exp(-r * T) * p1;
  }
};

}  // namespace

TEST(KouSeries, WithoutJumpsTheNormalLaw) {
  for (double a : {-0.4, 0.0, 0.3}) {
    const long double par[8] = {0.02L, 0.25L, 0, 0.5L, 10, 10, a, 1.3L};
    int st = -1;
    const double ref = Phi(-(a - 0.02 * 1.3) / (0.25 * std::sqrt(1.3)));
    EXPECT_NEAR(static_cast<double>(psiVN(par, 20, &st)), ref, 1e-15);
    EXPECT_EQ(st, 0);
  }
  // European call and put against Black-Scholes.
  const KouModel bs{100, 95, 0.75, 0.05, 0.02, 0.3, 0, 0.6, 50, 25};
  EXPECT_NEAR(bs.call_series(20), kova_bs_call(100, 95, 0.75, 0.05, 0.02, 0.3), 1e-11);
}

TEST(KouSeries, ProbabilitiesAgainstFourierInversion) {
  // lambda T = 1.5: the 20-term series is exact to rounding.
  for (double a : {-0.3, 0.0, 0.2}) {
    const long double par[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, a, 0.5L};
    EXPECT_NEAR(static_cast<double>(psiVN(par, 20)), gil_pelaez(par, a), 1e-12) << a;
    // X_T plus an exponential of rate eta1.
    const std::vector<long double> pb = psiVNb(par, 20);
    EXPECT_EQ(pb[0], psiVN(par, 20));
    const double ref = gil_pelaez(par, a, [](double u) { return 20.0 / cplx(20, -u); });
    EXPECT_NEAR(static_cast<double>(pb[1]), ref, 1e-12) << a;
  }
  // Default jumps (lambda T = 7): the 20-term truncation leaves 1.45e-5 of
  // Poisson tail, rounding in the high orders a little more.
  for (double a : {-0.5, -0.1, 0.1, 0.5}) {
    const long double par[8] = {0.005L, 0.3L, 7, 0.6L, 50, 25, a, 1};
    EXPECT_NEAR(static_cast<double>(psiVN(par, 20)), gil_pelaez(par, a), 6e-5) << a;
  }
}

TEST(KouSeries, EuropeanCallAgainstFourierPricing) {
  // Default model (S 100, sigma 0.3, lambda 7, eta1 50, eta2 25, p 0.6,
  // r = 5%), strikes around the money.
  for (double K : {80.0, 100.0, 120.0}) {
    const KouModel half{100, K, 0.5, 0.05, 0.0, 0.3, 7, 0.6, 50, 25};
    const double ref = half.call_fourier();
    EXPECT_NEAR(half.call_series(20), ref, 1e-4 * ref) << "T 0.5, K " << K;
    const KouModel year{100, K, 1.0, 0.05, 0.0, 0.3, 7, 0.6, 50, 25};
    const double ref1 = year.call_fourier();
    EXPECT_NEAR(year.call_series(20), ref1, 2e-5 * ref1) << "T 1, K " << K;
  }
}

TEST(KouSeries, LongHorizonsWithEnoughTerms) {
  // lambda T up to 56 at the default jumps, sigma^2 eta1^2 T/2 up to 900:
  // the terms kou_series_terms asks for, against Fourier inversion.
  for (double T : {1.5, 3.0, 8.0}) {
    const int N = kou_series_terms(7, T, 20);
    ASSERT_GT(N, 20) << T;
    for (double a : {-0.6, 0.0, 0.4}) {
      const long double par[8] = {0.005L, 0.3L, 7, 0.6L, 50, 25, a, T};
      int st = -1;
      EXPECT_NEAR(static_cast<double>(psiVN(par, N, &st)), gil_pelaez(par, a), 1e-10)
          << T << " " << a;
      EXPECT_EQ(st, 0);
    }
  }
  // The Poisson mass left out stays under 1e-12; beyond the longest series
  // no length is offered.
  EXPECT_EQ(kou_series_terms(7, 0.1, 20), 20);
  EXPECT_EQ(kou_series_terms(200, 1, 20), 0);
}

TEST(KouSeries, DerivativeInTheLevel) {
  for (double a : {-0.3, 0.05, 0.4}) {
    long double par[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, a, 0.5L};
    int st = -1;
    const long double d = dpsiVN(par, 20, &st);
    EXPECT_EQ(st, 0);
    EXPECT_LT(d, 0);
    const long double h = 1e-5L;
    par[6] = a + h;
    const long double up = psiVN(par, 20);
    par[6] = a - h;
    const long double dn = psiVN(par, 20);
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>((up - dn) / (2 * h)), 1e-8) << a;
  }
  const long double far_lo[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, -5, 0.5L};
  const long double far_hi[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, 5, 0.5L};
  EXPECT_NEAR(static_cast<double>(psiVN(far_lo, 20)), 1.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(psiVN(far_hi, 20)), 0.0, 1e-9);
}

TEST(KouSeries, ShortHorizonsAndTheOverflowGuard) {
  const long double at0[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, 0, 1e-17L};
  const long double above[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, 0.1L, 1e-17L};
  const long double half[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, 0.5L, 1e-17L};
  EXPECT_EQ(psiVN(at0, 20), 1);
  EXPECT_EQ(psiVN(above, 20), 0);
  const std::vector<long double> pb = psiVNb(half, 20);
  EXPECT_EQ(pb[0], 0);
  EXPECT_EQ(pb[1], std::exp(-20 * 0.5L));
  // sigma^2 eta1^2 T/2 = 450, where sums through the repeated normal
  // integrals lose every digit: still the Fourier values.
  const long double big[8] = {0.01L, 0.3L, 3, 0.4L, 100, 100, 0.1L, 1};
  int st = -1;
  EXPECT_NEAR(static_cast<double>(psiVN(big, 20, &st)), gil_pelaez(big, 0.1), 1e-11);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::isfinite(dpsiVN(big, 20)));
  const std::vector<long double> vb = psiVNb(big, 20, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(static_cast<double>(vb[1]),
              gil_pelaez(big, 0.1, [](double u) { return 100.0 / cplx(100, -u); }), 1e-11);
}

TEST(KouSeries, BadBlocksAreRefused) {
  int st = 0;
  const long double ok[8] = {0.01L, 0.2L, 3, 0.4L, 20, 15, 0, 0.5L};
  EXPECT_TRUE(std::isnan(psiVN(ok, 0, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  st = 0;
  EXPECT_TRUE(std::isnan(psiVN(ok, KOU_SERIES_MAX_TERMS + 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  const long double no_sigma[8] = {0.01L, 0, 3, 0.4L, 20, 15, 0, 0.5L};
  st = 0;
  EXPECT_TRUE(std::isnan(dpsiVN(no_sigma, 20, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  const long double bad_p[8] = {0.01L, 0.2L, 3, 1.4L, 20, 15, 0, 0.5L};
  st = 0;
  EXPECT_TRUE(std::isnan(psiVNb(bad_p, 20, &st)[0]));
  EXPECT_EQ(st, COMPUTATION_FAILED);
}

TEST(KouSeries, EarlyExerciseEquationWithoutJumps) {
  // lambda = 0: the equation is built on the Black-Scholes put.
  const double sigma = 0.3, K = 100, r = 0.05, d = 0.01, T = 0.75, A = 2.5, B = 1.7;
  const long double blk[12] = {sigma, 0, 0.6L, 50, 25, 100, K, r, T, d, A, B};
  const amer_eq eq(blk);
  for (double x : {70.0, 90.0, 110.0}) {
    const double put = kova_bs_put(x, K, T, r, d, sigma);
    const double d2 = (std::log(x / K) + (r - d - sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
    const double v = Phi(d2);  // P(X_T >= log(K/x))
    const double ref =
        K * A - (x * std::exp(-d * T) + put) * B - K * (A - B) * std::exp(-r * T) * (1 - v);
    EXPECT_NEAR(static_cast<double>(eq.f(x)), ref, 1e-9) << x;
  }
  EXPECT_TRUE(std::isnan(eq.f(-1.0L)));
}
