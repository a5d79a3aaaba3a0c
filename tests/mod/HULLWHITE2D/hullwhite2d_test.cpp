// Two-factor Hull-White model: the bond formula against the Gaussian
// two-factor form it must equal, the closed forms against the curve, their
// parities and the one-factor model they reduce to, the trees and the
// integration against the closed forms and each other, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/planning.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/HULLWHITE2D/hullwhite2d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/rate_stdi_harness.h"

namespace {

using rate_stdi::opt;
using rate_stdi::rate;

class Hw2dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    ASSERT_EQ(reset_model(HullWhite2D_model, {STDi_family}), 0);
  }
  void TearDown() override { free_quorvel_model(&HullWhite2D_model); }

  static VAR *params() { return HullWhite2D_model.ModelParams; }
  static double &par(const char *label) { return par_value<double>(HullWhite2D_model, label); }
  static double &strike(Option &o) {
    return o.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDI_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static void set_model(double a, double sigma, double b, double eta, double rho) {
    par("Mean Reversion of r") = a;
    par("Volatility of r") = sigma;
    par("Mean Reversion of u") = b;
    par("Volatility of u") = eta;
    par("Rho") = rho;
  }
  struct Run {
    int status;
    double price;
  };
  // Runs a method; a tree method with the given step count (0: default).
  static Run run(PricingMethod &met, Option &o, long steps = 0) {
    met.init = 0;
    met.Init(&met, &o);
    VAR *step = steps > 0 ? rate_stdi::find_step_par(met) : nullptr;
    if (step != nullptr) set_named_value(*step, static_cast<double>(steps), met.Name);
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, params(), &met);
    return {status, res_value<double>(met, "Price")};
  }
  static double price(PricingMethod &met, Option &o, long steps = 0) {
    const Run r = run(met, o, steps);
    EXPECT_EQ(r.status, 0) << met.Name;
    return r.price;
  }
  static void set_swap(Option &o, double T, double end, double K, double period = 0.5) {
    opt(o, "Option Maturity") = T;
    opt(o, "Contract Maturity") = end;
    rate(o) = K;
    opt(o, "Reset Period") = period;
  }
};

// The bond price of the Gaussian two-factor form r = phi + x + y (speeds a,
// b, volatilities s3, s4, correlation r34), written in r and u = (a - b) y:
// P(T, S) = P(0,S)/P(0,T) exp(V(T,S)/2 - V(0,S)/2 + V(0,T)/2 + Ba phi(T))
//           exp(-Ba r - (Bb - Ba)/(a - b) u), on the flat curve y0.
void g2_bond(double y0, double a, double s, double b, double e, double rho, double T, double S,
             double *A, double *B, double *C, double *shift = nullptr) {
  const double s3 = std::sqrt(s * s + e * e / ((b - a) * (b - a)) + 2 * rho * s * e / (b - a));
  const double s4 = e / (a - b), r34 = (s * rho - s4) / s3;
  auto V = [&](double tau) {
    return s3 * s3 / (a * a) *
               (tau + 2 / a * std::exp(-a * tau) - 0.5 / a * std::exp(-2 * a * tau) - 1.5 / a) +
           s4 * s4 / (b * b) *
               (tau + 2 / b * std::exp(-b * tau) - 0.5 / b * std::exp(-2 * b * tau) - 1.5 / b) +
           2 * r34 * s3 * s4 / (a * b) *
               (tau + (std::exp(-a * tau) - 1) / a + (std::exp(-b * tau) - 1) / b -
                (std::exp(-(a + b) * tau) - 1) / (a + b));
  };
  const double phi = y0 + s3 * s3 / (2 * a * a) * std::pow(1 - std::exp(-a * T), 2) +
                     s4 * s4 / (2 * b * b) * std::pow(1 - std::exp(-b * T), 2) +
                     r34 * s3 * s4 / (a * b) * (1 - std::exp(-a * T)) * (1 - std::exp(-b * T));
  if (shift != nullptr) *shift = phi;
  const double Ba = (1 - std::exp(-a * (S - T))) / a, Bb = (1 - std::exp(-b * (S - T))) / b;
  *A = std::exp(-y0 * (S - T) + 0.5 * (V(S - T) - V(S) + V(T)) + Ba * phi);
  *B = Ba;
  *C = (Bb - Ba) / (a - b);
}

TEST_F(Hw2dTest, ModelRecordAndParameters) {
  EXPECT_STREQ(HullWhite2D_model.ID, "HullWhite2D");
  EXPECT_STREQ(HullWhite2D_model.Name, "HullWhite2d");
  ASSERT_EQ(HullWhite2D_model.nvar, 8);
  EXPECT_EQ(labels(entries(params(), HullWhite2D_model.nvar)),
            (std::vector<std::string>{"Current Date", "Initial Yield Curve", "Initial u",
                                      "Mean Reversion of r", "Volatility of r",
                                      "Mean Reversion of u", "Volatility of u", "Rho"}));
  const NamedValue values[] = {{"Current Date", 0},
                               {"Initial u", 0},
                               {"Mean Reversion of r", 1.0},
                               {"Volatility of r", 0.01},
                               {"Mean Reversion of u", 0.1},
                               {"Volatility of u", 0.0145},
                               {"Rho", 0.6}};
  for (const NamedValue &v : values) EXPECT_DOUBLE_EQ(par(v.name), v.value) << v.name;
  EXPECT_EQ(params()[HW2D_RHO].Vtype, QUORVEL_REALTYPE);
  EXPECT_DOUBLE_EQ(HullWhite2D_GetYield(params()), 0.03);
  EXPECT_STREQ(lookup_quorvel_enum_par(&params()[HW2D_INITIAL_YIELD_CURVE], HW2D_FLAT_CURVE)->Vname,
               "Initial r");
  EXPECT_NE(std::string(HullWhite2D_GetCurve(params())).find("initialyield.dat"),
            std::string::npos);
  // Menu order of the methods.
  const char *menu[] = {"TR_ZBOHW2D",       "CF_ZCBondHW2d",   "CF_ZBCallEuroHW2D",
                        "CF_ZBPutEuroHW2D", "CF_CapHw2d",      "CF_FloorHW2D",
                        "CF_SwaptionHW2D",  "TR_SWAPTIONHW2D", "TR_BERMUDIANSWAPTIONHW2D",
                        "TR_CAPFLOORHW2D",  "TR_ZCBondHW2D"};
  int k = 0;
  for (PricingMethod **m = HullWhite2D_STDi_methods; *m != nullptr; m++, k++)
    EXPECT_STREQ((*m)->Name, menu[k]);
  EXPECT_EQ(k, 11);
}

TEST_F(Hw2dTest, BondCoefficientsAreTheGaussianTwoFactorBond) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.03);
  struct Row {
    double a, s, b, e, rho, T, S;
  } rows[] = {{1.0, 0.01, 0.1, 0.0145, 0.6, 2, 7},
              {0.3, 0.012, 0.8, 0.01, 0.4, 2, 7},
              {0.5, 0.02, 0.2, 0.01, -0.7, 0.25, 3},
              {0.05, 0.015, 0.9, 0.02, 0.0, 5, 5.5}};
  for (const Row &r : rows) {
    double A, B, C, gA, gB, gC;
    const Hw2dInputs m{0.0, r.a, r.s, r.b, r.e, r.rho};
    ZCPrice_Coefficient(&zc, &A, &B, &C, m, r.T, r.S);
    g2_bond(0.03, r.a, r.s, r.b, r.e, r.rho, r.T, r.S, &gA, &gB, &gC);
    EXPECT_NEAR(A, gA, 1e-9 * gA) << r.a << " " << r.b;
    EXPECT_NEAR(B, gB, 1e-12);
    EXPECT_NEAR(C, gC, 1e-10);
    EXPECT_DOUBLE_EQ(ZCPrice_Using_Coefficient(0.02, 0.01, A, B, C),
                     A * std::exp(-0.02 * B - 0.01 * C));
    EXPECT_DOUBLE_EQ(cf_hw2d_zcb(&zc, m, r.T, 0.02, 0.01, r.S), A * std::exp(-0.02 * B - 0.01 * C));
    // The rate where both Gaussian factors are 0: the deterministic shift.
    double phi;
    g2_bond(0.03, r.a, r.s, r.b, r.e, r.rho, r.T, r.S, &gA, &gB, &gC, &phi);
    EXPECT_NEAR(hw2d_shift(&zc, {0.0, r.a, r.s, r.b, r.e, r.rho}, r.T), phi, 1e-12);
  }
  // At time 0 the curve itself.
  EXPECT_DOUBLE_EQ(cf_hw2d_zcb(&zc, {0.0, 1, 0.01, 0.1, 0.0145, 0.6}, 0.0, 0.5, 0.7, 4.0),
                   std::exp(-0.12));
}

TEST_F(Hw2dTest, ZeroCouponBondIsTheCurveWhateverTheFactors) {
  Option &o = STDi_ZeroCouponBond;
  for (double S : {1.0, 4.5, 10.0}) {
    opt(o, "Contract Maturity") = S;
    const double want = std::exp(-0.03 * S);
    for (double u : {0.0, 0.7}) {
      par("Initial u") = u;
      set_model(u == 0 ? 1.0 : 0.2, 0.02, u == 0 ? 0.1 : 0.6, 0.03, -0.4);
      EXPECT_EQ(price(HullWhite2D_STDi_CF_ZCBONDHW2D, o), want);
      // The tree's shifts are fitted to the curve.
      EXPECT_NEAR(price(HullWhite2D_STDi_TR_ZCBONDHW2D, o), want, 1e-6) << S;
    }
  }
}

TEST_F(Hw2dTest, BondOptionsParityAndOneFactorLimit) {
  Option &c = STDi_ZeroCouponCallBondEuro, &p = STDi_ZeroCouponPutBondEuro;
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.03);
  for (double X : {0.8, 0.88, 0.95}) {
    strike(c) = strike(p) = X;
    const double T = opt(c, "Option Maturity"), S = opt(c, "Contract Maturity");
    const double call = price(HullWhite2D_STDi_CF_ZBCALLHW2D, c),
                 put = price(HullWhite2D_STDi_CF_ZBPUTHW2D, p);
    EXPECT_NEAR(call - put, std::exp(-0.03 * S) - X * std::exp(-0.03 * T), 1e-14);
    // "Initial u" enters no price.
    par("Initial u") = 0.5;
    EXPECT_EQ(price(HullWhite2D_STDi_CF_ZBCALLHW2D, c), call);
    par("Initial u") = 0.0;
    // Without the second factor: the one-factor model of the same a, sigma.
    set_model(0.4, 0.015, 0.1, 0.0, 0.6);
    EXPECT_NEAR(price(HullWhite2D_STDi_CF_ZBCALLHW2D, c), cf_hw1d_zbcall(&zc, 0.4, 0.015, S, T, X),
                1e-14);
    EXPECT_NEAR(price(HullWhite2D_STDi_CF_ZBPUTHW2D, p), cf_hw1d_zbput(&zc, 0.4, 0.015, S, T, X),
                1e-14);
    set_model(1.0, 0.01, 0.1, 0.0145, 0.6);
  }
}

TEST_F(Hw2dTest, CapsAndFloorsOneFactorLimitParityAndEmpty) {
  Option &cap = STDi_Cap, &floor = STDi_Floor;
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.03);
  for (double K : {0.02, 0.03, 0.05}) {
    rate(cap) = rate(floor) = K;
    opt(cap, "Nominal Value") = opt(floor, "Nominal Value") = 100;
    // Cap - floor = the swap: N (P(T1) - P(end) - K delta sum P(T_i + delta)).
    const double T1 = opt(cap, "First Reset Date"), d = opt(cap, "Reset Period"),
                 end = opt(cap, "Contract Maturity");
    double swap = std::exp(-0.03 * T1) - std::exp(-0.03 * end);
    for (double t = T1 + d; t <= end + 1e-9; t += d) swap -= K * d * std::exp(-0.03 * t);
    EXPECT_NEAR(
        price(HullWhite2D_STDi_CF_CAPHW2D, cap) - price(HullWhite2D_STDi_CF_FLOORHW2D, floor),
        100 * swap, 1e-11);
    set_model(0.4, 0.015, 0.1, 0.0, 0.6);
    StdiInputs in = stdi_inputs(cap.OptionParams);
    double hw1 = 0.0;
    ASSERT_EQ(hw1d_capfloor(&zc, {0.0, 0.4, 0.015}, in, false, &hw1), 0);
    EXPECT_NEAR(price(HullWhite2D_STDi_CF_CAPHW2D, cap), hw1, 1e-12 * (1 + hw1));
    set_model(1.0, 0.01, 0.1, 0.0145, 0.6);
  }
  // Less than one period between the first reset and the maturity: no caplet.
  opt(cap, "First Reset Date") = 6.7;
  opt(floor, "First Reset Date") = 6.7;
  EXPECT_EQ(price(HullWhite2D_STDi_CF_CAPHW2D, cap), 0.0);
  EXPECT_EQ(price(HullWhite2D_STDi_TR_CAPFLOORHW2D, cap), 0.0);
  EXPECT_EQ(price(HullWhite2D_STDi_CF_FLOORHW2D, floor), 0.0);
}

TEST_F(Hw2dTest, TreeBondOptionsAgainstClosedForm) {
  Option &ce = STDi_ZeroCouponCallBondEuro, &pe = STDi_ZeroCouponPutBondEuro;
  Option &ca = STDi_ZeroCouponCallBondAmer, &pa = STDi_ZeroCouponPutBondAmer;
  for (Option *o : {&ce, &pe, &ca, &pa}) strike(*o) = 0.88;
  // European options at the default 100 steps.
  EXPECT_NEAR(price(HullWhite2D_STDi_TR_ZBOHW2D, ce), price(HullWhite2D_STDi_CF_ZBCALLHW2D, ce),
              1e-4);
  EXPECT_NEAR(price(HullWhite2D_STDi_TR_ZBOHW2D, pe), price(HullWhite2D_STDi_CF_ZBPUTHW2D, pe),
              1e-4);
  // American at least European on the same tree; the put is exercised early.
  EXPECT_GE(price(HullWhite2D_STDi_TR_ZBOHW2D, ca, 40),
            price(HullWhite2D_STDi_TR_ZBOHW2D, ce, 40) - 1e-15);
  strike(pa) = strike(pe) = 0.95;
  EXPECT_GT(price(HullWhite2D_STDi_TR_ZBOHW2D, pa, 40),
            price(HullWhite2D_STDi_TR_ZBOHW2D, pe, 40) + 1e-4);
}

// An American bond option is worth at least what exercising it today pays,
// the first node included: a put struck above the bond is exercised at once
// on a tree of any size (the default put, strike 0.9 on the five-year bond).
TEST_F(Hw2dTest, AmericanBondOptionsNeverBelowExerciseToday) {
  Option &pa = STDi_ZeroCouponPutBondAmer, &ca = STDi_ZeroCouponCallBondAmer;
  const double bond = std::exp(-0.03 * opt(pa, "Contract Maturity"));
  for (double X : {0.84, 0.86, 0.9, 0.95})
    for (long steps : {2L, 7L, 30L}) {
      strike(pa) = X;
      EXPECT_GE(price(HullWhite2D_STDi_TR_ZBOHW2D, pa, steps), X - bond - 1e-15)
          << X << " " << steps;
      strike(ca) = 2 * bond - X;
      EXPECT_GE(price(HullWhite2D_STDi_TR_ZBOHW2D, ca, steps), bond - strike(ca) - 1e-15)
          << X << " " << steps;
    }
  strike(pa) = 0.9;
  EXPECT_NEAR(price(HullWhite2D_STDi_TR_ZBOHW2D, pa), 0.9 - bond, 1e-15);
}

TEST_F(Hw2dTest, TreeCapConvergesToClosedForm) {
  for (Option *o : {&STDi_Cap, &STDi_Floor}) {
    Option &x = *o;
    opt(x, "Contract Maturity") = 5.0;
    opt(x, "First Reset Date") = 1.0;
    rate(x) = 0.03;
    const double cf =
        price(o == &STDi_Cap ? HullWhite2D_STDi_CF_CAPHW2D : HullWhite2D_STDi_CF_FLOORHW2D, x);
    const double e10 = std::fabs(price(HullWhite2D_STDi_TR_CAPFLOORHW2D, x, 10) - cf);
    const double e20 = std::fabs(price(HullWhite2D_STDi_TR_CAPFLOORHW2D, x, 20) - cf);
    EXPECT_LT(e20, 0.005 * cf) << x.Name;
    EXPECT_LT(e20, 0.6 * e10) << x.Name;
    // The tree leaves the option's own strike as it was.
    EXPECT_EQ(strike(x), 0.22313);
  }
}

// The tree branches the two factors so that every step has the model's
// means, variances and correlation, whatever the correlation and the
// speeds: the cap converges to its closed form at the tree's first order
// also where the factors are (almost) perfectly correlated, at a low rate
// volatility, without a second factor and at close speeds (where the
// factors of the Gaussian two-factor form are large and nearly cancel). The
// default cap is out of the money (7% on a 3% curve).
TEST_F(Hw2dTest, TreeCapsRightAtAnyCorrelation) {
  Option &cap = STDi_Cap;
  const struct Row {
    double a, s, b, e, rho;
    double end, K;  // the cap resets from 1 to end (from 0.5 to 7 at 7%, the default)
    long steps;     // a period
    double tol;     // relative
  } rows[] = {{1.0, 0.01, 0.1, 0.0145, 0.6, 7, 0.07, 10, 5e-4},   // the defaults
              {1.0, 0.01, 0.1, 0.0145, -1.0, 3, 0.03, 6, 5e-3},   // perfectly correlated
              {1.0, 0.01, 0.1, 0.0145, 1.0, 3, 0.03, 6, 6e-3},    //
              {1.0, 0.01, 0.1, 0.0, 0.6, 5, 0.03, 20, 6e-3},      // no second factor
              {0.05, 0.01, 0.5, 0.0145, 0.6, 5, 0.03, 10, 5e-4},  // slow r, a < b
              {0.11, 0.01, 0.1, 0.0145, 0.6, 5, 0.03, 10, 5e-4},  // close speeds
              {0.1002, 0.01, 0.1, 0.0145, 0.6, 5, 0.03, 10, 5e-4}};
  for (const Row &r : rows) {
    set_model(r.a, r.s, r.b, r.e, r.rho);
    const bool standard = r.K == 0.07;
    opt(cap, "Contract Maturity") = r.end;
    opt(cap, "First Reset Date") = standard ? 0.5 : 1.0;
    rate(cap) = r.K;
    const double cf = price(HullWhite2D_STDi_CF_CAPHW2D, cap);
    const double tree = price(HullWhite2D_STDi_TR_CAPFLOORHW2D, cap, r.steps);
    EXPECT_NEAR(tree, cf, r.tol * cf) << r.a << " " << r.e << " " << r.rho << " " << r.steps;
  }
  // First order at a low rate volatility (r and u correlated to -0.994 over
  // a step): four times the steps, under a third of the gap (a tree that
  // converges like N^-1/2 halves it); the default cap.
  set_model(1.0, 0.002, 0.1, 0.0145, 0.6);
  opt(cap, "Contract Maturity") = 7.0;
  opt(cap, "First Reset Date") = 0.5;
  rate(cap) = 0.07;
  const double cf = price(HullWhite2D_STDi_CF_CAPHW2D, cap);
  const double g3 = price(HullWhite2D_STDi_TR_CAPFLOORHW2D, cap, 3) - cf;
  const double g12 = price(HullWhite2D_STDi_TR_CAPFLOORHW2D, cap, 12) - cf;
  EXPECT_LT(std::fabs(g3), 1e-2 * cf);
  EXPECT_LT(std::fabs(g12), 1e-3 * cf);
  EXPECT_LT(std::fabs(g12), 0.3 * std::fabs(g3));
}

TEST_F(Hw2dTest, SwaptionParityTreeAndMendedMapping) {
  Option &pay = STDi_PayerSwaption, &rec = STDi_ReceiverSwaption;
  struct Row {
    double a, s, b, e, rho, K;
  } rows[] = {{1.0, 0.01, 0.1, 0.0145, 0.6, 0.03},  // defaults, a > b
              {0.3, 0.012, 0.8, 0.01, 0.4, 0.03},   // a < b
              {0.5, 0.02, 0.05, 0.012, -0.5, 0.035}};
  for (const Row &r : rows) {
    set_model(r.a, r.s, r.b, r.e, r.rho);
    set_swap(pay, 2, 7, r.K);
    set_swap(rec, 2, 7, r.K);
    const double p = price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, pay);
    const double q = price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, rec);
    double fwd = std::exp(-0.03 * 2);
    for (int i = 1; i <= 10; i++) fwd -= r.K * 0.5 * std::exp(-0.03 * (2 + 0.5 * i));
    fwd -= std::exp(-0.03 * 7);
    EXPECT_NEAR(p - q, fwd, 1e-4) << r.a << " " << r.b;
    // A one-period payer is (1 + K delta) puts on the bond paying at its end,
    // struck at 1 / (1 + K delta): the bond-option closed form.
    {
      set_swap(pay, 2, 2.5, r.K);
      Option &bp = STDi_ZeroCouponPutBondEuro;
      opt(bp, "Option Maturity") = 2;
      opt(bp, "Contract Maturity") = 2.5;
      strike(bp) = 1 / (1 + 0.5 * r.K);
      EXPECT_NEAR(price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, pay),
                  (1 + 0.5 * r.K) * price(HullWhite2D_STDi_CF_ZBPUTHW2D, bp), 2e-7)
          << r.a << " " << r.b;
      set_swap(pay, 2, 7, r.K);
    }
    // The tree is within its discretisation error of it from few steps on
    // (the kink of the payoff at the expiry makes the gap oscillate with the
    // step count inside a band that narrows as 1 / N).
    for (long n : {48L, 50L, 100L})
      EXPECT_NEAR(price(HullWhite2D_STDi_TR_SWAPTIONHW2D, pay, n), p, 0.1 * p / n)
          << r.a << " " << r.b << " " << n;
  }
  // The model's value where the speed of r is below that of u.
  set_model(0.3, 0.012, 0.8, 0.01, 0.4);
  set_swap(pay, 2, 7, 0.03);
  EXPECT_NEAR(price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, pay), 0.0217224, 2e-7);
  // The payoff's own strike plays no part; the trees leave it as it was.
  strike(pay) = 0.5;
  const double p = price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, pay);
  EXPECT_NEAR(p, 0.0217224, 2e-7);
  price(HullWhite2D_STDi_TR_SWAPTIONHW2D, pay, 48);
  EXPECT_EQ(strike(pay), 0.5);
  // No payment date: no swap.
  set_swap(pay, 2, 2.3, 0.03);
  EXPECT_EQ(price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, pay), 0.0);
  EXPECT_EQ(price(HullWhite2D_STDi_TR_SWAPTIONHW2D, pay), 0.0);
}

// The Bermudan payer swaption exercisable at t1 and t1 + delta into the swap
// paying K delta at t1 + delta and t1 + 2 delta, independently of the tree:
// the model as r = phi + x1 + x2 (Gaussian factors of speeds a, b), the
// value P(0, t1) E[max(exercise, continuation)] under the t1-forward
// measure, the continuation at t1 the bond-put closed form of the last
// period given the factors, the expectation by product Gauss-Legendre
// panels over nine standard deviations of each factor.
double two_date_bermudan_payer(double y0, double a, double s, double b, double e, double rho,
                               double t1, double delta, double K) {
  const double s3 = std::sqrt(s * s + e * e / ((b - a) * (b - a)) + 2 * rho * s * e / (b - a));
  const double s4 = e / (a - b), r34 = (s * rho - s4) / s3;
  const double k[2] = {a, b}, sg[2] = {s3, s4};
  auto B = [](double kk, double t) { return -std::expm1(-kk * t) / kk; };
  auto cov = [&](int i, int j, double t) {
    return (i == j ? 1.0 : r34) * sg[i] * sg[j] * B(k[i] + k[j], t);
  };
  auto V = [&](double tau) {
    double v = 0.0;
    for (int i = 0; i < 2; i++)
      for (int j = 0; j < 2; j++)
        v += (i == j ? 1.0 : r34) * sg[i] * sg[j] / (k[i] * k[j]) *
             (tau - B(k[i], tau) - B(k[j], tau) + B(k[i] + k[j], tau));
    return v;
  };
  // ln P(t1, t1 + tau) = lnA(tau) - B_a x1 - B_b x2.
  auto lnA = [&](double tau) { return -y0 * tau + 0.5 * (V(tau) - V(t1 + tau) + V(t1)); };
  const double lA1 = lnA(delta), lA2 = lnA(2 * delta);
  const double b1[2] = {B(a, delta), B(b, delta)}, b2[2] = {B(a, 2 * delta), B(b, 2 * delta)};
  double mean[2];
  for (int i = 0; i < 2; i++) {
    mean[i] = 0.0;
    for (int j = 0; j < 2; j++)
      mean[i] -= (i == j ? 1.0 : r34) * sg[i] * sg[j] / k[j] * (B(k[i], t1) - B(k[i] + k[j], t1));
  }
  const double L11 = std::sqrt(cov(0, 0, t1)), L21 = cov(0, 1, t1) / L11,
               L22 = std::sqrt(cov(1, 1, t1) - L21 * L21);
  const double S = std::sqrt(b1[0] * b1[0] * cov(0, 0, delta) + b1[1] * b1[1] * cov(1, 1, delta) +
                             2 * b1[0] * b1[1] * cov(0, 1, delta));
  const double X = 1 / (1 + K * delta);
  auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  static const double gx[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                               0.9602898564975363};
  static const double gw[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                               0.1012285362903763};
  const int panels = 60;
  const double L = 9.0, h = 2 * L / panels;
  std::vector<double> z, w;
  for (int p = 0; p < panels; p++)
    for (int q = 0; q < 8; q++) {
      const double g = q < 4 ? -gx[3 - q] : gx[q - 4], wt = q < 4 ? gw[3 - q] : gw[q - 4];
      const double zz = -L + (p + 0.5) * h + 0.5 * h * g;
      z.push_back(zz);
      w.push_back(0.5 * h * wt * std::exp(-0.5 * zz * zz) / std::sqrt(2 * M_PI));
    }
  double sum = 0.0;
  for (std::size_t i = 0; i < z.size(); i++)
    for (std::size_t j = 0; j < z.size(); j++) {
      const double x1 = mean[0] + L11 * z[i], x2 = mean[1] + L21 * z[i] + L22 * z[j];
      const double p1 = std::exp(lA1 - b1[0] * x1 - b1[1] * x2);
      const double p2 = std::exp(lA2 - b2[0] * x1 - b2[1] * x2);
      const double exercise = std::fmax(1 - K * delta * p1 - (1 + K * delta) * p2, 0.0);
      const double h1 = std::log(p2 / (X * p1)) / S + S / 2;
      const double hold = (1 + K * delta) * (X * p1 * Phi(S - h1) - p2 * Phi(-h1));
      sum += w[i] * w[j] * std::fmax(exercise, hold);
    }
  return std::exp(-y0 * t1) * sum;
}

TEST_F(Hw2dTest, BermudanSwaption) {
  Option &bp = STDi_PayerBermudanSwaption, &ep = STDi_PayerSwaption;
  set_swap(bp, 2, 7, 0.03);
  set_swap(ep, 2, 7, 0.03);
  const double euro = price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, ep);
  const double berm = price(HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, bp);
  EXPECT_GT(berm, euro);
  EXPECT_LT(berm, 2 * euro);
  EXPECT_EQ(strike(bp), 0.0578);
}

// Two exercise dates against the value computed without the tree, for
// step counts that put neither date on a uniform grid over the swap's life.
TEST_F(Hw2dTest, BermudanAgainstIndependentTwoDateValue) {
  Option &bp = STDi_PayerBermudanSwaption;
  const struct Row {
    double a, s, b, e, rho, K;
  } rows[] = {{1.0, 0.01, 0.1, 0.0145, 0.6, 0.03},    // the defaults, at the money
              {1.0, 0.01, 0.1, 0.0145, 0.6, 0.036},   // out of the money
              {0.3, 0.012, 0.8, 0.01, -0.7, 0.028}};  // a < b, in the money
  for (const Row &r : rows) {
    set_model(r.a, r.s, r.b, r.e, r.rho);
    set_swap(bp, 2, 3, r.K);
    const double ref = two_date_bermudan_payer(0.03, r.a, r.s, r.b, r.e, r.rho, 2, 0.5, r.K);
    for (long n : {40L, 70L})
      EXPECT_NEAR(price(HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, bp, n), ref, 2e-3 * ref)
          << r.K << " " << n;
  }
}

// A Bermudan swaption with a single exercise date is the European swaption.
TEST_F(Hw2dTest, SingleDateBermudanIsTheEuropean) {
  const struct Row {
    bool payer;
    double T, delta, K;
    long steps;
  } rows[] = {{true, 2, 0.5, 0.0578, 100},
              {true, 2, 0.5, 0.03, 37},
              {false, 2, 0.5, 0.0578, 100},
              {false, 0.7, 1.0, 0.025, 50},
              {true, 4.5, 0.25, 0.035, 61}};
  for (const Row &r : rows) {
    Option &b = r.payer ? STDi_PayerBermudanSwaption : STDi_ReceiverBermudanSwaption;
    Option &e = r.payer ? STDi_PayerSwaption : STDi_ReceiverSwaption;
    set_swap(b, r.T, r.T + r.delta, r.K, r.delta);
    set_swap(e, r.T, r.T + r.delta, r.K, r.delta);
    const double euro = price(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, e);
    ASSERT_GT(euro, 1e-6);
    EXPECT_NEAR(price(HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, b, r.steps), euro, 2e-3 * euro)
        << r.payer << " " << r.T << " " << r.K;
  }
  // Exercisable today only: the swap's value against par, when positive.
  set_swap(STDi_ReceiverBermudanSwaption, 0.0, 0.5, 0.0578);
  EXPECT_NEAR(price(HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, STDi_ReceiverBermudanSwaption, 10),
              (1 + 0.5 * 0.0578) * std::exp(-0.015) - 1, 1e-15);
}

// The model's check refuses a correlation outside [-1, 1], naming it; the
// trees price the edges of the domain (perfect correlation, no second
// factor: see TreeCapsRightAtAnyCorrelation).
TEST_F(Hw2dTest, ModelDomain) {
  Planning plan{};
  for (double rho : {-1.0, 0.0, 1.0}) {
    par("Rho") = rho;
    EXPECT_EQ(HullWhite2D_model.Check(1, &plan, &HullWhite2D_model), 0) << rho;
  }
  for (double rho : {-1.5, 1.0000001, 1.5, double(NAN)}) {
    par("Rho") = rho;
    testing::internal::CaptureStdout();
    EXPECT_NE(HullWhite2D_model.Check(1, &plan, &HullWhite2D_model), 0) << rho;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("for Rho: it must be between -1 and 1"), std::string::npos) << out;
  }
}

TEST_F(Hw2dTest, RefusalsNeverHang) {
  testing::internal::CaptureStdout();
  // Equal speeds: every method refuses with an error index.
  set_model(0.5, 0.01, 0.5, 0.01, 0.3);
  struct Case {
    PricingMethod *met;
    Option *o;
  } cases[] = {{&HullWhite2D_STDi_TR_ZBOHW2D, &STDi_ZeroCouponCallBondEuro},
               {&HullWhite2D_STDi_CF_ZBCALLHW2D, &STDi_ZeroCouponCallBondEuro},
               {&HullWhite2D_STDi_CF_ZBPUTHW2D, &STDi_ZeroCouponPutBondEuro},
               {&HullWhite2D_STDi_CF_CAPHW2D, &STDi_Cap},
               {&HullWhite2D_STDi_CF_FLOORHW2D, &STDi_Floor},
               {&HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, &STDi_PayerSwaption},
               {&HullWhite2D_STDi_TR_SWAPTIONHW2D, &STDi_PayerSwaption},
               {&HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, &STDi_PayerBermudanSwaption},
               {&HullWhite2D_STDi_TR_CAPFLOORHW2D, &STDi_Cap},
               {&HullWhite2D_STDi_TR_ZCBONDHW2D, &STDi_ZeroCouponBond}};
  for (const Case &c : cases) EXPECT_EQ(run(*c.met, *c.o, 10).status, COMPUTATION_FAILED);
  // The bond itself needs no speed.
  EXPECT_EQ(run(HullWhite2D_STDi_CF_ZCBONDHW2D, STDi_ZeroCouponBond).status, 0);
  // A correlation outside [-1, 1], a speed of 0, no second factor.
  set_model(1.0, 0.01, 0.1, 0.0145, 1.5);
  EXPECT_EQ(run(HullWhite2D_STDi_CF_ZBCALLHW2D, STDi_ZeroCouponCallBondEuro).status,
            COMPUTATION_FAILED);
  set_model(0.0, 0.01, 0.1, 0.0145, 0.5);
  EXPECT_EQ(run(HullWhite2D_STDi_CF_CAPHW2D, STDi_Cap).status, COMPUTATION_FAILED);
  set_model(1.0, 0.01, 0.1, 0.0, 0.5);
  EXPECT_EQ(run(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, STDi_PayerSwaption).status,
            COMPUTATION_FAILED);
  // Speeds so small that the bond formula at a future date cancels away (a
  // relative 6e-4 in the bond at 1e-5): the methods that use it refuse, the
  // closed forms of bond options and caps price, the tree bond needs none.
  for (double a : {1e-5, 1.0}) {
    set_model(a, 0.01, a == 1.0 ? 1e-5 : 0.1, 0.0145, 0.6);
    for (const Case &c : cases) {
      const bool formula =
          c.met->Name[0] == 'T' || c.met == &HullWhite2D_STDi_CF_EuropeanSwaption_HW2D;
      const bool bond = c.met == &HullWhite2D_STDi_TR_ZCBONDHW2D;
      EXPECT_EQ(run(*c.met, *c.o, 10).status, formula && !bond ? COMPUTATION_FAILED : 0)
          << c.met->Name << " " << a;
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\"Mean Reversion of r\" and \"Mean Reversion of u\" must be different"),
            std::string::npos);
  EXPECT_NE(out.find("\"Mean Reversion of r\" and \"Mean Reversion of u\" must be at least 0.001"),
            std::string::npos);
}

}  // namespace

namespace {

TEST_F(Hw2dTest, CurveFileRangeAndExtrapolatedSwaption) {
  params()[HW2D_INITIAL_YIELD_CURVE].Vvalue.V_INT = HW2D_FILE_CURVE;
  testing::internal::CaptureStdout();
  // The shipped curve file ends at 50 years: a bond beyond it is refused.
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 60;
  EXPECT_EQ(run(HullWhite2D_STDi_CF_ZCBONDHW2D, STDi_ZeroCouponBond).status,
            TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME);
  opt(STDi_ZeroCouponBond, "Contract Maturity") = 30;
  const Run bond = run(HullWhite2D_STDi_CF_ZCBONDHW2D, STDi_ZeroCouponBond);
  EXPECT_EQ(bond.status, 0);
  EXPECT_GT(bond.price, 0.0);
  EXPECT_LT(bond.price, 1.0);
  // The swaption takes the curve's extrapolation without the range message.
  set_swap(STDi_ReceiverSwaption, 48, 52, 0.03);
  const Run r = run(HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, STDi_ReceiverSwaption);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::isfinite(r.price));
  EXPECT_EQ(out.find("time bigger"), out.rfind("time bigger"));  // the bond's message only
}

}  // namespace
