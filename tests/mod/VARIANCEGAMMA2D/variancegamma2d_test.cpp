// Two-asset Variance Gamma: the records and their place in the catalogue,
// and the Fourier spread prices against a simulation of the gamma
// differences, parity, homogeneity and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/planning.h"
#include "mod/VARIANCEGAMMA2D/VARIANCEGAMMA2D_STD2Dg/variancegamma2d_std2dg.h"
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

extern Model *models_g[];
extern Pricing *pricings_g[];

namespace {

struct Law {
  double a_plus = 20.4499, a_minus = 24.4499, lambda = 10, alpha = 0.4, r = std::log(1.1);
};

// e^(-rT) E[(S1 e^(X1) - S2 e^(X2) - K)^+] with X_i = m T + C + O_i, C and
// O_i differences of independent gamma variables of shapes alpha lambda T
// and (1 - alpha) lambda T, m the drift that makes each e^(-rT) S_i e^(X_i)
// a martingale: mean and standard error.
struct McValue {
  double mean, error;
};
McValue simulate(const Law &l, double S1, double S2, double K, double T, bool put) {
  std::mt19937_64 rng(20261217);
  auto diff = [&](double shape) {
    std::gamma_distribution<double> up(shape, 1 / l.a_plus), down(shape, 1 / l.a_minus);
    return up(rng) - down(rng);
  };
  const long n = 400000;
  double s = 0, s2 = 0;
  for (long i = 0; i < n; i++) {
    const double m = (l.r + l.lambda * std::log((1 - 1 / l.a_plus) * (1 + 1 / l.a_minus))) * T;
    const double c = diff(l.alpha * l.lambda * T);
    const double x1 = m + c + diff((1 - l.alpha) * l.lambda * T);
    const double x2 = m + c + diff((1 - l.alpha) * l.lambda * T);
    const double spread = S1 * std::exp(x1) - S2 * std::exp(x2) - K;
    const double v = std::max(put ? -spread : spread, 0.0);
    s += v;
    s2 += v * v;
  }
  const double d = std::exp(-l.r * T), m = s / n;
  return {d * m, d * std::sqrt((s2 / n - m * m) / (n - 1))};
}

// The spread's inputs for a law and two spots.
Vg2dModelInputs inputs(const Law &l, double S1, double S2) {
  return {S1, S2, l.r, l.a_plus, l.a_minus, l.lambda, l.alpha, 0.0};
}

struct Priced {
  int status;
  double price, delta1, delta2;
};
Priced price(const Law &l, double S1, double S2, double k, double T) {
  Priced p{};
  p.status = Spread_HurdZhou_vgAn(inputs(l, S1, S2), k, T, &p.price, &p.delta1, &p.delta2);
  return p;
}

TEST(Vg2d, RegisteredInTheEnergyClass) {
  EXPECT_EQ(find_model(models_g, "VARIANCEGAMMA2D"), &VARIANCEGAMMA2D_model);
  EXPECT_EQ(find_pricing(pricings_g, "VARIANCEGAMMA2D_STD2Dg"), &VARIANCEGAMMA2D_STD2Dg_pricing);
  EXPECT_STREQ(VARIANCEGAMMA2D_model.Name, "variancegamma2d");
  PricingMethod &met = VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg;
  EXPECT_EQ(find_method(VARIANCEGAMMA2D_STD2Dg_methods, "AP_Spread_HurdZhou_vg"), &met);
  EXPECT_EQ(met.ChkOpt(&STD2Dg_CallSpread2dEuro, &VARIANCEGAMMA2D_model), 0);
  EXPECT_EQ(met.ChkOpt(&STD2Dg_PutSpread2dEuro, &VARIANCEGAMMA2D_model), 0);
}

TEST(Vg2d, CallSpreadAgainstASimulationOfTheGammaDifferences) {
  const Law l;
  struct Case {
    double S1, S2, k, T;
  };
  // A unit-strike case, a scaled one, a zero and a negative strike.
  for (const Case c : {Case{1.0, 0.95, 1.0 / 50, 1.0}, Case{100, 100, 2, 1.0},
                       Case{110, 100, 0, 0.5}, Case{100, 105, -3, 1.0}}) {
    SCOPED_TRACE(c.k);
    const Priced p = price(l, c.S1, c.S2, c.k, c.T);
    ASSERT_EQ(p.status, 0);
    const McValue mc = simulate(l, c.S1, c.S2, std::max(c.k, 0.0) + std::min(c.k, 0.0), c.T, false);
    EXPECT_NEAR(p.price, mc.mean, 3 * mc.error + 1e-3 * mc.mean) << mc.error;
  }
}

TEST(Vg2d, ScalingSpotsAndStrikeScalesThePriceOnly) {
  const Law l;
  const Priced p = price(l, 100, 97, 2, 1.0);
  ASSERT_EQ(p.status, 0);
  for (const double c : {0.5, 3.0}) {
    const Priced q = price(l, c * 100, c * 97, c * 2, 1.0);
    ASSERT_EQ(q.status, 0);
    EXPECT_NEAR(q.price, c * p.price, 1e-9 * c * p.price);
    EXPECT_NEAR(q.delta1, p.delta1, 1e-9);
    EXPECT_NEAR(q.delta2, p.delta2, 1e-9);
  }
  // The deltas are the derivatives of the price.
  const double h = 1e-3;
  EXPECT_NEAR(p.delta1,
              (price(l, 100 + h, 97, 2, 1).price - price(l, 100 - h, 97, 2, 1).price) / (2 * h),
              1e-5);
  EXPECT_NEAR(p.delta2,
              (price(l, 100, 97 + h, 2, 1).price - price(l, 100, 97 - h, 2, 1).price) / (2 * h),
              1e-5);
  // Null delta addresses are skipped.
  double only = 0;
  ASSERT_EQ(Spread_HurdZhou_vgAn(inputs(l, 100, 97), 2, 1.0, &only, nullptr, nullptr), 0);
  EXPECT_EQ(only, p.price);
}

// Runs the method on an option of the family at the model's defaults.
Priced run(Option &opt, double S1, double S2, double K) {
  VARIANCEGAMMA2D_model.init = 0;
  VARIANCEGAMMA2D_Init(&VARIANCEGAMMA2D_model);
  opt.init = 0;
  opt.Init(&opt, &VARIANCEGAMMA2D_model);
  VARIANCEGAMMA2D_model.ModelParams[VG2D_SPOT1].Vvalue.V_DOUBLE = S1;
  VARIANCEGAMMA2D_model.ModelParams[VG2D_SPOT2].Vvalue.V_DOUBLE = S2;
  opt.OptionParams[STD2DG_PAYOFF].Vvalue.V_NUMFUNC_2->Par[STD2DG_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  PricingMethod &met = VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg;
  met.init = 0;
  met.Init(&met, &opt);
  Priced p{};
  p.status = met.Compute(opt.OptionParams, VARIANCEGAMMA2D_model.ModelParams, &met);
  p.price = res_value<double>(met, "Price");
  p.delta1 = res_value<double>(met, "Delta1");
  p.delta2 = res_value<double>(met, "Delta2");
  return p;
}

TEST(Vg2d, PutSpreadIsTheSpreadPutAndKeepsParity) {
  const Law l;
  for (const double S1 : {100.0, 200.0}) {
    SCOPED_TRACE(S1);
    const double K = S1 == 200.0 ? 0.0 : 4.0;
    const Priced c = run(STD2Dg_CallSpread2dEuro, S1, 100, K);
    const Priced p = run(STD2Dg_PutSpread2dEuro, S1, 100, K);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(c.price - p.price, S1 - 100 - K * std::exp(-l.r), 1e-9);
    EXPECT_NEAR(c.delta1 - p.delta1, 1.0, 1e-9);
    EXPECT_NEAR(c.delta2 - p.delta2, -1.0, 1e-9);
    const McValue mc = simulate(l, S1, 100, K, 1.0, true);
    EXPECT_NEAR(p.price, mc.mean, 3 * mc.error + 1e-3 * mc.mean + 1e-4);
  }
  // A put deep out of the money is worth almost nothing (strike 0, S1 = 2
  // S2), not the 100 of the call on the negated strike.
  EXPECT_LT(run(STD2Dg_PutSpread2dEuro, 200, 100, 0).price, 0.05);
}

// Each asset's price is a martingale under the pricing measure: the
// simulated laws give every asset its forward (an exact expectation of the
// gamma variables, so the drift of the simulation is the model's), and the
// pricer, on spreads mostly in the money, where the price is nearly the
// difference of the forwards, agrees with them (at the defaults the law
// without its drift correction gave E[S_T]/forward = 1.0053, a call 0.5 too
// high).
TEST(Vg2d, EachAssetIsAMartingale) {
  struct Case {
    Law l;
    double T;
  };
  for (const Case c : {Case{Law{}, 1.0}, Case{Law{8.0, 6.0, 4.0, 0.7, std::log(1.03)}, 3.0}}) {
    const Law &l = c.l;
    const double T = c.T;
    SCOPED_TRACE(T);
    {
      // A strike so low that the payoff is never cut: its mean is linear.
      const McValue one = simulate(l, 100, 0, -1000, T, false);
      EXPECT_NEAR(one.mean, 100 + 1000 * std::exp(-l.r * T), 3 * one.error);
      const McValue two = simulate(l, 0, 100, -1000, T, false);
      EXPECT_NEAR(two.mean, -100 + 1000 * std::exp(-l.r * T), 3 * two.error);
      const Priced p = price(l, 100, 30, 10.0, T);
      ASSERT_EQ(p.status, 0);
      const McValue mc = simulate(l, 100, 30, 10.0, T, false);
      EXPECT_NEAR(p.price, mc.mean, 3 * mc.error + 1e-3 * mc.mean);
      EXPECT_NEAR(p.price, 100 - 30 - 10 * std::exp(-l.r * T), 0.05 * 60);
    }
  }
}

// Values outside the law's domain are refused by the model's check with
// their name: a+ at or below 1 (the price would have no mean) and a- at or
// below 0.
TEST(Vg2d, ModelCheckRefusesRatesOutsideTheDomain) {
  struct Case {
    const char *param;
    double value;
    bool ok;
  } cases[] = {{"a+", 1.0, false},
               {"a+", 0.0, false},
               {"a+", 1.5, true},
               {"a-", 0.0, false},
               {"a-", 0.1, true}};
  for (const Case &c : cases) {
    VARIANCEGAMMA2D_model.init = 0;
    VARIANCEGAMMA2D_Init(&VARIANCEGAMMA2D_model);
    model_par<double>(VARIANCEGAMMA2D_model, c.param) = c.value;
    Planning plan{};
    testing::internal::CaptureStdout();
    const int bad = VARIANCEGAMMA2D_model.Check(1, &plan, &VARIANCEGAMMA2D_model);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bad == 0, c.ok) << c.param << " " << c.value << ": " << out;
    if (!c.ok) {
      EXPECT_NE(out.find(std::string("for ") + c.param), std::string::npos) << out;
    }
  }
  VARIANCEGAMMA2D_model.init = 0;
  VARIANCEGAMMA2D_Init(&VARIANCEGAMMA2D_model);
}

TEST(Vg2d, RatesOutsideTheGridsStripAreRefused) {
  Law l;
  l.a_plus = 4.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(price(l, 100, 100, 2, 1).status, COMPUTATION_FAILED);
  l = Law{};
  l.a_minus = 2.5;
  EXPECT_EQ(price(l, 100, 100, 2, 1).status, COMPUTATION_FAILED);
  l = Law{};
  EXPECT_EQ(price(l, 100, 100, 2, 0.0).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

// A first spot far above the strike (or a second far below it): priced
// while the damping factor keeps the sum's digits, against the parity value
// S1 - S2 - K e^(-rT) that the spread reaches deep in the money; refused
// beyond, where it priced a spot of 1e12 at 8e46.
TEST(Vg2d, SpotsFarFromTheStrikePricedWithinTheDampingsRangeOrRefused) {
  Law l;
  for (double S1 : {1000.0, 2500.0}) {
    SCOPED_TRACE(S1);
    const Priced p = price(l, S1, 100, 2, 1);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(p.price, S1 - 100 - 2 * std::exp(-l.r), 1e-6 * S1);
  }
  const struct {
    double S1, S2;
  } refused[] = {{1e4, 100}, {1e12, 100}, {100, 1e-6}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.S1 + c.S2);
    testing::internal::CaptureStdout();
    const Priced p = price(l, c.S1, c.S2, 2, 1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.status, COMPUTATION_FAILED);
    EXPECT_NE(said.find("it must be at most exp(25)"), std::string::npos);
  }
}

}  // namespace
