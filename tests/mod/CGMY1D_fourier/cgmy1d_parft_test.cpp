// CGMY European call and put by the deformed-contour Fourier integral:
// prices against the Fourier-cosine method and a Lewis integral of the Levy
// kit's characteristic exponent, delta against a finite difference of that
// integral, exact put-call parity, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/CGMY1D_fourier/lewis_cgmy.h"

namespace {

using cgmy_reference::lewis_call;

class CgmyParft : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {&STD_CallEuro, &STD_PutEuro});
    CGMY1D_STD_AP_PARFT.init = 0;
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta;
  };
  // The cosine method gives no delta (NaN here).
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price"),
            has_res(met, "Delta") ? res_value<double>(met, "Delta") : std::nan("")};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  static double lewis(double K, double T, double S) {
    return lewis_call(model("C"), model("G"), model("M"), model("Y"), S, K, T,
                      rate(model("Annual Interest Rate")), rate(model("Annual Dividend Rate")));
  }
  static void price_both(double K, Run &call, Run &put) {
    strike(&STD_CallEuro) = K;
    strike(&STD_PutEuro) = K;
    call = run(CGMY1D_STD_AP_PARFT, &STD_CallEuro);
    put = run(CGMY1D_STD_AP_PARFT, &STD_PutEuro);
  }
};

TEST_F(CgmyParft, RecordAndDefaults) {
  EXPECT_STREQ(CGMY1D_STD_AP_PARFT.Name, "AP_PARFT");
  CGMY1D_STD_AP_PARFT.Init(&CGMY1D_STD_AP_PARFT, &STD_CallEuro);
  EXPECT_EQ(labels(par_entries(CGMY1D_STD_AP_PARFT)), std::vector<std::string>{"N"});
  EXPECT_EQ(labels(res_entries(CGMY1D_STD_AP_PARFT)), (std::vector<std::string>{"Price", "Delta"}));
  EXPECT_EQ(par_value<long>(CGMY1D_STD_AP_PARFT, "N"), 300);
  EXPECT_STREQ(CGMY1D_STD_AP_PARFT.HelpDocName, "ap_parft_cgmy1d_euro");
  EXPECT_EQ(CGMY1D_STD_AP_PARFT.ChkOpt(&STD_CallEuro, &CGMY1D_model), 0);
  EXPECT_EQ(CGMY1D_STD_AP_PARFT.ChkOpt(&STD_PutEuro, &CGMY1D_model), 0);
  EXPECT_NE(CGMY1D_STD_AP_PARFT.ChkOpt(&STD_PutAmer, &CGMY1D_model), 0);
}

// At the model's defaults (a very heavy left tail) the call and put of
// strikes 80, 100 and 120 agree with the Lewis integral to 1e-6 and with
// the Fourier-cosine method within its own tolerance (1e-6 K per doubling:
// it sits 4e-5 to 6e-5 from the Lewis value); the other side is exact parity; delta matches a
// central difference of the Lewis call in the spot.
TEST_F(CgmyParft, MatchesCosineAndLewisAtDefaults) {
  const double S = model("Spot"), T = maturity(&STD_CallEuro);
  const double r = rate(model("Annual Interest Rate")), q = rate(model("Annual Dividend Rate"));
  for (double K : {80.0, 100.0, 120.0}) {
    SCOPED_TRACE(K);
    Run call{}, put{};
    price_both(K, call, put);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const Run cos_call = run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
    const Run cos_put = run(CGMY1D_STD_AP_Cosine_Euro, &STD_PutEuro);
    EXPECT_NEAR(call.price, cos_call.price, 1e-4);
    EXPECT_NEAR(put.price, cos_put.price, 1e-4);
    const double ref = lewis(K, T, S);
    EXPECT_NEAR(call.price, ref, 1e-6);
    EXPECT_NEAR(call.price - put.price, S * std::exp(-q * T) - K * std::exp(-r * T), 1e-10);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-q * T), 1e-10);
    const double dS = 1e-3 * S;
    const double fd = (lewis(K, T, S + dS) - lewis(K, T, S - dS)) / (2 * dS);
    EXPECT_NEAR(call.delta, fd, 1e-5);
  }
}

// Other shapes: Y below 1 (a parabolic contour) and above 1, a dividend,
// short and long maturities; both sides of the forward.
TEST_F(CgmyParft, MatchesLewisAcrossShapes) {
  struct Case {
    double C, G, M, Y, R, D, T, K;
  };
  const Case cases[] = {{1.0, 5.0, 10.0, 0.5, 5.0, 0.0, 1.0, 90.0},
                        {1.0, 5.0, 10.0, 0.5, 5.0, 0.0, 1.0, 110.0},
                        {0.5, 8.0, 12.0, 1.5, 3.0, 2.0, 0.25, 100.0},
                        {0.5, 8.0, 12.0, 1.5, 3.0, 2.0, 1.0, 115.0},
                        {2.0, 10.0, 15.0, 0.2, 4.0, 1.0, 0.5, 95.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "Y " << c.Y << " T " << c.T << " K " << c.K);
    model("C") = c.C;
    model("G") = c.G;
    model("M") = c.M;
    model("Y") = c.Y;
    model("Annual Interest Rate") = c.R;
    model("Annual Dividend Rate") = c.D;
    maturity(&STD_CallEuro) = c.T;
    maturity(&STD_PutEuro) = c.T;
    Run call{}, put{};
    price_both(c.K, call, put);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const double S = model("Spot");
    EXPECT_NEAR(call.price, lewis(c.K, c.T, S), 1e-5);
    EXPECT_NEAR(call.price - put.price,
                S * std::exp(-rate(c.D) * c.T) - c.K * std::exp(-rate(c.R) * c.T), 1e-10);
  }
}

TEST_F(CgmyParft, RefusesWhatItCannotPrice) {
  struct Case {
    const char *what;
    const char *param;
    double value;
    int status;
  };
  // Y = 0 and Y = 1 (the poles of Gamma(-Y)) are priced by their limits.
  const Case cases[] = {{"Y < 0", "Y", -0.1, COMPUTATION_FAILED},
                        {"Y = 2", "Y", 2.0, COMPUTATION_FAILED},
                        {"M = 1, no finite mean", "M", 1.0, COMPUTATION_FAILED},
                        {"C = 0", "C", 0.0, COMPUTATION_FAILED},
                        {"zero spot", "Spot", 0.0, COMPUTATION_FAILED}};
  for (const Case &c : cases) {
    SetUp();
    model(c.param) = c.value;
    EXPECT_EQ(run(CGMY1D_STD_AP_PARFT, &STD_CallEuro).status, c.status) << c.what;
  }
  // Y = 1.5 and a long maturity with the strike near the forward: along the
  // contour the integrand reaches 1e8 times the strike before it decays and
  // the sums do not settle as the step is halved; refused, not summed.
  SetUp();
  model("C") = 0.5;
  model("G") = 8.0;
  model("M") = 12.0;
  model("Y") = 1.5;
  model("Annual Interest Rate") = 3.0;
  model("Annual Dividend Rate") = 2.0;
  maturity(&STD_CallEuro) = 2.0;
  strike(&STD_CallEuro) = 130.0;
  EXPECT_EQ(run(CGMY1D_STD_AP_PARFT, &STD_CallEuro).status, COMPUTATION_FAILED);
  // A strike so small that the error target 2 pi 1e-5 e^(rT)/K reaches 1
  // leaves no positive quadrature step.
  SetUp();
  strike(&STD_PutEuro) = 1e-5;
  EXPECT_EQ(run(CGMY1D_STD_AP_PARFT, &STD_PutEuro).status, COMPUTATION_FAILED);
  // No subinterval.
  SetUp();
  CGMY1D_STD_AP_PARFT.Init(&CGMY1D_STD_AP_PARFT, &STD_CallEuro);
  par_value<long>(CGMY1D_STD_AP_PARFT, "N") = 0;
  EXPECT_EQ(CGMY1D_STD_AP_PARFT.Compute(STD_CallEuro.OptionParams, CGMY1D_model.ModelParams,
                                        &CGMY1D_STD_AP_PARFT),
            STEP_NUMBER_TOO_SMALL);
}

}  // namespace
