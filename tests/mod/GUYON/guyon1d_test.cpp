// The particle Monte Carlo of GUYON1D: the leverage reproduces the flat
// local volatility (an independent re-simulation when both volatilities are
// equal, Black-Scholes closed forms on the first period otherwise), the
// period bookkeeping, reproducibility and refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"
#include "mod/GUYON1D/guyon1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Guyon1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(GUYON1D_model, {STD_family});
    GUYON1D_STD_MC_Guyon.init = 0;
    GUYON1D_STD_MC_Guyon.Init(&GUYON1D_STD_MC_Guyon, &STD_CallSpreadEuro);
  }
  static NumFunc_1 *spread() {
    return STD_CallSpreadEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  }
  struct Run {
    int status;
    double price, deltasigma;
    Guyon1dPeriods periods;
  };
  // A run at the model defaults except the given values.
  static Run run(double T, int f, int B, int mult, double sigma_lo = 0.08, double sigma_up = 0.32,
                 double S0 = 100) {
    Run r{};
    r.status = MCGuyon(spread(), {f, B, mult, S0, T, sigma_lo, sigma_up, 0.2}, &r.price,
                       &r.deltasigma, &r.periods);
    return r;
  }
  static double bs_call(double k, double v, int f) { return kova_bs_call(1, k, 1.0 / f, 0, 0, v); }
};

struct RngFree {
  void operator()(KovaRng *r) const { kova_rng_free(&r); }
};

// With equal volatilities the leverage is exactly sigma_LV: every particle
// is a Black-Scholes path driven by its own row of the generator's
// Gaussian matrix. The periods' prices are rebuilt from those paths here,
// and the implied volatilities stay near sigma_LV with no split.
TEST_F(Guyon1d, EqualVolatilitiesAreBlackScholesPaths) {
  const int f = 12, B = 20, mult = 100, Np = B * mult + 1, n = 120;
  const Run r = run(1.0, f, B, mult, 0.3, 0.3);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.periods.vol.size(), 12u);

  std::unique_ptr<KovaRng, RngFree> rng(kova_rng_create(KOVA_RNG_KNUTH));
  kova_rng_sseed(rng.get(), 0);
  KovaMat *Z = kova_mat_new();
  kova_mat_rng_normal(Z, Np, n, rng.get());
  const double dt = 1.0 / (10 * f), sigma = 0.2;
  std::vector<double> c(12, 0.0), s(12, 0.0);
  for (int p = 0; p < Np; p++) {
    double S = 1;
    for (int i = 0; i < 12; i++) {
      const double start = S;
      for (int k = 10 * i; k < 10 * i + 10; k++)
        S *= std::exp(sigma * std::sqrt(dt) * kova_mat_get(Z, p, k) - 0.5 * sigma * sigma * dt);
      const double R = S / start;
      c[i] += std::fmax(R - 1, 0.0) / Np;
      s[i] += (std::fmax(R - 0.95, 0.0) - std::fmax(R - 1.05, 0.0)) / Np;
    }
  }
  kova_mat_free(&Z);

  // The periods' statistics are independent: 12 periods of 2001 paths give
  // the mean implied volatility a relative standard error of about 0.95 %
  // (3.3 % for one period), the mean split one of about 0.005.
  double mean_vol = 0, mean_split = 0;
  for (int i = 0; i < 12; i++) {
    EXPECT_NEAR(r.periods.atm_call[i], c[i], 1e-12 * c[i]) << "period " << i;
    EXPECT_NEAR(r.periods.spread[i], s[i], 1e-12) << "period " << i;
    // The implied volatility reprices the period's at-the-money call.
    EXPECT_NEAR(bs_call(1, r.periods.vol[i], f), c[i], 1e-9) << "period " << i;
    EXPECT_NEAR(r.periods.vol[i], sigma, 0.15 * sigma) << "period " << i;
    EXPECT_NEAR(r.periods.split[i], 0, 0.08) << "period " << i;
    mean_vol += r.periods.vol[i] / 12;
    mean_split += r.periods.split[i] / 12;
  }
  EXPECT_NEAR(mean_vol, sigma, 0.03 * sigma);
  EXPECT_NEAR(mean_split, 0, 0.015);
  EXPECT_EQ(r.price, r.periods.spread[11]);
  EXPECT_EQ(r.deltasigma, r.periods.split[11]);
}

// On the first period every particle starts at the spot with the same
// volatility, so the calibrated leverage gives the period's return the
// Black-Scholes law of sigma_LV whatever the two volatilities: its call
// spread and at-the-money call match the closed forms, with no split.
// Later periods carry the model's forward skew: a rise lowers the
// volatility, so the lower strike gets the higher one (a positive split),
// and exchanging the two volatilities turns the skew over.
// With 10,001 particles the implied volatility of one period has a relative
// standard error of about 1.5 %, the split one of about 0.003.
TEST_F(Guyon1d, FirstPeriodIsFlatAndTheForwardSkewFollowsTheVolatilities) {
  const int f = 12;
  const Run r = run(0.25, f, 100, 100);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.periods.vol.size(), 3u);
  const double spread_bs = bs_call(0.95, 0.2, f) - bs_call(1.05, 0.2, f);
  EXPECT_NEAR(r.periods.spread[0], spread_bs, 0.03 * spread_bs);
  EXPECT_NEAR(r.periods.vol[0], 0.2, 0.05 * 0.2);
  EXPECT_NEAR(r.periods.split[0], 0, 0.015);
  EXPECT_GT(r.deltasigma, 0.03);

  const Run swapped = run(0.25, f, 100, 100, 0.32, 0.08);
  ASSERT_EQ(swapped.status, 0);
  EXPECT_LT(swapped.deltasigma, -0.03);
}

TEST_F(Guyon1d, PeriodsFollowTheMaturityAndTheFrequency) {
  struct Case {
    double T;
    int f;
    size_t periods;
  };
  for (const Case &c : {Case{1.0, 12, 12}, Case{0.5, 12, 6}, Case{0.99, 12, 11}, Case{2.0, 1, 2}}) {
    const Run r = run(c.T, c.f, 4, 10);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.periods.vol.size(), c.periods) << "T " << c.T << " f " << c.f;
    EXPECT_EQ(r.price, r.periods.spread.back());
    EXPECT_EQ(r.deltasigma, r.periods.split.back());
  }
  // Shorter than one monitoring period (or no monitoring, or a maturity
  // already passed): no period, both results 0.
  for (const Case &c : {Case{1.0 / 13, 12, 0}, Case{1.0, 0, 0}, Case{-1.0, 12, 0}}) {
    const Run r = run(c.T, c.f, 4, 10);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.price, 0.0);
    EXPECT_EQ(r.deltasigma, 0.0);
    EXPECT_TRUE(r.periods.vol.empty());
  }
}

// Through the method record: the defaults, a fixed generator (two runs
// agree to the bit), finite results, and the one option it offers.
TEST_F(Guyon1d, MethodRecordRunsReproduciblyOnCallSpreadsOnly) {
  PricingMethod &met = GUYON1D_STD_MC_Guyon;
  EXPECT_EQ(par_value<int>(met, "N Bins"), 100);
  EXPECT_EQ(par_value<int>(met, "Multiplier"), 100);
  par_value<int>(met, "N Bins") = 10;
  par_value<int>(met, "Multiplier") = 20;
  STD_CallSpreadEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 0.5;
  double first[2] = {};
  for (int run = 0; run < 2; run++) {
    ASSERT_EQ(met.Compute(STD_CallSpreadEuro.OptionParams, GUYON1D_model.ModelParams, &met), 0);
    if (run == 0) {
      first[0] = res_value<double>(met, "Price");
      first[1] = res_value<double>(met, "Forward Spread Deltasigma");
    }
  }
  EXPECT_TRUE(std::isfinite(first[0]) && first[0] > 0 && first[0] < 0.1);
  EXPECT_TRUE(std::isfinite(first[1]));
  EXPECT_EQ(res_value<double>(met, "Price"), first[0]);
  EXPECT_EQ(res_value<double>(met, "Forward Spread Deltasigma"), first[1]);

  for (Option **o = STD_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &GUYON1D_model), *o == &STD_CallSpreadEuro ? 0 : 1) << (*o)->Name;
  EXPECT_EQ(GUYON1D_STD_pricing.ChkMix(&STD_PutAmer, &GUYON1D_model), 0);
}

// Inputs that would put not-a-number into the results are refused.
TEST_F(Guyon1d, RefusesSpotOrVolatilitiesThatMakeTheLeverageUndefined) {
  struct Case {
    double S0, sigma_lo, sigma_up;
  };
  for (const Case &c : {Case{0, 0.08, 0.32}, Case{100, 0, 0.32}, Case{100, 0.08, 0}}) {
    const Run r = run(1.0, 12, 4, 10, c.sigma_lo, c.sigma_up, c.S0);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.S0 << " " << c.sigma_lo << " " << c.sigma_up;
  }
}

}  // namespace
