// Two-factor CIR: the model and method records, the moments of the coupon
// bond over multisets against the plain sum over ordered index tuples, the
// Edgeworth probability reducing to the Gaussian one, the swaption
// approximation against the Monte Carlo, the nominal and strike handling,
// and the cubature Monte Carlo of bond options against the one-factor
// closed form when the second factor is switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"
#include "mod/CIR2D/cir2d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Cir2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(Cir2D_model, {STDi_family});
  }
  static double &model(const char *label) { return par_value<double>(Cir2D_model, label); }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static Cir2dInputs m() { return cir2d_model_inputs(Cir2D_model.ModelParams); }
  // The results a method gives, NaN for the others; the error is the
  // swaption sampler's "Error Price" or the cubature's "MC Error".
  struct Run {
    int status;
    double price, error, inf, sup;
  };
  static Run run(PricingMethod &met, Option &o) {
    met.Init(&met, &o);
    mark_results(met);
    const int status = met.Compute(o.OptionParams, Cir2D_model.ModelParams, &met);
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, result("Price"),
            has_res(met, "MC Error") ? result("MC Error") : result("Error Price"),
            result("Inf Price"), result("Sup Price")};
  }
  static cir2d::Swaption schedule(Option &o) {
    cir2d::Swaption s;
    EXPECT_EQ(cir2d::swaption_schedule(m(), stdi_inputs(o.OptionParams), &s), 0);
    return s;
  }
};

TEST_F(Cir2dTest, RecordsAndOptionChecks) {
  EXPECT_STREQ(Cir2D_model.ID, "Cir2D");
  EXPECT_STREQ(Cir2D_model.Name, "Cir2d");
  ASSERT_EQ(Cir2D_model.nvar, CIR2D_NVAR);
  const NamedValue defaults[] = {{"Current Date", 0},
                                 {"Current X1", 0.04},
                                 {"Current X2", 0.02},
                                 {"Speed of Mean Reversion 1", 0.02},
                                 {"Speed of Mean Reversion 2", 0.02},
                                 {"Volatility 1", 0.04},
                                 {"Volatility 2", 0.02},
                                 {"Long Term Mean 1", 0.03},
                                 {"Long Term Mean 2", 0.01},
                                 {"Initial Shift", 0.02}};
  for (const NamedValue &d : defaults) EXPECT_EQ(model(d.name), d.value) << d.name;
  const char *names[] = {"AP_Cir2d_Swaption", "MC_Cir2d_Swaption", "MC_CIR2D_TEICHMANNBAYER"};
  int i = 0;
  for (PricingMethod **met = Cir2D_STDi_methods; *met != nullptr; met++, i++) {
    ASSERT_LT(i, 3);
    EXPECT_STREQ((*met)->Name, names[i]);
    for (Option **o = STDi_family; *o != nullptr; o++) {
      const std::string n = (*o)->Name;
      const bool want = i < 2 ? n == "ReceiverSwaption"
                              : n == "ZeroCouponCallBondEuro" || n == "ZeroCouponPutBondEuro";
      EXPECT_EQ((*met)->ChkOpt(*o, &Cir2D_model) == 0, want) << names[i] << " " << n;
    }
  }
  EXPECT_EQ(i, 3);
}

TEST_F(Cir2dTest, ScheduleAndMomentsOverMultisets) {
  const cir2d::Swaption s = schedule(STDi_ReceiverSwaption);
  ASSERT_EQ(s.n(), 10);
  for (int j = 0; j < 9; j++) EXPECT_NEAR(s.flows[j], 0.0578 * 0.5, 1e-15);
  EXPECT_NEAR(s.flows[9], 1 + 0.0578 * 0.5, 1e-15);
  EXPECT_NEAR(s.dates[9], 7, 1e-12);
  // The plain sum over the n^k ordered tuples, for a shorter swaption.
  opt(STDi_ReceiverSwaption, "Contract Maturity") = 3.5;
  const cir2d::Swaption s3 = schedule(STDi_ReceiverSwaption);
  ASSERT_EQ(s3.n(), 3);
  const double U = s3.dates[1];
  const cir2d::Moments mo = cir2d::coupon_bond_moments(s3, 0, U);
  for (int k = 1; k <= 5; k++) {
    int idx[5] = {0, 0, 0, 0, 0};
    double sum = 0;
    for (int t = 0; t < static_cast<int>(std::pow(3, k)); t++) {
      double flows = 1;
      for (int q = 0, v = t; q < k; q++, v /= 3) {
        idx[q] = v % 3;
        flows *= s3.flows[idx[q]];
      }
      sum += flows * cir2d::L(s3, idx, k, 0, U);
    }
    EXPECT_NEAR(mo.m[k - 1], sum, 1e-13 * sum) << k;
  }
  // Under the forward measure of T0 the bond of date T_j has mean
  // P(t, T_j) / P(t, T0).
  const int j1[1] = {2};
  EXPECT_NEAR(cir2d::L(s3, j1, 1, 0, s3.T0), m().bond(s3.dates[2]) / m().bond(s3.T0), 1e-12);
}

TEST_F(Cir2dTest, EdgeworthWithoutHigherCumulantsIsGaussian) {
  for (double m1 : {0.95, 1.0, 1.07}) {
    const double v = 0.003;
    const cir2d::Moments mo{{m1, m1 * m1 + v, m1 * m1 * m1 + 3 * m1 * v,
                             std::pow(m1, 4) + 6 * m1 * m1 * v + 3 * v * v,
                             std::pow(m1, 5) + 10 * std::pow(m1, 3) * v + 15 * m1 * v * v}};
    const double gauss = cdf_nor((m1 - 1) / std::sqrt(v));
    EXPECT_NEAR(cir2d::edgeworth_above_one(mo, false), gauss, 1e-13);
    EXPECT_NEAR(cir2d::edgeworth_above_one(mo, true), gauss, 1e-7);
  }
}

// The approximation against the Monte Carlo of both factors; both price the
// nominal on the coupons and on the strike; the option's strike is kept.
TEST_F(Cir2dTest, SwaptionApproximationAgainstMonteCarlo) {
  // Near the money: the defaults' short rate is 8 %, the swap rate near it.
  opt(STDi_ReceiverSwaption, "Strike") = 0.085;
  const Run ap = run(Cir2D_STDi_AP_SWAPTION, STDi_ReceiverSwaption);
  ASSERT_EQ(ap.status, 0);
  PricingMethod &mc = Cir2D_STDi_MC_SWAPTION;
  mc.Init(&mc, &STDi_ReceiverSwaption);
  par_value<long>(mc, "N iterations") = 20000;
  par_value<int>(mc, "TimeStepNumber") = 100;
  const Run r = run(mc, STDi_ReceiverSwaption);
  ASSERT_EQ(r.status, 0);
  EXPECT_GT(ap.price, 0.005);
  EXPECT_NEAR(ap.price, r.price, 3 * r.error + 2e-3 * ap.price);
  EXPECT_NEAR(r.inf, r.price - 1.959963984540054 * r.error, 1e-12);
  EXPECT_NEAR(r.sup, r.price + 1.959963984540054 * r.error, 1e-12);
  EXPECT_EQ(strike(STDi_ReceiverSwaption), 0.0578);

  opt(STDi_ReceiverSwaption, "Nominal Value") = 100;
  const Run ap100 = run(Cir2D_STDi_AP_SWAPTION, STDi_ReceiverSwaption);
  const Run r100 = run(mc, STDi_ReceiverSwaption);
  EXPECT_NEAR(ap100.price, 100 * ap.price, 1e-10 * ap100.price);
  EXPECT_NEAR(r100.price, 100 * r.price, 1e-10 * r100.price);

  // A quasi-random generator hides the error results.
  int quasi = -1;
  for (int g = 0; g < 14 && quasi < 0; g++)
    if (kova_rand_or_quasi(g) == 1) quasi = g;
  ASSERT_GE(quasi, 0);
  par_value<int>(mc, "RandomGenerator") = quasi;
  mc.Init(&mc, &STDi_ReceiverSwaption);
  EXPECT_EQ(res_of(mc, "Error Price").Viterable, QUORVEL_HIDDEN);
  par_value<long>(mc, "N iterations") = 2000;
  const Run q = run(mc, STDi_ReceiverSwaption);
  EXPECT_EQ(q.status, 0);
  EXPECT_NEAR(q.price, r100.price, 0.05 * r100.price);
  mc.init = 0;
  mc.Init(&mc, &STDi_ReceiverSwaption);
  EXPECT_EQ(res_of(mc, "Error Price").Viterable, QUORVEL_ITERABLE);
}

// With the second factor and the shift switched off the model is the
// one-factor CIR model, whose bond options have closed forms; a
// deterministic second factor only scales the bond and the discount.
TEST_F(Cir2dTest, CubatureMonteCarloAgainstOneFactorClosedForm) {
  model("Current X1") = 0.05;
  model("Speed of Mean Reversion 1") = 0.3;
  model("Volatility 1") = 0.1;
  model("Long Term Mean 1") = 0.05;
  model("Current X2") = 0;
  model("Volatility 2") = 0;
  model("Long Term Mean 2") = 0;
  model("Initial Shift") = 0;
  for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
    opt(*o, "Option Maturity") = 1;
    opt(*o, "Contract Maturity") = 3;
    strike(*o) = 0.9;
  }
  PricingMethod &met = Cir2D_STDi_MC_CIR2D_TEICHMANNBAYER;
  met.Init(&met, &STDi_ZeroCouponCallBondEuro);
  set_pars(met, {{"Number of time intervals on each cubature interval", 20},
                 {"Number of time intervals", 200},
                 {"Number of space intervals*", 10},
                 {"Number of paths for Monte-Carlo simulation", 2000}});
  const Cir1dInputs one{0, 0.05, 0.3, 0.1, 0.05};
  const Run call = run(met, STDi_ZeroCouponCallBondEuro);
  const Run put = run(met, STDi_ZeroCouponPutBondEuro);
  EXPECT_EQ(call.status + put.status, 0);
  EXPECT_NEAR(call.price, cir1d_zbc(one, 1, 3, 0.9).price, 3 * call.error / 1.65 + 3e-4);
  EXPECT_NEAR(put.price, cir1d_zbp(one, 1, 3, 0.9).price, 3 * put.error / 1.65 + 3e-4);

  // A deterministic second factor x2(t) = theta2 (1 - e^{-kappa2 t}) and a
  // shift: P(T, S) is the one-factor bond times c, the discount to T carries
  // D, so the call is D c times the one-factor call struck at K / c.
  model("Long Term Mean 2") = 0.02;
  model("Speed of Mean Reversion 2") = 0.5;
  model("Initial Shift") = 0.01;
  const Cir2dFactor f2 = m().f[1];
  const double x2T = 0.02 * (1 - std::exp(-0.5));
  const double c = std::exp(f2.logA(2) - f2.B(2) * x2T - 0.01 * 2);
  const double D = std::exp(-(0.02 * (1 - (1 - std::exp(-0.5)) / 0.5)) - 0.01);
  const Run call2 = run(met, STDi_ZeroCouponCallBondEuro);
  EXPECT_EQ(call2.status, 0);
  EXPECT_NEAR(call2.price, D * c * cir1d_zbc(one, 1, 3, 0.9 / c).price,
              3 * call2.error / 1.65 + 3e-4);
  met.init = 0;
  met.Init(&met, &STDi_ZeroCouponCallBondEuro);
}

}  // namespace
