// NIG saddle-point methods: the integral representation against a Lewis
// integral of the Levy kit's exponent and the Fourier method with a
// Black-Scholes control, with and without dividends; the Lugannani-Rice
// approximation within its own accuracy; put-call parity with the
// discounted forward; the limit formula at the saddle point; refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/NIG1D_asian_saddlepoint/lewis_nig.h"
#include "tests/mod/method_run.h"

namespace {

using nig_reference::lewis_call;

// Prices come from global records: each run writes its strike and maturity into the shared option
// and the tests overwrite model parameters in place, so independence between tests rests on the
// resets in SetUp.
class NigSaddle : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {&STD_CallEuro, &STD_PutEuro});
    reset_methods({&NIG1D_STD_AP_spmNIG, &NIG1D_STD_CF_spmNIG, &NIG1D_STD_AP_CarrNIG},
                  &STD_CallEuro);
  }
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price;
    std::string screen;
  };
  // Unlike the tree tests' helper, this one does not call Init or set method parameters; the
  // methods run as SetUp's resets leave them.
  static Run run(PricingMethod &met, Option *opt, double K, double T) {
    strike(opt) = K;
    maturity(opt) = T;
    // The sentinel keeps an earlier run's price from passing as this run's result when the method
    // refuses and writes nothing.
    res_value<double>(met, "Price") = -777;
    // GoogleTest allows one stdout capture at a time, so it must be closed again before anything
    // returns or starts another run.
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, NIG1D_model.ModelParams, &met);
    const std::string screen = testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price"), screen};
  }
  // Turns a yearly percentage into a continuously compounded rate: 10 gives log(1.1) = 0.0953.
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  // Reads the model's parameters at the moment of the call, so any change to the model must come
  // before it.
  static double lewis(double K, double T) {
    return lewis_call(model("Sigma"), model("Theta"), model("Kappa"), model("Spot"), K, T,
                      rate(model("Annual Interest Rate")), rate(model("Annual Dividend Rate")));
  }
};

TEST_F(NigSaddle, Records) {
  EXPECT_STREQ(NIG1D_STD_AP_spmNIG.Name, "AP_SaddlePoint_NIG");
  EXPECT_STREQ(NIG1D_STD_AP_spmNIG.HelpDocName, "ap_spm_nig");
  EXPECT_STREQ(NIG1D_STD_CF_spmNIG.Name, "CF_SaddlePoint_NIG");
  EXPECT_STREQ(NIG1D_STD_CF_spmNIG.HelpDocName, "cf_spm_nig");
  for (PricingMethod *m : {&NIG1D_STD_AP_spmNIG, &NIG1D_STD_CF_spmNIG}) {
    EXPECT_STREQ(m->Res[RES_PRICE].Vname, "Price");
    EXPECT_EQ(m->ChkOpt(&STD_CallEuro, &NIG1D_model), 0);
    EXPECT_EQ(m->ChkOpt(&STD_PutEuro, &NIG1D_model), 0);
    EXPECT_NE(m->ChkOpt(&STD_PutAmer, &NIG1D_model), 0);
  }
}

// Both methods against the Lewis call, over strikes, maturities and
// dividend rates; the put is parity with the discounted forward S e^(-qT).
TEST_F(NigSaddle, PricesAgainstLewisWithAndWithoutDividends) {
  const double S = model("Spot");
  for (double D : {0.0, 4.0}) {
    model("Annual Dividend Rate") = D;
    const double r = rate(model("Annual Interest Rate")), q = rate(D);
    for (double T : {0.25, 1.0, 3.0})
      for (double K : {80.0, 100.0, 125.0}) {
        SCOPED_TRACE(testing::Message() << "D " << D << " T " << T << " K " << K);
        const double call = lewis(K, T);
        // Parity needs the forward discounted at q and the strike at r; the Lewis integral itself
        // only gives calls.
        const double put = call - S * std::exp(-q * T) + K * std::exp(-r * T);
        const Run cf_call = run(NIG1D_STD_CF_spmNIG, &STD_CallEuro, K, T);
        const Run cf_put = run(NIG1D_STD_CF_spmNIG, &STD_PutEuro, K, T);
        ASSERT_EQ(cf_call.status, 0);
        ASSERT_EQ(cf_put.status, 0);
        EXPECT_NEAR(cf_call.price, call, 1e-4);
        EXPECT_NEAR(cf_put.price, put, 1e-4);
        const Run carr = run(NIG1D_STD_AP_CarrNIG, &STD_CallEuro, K, T);
        EXPECT_NEAR(cf_call.price, carr.price, 1e-4);
        const Run ap_call = run(NIG1D_STD_AP_spmNIG, &STD_CallEuro, K, T);
        const Run ap_put = run(NIG1D_STD_AP_spmNIG, &STD_PutEuro, K, T);
        ASSERT_EQ(ap_call.status, 0);
        ASSERT_EQ(ap_put.status, 0);
        // A saddle-point approximation: 0.12 (2.5 %) off at the money for
        // T = 0.25 with the defaults' strong skew, closer elsewhere.
        EXPECT_NEAR(ap_call.price, call, 0.15);
        // Each approximate price may be 0.15 off, yet the difference must match parity to
        // rounding: the call and the put have to carry the same approximation error.
        EXPECT_NEAR(ap_call.price - ap_put.price, S * std::exp(-q * T) - K * std::exp(-r * T),
                    1e-10);
      }
  }
}

// The strike where the saddle point is exactly 0 (x = beta delta/
// sqrt(alpha^2 - beta^2)) takes the limit formula for P0 and stays close to
// its neighbours.
TEST_F(NigSaddle, LimitFormulaAtTheSaddlePoint) {
  const double s2 = model("Sigma") * model("Sigma"), kappa = model("Kappa"), theta = model("Theta");
  // With sigma 0.12, theta -0.33, kappa 0.16: s2 = 0.0144, alpha = sqrt(0.09 + 0.1089)/0.0144 =
  // 30.97, beta = -22.92 and delta = 0.3.
  const double alpha = std::sqrt(s2 / kappa + theta * theta) / s2, beta = theta / s2,
               delta = std::sqrt(s2 / kappa);
  const double r = rate(model("Annual Interest Rate")), T = 1.0;
  // The rate plus the martingale correction, 0.3 * (21.883 - 20.833) = 0.315 at those values.
  // There is no dividend term, so the strike below meets the saddle point only while the dividend
  // rate is 0.
  const double mu = delta * (std::sqrt(alpha * alpha - (1 + beta) * (1 + beta)) -
                             std::sqrt(alpha * alpha - beta * beta)) +
                    r;
  // Algebraically this is theta itself, since delta/sqrt(alpha^2 - beta^2) = sigma^2: here -22.92
  // * 0.0144 = -0.33.
  const double x = beta * delta / std::sqrt(alpha * alpha - beta * beta);
  // Solves log(K/S)/T - mu = x for the strike. With a 10% yearly rate the exponent is -0.33 +
  // 0.315 + 0.095 = 0.080, a strike about 8% above the spot.
  const double K0 = model("Spot") * std::exp((x + mu) * T);
  const Run at = run(NIG1D_STD_AP_spmNIG, &STD_CallEuro, K0, T);
  ASSERT_EQ(at.status, 0);
  // Neighbours one part in ten thousand away leave the saddle point slightly off 0. A call falls
  // as its strike rises, so a wrong limit value would show as a break in that order or as a
  // distance from their mean.
  const double below = run(NIG1D_STD_AP_spmNIG, &STD_CallEuro, K0 * (1 - 1e-4), T).price;
  const double above = run(NIG1D_STD_AP_spmNIG, &STD_CallEuro, K0 * (1 + 1e-4), T).price;
  EXPECT_LT(at.price, below);
  EXPECT_GT(at.price, above);
  EXPECT_NEAR(at.price, 0.5 * (below + above), 1e-3);
  EXPECT_NEAR(at.price, lewis(K0, T), 0.05);
}

TEST_F(NigSaddle, RefusesWhatItCannotPrice) {
  struct Case {
    const char *what;
    const char *param;
    double value;
  };
  // Theta 4 at kappa 0.16 and sigma 0.12 makes 1 - 2 kappa theta - kappa sigma^2 = 1 - 1.28 -
  // 0.0023 negative, so the square root in the martingale correction has no real value. Zero sigma
  // or kappa would divide by zero in the alpha form, and a zero spot has no logarithm.
  const Case cases[] = {{"no exponential moment", "Theta", 4.0},
                        {"zero sigma", "Sigma", 0.0},
                        {"zero kappa", "Kappa", 0.0},
                        {"zero spot", "Spot", 0.0}};
  for (PricingMethod *m : {&NIG1D_STD_AP_spmNIG, &NIG1D_STD_CF_spmNIG})
    for (const Case &c : cases) {
      // Restores the model between cases; otherwise the Theta of the first case would stay in
      // force and could cause the later refusals by itself.
      SetUp();
      model(c.param) = c.value;
      EXPECT_EQ(run(*m, &STD_PutEuro, 100.0, 1.0).status, COMPUTATION_FAILED)
          << m->Name << " " << c.what;
    }
}

}  // namespace
