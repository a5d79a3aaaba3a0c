// The four-factor Heston-Hull-White inflation cap: with frozen rates a
// caplet over a period starting now is the Heston call on the index's
// growth, and one starting later with a nearly frozen variance is the
// Black-Scholes call; with live rates a caplet starting now is the FX call
// of the same model on the index; the nominal scales the price; the caplet
// count and the record checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HHW4D/HHW4D_STDf/hhw4d_stdf.h"
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"
#include "opt/STDf/STDf.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/vector_view.h"

namespace {

// "Speed" entries 1, 2 are the rates' mean reversions, "Sigma" entries 1, 2
// their volatilities (here nearly 0: frozen rates).
struct Params {
  double theta = 0.02;
  std::vector<double> rates{0.03, 0.01}, initial{1.0, 0.03}, speeds{1.5, 0.3, 0.5},
      sigmas{0.25, 1e-9, 1e-9}, rho{-0.4, 0, 0, 0, 0, 0};
};

struct Result {
  int status;
  double price;
};

struct Model4 {
  KovaVect rates, ini, sp, sg, rho;
  VAR model[HHW4D_NVAR + 1] = {};
  explicit Model4(Params &p)
      : rates(vector_view(p.rates)),
        ini(vector_view(p.initial)),
        sp(vector_view(p.speeds)),
        sg(vector_view(p.sigmas)),
        rho(vector_view(p.rho)) {
    model[HHW4D_MEAN_REVERSION].Vvalue.V_DOUBLE = p.theta;
    model[HHW4D_RATES].Vvalue.V_VECT = &rates;
    model[HHW4D_INITIAL].Vvalue.V_VECT = &ini;
    model[HHW4D_SPEEDS].Vvalue.V_VECT = &sp;
    model[HHW4D_SIGMAS].Vvalue.V_VECT = &sg;
    model[HHW4D_CORRELATIONS].Vvalue.V_VECT = &rho;
  }
};

Result cap(Params p, double maturity, double K, double period, double first, double nominal = 1.0) {
  Model4 m(p);
  Result r{0, NAN};
  r.status = hhw4d_inflation_cap(m.model, maturity, K, period, first, nominal, &r.price);
  return r;
}

// A single caplet over [0, tau]: the variance at the period's start is V0,
// so the caplet is the Heston call on the index with the nominal rate as
// the rate and the real rate as the dividend yield.
TEST(Hhw4dInflation, FirstCapletIsHestonCall) {
  InitErrorMsg();
  const Params p;
  for (double tau : {0.5, 1.0}) {
    for (double K : {0.0, 0.02, 0.05}) {
      SCOPED_TRACE(tau * 100 + K);
      double heston, d;
      ASSERT_EQ(CFCallHeston({.S = 1.0,
                              .K = 1.0 + K,
                              .T = tau,
                              .r = 0.03,
                              .divid = 0.01,
                              .v = 0.03,
                              .kappa = 1.5,
                              .theta = 0.02,
                              .sigma = 0.25,
                              .rho = -0.4},
                             &heston, &d),
                0);
      const Result r = cap(p, tau, K, tau, 0.0);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, heston, 1e-6);
    }
  }
}

// A caplet over [2, 2.5] with V0 = theta and a small gamma: the index's
// growth is lognormal with variance theta tau, the caplet Black-Scholes
// discounted from 2.5.
TEST(Hhw4dInflation, LaterCapletWithFrozenVarianceIsBlackScholes) {
  InitErrorMsg();
  Params p;
  p.initial = {1.0, 0.02};
  p.sigmas[0] = 0.005;
  const Result r = cap(p, 2.5, 0.02, 0.5, 2.0);
  ASSERT_EQ(r.status, 0);
  const double bs =
      std::exp(-0.03 * 2.0) * kova_bs_call(1.0, 1.02, 0.5, 0.03, 0.01, std::sqrt(0.02));
  EXPECT_NEAR(r.price, bs, 2e-5);
}

// With live rates a caplet over [0, tau] is the FX call of the same model
// on the index (I0 = 1) struck at 1 + K, discounted at the nominal rate,
// when the real rate is not correlated with the index (the caplet's
// real-bond drift is then the FX one). Both pricings read "Speed" entries
// 1, 2 as the rates' mean reversions and "Sigma" entries 1, 2 as their
// volatilities, checked for the FX call against Black-Scholes; vectors read
// the other way round give a price apart by far more than the tolerance.
TEST(Hhw4dInflation, FirstCapletWithLiveRatesIsTheFxCall) {
  InitErrorMsg();
  Params p;
  p.speeds = {1.5, 0.3, 0.6};
  p.sigmas = {0.25, 0.02, 0.03};
  p.rho = {-0.4, 0.2, 0, 0.3, -0.2, 0.25};
  Params swapped = p;
  swapped.speeds = {1.5, 0.02, 0.03};
  swapped.sigmas = {0.25, 0.3, 0.6};
  Model4 m(p);
  for (double tau : {0.5, 1.0}) {
    for (double K : {0.0, 0.03}) {
      SCOPED_TRACE(tau * 100 + K);
      const double F0 = std::exp((0.03 - 0.01) * tau);
      const double delta = std::log((1 + K) / F0) / (0.1 * std::sqrt(tau));
      double fx = NAN;
      ASSERT_EQ(hhw4d_fx_call(m.model, delta, tau, &fx), 0);
      const Result r = cap(p, tau, K, tau, 0.0);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, fx, 1e-8);
      EXPECT_GT(std::fabs(cap(swapped, tau, K, tau, 0.0).price - fx), 1e-3);
    }
  }
}

// The price is that of the option's "Nominal Value", read through the
// method record (a cap of two caplets).
TEST(Hhw4dInflation, NominalValueScalesThePrice) {
  InitErrorMsg();
  Model *m = &HHW4D_model;
  Option *o = &STDf_InflationIndexedCap;
  PricingMethod *met = &HHW4D_STDf_AP_HHW4D_INF;
  ASSERT_EQ(m->Init(m), 0);
  o->Init(o, m);
  met->Init(met, o);
  o->OptionParams[STDF_CONTRACT_MATURITY].Vvalue.V_DOUBLE = 1.0;
  const auto price = [&](double nominal) {
    o->OptionParams[STDF_NOMINAL_VALUE].Vvalue.V_DOUBLE = nominal;
    EXPECT_EQ(met->Compute(o->OptionParams, m->ModelParams, met), 0);
    return res_value<double>(met, "Price");
  };
  const double unit = price(1.0);
  EXPECT_GT(unit, 0.0);
  EXPECT_DOUBLE_EQ(price(2.0), 2.0 * unit);
  EXPECT_DOUBLE_EQ(price(250.0), 250.0 * unit);
  EXPECT_EQ(price(0.0), 0.0);
  o->OptionParams[STDF_NOMINAL_VALUE].Vvalue.V_DOUBLE = 1.0;
  o->OptionParams[STDF_CONTRACT_MATURITY].Vvalue.V_DOUBLE = 3.0;
  free_quorvel_model(m);
}

TEST(Hhw4dInflation, CountsWholePeriodsOnly) {
  InitErrorMsg();
  const Params p;
  // Six caplets of half a year over three years, the first over [0, 0.5]:
  // the price is the sum of the caplets priced one by one.
  const Result six = cap(p, 3.0, 0.02, 0.5, 0.0);
  ASSERT_EQ(six.status, 0);
  double sum = 0;
  for (int i = 0; i < 6; i++) sum += cap(p, 0.5 * (i + 1), 0.02, 0.5, 0.5 * i).price;
  EXPECT_NEAR(six.price, sum, 1e-12);
  // A period that would end after the contract is not counted.
  EXPECT_EQ(cap(p, 3.2, 0.02, 0.5, 0.0).price, six.price);
  // A first reset after the contract's end: no caplet.
  const Result none = cap(p, 3.0, 0.02, 0.5, 3.5);
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.price, 0.0);
  EXPECT_EQ(cap(p, 3.0, 0.02, 0.0, 0.0).status, UNTREATED_CASE);
  EXPECT_EQ(cap(p, 3.0, 0.02, 1e-4, 0.0).status, UNTREATED_CASE);
}

TEST(Hhw4dInflation, OptionAndDateChecks) {
  InitErrorMsg();
  Model *m = &HHW4D_model;
  ASSERT_EQ(m->Init(m), 0);
  const char *names[] = {"InflationIndexedCap", "InflationIndexedCaplet",
                         "YearOnYearInflationIndexedSwap"};
  for (int i = 0; i < 3; i++) {
    Option o{};
    o.Name = names[i];
    EXPECT_EQ(HHW4D_STDf_AP_HHW4D_INF.ChkOpt(&o, m), i == 0 ? 0 : 1) << names[i];
  }
  VAR opt[STDF_NVAR + 1] = {};
  opt[STDF_CONTRACT_MATURITY].Vvalue.V_DOUBLE = 3.0;
  Option o{};
  o.OptionParams = opt;
  EXPECT_EQ(HHW4D_STDf_ChkMix(&o, m), 0);
  m->ModelParams[HHW4D_CURRENT_DATE].Vvalue.V_DOUBLE = 3.0;
  EXPECT_EQ(HHW4D_STDf_ChkMix(&o, m), 1);
  free_quorvel_model(m);
}

}  // namespace
