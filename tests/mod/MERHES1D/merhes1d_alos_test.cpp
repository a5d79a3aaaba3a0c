// The Bates first-order expansion: its reductions to Alos' Heston method
// and to Black-Scholes, put-call parity with jumps, the delta against a
// difference of prices, and its accuracy against the closed form when the
// expansion's small quantities are small.
#include <string>

#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

class Merhes1dAlos : public Merhes1dHarness {};

TEST_F(Merhes1dAlos, WithoutJumpsItIsAlosHestonAndWithoutCorrelationBlackScholes) {
  for (const double rho : {-0.7, 0.0}) {
    // The ninth value, lambda, is zero, so the nonzero jump parameters after it must drop out of
    // the price and the delta.
    set_model({100.0, 0.05, 0.02, 0.05, 1.5, 0.03, 0.4, rho, 0.0, -0.1, 0.04});
    set_option(95.0, 0.8);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      SCOPED_TRACE(std::string(o->Name) + (rho == 0.0 ? " rho 0" : " rho -0.7"));
      const Run r = run(MERHES1D_STD_AP_Alos_Bates, o);
      ASSERT_EQ(r.status, 0);
      double p, d;
      // The same inputs go straight to the Heston routine; the strike is not among them and
      // reaches it through the option's own payoff.
      ApAlosHeston({.S = 100.0,
                    .r = 0.05,
                    .q = 0.02,
                    .V0 = 0.05,
                    .kappa = 1.5,
                    .theta = 0.03,
                    .sigma = 0.4,
                    .rho = rho,
                    .T = 0.8,
                    .payoff = o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1,
                    .american = 0},
                   &p, &d);
      EXPECT_NEAR(r.price(), p, 1e-12);
      EXPECT_NEAR(r.delta(), d, 1e-12);
      if (rho == 0.0) {
        // Root of the mean variance over the option's life, theta + (V0 - theta) (1 - exp(-kappa
        // T)) / (kappa T). Here V0 - theta = 0.02 and kappa T = 1.5 * 0.8 = 1.2, which gives a
        // variance of about 0.04165 and a volatility of about 0.2041.
        const double vbar = std::sqrt(0.03 + 0.02 * (1.0 - std::exp(-1.2)) / 1.2);
        const bool call = o == &STD_CallEuro;
        EXPECT_NEAR(r.price(), kova_bs_call_put(call, 100.0, 95.0, 0.8, 0.05, 0.02, vbar), 1e-10);
      }
    }
  }
}

TEST_F(Merhes1dAlos, JumpsKeepParityAndTheDeltaIsTheSpotDerivative) {
  const Params p{100.0, 0.05, 0.03, 0.04, 2.0, 0.05, 0.3, -0.5, 0.6, -0.15, 0.05};
  set_model(p);
  set_option(105.0, 1.0);
  const Run call = run(MERHES1D_STD_AP_Alos_Bates, &STD_CallEuro);
  const Run put = run(MERHES1D_STD_AP_Alos_Bates, &STD_PutEuro);
  ASSERT_EQ(call.status, 0);
  ASSERT_EQ(put.status, 0);
  // With T = 1 the right side is S exp(-qT) - K exp(-rT), about 97.045 - 99.879 = -2.835. No jump
  // parameter enters it, because the jumps must leave the forward unchanged.
  EXPECT_NEAR(call.price() - put.price(), 100.0 * std::exp(-0.03) - 105.0 * std::exp(-0.05), 1e-10);
  // The derivative of the parity relation in the spot: the strike term drops out.
  EXPECT_NEAR(call.delta() - put.delta(), std::exp(-0.03), 1e-10);
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    SCOPED_TRACE(o->Name);
    // The central difference has an error of order h squared, while dividing by 2h = 0.02
    // multiplies any error in the prices' difference by 50.
    const double h = 0.01;
    Params q = p;
    q.S = 100.0 + h;
    set_model(q);
    const double up = run(MERHES1D_STD_AP_Alos_Bates, o).price();
    q.S = 100.0 - h;
    set_model(q);
    const double down = run(MERHES1D_STD_AP_Alos_Bates, o).price();
    // The model still holds the spot 99.99 of the last bump; the delta has to be taken at 100, the
    // midpoint of the two prices.
    set_model(p);
    EXPECT_NEAR(run(MERHES1D_STD_AP_Alos_Bates, o).delta(), (up - down) / (2 * h), 1e-6);
  }
}

TEST_F(Merhes1dAlos, JumpErrorIsOfSecondOrderInLambdaT) {
  // Against the closed form, with a nearly constant variance: the error
  // left by the jump terms (the error
  // with jumps less the error of the Heston part alone) falls by about 4
  // when lambda T halves, and is small for few expected jumps.
  for (const double K : {90.0, 100.0, 110.0}) {
    set_option(K, 0.5);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      SCOPED_TRACE(testing::Message() << o->Name << " K " << K);
      NumFunc_1 *payoff = o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
      double err[3];
      // The zero intensity comes first and gives the Heston part's own error; with T = 0.5 the
      // other two give lambda T = 0.1 and 0.05.
      const double lambdas[3] = {0.0, 0.2, 0.1};
      for (int i = 0; i < 3; i++) {
        // V0 equals theta and the volatility of variance is only 0.01, so the variance hardly
        // moves. It cannot be zero, which the method refuses.
        const Params p{100.0, 0.04, 0.01, 0.04, 3.0, 0.04, 0.01, 0.0, lambdas[i], -0.1, 0.01};
        set_model(p);
        double ref, dref;
        (o == &STD_CallEuro ? CFCallMertonHeston : CFPutMertonHeston)(
            payoff, inputs(p), 0.5, &ref, &dref);
        const Run r = run(MERHES1D_STD_AP_Alos_Bates, o);
        ASSERT_EQ(r.status, 0);
        // The sign is kept so that the error without jumps can be subtracted below.
        err[i] = r.price() - ref;
        EXPECT_NEAR(r.delta(), dref, 2e-3);
      }
      std::printf("%s K %g: error %.2e (no jumps), %.2e (lambda T 0.1), %.2e (0.05)\n", o->Name, K,
                  err[0], err[1], err[2]);
      // An error in (lambda T)^2 gives 0.01 / 0.0025 = 4. A first-order error would give 2 and a
      // third-order one 8, both outside the band from 3 to 5.
      const double ratio = (err[1] - err[0]) / (err[2] - err[0]);
      EXPECT_GT(ratio, 3.0);
      EXPECT_LT(ratio, 5.0);
      EXPECT_LT(std::fabs(err[2]), 5e-3);
    }
  }
}

TEST_F(Merhes1dAlos, RefusesZeroVolOfVarianceAndZeroMeanReversion) {
  set_model({100.0, 0.05, 0.0, 0.04, 2.0, 0.04, 0.0, 0.0, 0.1, 0.0, 0.01});
  std::string screen;
  EXPECT_EQ(run_quiet(MERHES1D_STD_AP_Alos_Bates, &STD_CallEuro, &screen).status,
            COMPUTATION_FAILED);
  EXPECT_NE(screen.find("BLACK-SHOLES MODEL"), std::string::npos);
  // The volatility of variance is nonzero again, so the zero mean reversion alone causes this
  // refusal, which has its own status.
  set_model({100.0, 0.05, 0.0, 0.04, 0.0, 0.04, 0.3, 0.0, 0.1, 0.0, 0.01});
  EXPECT_EQ(run_quiet(MERHES1D_STD_AP_Alos_Bates, &STD_CallEuro).status, UNTREATED_CASE);
}

}  // namespace
