// Kou finite differences: the PIDE solver against the closed forms of the
// European and American options, and the knock-out members against the
// Black-Scholes barrier formula when the jumps vanish.
#include <gtest/gtest.h>

#include <cmath>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The tests write straight into the shared model, option and method records. SetUp therefore
// resets the model and both option families before each test, while run reinitialises the method
// around each computation.
class Kou1dFd : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {STD_family, LIM_family});
  }
  // Returns a reference, so assigning to it changes the model that later runs in the same test
  // will price.
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  struct Run {
    int status;
    double price, delta;
  };
  // Space step, time steps and explicit part as given; defaults restored.
  static Run run(PricingMethod &met, Option *opt, double h = 0.0, int steps = 0, int part = 1) {
    // Clearing init before Init makes the method load its parameters afresh. With h left at 0 the
    // grid parameters are not touched, which is how the closed forms are run.
    met.init = 0;
    met.Init(&met, opt);
    if (h > 0.0) {
      par_value<double>(met, "Space Discretization Step") = h;
      par_value<int>(met, "TimeStepNumber") = steps;
      par_value<int>(met, "Explicit Part") = part;
    }
    // A method that returns without writing its results then shows up as -777 instead of a
    // leftover price. The results are read after the second Init, so this relies on Init leaving
    // Res alone.
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
    met.init = 0;
    met.Init(&met, opt);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
};

// Normal distribution function through erfc, which keeps its relative accuracy far in the left
// tail.
double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Black-Scholes price with continuous rate r and dividend yield q. S, K, T and s must be positive
// because of the logarithm and the division.
double bs(bool call, double S, double K, double T, double r, double q, double s) {
  const double d1 = (std::log(S / K) + (r - q + s * s / 2) * T) / (s * std::sqrt(T));
  const double d2 = d1 - s * std::sqrt(T);
  if (call) return S * std::exp(-q * T) * ncdf(d1) - K * std::exp(-r * T) * ncdf(d2);
  return K * std::exp(-r * T) * ncdf(-d2) - S * std::exp(-q * T) * ncdf(-d1);
}

TEST_F(Kou1dFd, EuropeanAndAmericanAgainstClosedForms) {
  struct Case {
    Option *opt;
    PricingMethod *closed;
    double tol;
  };
  const Case cases[] = {{&STD_CallEuro, &KOU1D_STD_AP_Kou_Eu, 0.02},
                        {&STD_PutEuro, &KOU1D_STD_AP_Kou_Eu, 0.02},
                        // The American closed form is an approximation,
                        // 0.2 % above the converged solvers here.
                        {&STD_PutAmer, &KOU1D_STD_AP_Kou_Am, 0.04}};
  for (const Case &c : cases) {
    const Run cf = run(*c.closed, c.opt);
    ASSERT_EQ(cf.status, 0);
    // Both settings of the explicit part must reach the same closed-form price within the same
    // tolerance.
    for (int part : {1, 2}) {
      const Run fd = run(KOU1D_STD_FD_ImpExp, c.opt, 0.004, 100, part);
      ASSERT_EQ(fd.status, 0);
      EXPECT_NEAR(fd.price, cf.price, c.tol) << c.opt->Name << " part " << part;
    }
  }
  // Early exercise: the American put is worth at least its exercise value
  // and the European put.
  model("Spot") = 80.0;
  const Run am = run(KOU1D_STD_FD_ImpExp, &STD_PutAmer, 0.004, 100, 1);
  const Run eu = run(KOU1D_STD_FD_ImpExp, &STD_PutEuro, 0.004, 100, 1);
  ASSERT_EQ(am.status, 0);
  // The bound is strike 100 less spot 80; the 1e-12 only absorbs rounding.
  EXPECT_GE(am.price, 20.0 - 1e-12);
  EXPECT_GT(am.price, eu.price);
}

TEST_F(Kou1dFd, KnockOutWithoutJumpsIsBlackScholes) {
  model("Intensity of Jump Lambda") = 1e-12;
  // The model holds the rate as an annual percentage, while the formulas need a continuously
  // compounded one.
  const double r = std::log(1.0 + model("Annual Interest Rate") / 100.0);
  const double s = model("Sigma");
  const double nu = r - s * s / 2;
  struct Case {
    PricingMethod *met;
    Option *opt;
    bool call;
    double H;
  };
  const Case cases[] = {{&KOU1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true, 80.0},
                        {&KOU1D_LIM_FD_ImpExpDownOut, &LIM_PutDownOutEuro, false, 80.0},
                        {&KOU1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, false, 125.0}};
  for (const Case &c : cases) {
    limit(c.opt) = c.H;
    // The reference formulas contain no rebate term.
    rebate(c.opt) = 0.0;
    lim_strike(c.opt) = 100.0;
    // Weight of the image solution, started from H * H / 100: 64 for the barrier at 80, 156.25 for
    // 125. Subtracting the weighted image makes the value vanish at the barrier. Spot 100,
    // maturity 1 and zero dividend are written into the formulas, so the records must agree with
    // them.
    const double a = std::pow(c.H / 100.0, 2 * nu / (s * s));
    double exact;
    if (c.call || c.H > 100.0) {
      exact = bs(c.call, 100, 100, 1, r, 0, s) - a * bs(c.call, c.H * c.H / 100, 100, 1, r, 0, s);
    } else {
      // Down-and-out put with H < K: the put spread above H less its image.
      auto part = [&](double S) {
        // Replicates the put payoff above H and nothing below it. With H = 80, a final price of 90
        // gives 10 - 0 - 0 = 10, and 70 gives 30 - 10 - 20 = 0.
        return bs(false, S, 100, 1, r, 0, s) - bs(false, S, c.H, 1, r, 0, s) -
               (100 - c.H) * std::exp(-r) *
                   ncdf(-(std::log(S / c.H) + nu) / s);  // digital put at H
      };
      exact = part(100) - a * part(c.H * c.H / 100);
    }
    const Run fd = run(*c.met, c.opt, 0.004, 200, 1);
    ASSERT_EQ(fd.status, 0) << c.met->Name << " " << c.opt->Name;
    EXPECT_NEAR(fd.price, exact, 0.03) << c.met->Name << " " << c.opt->Name;
  }
}

TEST_F(Kou1dFd, KnockOutOffersAndPayoffs) {
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  // The refused down-and-out rows each change one feature of the accepted call: barrier side,
  // knock-in, or American exercise.
  const Offer offers[] = {{&KOU1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true},
                          {&KOU1D_LIM_FD_ImpExpDownOut, &LIM_PutDownOutEuro, true},
                          {&KOU1D_LIM_FD_ImpExpDownOut, &LIM_CallUpOutEuro, false},
                          {&KOU1D_LIM_FD_ImpExpDownOut, &LIM_CallDownInEuro, false},
                          {&KOU1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutAmer, false},
                          {&KOU1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, true},
                          {&KOU1D_LIM_FD_ImpExpUpOut, &LIM_PutDownOutEuro, false},
                          {&KOU1D_STD_FD_ImpExp, &STD_PutAmer, true},
                          {&KOU1D_STD_FD_ImpExp, &STD_DigitEuro, false}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &KOU1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
}

}  // namespace
