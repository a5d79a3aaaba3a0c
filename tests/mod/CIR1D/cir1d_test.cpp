// One-factor CIR: the model and method records, the closed forms against
// published figures and put-call parity, the explicit lattice and the
// theta-scheme against the closed forms (bonds, bond options, caps as sums of
// closed-form caplets, swaptions by the exact one-factor decomposition), the
// cubature Monte Carlo within its error, the refusals, and the Asian rate
// option against a Monte Carlo of the exact transition law.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bessel.h"
#include "mod/CIR1D/CIR1D_PAD/cir1d_pad.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_fd_products.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/CIR1D/cir1d.h"
#include "opt/PAD/PAD.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Cir1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(Cir1D_model, {STDi_family, PAD_family});
  }
  static double &model(const char *label) { return par_value<double>(Cir1D_model, label); }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  // The fixed rate of a cap, a floor or a swaption, whose label depends on
  // the option.
  static double &rate(Option &o) {
    return typed_value<double>(o.OptionParams[STDI_STRIKE], "parameter", o.Name);
  }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static Cir1dInputs m() { return cir1d_model_inputs(Cir1D_model.ModelParams); }
  // The delta and the Monte Carlo error read NaN where the method gives none.
  struct Run {
    int status;
    double price, delta, error;
    std::string out;
  };
  static Run run(PricingMethod &met, Option &o) {
    met.Init(&met, &o);
    for (const char *r : {"Price", "Delta", "MC Error"})
      if (has_res(met, r)) res_value<double>(met, r) = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(o.OptionParams, Cir1D_model.ModelParams, &met);
    const std::string out = testing::internal::GetCapturedStdout();
    auto result = [&](const char *r) { return has_res(met, r) ? res_value<double>(met, r) : NAN; };
    return {status, res_value<double>(met, "Price"), result("Delta"), result("MC Error"), out};
  }
  static void bond_option_dates(double T, double S, double K) {
    for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro,
                      &STDi_ZeroCouponCallBondAmer, &STDi_ZeroCouponPutBondAmer}) {
      opt(*o, "Option Maturity") = T;
      opt(*o, "Contract Maturity") = S;
      strike(*o) = K;
    }
  }
};

TEST_F(Cir1dTest, RecordsAndOptionChecks) {
  EXPECT_STREQ(Cir1D_model.ID, "Cir1D");
  EXPECT_STREQ(Cir1D_model.Name, "Cir1d");
  ASSERT_EQ(Cir1D_model.nvar, CIR1D_NVAR);
  const NamedValue defaults[] = {{"Current Date", 0},
                                 {"Current Rate", 0.05},
                                 {"Speed of Mean Reversion", 0.15},
                                 {"Volatility", 0.1},
                                 {"Long Term Mean", 0.05}};
  std::vector<std::string> expected;
  for (const NamedValue &d : defaults) {
    expected.push_back(d.name);
    EXPECT_EQ(model(d.name), d.value) << d.name;
  }
  EXPECT_EQ(labels(par_entries(Cir1D_model)), expected);
  const std::vector<std::string> zbo = {"ZeroCouponCallBondEuro", "ZeroCouponCallBondAmer",
                                        "ZeroCouponPutBondEuro", "ZeroCouponPutBondAmer"};
  struct Row {
    const char *name;
    std::vector<std::string> accepted;
  } rows[] = {
      {"CF_Cir1d_ZCBond", {"ZeroCouponBond"}},
      {"CF_Cir1d_ZBCallEuro", {"ZeroCouponCallBondEuro"}},
      {"CF_Cir1d_ZBPutEuro", {"ZeroCouponPutBondEuro"}},
      {"FD_Explicit_Cir1d_ZBO", zbo},
      {"FD_Explicit_Cir1d_ZCBond", {"ZeroCouponBond"}},
      {"FD_Explicit_Cir1d_CapFloor", {"Cap", "Floor"}},
      {"FD_Explicit_Cir1d_SWAPTION", {"PayerSwaption", "ReceiverSwaption"}},
      {"FD_Gauss_Cir1d_ZBO", zbo},
      {"FD_Gauss_Cir1d_ZCBond", {"ZeroCouponBond"}},
      {"FD_Gauss_Cir1d_CapFloor", {"Cap", "Floor"}},
      {"FD_Gauss_Cir1d_Swaption", {"PayerSwaption", "ReceiverSwaption"}},
      {"MC_TEICHMANNBAYER", {"ZeroCouponCallBondEuro", "ZeroCouponPutBondEuro"}},
  };
  int i = 0;
  for (PricingMethod **met = Cir1D_STDi_methods; *met != nullptr; met++, i++) {
    ASSERT_LT(i, 12);
    EXPECT_STREQ((*met)->Name, rows[i].name);
    for (Option **o = STDi_family; *o != nullptr; o++) {
      bool want = false;
      for (const std::string &a : rows[i].accepted) want = want || a == (*o)->Name;
      EXPECT_EQ((*met)->ChkOpt(*o, &Cir1D_model) == 0, want) << (*met)->Name << " " << (*o)->Name;
    }
  }
  EXPECT_EQ(i, 12);
  Cir1D_STDi_FD_GaussCAPFLOOR.init = 0;
  Cir1D_STDi_FD_GaussCAPFLOOR.Init(&Cir1D_STDi_FD_GaussCAPFLOOR, &STDi_Cap);
  EXPECT_STREQ(Cir1D_STDi_FD_GaussCAPFLOOR.HelpDocName, "fd_gauss_cir1d_capfloor");
  for (Option **o = PAD_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    EXPECT_EQ(Cir1D_PAD_AP_FixedAsian_CIR.ChkOpt(*o, &Cir1D_model) == 0,
              name == "AsianCallFixedEuroI" || name == "AsianPutFixedEuroI")
        << name;
  }
}

// Published figures of the defaults for a 5-year bond.
TEST_F(Cir1dTest, ClosedFormBondAndFunctions) {
  const Cir1dInputs c = m();
  EXPECT_NEAR(c.h(), 0.206155, 5e-7);
  EXPECT_NEAR(c.B(5), 3.419944, 5e-7);
  EXPECT_NEAR(c.A(5), 0.929556, 5e-7);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 5;
  const Run zcb = run(Cir1D_STDi_CF_ZCBond, STDi_ZeroCouponBond);
  EXPECT_EQ(zcb.status, 0);
  EXPECT_NEAR(zcb.price, 0.783452, 5e-7);
  // B' is the derivative of B.
  for (double x : {0.0, 0.7, 4.0})
    EXPECT_NEAR(c.dB(x), (c.B(x + 1e-6) - c.B(x - 1e-6)) / 2e-6, 1e-8);
}

TEST_F(Cir1dTest, BondOptionParityAndDeltas) {
  struct Case {
    double t, r0, kappa, sigma, theta, T, S, K;
  } cases[] = {{0, 0.05, 0.15, 0.1, 0.05, 1, 5, 0.67},
               {0, 0.05, 0.15, 0.1, 0.05, 1, 5, 0.85},
               {0.5, 0.03, 0.6, 0.05, 0.06, 2, 3, 0.95},
               {0, 0.08, 1.2, 0.2, 0.04, 0.5, 10, 0.6}};
  for (const Case &cs : cases) {
    model("Current Date") = cs.t;
    model("Current Rate") = cs.r0;
    model("Speed of Mean Reversion") = cs.kappa;
    model("Volatility") = cs.sigma;
    model("Long Term Mean") = cs.theta;
    bond_option_dates(cs.T, cs.S, cs.K);
    const Run call = run(Cir1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro);
    const Run put = run(Cir1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const Cir1dInputs c = m();
    EXPECT_NEAR(call.price - put.price,
                c.bond(cs.S - cs.t, cs.r0) - cs.K * c.bond(cs.T - cs.t, cs.r0), 1e-12);
    EXPECT_GT(call.delta, 0);
    EXPECT_LT(call.delta, 1);
    EXPECT_NEAR(put.delta, call.delta - 1, 1e-15);
  }
}

// The explicit lattice and the theta-scheme against the closed forms.
TEST_F(Cir1dTest, FiniteDifferenceBondsAndBondOptions) {
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 5;
  {
    Cir1dLattice lat;
    ASSERT_EQ(lat.build(m(), 5.0 / 400, 2), 0);
    EXPECT_EQ(lat.n, 534);
    const Run fd = run(Cir1D_STDi_FD_ZCBond, STDi_ZeroCouponBond);
    EXPECT_EQ(fd.status, 0);
    EXPECT_NEAR(fd.price, 0.783452, 1e-5);
  }
  for (double theta : {0.5, 1.0}) {
    Cir1D_STDi_FD_GaussZCBond.Init(&Cir1D_STDi_FD_GaussZCBond, &STDi_ZeroCouponBond);
    par_value<double>(Cir1D_STDi_FD_GaussZCBond, "Theta") = theta;
    const Run g = run(Cir1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond);
    EXPECT_EQ(g.status, 0);
    // Crank-Nicolson is second order in time, the implicit scheme first.
    EXPECT_NEAR(g.price, 0.783452, theta == 0.5 ? 1e-4 : 3e-4) << theta;
  }
  par_value<double>(Cir1D_STDi_FD_GaussZCBond, "Theta") = 0.5;

  bond_option_dates(1, 5, 0.7);
  const Cir1dInputs c = m();
  const double call = cir1d_zbc(c, 1, 5, 0.7).price, put = cir1d_zbp(c, 1, 5, 0.7).price;
  for (PricingMethod *met : {&Cir1D_STDi_FD_ZBO, &Cir1D_STDi_FD_GaussZBO}) {
    const Run ec = run(*met, STDi_ZeroCouponCallBondEuro);
    const Run ep = run(*met, STDi_ZeroCouponPutBondEuro);
    const Run ac = run(*met, STDi_ZeroCouponCallBondAmer);
    const Run ap = run(*met, STDi_ZeroCouponPutBondAmer);
    SCOPED_TRACE(met->Name);
    EXPECT_EQ(ec.status + ep.status + ac.status + ap.status, 0);
    EXPECT_NEAR(ec.price, call, 2e-4);
    EXPECT_NEAR(ep.price, put, 2e-4);
    EXPECT_GE(ac.price, ec.price - 1e-12);
    EXPECT_GE(ap.price, ep.price - 1e-12);
    // The American put on a bond is worth exercising early at low bond prices.
    EXPECT_GT(ap.price, ep.price + 1e-4);
  }
  // The option's own strike is untouched by every method.
  EXPECT_EQ(strike(STDi_ZeroCouponPutBondAmer), 0.7);
}

// Each caplet is (1 + R delta) closed-form puts on the bond of its payment
// date; each floorlet likewise calls.
TEST_F(Cir1dTest, CapsAndFloorsMatchClosedFormCaplets) {
  const Cir1dInputs c = m();
  for (Option *o : {&STDi_Cap, &STDi_Floor}) {
    opt(*o, "Contract Maturity") = 3;
    opt(*o, "First Reset Date") = 0.5;
    opt(*o, "Reset Period") = 0.5;
    opt(*o, "Nominal Value") = 100;
    rate(*o) = 0.05;
  }
  const double R = 0.05, d = 0.5, Kb = 1 / (1 + R * d);
  double cap = 0, floor = 0;
  for (int j = 1; j <= 5; j++) {
    cap += (1 + R * d) * cir1d_zbp(c, 0.5 * j, 0.5 * (j + 1), Kb).price;
    floor += (1 + R * d) * cir1d_zbc(c, 0.5 * j, 0.5 * (j + 1), Kb).price;
  }
  cap *= 100;
  floor *= 100;
  const double cap_strike = strike(STDi_Cap);
  // The default grids are coarse for caplets on six-month bonds (about 2 %
  // high); refined, both schemes converge to the closed forms.
  for (PricingMethod *met : {&Cir1D_STDi_FD_CAPFLOOR, &Cir1D_STDi_FD_GaussCAPFLOOR}) {
    SCOPED_TRACE(met->Name);
    met->Init(met, &STDi_Cap);
    const bool theta = met == &Cir1D_STDi_FD_GaussCAPFLOOR;
    par_value<long>(*met, "TimeStepNumber for Period") = theta ? 40 : 320;
    if (theta) par_value<int>(*met, "SpaceStepNumber") = 1200;
    const Run rc = run(*met, STDi_Cap);
    const Run rf = run(*met, STDi_Floor);
    met->init = 0;
    met->Init(met, &STDi_Cap);
    EXPECT_EQ(rc.status + rf.status, 0);
    EXPECT_NEAR(rc.price, cap, 2e-3 * cap);
    EXPECT_NEAR(rf.price, floor, 2e-3 * floor);
  }
  EXPECT_EQ(strike(STDi_Cap), cap_strike);
  // A first reset less than one period before the maturity: no caplet.
  opt(STDi_Cap, "First Reset Date") = 2.7;
  EXPECT_EQ(run(Cir1D_STDi_FD_CAPFLOOR, STDi_Cap).price, 0.0);
}

// A one-factor swaption is a portfolio of bond options struck at the bond
// prices of the rate at which the coupon bond is worth 1.
TEST_F(Cir1dTest, SwaptionsMatchTheBondOptionDecomposition) {
  const Cir1dInputs c = m();
  const double T = 1, S = 4, d = 0.5, R = 0.05;
  std::vector<double> dates, flows;
  for (int j = 1; j <= 6; j++) {
    dates.push_back(T + j * d);
    flows.push_back(R * d + (j == 6 ? 1 : 0));
  }
  auto cb = [&](double r) {
    double s = 0;
    for (size_t j = 0; j < dates.size(); j++) s += flows[j] * c.bond(dates[j] - T, r);
    return s;
  };
  double lo = 0, hi = 2;
  for (int i = 0; i < 200; i++) ((cb(0.5 * (lo + hi)) > 1) ? lo : hi) = 0.5 * (lo + hi);
  const double rs = 0.5 * (lo + hi);
  double receiver = 0, payer = 0;
  for (size_t j = 0; j < dates.size(); j++) {
    const double Kj = c.bond(dates[j] - T, rs);
    receiver += flows[j] * cir1d_zbc(c, T, dates[j], Kj).price;
    payer += flows[j] * cir1d_zbp(c, T, dates[j], Kj).price;
  }
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
    opt(*o, "Option Maturity") = T;
    opt(*o, "Contract Maturity") = S;
    opt(*o, "Reset Period") = d;
    rate(*o) = R;
    opt(*o, "Nominal Value") = 10;
  }
  for (PricingMethod *met : {&Cir1D_STDi_FD_SWAPTION, &Cir1D_STDi_FD_GaussSWAPTION}) {
    SCOPED_TRACE(met->Name);
    met->Init(met, &STDi_PayerSwaption);
    const bool theta = met == &Cir1D_STDi_FD_GaussSWAPTION;
    par_value<long>(*met, theta ? "TimeStepNumber for Period" : "TimeStepNumber") =
        theta ? 40 : 100;
    if (theta) par_value<int>(*met, "SpaceStepNumber") = 1200;
    const Run p = run(*met, STDi_PayerSwaption);
    const Run r = run(*met, STDi_ReceiverSwaption);
    met->init = 0;
    met->Init(met, &STDi_PayerSwaption);
    EXPECT_EQ(p.status + r.status, 0);
    EXPECT_NEAR(p.price, 10 * payer, 2e-3 * 10 * payer);
    EXPECT_NEAR(r.price, 10 * receiver, 2e-3 * 10 * receiver);
  }
}

TEST_F(Cir1dTest, CubatureMonteCarloWithinItsError) {
  bond_option_dates(1, 3, 0.9);
  PricingMethod &met = Cir1D_STDi_MC_TEICHMANNBAYER;
  met.Init(&met, &STDi_ZeroCouponCallBondEuro);
  // Straight lines over 20 steps, as by default: the steps then solve the
  // path's ordinary differential equation, which the cubature needs (with a
  // sign drawn at every step the scheme drifts to another equation).
  set_pars(met, {{"Number of time intervals on each cubature interval", 20},
                 {"Number of time intervals", 200},
                 {"Number of space intervals*", 10},
                 {"Number of paths for Monte-Carlo simulation", 2000}});
  const Cir1dInputs c = m();
  for (Option *o : {&STDi_ZeroCouponCallBondEuro, &STDi_ZeroCouponPutBondEuro}) {
    const Run r = run(met, *o);
    const double cf =
        (o == &STDi_ZeroCouponCallBondEuro ? cir1d_zbc(c, 1, 3, 0.9) : cir1d_zbp(c, 1, 3, 0.9))
            .price;
    EXPECT_EQ(r.status, 0);
    // The error is 1.65 standard errors; the scheme's bias is small at this
    // step.
    EXPECT_NEAR(r.price, cf, 3 * r.error / 1.65 + 3e-4) << o->Name;
    EXPECT_GT(r.error, 0);
  }
  met.init = 0;
  met.Init(&met, &STDi_ZeroCouponCallBondEuro);
}

// A current rate near 0 at volatility 0.2 (speed 0.21: 4 kappa theta just
// above sigma^2): the lattice in sqrt(r) takes the time steps that hold the
// rate 20 nodes above 0 (its own 500 left 6 below it: the put 1.8% high,
// the American put 1.9%); the theta scheme sizes its grid from the law.
TEST_F(Cir1dTest, LowCurrentRateAtHighVolatility) {
  model("Current Rate") = 0.01;
  model("Speed of Mean Reversion") = 0.21;
  model("Volatility") = 0.2;
  bond_option_dates(1, 5, 0.9);
  const double cf = cir1d_zbp(m(), 1, 5, 0.9).price;
  for (PricingMethod *met : {&Cir1D_STDi_FD_ZBO, &Cir1D_STDi_FD_GaussZBO}) {
    met->init = 0;
    const Run r = run(*met, STDi_ZeroCouponPutBondEuro);
    ASSERT_EQ(r.status, 0) << met->Name << r.out;
    EXPECT_NEAR(r.price, cf, 0.006 * cf) << met->Name;
  }
  // The American put: the two schemes agree.
  Cir1D_STDi_FD_GaussZBO.init = 0;
  const Run theta = run(Cir1D_STDi_FD_GaussZBO, STDi_ZeroCouponPutBondAmer);
  Cir1D_STDi_FD_ZBO.init = 0;
  const Run lattice = run(Cir1D_STDi_FD_ZBO, STDi_ZeroCouponPutBondAmer);
  ASSERT_EQ(theta.status + lattice.status, 0);
  EXPECT_NEAR(lattice.price, theta.price, 0.006 * theta.price);
  EXPECT_GT(theta.price, cf);
}

// At volatility 0.2 (4 kappa theta = 0.03 below sigma^2) the theta scheme
// prices the bond puts at its default grid: the European one as the closed
// form, the American one as on a grid three times finer; the lattice in
// sqrt(r), which needs 4 kappa theta > sigma^2 (it was 1.35 % high), refuses
// and names the theta scheme.
TEST_F(Cir1dTest, BondPutsAtAVolatilityBeyondTheLattice) {
  model("Volatility") = 0.2;
  PricingMethod &theta = Cir1D_STDi_FD_GaussZBO;
  theta.init = 0;
  const Run eu = run(theta, STDi_ZeroCouponPutBondEuro);
  ASSERT_EQ(eu.status, 0) << eu.out;
  const Run cf = run(Cir1D_STDi_CF_ZCPutBondEuro, STDi_ZeroCouponPutBondEuro);
  ASSERT_EQ(cf.status, 0);
  EXPECT_NEAR(eu.price, cf.price, 5e-4 * cf.price);
  theta.init = 0;
  const Run am = run(theta, STDi_ZeroCouponPutBondAmer);
  ASSERT_EQ(am.status, 0) << am.out;
  for (const char *size : {"SpaceStepNumber", "TimeStepNumber"}) par_value<int>(theta, size) *= 3;
  const Run fine = run(theta, STDi_ZeroCouponPutBondAmer);
  ASSERT_EQ(fine.status, 0) << fine.out;
  EXPECT_NEAR(am.price, fine.price, 5e-4 * fine.price);
  EXPECT_GT(am.price, eu.price);
  Cir1D_STDi_FD_ZBO.init = 0;
  const Run lattice = run(Cir1D_STDi_FD_ZBO, STDi_ZeroCouponPutBondAmer);
  EXPECT_EQ(lattice.status, COMPUTATION_FAILED);
  EXPECT_NE(lattice.out.find("4 kappa theta > sigma^2"), std::string::npos) << lattice.out;
  EXPECT_NE(lattice.out.find("FD_Gauss_Cir1d_"), std::string::npos) << lattice.out;
  theta.init = 0;
}

TEST_F(Cir1dTest, RefusalsNameTheirReason) {
  // A current rate so close to 0 that the lattice would need more than a
  // minute to hold it 20 nodes up (it lay below the lowest node).
  model("Current Rate") = 1e-7;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 5;
  Run r = run(Cir1D_STDi_FD_ZCBond, STDi_ZeroCouponBond);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("too close to 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("theta scheme"), std::string::npos) << r.out;
  // A zero rate is a node of the theta grid, whose top follows the law of
  // r (it was fixed at 2, refusing a rate above it).
  model("Current Rate") = 0;
  EXPECT_EQ(run(Cir1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond).status, 0);
  model("Current Rate") = 2.5;
  r = run(Cir1D_STDi_FD_GaussZCBond, STDi_ZeroCouponBond);
  ASSERT_EQ(r.status, 0);
  const double cf = run(Cir1D_STDi_CF_ZCBond, STDi_ZeroCouponBond).price;
  EXPECT_NEAR(r.price, cf, 1e-3 * cf);
  // The lattice in sqrt(r) needs 4 kappa theta > sigma^2.
  model("Current Rate") = 0.05;
  model("Volatility") = 0.2;
  r = run(Cir1D_STDi_FD_ZCBond, STDi_ZeroCouponBond);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("4 kappa theta > sigma^2"), std::string::npos) << r.out;
  // A lattice over the memory budget is refused before it is allocated.
  model("Volatility") = 0.1;
  setenv("QUORVEL_MEMORY_BUDGET", "16K", 1);
  EXPECT_EQ(run(Cir1D_STDi_FD_ZCBond, STDi_ZeroCouponBond).status, MEMORY_ALLOCATION_FAILURE);
  unsetenv("QUORVEL_MEMORY_BUDGET");
}

TEST_F(Cir1dTest, DateChecks) {
  struct Case {
    Option *o;
    double t0, T, S, F;
    int count;
    const char *message;
  } cases[] = {
      {&STDi_ZeroCouponCallBondEuro, 1, 1, 5, 1, 1, "Current date greater than maturity!\n"},
      {&STDi_ZeroCouponCallBondEuro, 0, 5, 5, 1, 1,
       "Option maturity greater than Bond maturity!\n"},
      {&STDi_ZeroCouponPutBondAmer, 6, 6, 5, 1, 2, "Current date greater than maturity!\n"},
      {&STDi_Cap, 0, 7, 7, 7, 1, "First reset date greater than contract maturity!\n"},
      {&STDi_ReceiverSwaption, 0, 7, 7, 1, 1, "Option maturity greater than Bond maturity!\n"},
      {&STDi_Caplet, 3, 1, 1, 1, 0, ""},
  };
  for (const Case &c : cases) {
    model("Current Date") = c.t0;
    opt(*c.o, "Option Maturity") = c.T;
    opt(*c.o, "Contract Maturity") = c.S;
    opt(*c.o, "First Reset Date") = c.F;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Cir1D_STDi_ChkMix(c.o, &Cir1D_model), c.count) << c.o->Name;
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
  }
  model("Current Date") = 1;
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Cir1D_STDi_ChkMix(&STDi_ZeroCouponBond, &Cir1D_model), 1);
  testing::internal::GetCapturedStdout();
  // The Asian pricing checks the date alone.
  opt(PAD_AsianCallFixedEuroI, "Maturity") = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Cir1D_PAD_ChkMix(&PAD_AsianCallFixedEuroI, &Cir1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  opt(PAD_AsianCallFixedEuroI, "Maturity") = 1 + 1.0 / 365;
  EXPECT_EQ(Cir1D_PAD_ChkMix(&PAD_AsianCallFixedEuroI, &Cir1D_model), 0);
}

// The Asian option on the rate against a Monte Carlo of the exact CIR
// transition law (non-central chi-square), the integral by the trapezoid
// rule on a fine grid.
TEST_F(Cir1dTest, AsianRateOptionAgainstExactSimulation) {
  const double T = 1, K = 0.05;
  for (Option *o : {&PAD_AsianCallFixedEuroI, &PAD_AsianPutFixedEuroI}) {
    opt(*o, "Maturity") = T;
    o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_STARTING_DATE]
        .Vvalue.V_DOUBLE = 0;
  }
  const Run call = run(Cir1D_PAD_AP_FixedAsian_CIR, PAD_AsianCallFixedEuroI);
  const Run put = run(Cir1D_PAD_AP_FixedAsian_CIR, PAD_AsianPutFixedEuroI);
  ASSERT_EQ(call.status, 0) << call.out;
  ASSERT_EQ(put.status, 0) << put.out;

  const Cir1dInputs c = m();
  const int steps = 50, paths = 20000;
  const double dt = T / steps, e = std::exp(-c.kappa * dt);
  const double scale = c.sigma * c.sigma * (1 - e) / (4 * c.kappa);
  const double dof = 4 * c.kappa * c.theta / (c.sigma * c.sigma);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  std::chi_squared_distribution<double> chi2(dof - 1);
  double sc = 0, sc2 = 0, sp = 0, sp2 = 0;
  for (int p = 0; p < paths; p++) {
    double r = c.r0, I = 0;
    for (int k = 0; k < steps; k++) {
      const double lambda = r * e / scale, z = normal(rng) + std::sqrt(lambda);
      const double next = scale * (z * z + chi2(rng));
      I += 0.5 * (r + next) * dt;
      r = next;
    }
    const double pc = std::exp(-I) * std::fmax(I / T - K, 0),
                 pp = std::exp(-I) * std::fmax(K - I / T, 0);
    sc += pc;
    sc2 += pc * pc;
    sp += pp;
    sp2 += pp * pp;
  }
  const double mc_call = sc / paths, mc_put = sp / paths;
  const double se_call = std::sqrt((sc2 / paths - mc_call * mc_call) / paths);
  const double se_put = std::sqrt((sp2 / paths - mc_put * mc_put) / paths);
  // The gamma fit of the conditional law is an approximation: within a few
  // per cent of the price on top of the simulation's error.
  EXPECT_NEAR(call.price, mc_call, 3 * se_call + 0.03 * mc_call);
  EXPECT_NEAR(put.price, mc_put, 3 * se_put + 0.03 * mc_put);

  // A current date before the start of the averaging: refused.
  PAD_AsianCallFixedEuroI.OptionParams[PAD_PATH_DEP]
      .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_STARTING_DATE]
      .Vvalue.V_DOUBLE = 1.0 / 365;
  const Run early = run(Cir1D_PAD_AP_FixedAsian_CIR, PAD_AsianCallFixedEuroI);
  EXPECT_EQ(early.status, COMPUTATION_FAILED);
  EXPECT_EQ(early.out, "T_0 < t_0, untreated case\n\n\n");
}

}  // namespace

// The exported Bessel function: the library's I_nu inside its range, the
// large-argument form beyond it, which meets the function at the edge to
// the form's first correction, 1/(8 z).
TEST(Cir1dPadBessel, InsideAndBeyondItsRange) {
  for (auto [nu, z] : {std::pair{0.5, 3.0}, {2.0, 40.0}, {30.0, 700.0}})
    EXPECT_EQ(BI(nu, z), kova_bessel_i(nu, z)) << nu << " " << z;
  for (auto [nu, z] : {std::pair{31.0, 50.0}, {0.0, 701.0}})
    EXPECT_DOUBLE_EQ(BI(nu, z), std::exp(z) / std::sqrt(2 * M_PI * z)) << nu << " " << z;
  const double edge = kova_bessel_i(0.0, 700.0), beyond = BI(0.0, 700.0 + 1e-9);
  EXPECT_NEAR(edge / beyond - 1, 1.0 / (8 * 700), 1e-6);
}
