// Implied volatility: round trips through an independent Black-Scholes
// price (written here with erfc) and the no-arbitrage bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "kova/kova_implied_vol.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double bs_price(bool call, double s, double K, double T, double r, double q, double sigma) {
  const double sd = sigma * std::sqrt(T);
  const double d1 = (std::log(s / K) + (r - q) * T) / sd + 0.5 * sd;
  const double d2 = d1 - sd;
  if (call) return s * std::exp(-q * T) * ncdf(d1) - K * std::exp(-r * T) * ncdf(d2);
  return K * std::exp(-r * T) * ncdf(-d2) - s * std::exp(-q * T) * ncdf(-d1);
}

TEST(ImpliedVol, RoundTripThroughTheFormula) {
  struct Case {
    int is_call;
    double s, K, T, r, q, sigma;
  };
  const Case cases[] = {
      {1, 100, 100, 1.0, 0.05, 0.0, 0.2},   {0, 100, 100, 1.0, 0.05, 0.0, 0.2},
      {1, 100, 120, 0.5, 0.03, 0.02, 0.35}, {0, 100, 80, 2.0, 0.01, 0.03, 0.15},
      {1, 50, 45, 0.25, 0.0, 0.0, 0.6},     {0, 100, 100, 5.0, 0.05, 0.0, 1.5},
      {7, 100, 100, 1.0, 0.05, 0.0, 0.2},  // any non-zero flag selects the call
  };
  for (const auto &c : cases) {
    const double price = bs_price(c.is_call != 0, c.s, c.K, c.T, c.r, c.q, c.sigma);
    int error = -1;
    const double vol = kova_bs_implicit_vol(c.is_call, price, c.s, c.K, c.T, c.r, c.q, &error);
    EXPECT_EQ(error, 0) << c.sigma;
    EXPECT_NEAR(vol, c.sigma, 1e-4) << c.sigma;
    // The price at the returned volatility matches to within the vega times the step tolerance.
    EXPECT_NEAR(bs_price(c.is_call != 0, c.s, c.K, c.T, c.r, c.q, vol), price, 1e-3);
  }
}

TEST(ImpliedVol, NoArbitrageBounds) {
  const double s = 100, T = 1, r = 0.05, q = 0.02;
  const double D = std::exp(-r * T), F = s * std::exp((r - q) * T);
  int error = 0;
  // At the discounted intrinsic value: 0.
  EXPECT_EQ(kova_bs_implicit_vol(1, D * (F - 90), s, 90, T, r, q, &error), 0.0);
  EXPECT_EQ(error, 1);
  error = 0;
  EXPECT_EQ(kova_bs_implicit_vol(1, 0.0, s, 150, T, r, q, &error), 0.0);  // out of the money
  EXPECT_EQ(error, 1);
  error = 0;
  EXPECT_EQ(kova_bs_implicit_vol(0, D * (120 - F), s, 120, T, r, q, &error), 0.0);
  EXPECT_EQ(error, 1);
  // At or above the upper bound: +inf.
  error = 0;
  EXPECT_TRUE(std::isinf(kova_bs_implicit_vol(1, s * std::exp(-q * T), s, 100, T, r, q, &error)));
  EXPECT_EQ(error, 1);
  error = 0;
  EXPECT_TRUE(std::isinf(kova_bs_implicit_vol(0, 100 * D, s, 100, T, r, q, &error)));
  EXPECT_EQ(error, 1);
  // Inside the bounds but with a volatility below 0.001: the search fails.
  error = 0;
  const double tiny = bs_price(true, s, 90, T, r, q, 0.0005);
  kova_bs_implicit_vol(1, tiny + 1e-12, s, 90, T, r, q, &error);
  EXPECT_EQ(error, 1);
}

TEST(ImpliedVol, MatrixOfPrices) {
  const double s = 100, r = 0.03, q = 0.01;
  double kv[3] = {80, 100, 125}, tv[2] = {0.5, 2.0};
  KovaVect strikes = kova_vect_wrap_array(kv, 3), maturities = kova_vect_wrap_array(tv, 2);
  KovaMatInt *flags = kova_mat_int_create(3, 2);
  KovaMat *prices = kova_mat_create(3, 2), *vol = kova_mat_create(3, 2);
  const double sig[3][2] = {{0.3, 0.25}, {0.2, 0.22}, {0.18, 0.4}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) {
      const int call = (i + j) % 2;
      flags->array[j * 2 + i] = call;
      prices->array[j * 2 + i] = bs_price(call, s, kv[j], tv[i], r, q, sig[j][i]);
    }
  prices->array[5] = 1e6;  // above every bound
  EXPECT_EQ(kova_bs_matrix_implicit_vol(flags, prices, s, r, q, &strikes, &maturities, vol), 1);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) {
      if (j * 2 + i == 5)
        EXPECT_TRUE(std::isinf(vol->array[5]));
      else
        EXPECT_NEAR(vol->array[j * 2 + i], sig[j][i], 1e-4) << j << i;
    }
  // Every price above its bound: all counted, +inf everywhere.
  kova_mat_set_all(prices, 1e6);
  EXPECT_EQ(kova_bs_matrix_implicit_vol(flags, prices, s, r, q, &strikes, &maturities, vol), 6);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isinf(vol->array[k]));
  // Empty maturities or strikes: nothing written.
  kova_mat_set_all(vol, -1);
  KovaVect none = kova_vect_wrap_array(tv, 0);
  EXPECT_EQ(kova_bs_matrix_implicit_vol(flags, prices, s, r, q, &strikes, &none, vol), 0);
  EXPECT_EQ(kova_bs_matrix_implicit_vol(flags, prices, s, r, q, &none, &maturities, vol), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(vol->array[k], -1);
  // A result matrix too small for the grid is refused rather than overrun.
  KovaMat *small = kova_mat_create(2, 2);
  EXPECT_EQ(kova_bs_matrix_implicit_vol(flags, prices, s, r, q, &strikes, &maturities, small), -1);
  kova_mat_free(&small);
  kova_mat_int_free(&flags);
  kova_mat_free(&prices);
  kova_mat_free(&vol);
}

}  // namespace
