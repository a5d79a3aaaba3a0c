// Bhar-Chiarella pricing: the closed-form bond against the initial curve,
// both finite-difference schemes against the closed form, against each other
// and against a Monte Carlo of the model's Markov pair (short rate,
// accumulated variance) written here (also where the level vanishes), the
// cubature Monte Carlo against the Gaussian case's formula, and the
// refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"
#include "mod/rate_methods/cir_cubature_method.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Bc1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    ASSERT_EQ(reset_model(BharChiarella1D_model, {STDi_family}), 0);
    reset_methods(BharChiarella1D_STDi_methods, nullptr);
  }
  void TearDown() override { free_quorvel_model(&BharChiarella1D_model); }

  static double &model(const char *label) {
    return par_value<double>(BharChiarella1D_model, label);
  }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static long &fd(PricingMethod &m, const char *label) { return par_value<long>(m, label); }
  static int run(PricingMethod &m, Option &o) {
    return m.Compute(o.OptionParams, BharChiarella1D_model.ModelParams, &m);
  }
  static double price(PricingMethod &m, Option &o) {
    EXPECT_EQ(run(m, o), 0) << m.Name;
    return res_value<double>(m, "Price");
  }
  static double curve(double T) {
    const double b0 = model("Forward Rate Parameter Beta0"),
                 b1 = model("Forward RateParameter Beta1"),
                 eta = model("Forward Rate Parameter Eta");
    return std::exp(b1 / eta * (1 - std::exp(-eta * T)) - (b0 + b1) * T);
  }
};

TEST_F(Bc1dTest, ModelRecordKeepsUserValuesAndExactNames) {
  EXPECT_EQ(BharChiarella1D_model.nvar, BC1D_NVAR);
  EXPECT_STREQ(BharChiarella1D_model.ModelParams[BC1D_TAU].Vname, "Volatility Parameter  Tau");
  EXPECT_STREQ(BharChiarella1D_model.ModelParams[BC1D_BETA1].Vname, "Forward RateParameter Beta1");
  model("Volatility Parameter Lambda") = 0.7;
  BharChiarella1D_Init(&BharChiarella1D_model);
  EXPECT_EQ(model("Volatility Parameter Lambda"), 0.7);
}

TEST_F(Bc1dTest, ClosedFormReproducesTheCurveAndFlatCase) {
  Option &zcb = STDi_ZeroCouponBond;
  opt(zcb, "Contract Maturity") = 4.0;
  // At t0 = 0 the price is the initial curve's, whatever the volatility.
  for (double alphar : {0.0, 0.04, 0.3}) {
    model("Volatility Parameter Alphar") = alphar;
    EXPECT_NEAR(price(BharChiarella1D_STDi_CF_ZCBond, zcb), curve(4.0), 1e-14);
  }
  // Without slope of the curve both gaps vanish.
  model("Forward RateParameter Beta1") = 0.0;
  model("Current Date") = 1.5;
  EXPECT_NEAR(price(BharChiarella1D_STDi_CF_ZCBond, zcb), std::exp(-0.04 * 2.5), 1e-14);
}

TEST_F(Bc1dTest, TauBeyondTheBondIsRefusedByEveryMethod) {
  Option &zcb = STDi_ZeroCouponBond, &call = STDi_ZeroCouponCallBondEuro;
  model("Volatility Parameter  Tau") = opt(zcb, "Contract Maturity");  // equal: accepted
  EXPECT_EQ(run(BharChiarella1D_STDi_CF_ZCBond, zcb), 0);
  model("Volatility Parameter  Tau") = opt(zcb, "Contract Maturity") + 0.01;
  res_value<double>(BharChiarella1D_STDi_CF_ZCBond, "Price") = -7.0;
  for (PricingMethod *m : {&BharChiarella1D_STDi_CF_ZCBond, &BharChiarella1D_STDi_FD_ADI_ZCBond,
                           &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond})
    EXPECT_EQ(run(*m, zcb), TAU_GREATER_THAN_BOND_MATURITY) << m->Name;
  EXPECT_EQ(res_value<double>(BharChiarella1D_STDi_CF_ZCBond, "Price"), -7.0);
  model("Volatility Parameter  Tau") = opt(call, "Contract Maturity") + 0.01;
  for (PricingMethod *m : {&BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER,
                           &BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO})
    EXPECT_EQ(run(*m, call), TAU_GREATER_THAN_BOND_MATURITY) << m->Name;
  EXPECT_STREQ(error_msg[TAU_GREATER_THAN_BOND_MATURITY],
               "TAU VOLATILITY PARAMETER GREATER THAN BOND MATURITY");
}

// With a constant level (alphar = alphaf = 0) the model is Gaussian: bonds
// and bond options have the Hull-White closed forms on the initial curve.
double hw_call(double P_T, double P_Tm, double K, double sigma, double lambda, double Tm,
               double T) {
  const double sp = sigma / lambda * (1 - std::exp(-lambda * (T - Tm))) *
                    std::sqrt((1 - std::exp(-2 * lambda * Tm)) / (2 * lambda));
  const double h = std::log(P_T / (K * P_Tm)) / sp + sp / 2;
  auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  return P_T * N(h) - K * P_Tm * N(h - sp);
}

TEST_F(Bc1dTest, FiniteDifferenceBondsMatchTheClosedForm) {
  Option &zcb = STDi_ZeroCouponBond;
  // The default model and bond; a five-year bond long after tau, at tau and
  // with a level that reads the forward rate at tau; a constant level and
  // later current dates; a level that grows faster with the rate (the top
  // edge of the r grid matters) and no mean reversion (the drift leaves the
  // grid at its top edge; the implicit scheme's first-order time error is
  // then 1.4e-3 on these grids). Grids smaller than the defaults.
  struct Case {
    double alpha0, alphar, alphaf, lambda, t0, T, tau, tol;
  } cases[] = {
      {0.001, 0.04, 0.0, 0.2, 0.0, 1.0, 1.0, 1e-3},  {0.001, 0.04, 0.0, 0.2, 0.0, 5.0, 1.0, 1e-3},
      {0.001, 0.04, 0.0, 0.2, 0.0, 5.0, 5.0, 1e-3},  {0.001, 0.04, 0.04, 0.2, 0.0, 5.0, 3.0, 1e-3},
      {0.001, 0.04, 0.04, 0.2, 0.5, 5.0, 3.0, 1e-3}, {0.0004, 0.0, 0.0, 0.2, 0.0, 3.0, 3.0, 1e-3},
      {0.0004, 0.0, 0.0, 0.2, 0.5, 3.0, 3.0, 1e-3},  {0.001, 0.04, 0.0, 0.2, 2.0, 5.0, 1.0, 1e-3},
      {0.005, 0.08, 0.0, 0.2, 0.0, 5.0, 1.0, 1e-3},  {0.001, 0.04, 0.0, 0.0, 0.0, 5.0, 1.0, 2e-3}};
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZCBond, &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond}) {
    fd(*m, "TimeStepNumber") = 80;
    fd(*m, "SpotRateSpaceStepNumber") = 60;
    fd(*m, "ForwardRateSpaceStepNumber") = 40;
  }
  for (const Case &c : cases) {
    model("Volatility Parameter Alpha0") = c.alpha0;
    model("Volatility Parameter Alphar") = c.alphar;
    model("Volatility Parameter Alphaf") = c.alphaf;
    model("Volatility Parameter Lambda") = c.lambda;
    model("Current Date") = c.t0;
    model("Volatility Parameter  Tau") = c.tau;
    opt(zcb, "Contract Maturity") = c.T;
    const double cf = price(BharChiarella1D_STDi_CF_ZCBond, zcb);
    for (PricingMethod *m :
         {&BharChiarella1D_STDi_FD_ADI_ZCBond, &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond})
      EXPECT_NEAR(price(*m, zcb), cf, c.tol)
          << m->Name << " alpha0 " << c.alpha0 << " lambda " << c.lambda << " t0 " << c.t0 << " T "
          << c.T << " tau " << c.tau;
  }
}

TEST_F(Bc1dTest, NoTimeStepsLeaveTheMaturityValue) {
  Option &zcb = STDi_ZeroCouponBond, &call = STDi_ZeroCouponCallBondEuro;
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZCBond, &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond}) {
    fd(*m, "TimeStepNumber") = 0;
    EXPECT_DOUBLE_EQ(price(*m, zcb), 1.0) << m->Name;
  }
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO}) {
    fd(*m, "TimeStepNumber") = 0;
    EXPECT_DOUBLE_EQ(price(*m, call), 1.0 - strike(call)) << m->Name;
  }
}

// A bond option by Monte Carlo of the pair (r, phi) from t = 0: Euler steps
// of dr = (lambda f0 + f0' - lambda r + phi) dt + sigma dW and
// dphi = (sigma^2 - 2 lambda phi) dt, sigma read at r and at the forward rate
// of maturity tau (the short rate once tau has passed); at the option
// maturity the bond is exp-affine in (r, phi). Antithetic pairs; returns the
// price and its standard error.
struct McPrice {
  double price, error;
};
McPrice pair_monte_carlo(const Bc1dInputs &m, double Tm, double T, double K, bool put, long pairs,
                         int steps) {
  std::mt19937_64 rng(2024);
  std::normal_distribution<double> normal;
  const double dt = Tm / steps, B = m.decay(T - Tm), Q = m.curve_ratio(Tm, T);
  std::vector<double> z(steps);
  double s1 = 0.0, s2 = 0.0;
  for (long p = 0; p < pairs; p++) {
    for (double &v : z) v = normal(rng);
    double v = 0.0;
    for (double sign : {-1.0, 1.0}) {
      double r = m.beta0, phi = 0.0, integral = 0.0, t = 0.0;
      for (int k = 0; k < steps; k++) {
        const double f = t < m.tau ? m.f0(m.tau) + std::exp(-m.lambda * (m.tau - t)) *
                                                       ((r - m.f0(t)) + m.decay(m.tau - t) * phi)
                                   : r;
        const double s = m.level(r, f);
        const double next = r + (m.lambda * m.f0(t) + m.df0(t) - m.lambda * r + phi) * dt +
                            s * std::sqrt(dt) * sign * z[k];
        phi += (s * s - 2 * m.lambda * phi) * dt;
        integral += 0.5 * (r + next) * dt;
        r = next;
        t += dt;
      }
      const double P = Q * std::exp(-B * (r - m.f0(Tm)) - 0.5 * B * B * phi);
      v += 0.5 * std::exp(-integral) * std::max(put ? K - P : P - K, 0.0);
    }
    s1 += v;
    s2 += v * v;
  }
  const double mean = s1 / pairs;
  return {mean, std::sqrt(std::max(s2 / pairs - mean * mean, 0.0) / pairs)};
}

// The default model and call (tau = 1 before the option's maturity, bond of
// five years): both schemes at their default grids within 1% of the
// simulation and within 1e-3 of each other.
TEST_F(Bc1dTest, BondOptionSchemesAtDefaultsMatchTheSimulation) {
  Option &call = STDi_ZeroCouponCallBondEuro;
  const McPrice ref = pair_monte_carlo(bc1d_model_inputs(BharChiarella1D_model.ModelParams),
                                       opt(call, "Option Maturity"), opt(call, "Contract Maturity"),
                                       strike(call), false, 8000, 100);
  const double adi = price(BharChiarella1D_STDi_FD_ADI_ZBO, call);
  const double implicit = price(BharChiarella1D_STDi_FD_IMPLICIT_ZBO, call);
  EXPECT_NEAR(adi, ref.price, 0.01 * ref.price + 3 * ref.error);
  EXPECT_NEAR(implicit, ref.price, 0.01 * ref.price + 3 * ref.error);
  EXPECT_NEAR(adi, implicit, 1e-3);
}

// A level that often vanishes: sqrt(max(0.001 + 0.2 r, 0)), lambda 0.3
// (the rate gathers near -0.005, where the level is 0). The schemes meet
// the simulation of the Ito equations on grids smaller than their defaults
// (uniform grids over the same spans gave 0.0531 and 0.0534 against 0.0516
// at the defaults); the cubature's straight paths cannot follow the level to
// its kink (its Stratonovich drift points down there: 0.0593) and the
// method refuses.
TEST_F(Bc1dTest, VanishingLevelSchemesMatchTheSimulationAndTheCubatureRefuses) {
  Option &call = STDi_ZeroCouponCallBondEuro;
  model("Volatility Parameter Alphar") = 0.2;
  model("Volatility Parameter Lambda") = 0.3;
  strike(call) = 0.83;
  const McPrice ref = pair_monte_carlo(bc1d_model_inputs(BharChiarella1D_model.ModelParams),
                                       opt(call, "Option Maturity"), opt(call, "Contract Maturity"),
                                       0.83, false, 10000, 200);
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO}) {
    set_pars(*m, {{"TimeStepNumber", 60},
                  {"SpotRateSpaceStepNumber", 60},
                  {"ForwardRateSpaceStepNumber", 60}});
    EXPECT_NEAR(price(*m, call), ref.price, 0.01 * ref.price + 3 * ref.error) << m->Name;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER, call), COMPUTATION_FAILED);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("FD_Adi_BharChiarella1d_ZBO"), std::string::npos) << said;
  // A level whose drift holds it off 0 (dimension 1.5 at the defaults) is
  // priced.
  model("Volatility Parameter Alphar") = 0.04;
  model("Volatility Parameter Lambda") = 0.2;
  BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 20;
  EXPECT_EQ(run(BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER, call), 0);
}

// Sizes beyond what a method runs in about a minute are refused at once,
// with the size that fits: the time steps of either scheme (TimeStepNumber
// 1e11 ran past a minute), the paths of the cubature.
TEST_F(Bc1dTest, SizesBeyondAMinuteAreRefused) {
  Option &zcb = STDi_ZeroCouponBond, &call = STDi_ZeroCouponCallBondEuro;
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZCBond, &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond,
        &BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO}) {
    Option &o = std::strstr(m->Name, "ZBO") != nullptr ? call : zcb;
    fd(*m, "TimeStepNumber") = 100000000000L;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(*m, o), COMPUTATION_FAILED) << m->Name;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("TimeStepNumber at most"), std::string::npos) << said;
  }
  PricingMethod &mc = BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER;
  mc.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 2000000000;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(mc, call), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("at most"), std::string::npos);
}

// Puts and calls on smaller grids, with the default level and with one that
// reads the forward rate at tau: within 1.5% of the simulation.
TEST_F(Bc1dTest, BondOptionsOnSmallerGridsMatchTheSimulation) {
  struct Case {
    Option *o;
    double alphaf, tau;
  } cases[] = {{&STDi_ZeroCouponPutBondEuro, 0.0, 1.0},
               {&STDi_ZeroCouponCallBondEuro, 0.04, 3.0},
               {&STDi_ZeroCouponPutBondEuro, 0.04, 3.0}};
  for (PricingMethod *m : {&BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO})
    set_pars(*m, {{"TimeStepNumber", 60},
                  {"SpotRateSpaceStepNumber", 60},
                  {"ForwardRateSpaceStepNumber", 60}});
  for (const Case &c : cases) {
    model("Volatility Parameter Alphaf") = c.alphaf;
    model("Volatility Parameter  Tau") = c.tau;
    const bool put = c.o == &STDi_ZeroCouponPutBondEuro;
    const McPrice ref = pair_monte_carlo(
        bc1d_model_inputs(BharChiarella1D_model.ModelParams), opt(*c.o, "Option Maturity"),
        opt(*c.o, "Contract Maturity"), strike(*c.o), put, 8000, 100);
    for (PricingMethod *m :
         {&BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO})
      EXPECT_NEAR(price(*m, *c.o), ref.price, 0.015 * ref.price + 3 * ref.error)
          << m->Name << " " << c.o->Name << " alphaf " << c.alphaf;
  }
}

// The cubature Monte Carlo moves the curve by Heun's step of the
// Stratonovich equation (Euler's step solved the Ito equation of that drift
// as the straight pieces shortened: the bond's forward 3% high with one
// step a piece at gamma 0.5): it reproduces the bond's forward (a call of
// strike 0) and put-call parity, at a low and at the default level. Below
// gamma 1/2 its drift is unbounded and the method refuses.
TEST_F(Bc1dTest, CubatureMonteCarloReproducesTheForwardAndParity) {
  PricingMethod &mc = BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER;
  Option &call = STDi_ZeroCouponCallBondEuro, &put = STDi_ZeroCouponPutBondEuro;
  auto mc_price = [&](Option &o, double K, double *sd) {
    strike(o) = K;
    mc.init = 0;
    mc.Init(&mc, &o);
    mc.Par[CIR_CUBATURE_PER_INTERVAL].Vvalue.V_INT = 1;
    mc.Par[CIR_CUBATURE_STEPS].Vvalue.V_INT = 100;
    mc.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 4000;
    EXPECT_EQ(mc.Compute(o.OptionParams, BharChiarella1D_model.ModelParams, &mc), 0);
    *sd = mc.Res[CIR_CUBATURE_ERROR].Vvalue.V_DOUBLE / 1.65;
    return mc.Res[CIR_CUBATURE_PRICE].Vvalue.V_DOUBLE;
  };
  for (Option *o : {&call, &put}) {
    opt(*o, "Option Maturity") = 1.0;
    opt(*o, "Contract Maturity") = 5.0;
  }
  const Bc1dInputs m = bc1d_model_inputs(BharChiarella1D_model.ModelParams);
  const double PT = bc1d_cf_zcbond(m, 5.0), PTm = bc1d_cf_zcbond(m, 1.0);
  for (double gamma : {0.5, 1.0}) {
    SCOPED_TRACE(gamma);
    model("Volatility Parameter Gamma") = gamma;
    double sd0 = 0.0, sdc = 0.0, sdp = 0.0;
    const double forward = mc_price(call, 0.0, &sd0);
    EXPECT_NEAR(forward, PT, 3 * sd0 + 2e-4 * PT);
    const double c = mc_price(call, 0.8, &sdc), p = mc_price(put, 0.8, &sdp);
    EXPECT_NEAR(c - p, PT - 0.8 * PTm, 3 * std::hypot(sdc, sdp) + 2e-4);
  }
  model("Volatility Parameter Gamma") = 0.25;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(mc, call), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Gamma"), std::string::npos);
}

TEST_F(Bc1dTest, CubatureMonteCarloRepeatsAndReportsNoErrorForOnePath) {
  Option &call = STDi_ZeroCouponCallBondEuro;
  PricingMethod &mc = BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER;
  mc.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 200;
  const double p = price(mc, call);
  EXPECT_EQ(price(mc, call), p);  // the generator is reset at every call
  mc.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 1;
  price(mc, call);
  EXPECT_EQ(mc.Res[CIR_CUBATURE_ERROR].Vvalue.V_DOUBLE, 0.0);
}

// With a constant level the model is Hull-White's of speed lambda. The
// space grids follow the law of the rate: at the level 0.005 the fixed
// step 1/N held the rate's spread within one or two points (the put came
// out 38% high by alternating directions); the implicit scheme discounts
// each step exactly (the Euler discount lost 3e-4 of the bond, 5% of the
// put at that level).
TEST_F(Bc1dTest, GaussianBondOptionsMatchTheHullWhiteFormula) {
  model("Volatility Parameter Alphar") = 0.0;
  model("Forward Rate Parameter Beta0") = 0.06;
  model("Forward RateParameter Beta1") = 0.0;
  model("Volatility Parameter  Tau") = 5.0;
  const double Tm = 1.0, T = 5.0, K = 0.78;
  const double P_T = std::exp(-0.06 * T), P_Tm = std::exp(-0.06 * Tm);
  for (double level : {0.02, 0.005}) {
    SCOPED_TRACE(level);
    model("Volatility Parameter Alpha0") = level * level;
    const double call_ref =
        hw_call(P_T, P_Tm, K, level, model("Volatility Parameter Lambda"), Tm, T);
    const double put_ref = call_ref - P_T + K * P_Tm;
    struct Case {
      Option *o;
      double ref;
    } cases[] = {{&STDi_ZeroCouponCallBondEuro, call_ref}, {&STDi_ZeroCouponPutBondEuro, put_ref}};
    // The second variable does not move the price here: fewer points.
    for (PricingMethod *m :
         {&BharChiarella1D_STDi_FD_ADI_ZBO, &BharChiarella1D_STDi_FD_IMPLICIT_ZBO})
      fd(*m, "ForwardRateSpaceStepNumber") = 20;
    for (const Case &c : cases) {
      opt(*c.o, "Option Maturity") = Tm;
      opt(*c.o, "Contract Maturity") = T;
      strike(*c.o) = K;
      EXPECT_NEAR(price(BharChiarella1D_STDi_FD_ADI_ZBO, *c.o), c.ref, 0.01 * c.ref) << c.o->Name;
      EXPECT_NEAR(price(BharChiarella1D_STDi_FD_IMPLICIT_ZBO, *c.o), c.ref, 0.01 * c.ref)
          << c.o->Name;
    }
  }
  model("Volatility Parameter Alpha0") = 0.0004;
  PricingMethod &mc = BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER;
  mc.Par[CIR_CUBATURE_PATHS].Vvalue.V_INT = 500;
  const double call_ref = hw_call(P_T, P_Tm, K, 0.02, model("Volatility Parameter Lambda"), Tm, T);
  const double p = price(mc, STDi_ZeroCouponCallBondEuro);
  const double err = mc.Res[CIR_CUBATURE_ERROR].Vvalue.V_DOUBLE;
  EXPECT_GT(err, 0.0);
  EXPECT_NEAR(p, call_ref, 3 * err + 0.005 * call_ref) << "error " << err;
}

// The r grid is laid about the current short rate, wherever it is (a grid
// fixed at [-0.5, 0.49] refused beta0 = 2).
TEST_F(Bc1dTest, GridFollowsTheCurrentState) {
  Option &zcb = STDi_ZeroCouponBond;
  for (PricingMethod *m :
       {&BharChiarella1D_STDi_FD_ADI_ZCBond, &BharChiarella1D_STDi_FD_IMPLICIT_ZCBond})
    fd(*m, "ForwardRateSpaceStepNumber") = 20;
  for (double b0 : {0.485, 2.0}) {
    model("Forward Rate Parameter Beta0") = b0;
    const double cf = price(BharChiarella1D_STDi_CF_ZCBond, zcb);
    EXPECT_NEAR(price(BharChiarella1D_STDi_FD_ADI_ZCBond, zcb), cf, 1e-3 * cf) << b0;
    EXPECT_NEAR(price(BharChiarella1D_STDi_FD_IMPLICIT_ZCBond, zcb), cf, 1e-3 * cf) << b0;
  }
}

}  // namespace
