// American analytic approximations and Fourier-cosine pricing of the pricing
// BS1D_STD, checked against closed forms and a fine binomial tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dApproxTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
  }
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  // Percentage rates giving the continuous rates r and q.
  static void set_market(double S, double K, double T, double sigma, double r, double q) {
    model_value("Spot") = S;
    model_value("Volatility") = sigma;
    model_value("Annual Interest Rate") = 100.0 * std::expm1(r);
    model_value("Annual Dividend Rate") = 100.0 * std::expm1(q);
    for (Option **o = STD_family; *o != nullptr; o++) {
      maturity(*o) = T;
      strike(*o) = K;
    }
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *opt, int steps = 0) {
    met.Init(&met, opt);
    if (steps > 0) par_value<int>(met, "StepNumber") = steps;
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), result_or(met, "Delta")};
  }
};

// An approximation with its known relative accuracy against the converged
// American price on moderate inputs (the two-date extrapolations and the
// quadratic approximations are the coarsest, worst at long maturities), an
// absolute slack for far out-of-the-money values, and whether the value is
// at least the European one on this table.
struct Approx {
  PricingMethod *met;
  double rel, abs = 0.01;
  bool above_european = true;
  bool has_delta = true;
};

// Methods that price "CallAmer" and "PutAmer".
std::vector<Approx> call_and_put_methods() {
  return {{&BS1D_STD_AP_BjerksundStensland, 0.015},
          {&BS1D_STD_AP_BunchJohnsonn, 0.015},
          {&BS1D_STD_AP_HoStapletonSubrahmanyam, 0.03},
          {&BS1D_STD_AP_McMillan, 0.02},
          {&BS1D_STD_AP_Whaley, 0.02},
          {&BS1D_STD_AP_Luba_CallAmer, 0.005},
          {&BS1D_STD_AP_Lba_CallAmer, 0.005}};
}
std::vector<Approx> put_methods() {
  std::vector<Approx> m = call_and_put_methods();
  // Carr's two-stage extrapolation carries the error of the randomised
  // European part (2 E_2 - E_1 misses the European put by up to 3% here,
  // 20% far out of the money): deep in the money with q > r it falls below
  // the European put.
  m.push_back({&BS1D_STD_AP_Carr_PutAmer, 0.035, 0.03, false});
  m.push_back({&BS1D_STD_AP_Cosine_Amer, 0.002, 0.002, true, false});
  m.push_back({&BS1D_STD_AP_Ju_PutAmer, 0.005});
  return m;
}

struct Market {
  double S, K, T, sigma, r, q;
};

std::string describe(const Market &m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "S=%g K=%g T=%g sigma=%g r=%g q=%g", m.S, m.K, m.T, m.sigma, m.r,
                m.q);
  return buf;
}

TEST_F(Bs1dApproxTest, OptionChecksAcceptTheirOptionsOnly) {
  for (const Approx &a : call_and_put_methods())
    for (Option **o = STD_family; *o != nullptr; o++) {
      const bool accepted =
          std::strcmp((*o)->Name, "CallAmer") == 0 || std::strcmp((*o)->Name, "PutAmer") == 0;
      EXPECT_EQ(a.met->ChkOpt(*o, &BS1D_model) == 0, accepted) << a.met->Name << " " << (*o)->Name;
    }
  for (Option **o = STD_family; *o != nullptr; o++) {
    const bool euro =
        std::strcmp((*o)->Name, "CallEuro") == 0 || std::strcmp((*o)->Name, "PutEuro") == 0;
    EXPECT_EQ(BS1D_STD_AP_Cosine_Euro.ChkOpt(*o, &BS1D_model) == 0, euro) << (*o)->Name;
    const bool put = std::strcmp((*o)->Name, "PutAmer") == 0;
    EXPECT_EQ(BS1D_STD_AP_Cosine_Amer.ChkOpt(*o, &BS1D_model) == 0, put) << (*o)->Name;
    EXPECT_EQ(BS1D_STD_AP_Carr_PutAmer.ChkOpt(*o, &BS1D_model) == 0, put) << (*o)->Name;
    EXPECT_EQ(BS1D_STD_AP_Ju_PutAmer.ChkOpt(*o, &BS1D_model) == 0, put) << (*o)->Name;
  }
}

TEST_F(Bs1dApproxTest, CallWithoutDividendIsTheEuropeanCall) {
  for (double R : {10.0, 0.0, -2.0}) {
    model_value("Annual Interest Rate") = R;
    for (double S : {80.0, 100.0, 130.0}) {
      model_value("Spot") = S;
      const Run cf = run(BS1D_STD_CF_Call, &STD_CallEuro);
      const Run bjs = run(BS1D_STD_AP_BjerksundStensland, &STD_CallAmer);
      ASSERT_EQ(bjs.status, 0);
      EXPECT_EQ(bjs.price, cf.price) << "R=" << R << " S=" << S;
      EXPECT_NEAR(bjs.delta, cf.delta, 1e-6);
      const Run luba = run(BS1D_STD_AP_Luba_CallAmer, &STD_CallAmer);
      ASSERT_EQ(luba.status, 0);
      EXPECT_EQ(luba.price, cf.price);
      EXPECT_EQ(luba.delta, cf.delta);
      if (R >= 0)  // early exercise never pays: the other approximations agree
        for (PricingMethod *m : {&BS1D_STD_AP_BunchJohnsonn, &BS1D_STD_AP_HoStapletonSubrahmanyam,
                                 &BS1D_STD_AP_McMillan, &BS1D_STD_AP_Whaley}) {
          const Run a = run(*m, &STD_CallAmer);
          ASSERT_EQ(a.status, 0) << m->Name;
          EXPECT_NEAR(a.price, cf.price, 1e-10) << m->Name;
          EXPECT_NEAR(a.delta, cf.delta, 1e-5) << m->Name;
        }
    }
  }
  // A put without interest is the European put for Luba and, through the
  // transformation, for Bjerksund-Stensland.
  model_value("Annual Interest Rate") = 0;
  model_value("Annual Dividend Rate") = 3;
  const Run pf = run(BS1D_STD_CF_Put, &STD_PutEuro);
  EXPECT_EQ(run(BS1D_STD_AP_Luba_CallAmer, &STD_PutAmer).price, pf.price);
  EXPECT_NEAR(run(BS1D_STD_AP_BjerksundStensland, &STD_PutAmer).price, pf.price, 1e-12);
}

TEST_F(Bs1dApproxTest, ApproximationsAgreeWithAFineTree) {
  const Market table[] = {
      {100, 100, 1.0, 0.2, std::log(1.1), 0.0}, {90, 100, 0.5, 0.3, 0.08, 0.0},
      {110, 100, 0.5, 0.25, 0.05, 0.03},        {100, 100, 3.0, 0.4, 0.06, 0.02},
      {120, 100, 0.25, 0.2, 0.1, 0.05},         {80, 100, 1.0, 0.35, 0.03, 0.06},
  };
  for (const Market &m : table) {
    set_market(m.S, m.K, m.T, m.sigma, m.r, m.q);
    const Run pe = run(BS1D_STD_CF_Put, &STD_PutEuro);
    const Run ce = run(BS1D_STD_CF_Call, &STD_CallEuro);
    const Run pt = run(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 2000);
    const Run ct = run(BS1D_STD_TR_CoxRossRubinstein, &STD_CallAmer, 2000);
    for (const Approx &a : put_methods()) {
      const Run p = run(*a.met, &STD_PutAmer);
      ASSERT_EQ(p.status, 0) << a.met->Name << " " << describe(m);
      EXPECT_NEAR(p.price, pt.price, a.rel * pt.price + a.abs) << a.met->Name << " " << describe(m);
      if (a.above_european) {
        EXPECT_GE(p.price, pe.price - 1e-9) << a.met->Name << " " << describe(m);
      }
      if (a.has_delta) {
        EXPECT_NEAR(p.delta, pt.delta, 0.03) << a.met->Name << " " << describe(m);
      }
    }
    for (const Approx &a : call_and_put_methods()) {
      const Run c = run(*a.met, &STD_CallAmer);
      ASSERT_EQ(c.status, 0) << a.met->Name << " " << describe(m);
      EXPECT_NEAR(c.price, ct.price, a.rel * ct.price + a.abs) << a.met->Name << " " << describe(m);
      EXPECT_GE(c.price, ce.price - 1e-9) << a.met->Name << " " << describe(m);
      EXPECT_NEAR(c.delta, ct.delta, 0.03) << a.met->Name << " " << describe(m);
    }
  }
}

TEST_F(Bs1dApproxTest, DeepInTheMoneyGivesTheExerciseValue) {
  // The two-date extrapolations combine option values and do not reduce to
  // the exercise value; every other approximation does (the capped-call
  // bounds up to their cap search, about 1e-8 relative).
  auto extrapolates = [](const PricingMethod *m) {
    return m == &BS1D_STD_AP_BunchJohnsonn || m == &BS1D_STD_AP_HoStapletonSubrahmanyam;
  };
  // Put far below its boundary; call far above it (dividend above interest).
  set_market(40, 100, 1.0, 0.2, 0.08, 0.0);
  for (const Approx &a : put_methods()) {
    if (extrapolates(a.met)) continue;
    const Run p = run(*a.met, &STD_PutAmer);
    ASSERT_EQ(p.status, 0) << a.met->Name;
    EXPECT_NEAR(p.price, 60.0, 1e-5) << a.met->Name;
    if (a.has_delta) {
      EXPECT_NEAR(p.delta, -1.0, 1e-6) << a.met->Name;
    }
  }
  set_market(300, 100, 1.0, 0.2, 0.03, 0.10);
  for (const Approx &a : call_and_put_methods()) {
    if (extrapolates(a.met)) continue;
    const Run c = run(*a.met, &STD_CallAmer);
    ASSERT_EQ(c.status, 0) << a.met->Name;
    EXPECT_NEAR(c.price, 200.0, 1e-5) << a.met->Name;
    EXPECT_NEAR(c.delta, 1.0, 1e-6) << a.met->Name;
  }
}

TEST_F(Bs1dApproxTest, CosineEuropeanMatchesTheClosedForms) {
  const Market table[] = {
      {100, 100, 1.0, 0.2, std::log(1.1), 0.0}, {80, 100, 0.1, 0.5, 0.02, 0.04},
      {130, 100, 5.0, 0.15, 0.05, 0.01},        {100, 120, 0.5, 0.3, -0.01, 0.0},
      {1000, 100, 1.0, 0.2, 0.05, 0.0},         {10, 100, 1.0, 0.2, 0.05, 0.0}};
  for (const Market &m : table) {
    set_market(m.S, m.K, m.T, m.sigma, m.r, m.q);
    const Run cf = run(BS1D_STD_CF_Call, &STD_CallEuro), pf = run(BS1D_STD_CF_Put, &STD_PutEuro);
    const Run c = run(BS1D_STD_AP_Cosine_Euro, &STD_CallEuro);
    const Run p = run(BS1D_STD_AP_Cosine_Euro, &STD_PutEuro);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(c.price, cf.price, 1e-8) << describe(m);
    EXPECT_NEAR(p.price, pf.price, 1e-8) << describe(m);
    const Bs1dInputs in = bs1d_inputs(STD_CallEuro.OptionParams, BS1D_model.ModelParams);
    EXPECT_NEAR(c.price - p.price, m.S * std::exp(-in.q * m.T) - m.K * std::exp(-in.r * m.T), 1e-11)
        << describe(m);
    EXPECT_EQ(c.delta, -777.0);  // only a price
  }
}

TEST_F(Bs1dApproxTest, DeltaIsTheSlopeOfThePrice) {
  set_market(95, 100, 0.75, 0.3, 0.06, 0.03);
  const double S = 95, h = 0.01;
  auto price_at = [&](PricingMethod &met, Option *o, double s) {
    model_value("Spot") = s;
    const Run x = run(met, o);
    model_value("Spot") = S;
    return x.price;
  };
  for (Option *o : {&STD_PutAmer, &STD_CallAmer}) {
    const bool put = o == &STD_PutAmer;
    for (const Approx &a : put ? put_methods() : call_and_put_methods()) {
      if (!a.has_delta) continue;
      const Run x = run(*a.met, o);
      const double slope = (price_at(*a.met, o, S + h) - price_at(*a.met, o, S - h)) / (2 * h);
      EXPECT_NEAR(x.delta, slope, 2e-3) << a.met->Name << " " << o->Name;
    }
  }
}

TEST_F(Bs1dApproxTest, RelationsBetweenMethods) {
  set_market(100, 100, 1.0, 0.25, 0.0, 0.04);
  // At r = 0 the quadratic approximations share their coefficient.
  for (Option *o : {&STD_PutAmer, &STD_CallAmer}) {
    const Run mc = run(BS1D_STD_AP_McMillan, o), wh = run(BS1D_STD_AP_Whaley, o);
    ASSERT_EQ(mc.status, 0);
    ASSERT_EQ(wh.status, 0);
    EXPECT_TRUE(std::isfinite(wh.price));
    EXPECT_EQ(mc.price, wh.price) << o->Name;
  }
  // Geometric extrapolation is never below the linear one.
  for (const Market &m :
       {Market{100, 100, 1.0, 0.2, 0.08, 0.0}, Market{110, 100, 2.0, 0.3, 0.03, 0.06}})
    for (Option *o : {&STD_PutAmer, &STD_CallAmer}) {
      set_market(m.S, m.K, m.T, m.sigma, m.r, m.q);
      const Run bj = run(BS1D_STD_AP_BunchJohnsonn, o);
      const Run hss = run(BS1D_STD_AP_HoStapletonSubrahmanyam, o);
      EXPECT_GE(hss.price, bj.price - 1e-12) << describe(m) << " " << o->Name;
    }
  // Far out of the money the Bermudan values agree and so does the
  // extrapolation: the European put.
  set_market(250, 100, 0.5, 0.2, 0.05, 0.0);
  const Run pf = run(BS1D_STD_CF_Put, &STD_PutEuro);
  EXPECT_NEAR(run(BS1D_STD_AP_Cosine_Amer, &STD_PutAmer).price, pf.price, 1e-9);
}

// Zero volatility leaves the formulas undefined; degenerate rates can make
// the critical-price searches diverge. Every method ends with an error and
// leaves its results alone.
TEST_F(Bs1dApproxTest, DegenerateInputsEndWithAnError) {
  std::vector<PricingMethod *> all = {&BS1D_STD_AP_Cosine_Euro};
  for (const Approx &a : put_methods()) all.push_back(a.met);
  model_value("Volatility") = 0;
  for (PricingMethod *m : all)
    for (Option *o : {&STD_PutAmer, &STD_CallAmer, &STD_PutEuro, &STD_CallEuro}) {
      if (m->ChkOpt(o, &BS1D_model) != 0) continue;
      const Run x = run(*m, o);
      EXPECT_EQ(x.status, COMPUTATION_FAILED) << m->Name << " " << o->Name;
      EXPECT_EQ(x.price, -777.0) << m->Name;
    }
  // Negative dividend and interest rates: the call's critical price runs
  // away; the searches stop and report it, or the value is finite.
  set_market(100, 100, 1.0, 0.2, -0.02, -0.05);
  for (const Approx &a : call_and_put_methods()) {
    const Run x = run(*a.met, &STD_CallAmer);
    EXPECT_TRUE(x.status == COMPUTATION_FAILED || (x.status == 0 && std::isfinite(x.price)))
        << a.met->Name << " " << x.status;
  }
}

}  // namespace
