// CGMY fixed-strike arithmetic Asian by the recursive Fourier-cosine
// scheme: one monitoring date against half a European call (Lewis
// integral), the recursion's mean against the closed-form forward of the
// average, convergence in the number of terms, parity, the strike with no
// put region and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/CGMY1D_fourier/lewis_cgmy.h"

namespace {

using cgmy_reference::lewis_call;

PricingMethod &met = CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian;

class CgmyAsianCosine : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro});
    met.init = 0;
    met.Init(&met, &PAD_AsianCallFixedEuro);
    // A moderate law keeps the truncation range and the test short.
    shape(1.0, 5.0, 10.0, 0.5);
    model("Annual Interest Rate") = 5.0;
    model("Annual Dividend Rate") = 2.0;
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static void shape(double C, double G, double M, double Y) {
    model("C") = C;
    model("G") = G;
    model("M") = M;
    model("Y") = Y;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  static void set_sizes(int N, int Mn, int Nq) {
    par_value<int>(met, "N") = N;
    par_value<int>(met, "Mn") = Mn;
    par_value<int>(met, "Nq") = Nq;
  }
  struct Run {
    int status;
    double price;
  };
  static Run run(Option *opt, double K) {
    strike(opt) = K;
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price")};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  // e^(-rT) E[average] for Mn dates after the spot.
  static double discounted_mean(int Mn) {
    const double r = rate(model("Annual Interest Rate")), q = rate(model("Annual Dividend Rate"));
    const double T = maturity(&PAD_AsianCallFixedEuro), S = model("Spot");
    double sum = 0.0;
    for (int m = 0; m <= Mn; m++) sum += std::exp((r - q) * m * T / Mn);
    return std::exp(-r * T) * S * sum / (Mn + 1);
  }
};

TEST_F(CgmyAsianCosine, RecordAndDefaults) {
  EXPECT_STREQ(met.Name, "AP_FourierCosine_CGMY_FixedAsian");
  EXPECT_EQ(labels(par_entries(met)), (std::vector<std::string>{"N", "Mn", "Nq"}));
  EXPECT_EQ(par_value<int>(met, "N"), 256);
  EXPECT_EQ(par_value<int>(met, "Mn"), 52);
  EXPECT_EQ(par_value<int>(met, "Nq"), 400);
  EXPECT_STREQ(met.HelpDocName, "ap_fouriercosine_cgmy_asianfixed");
  EXPECT_TRUE(has_res(met, "Price"));
  EXPECT_EQ(met.ChkOpt(&PAD_AsianCallFixedEuro, &CGMY1D_model), 0);
  EXPECT_EQ(met.ChkOpt(&PAD_AsianPutFixedEuro, &CGMY1D_model), 0);
  EXPECT_NE(met.ChkOpt(&PAD_AsianCallFloatingEuro, &CGMY1D_model), 0);
  EXPECT_NE(met.ChkOpt(&PAD_AsianCallFixedAmer, &CGMY1D_model), 0);
  EXPECT_EQ(find_method(CGMY1D_PAD_methods, "AP_FourierCosine_CGMY_FixedAsian"), &met);
}

// One date after the spot: the average is (S0 + S_T)/2, so the call is
// half a European call of strike 2K - S0. Checked for two laws, at the
// money and on both sides.
TEST_F(CgmyAsianCosine, OneDateIsHalfAEuropeanCall) {
  struct Law {
    double C, G, M, Y;
  };
  for (const Law &l : {Law{1.0, 5.0, 10.0, 0.5}, Law{0.5, 8.0, 12.0, 1.5}}) {
    shape(l.C, l.G, l.M, l.Y);
    set_sizes(256, 1, 400);
    const double S = model("Spot"), T = maturity(&PAD_AsianCallFixedEuro);
    for (double K : {90.0, 100.0, 115.0}) {
      SCOPED_TRACE(testing::Message() << "Y " << l.Y << " K " << K);
      const Run call = run(&PAD_AsianCallFixedEuro, K);
      ASSERT_EQ(call.status, 0);
      const double ref =
          0.5 * lewis_call(l.C, l.G, l.M, l.Y, S, 2 * K - S, T, rate(model("Annual Interest Rate")),
                           rate(model("Annual Dividend Rate")));
      EXPECT_NEAR(call.price, ref, 1e-4);
    }
  }
}

// The recursion carries the law of the sum of the monitored prices: a put
// whose strike lies far above every average is worth
// e^(-rT) (K - E[average]), and E[average] has a closed form. Calls and
// puts differ by the discounted forward of the average less the strike.
TEST_F(CgmyAsianCosine, RecursionKeepsTheMeanAndParity) {
  for (int Mn : {2, 12}) {
    SCOPED_TRACE(Mn);
    set_sizes(128, Mn, 200);
    const double T = maturity(&PAD_AsianCallFixedEuro), r = rate(model("Annual Interest Rate"));
    const double K = 400.0;
    const Run deep = run(&PAD_AsianPutFixedEuro, K);
    ASSERT_EQ(deep.status, 0);
    EXPECT_NEAR(deep.price, std::exp(-r * T) * K - discounted_mean(Mn), 1e-4);
    const Run call = run(&PAD_AsianCallFixedEuro, 100.0);
    const Run put = run(&PAD_AsianPutFixedEuro, 100.0);
    EXPECT_GT(call.price, 0.0);
    EXPECT_GT(put.price, 0.0);
    EXPECT_NEAR(call.price - put.price, discounted_mean(Mn) - std::exp(-r * T) * 100.0, 1e-10);
  }
}

// Doubling the cosine terms and the quadrature nodes leaves the price in
// place, for a finite-variation and an infinite-variation law.
TEST_F(CgmyAsianCosine, ConvergesInTermsAndNodes) {
  for (double Y : {0.5, 1.5}) {
    SCOPED_TRACE(Y);
    shape(0.5, 5.0, 10.0, Y);
    set_sizes(128, 12, 200);
    const Run coarse = run(&PAD_AsianCallFixedEuro, 100.0);
    set_sizes(256, 12, 400);
    const Run fine = run(&PAD_AsianCallFixedEuro, 100.0);
    ASSERT_EQ(coarse.status, 0);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(coarse.price, fine.price, 1e-4);
  }
}

// (Mn + 1) K <= S0: the average always exceeds the strike; the put is
// worthless and the call its parity value. An odd Nq is taken to the next
// even count.
TEST_F(CgmyAsianCosine, StrikeBelowTheReachOfThePut) {
  set_sizes(128, 4, 200);
  const double T = maturity(&PAD_AsianCallFixedEuro), r = rate(model("Annual Interest Rate"));
  for (double K : {10.0, 20.0, 0.0}) {
    SCOPED_TRACE(K);
    const Run put = run(&PAD_AsianPutFixedEuro, K);
    ASSERT_EQ(put.status, 0);
    EXPECT_EQ(put.price, 0.0);
    EXPECT_NEAR(run(&PAD_AsianCallFixedEuro, K).price, discounted_mean(4) - std::exp(-r * T) * K,
                1e-12);
  }
  const double even = run(&PAD_AsianCallFixedEuro, 100.0).price;
  set_sizes(128, 4, 199);
  const Run odd = run(&PAD_AsianCallFixedEuro, 100.0);
  ASSERT_EQ(odd.status, 0);
  EXPECT_EQ(odd.price, even);
}

TEST_F(CgmyAsianCosine, RefusesWhatItCannotPrice) {
  struct Case {
    const char *what;
    const char *param;
    double value;
    int status;
  };
  const Case cases[] = {{"Y = 1, a pole of Gamma(-Y)", "Y", 1.0, ALPHA_Y_EQUAL_TO_ONE},
                        {"Y = 0", "Y", 0.0, COMPUTATION_FAILED},
                        {"M = 1, no finite mean", "M", 1.0, COMPUTATION_FAILED},
                        {"G = 0", "G", 0.0, COMPUTATION_FAILED},
                        {"zero spot", "Spot", 0.0, COMPUTATION_FAILED}};
  for (const Case &c : cases) {
    SetUp();
    set_sizes(64, 2, 50);
    model(c.param) = c.value;
    EXPECT_EQ(run(&PAD_AsianCallFixedEuro, 100.0).status, c.status) << c.what;
  }
  struct Sizes {
    int N, Mn, Nq;
  };
  for (const Sizes &s : {Sizes{0, 2, 50}, Sizes{64, 0, 50}, Sizes{64, 2, 1}}) {
    SetUp();
    set_sizes(s.N, s.Mn, s.Nq);
    EXPECT_EQ(run(&PAD_AsianCallFixedEuro, 100.0).status, STEP_NUMBER_TOO_SMALL);
  }
  // Storage beyond the memory budget is refused, not attempted.
  SetUp();
  set_sizes(1 << 20, 2, 50);
  EXPECT_EQ(run(&PAD_AsianCallFixedEuro, 100.0).status, MEMORY_ALLOCATION_FAILURE);
}

}  // namespace

namespace {

// Cosine terms too few for one interval's law are refused with the range
// (at 1 term the model's default call came out 34.4 against 6.88); the
// range's lower end prices within 5% of four times the terms, for a light
// and a heavy law and two maturities.
TEST_F(CgmyAsianCosine, TermsBelowTheIntervalsLawAreRefusedWithTheirRange) {
  struct Case {
    double C, G, M, Y, T;
  };
  for (const Case &c : {Case{1.0, 5.0, 10.0, 0.5, 1.0}, Case{0.0244, 0.0765, 7.5515, 1.2945, 3.0}}) {
    SCOPED_TRACE(testing::Message() << "C " << c.C << " T " << c.T);
    SetUp();
    shape(c.C, c.G, c.M, c.Y);
    maturity(&PAD_AsianCallFixedEuro) = c.T;
    set_sizes(1, 12, 400);
    strike(&PAD_AsianCallFixedEuro) = 100.0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(PAD_AsianCallFixedEuro.OptionParams, CGMY1D_model.ModelParams,
                                   &met);
    const std::string said =
        testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, COMPUTATION_FAILED);
    const size_t at = said.find("it takes from ");
    ASSERT_NE(at, std::string::npos) << said;
    const int least = std::atoi(said.c_str() + at + 14);
    ASSERT_GT(least, 1) << said;
    set_sizes(least - 1, 12, 400);
    EXPECT_EQ(run(&PAD_AsianCallFixedEuro, 100.0).status, COMPUTATION_FAILED);
    set_sizes(least, 12, 400);
    const Run low = run(&PAD_AsianCallFixedEuro, 100.0);
    set_sizes(4 * least, 12, 1600);
    const Run fine = run(&PAD_AsianCallFixedEuro, 100.0);
    ASSERT_EQ(low.status, 0);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price);
  }
}

}  // namespace
