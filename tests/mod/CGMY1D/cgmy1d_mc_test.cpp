// CGMY European Monte Carlo: the stable-tempering and the subordinated
// Brownian samplers against the Fourier-cosine price, exact put-call
// parity, reproducibility, the Y = 1 refusal and the refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Cgmy1dMc : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {STD_family});
    reset_methods({&CGMY1D_STD_MC_TankovPoirot_CGMY, &CGMY1D_STD_MC_MadanYor_CGMY,
                   &CGMY1D_STD_MC_TwoLevel_CGMY, &CGMY1D_STD_AP_Cosine_Euro},
                  &STD_CallEuro);
  }
  static double &model(int i) { return CGMY1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  static int run(PricingMethod &met, Option *opt) {
    for (int i = 0; i < CGMY_MC_NRES; i++) met.Res[i].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return status;
  }
  static double res(const PricingMethod &met, int i) { return met.Res[i].Vvalue.V_DOUBLE; }
  static double rate(int i) { return std::log(1.0 + model(i) / 100.0); }
};

// N iterations is the first parameter of both methods.
void set_samples(PricingMethod &met, long n) { met.Par[0].Vvalue.V_LONG = n; }

TEST_F(Cgmy1dMc, RecordsOffered) {
  EXPECT_EQ(find_method(CGMY1D_STD_methods, "MC_TankovPoirot_CGMY"),
            &CGMY1D_STD_MC_TankovPoirot_CGMY);
  EXPECT_EQ(find_method(CGMY1D_STD_methods, "MC_Madan_Yor"), &CGMY1D_STD_MC_MadanYor_CGMY);
  EXPECT_EQ(find_method(CGMY1D_STD_methods, "MC_TwoLevel"), &CGMY1D_STD_MC_TwoLevel_CGMY);

  EXPECT_EQ(CGMY1D_STD_MC_TwoLevel_CGMY.ChkOpt(&STD_CallEuro, &CGMY1D_model), 0);
  EXPECT_NE(CGMY1D_STD_MC_TwoLevel_CGMY.ChkOpt(&STD_PutEuro, &CGMY1D_model), 0);
  // The default paths keep the standard error of the default put below 1%.
  const std::pair<PricingMethod *, long> defaults[] = {{&CGMY1D_STD_MC_TankovPoirot_CGMY, 200000},
                                                       {&CGMY1D_STD_MC_MadanYor_CGMY, 100000}};
  for (const auto &[m, paths] : defaults) {
    EXPECT_EQ(m->ChkOpt(&STD_CallEuro, &CGMY1D_model), 0);
    EXPECT_EQ(m->ChkOpt(&STD_PutEuro, &CGMY1D_model), 0);
    EXPECT_NE(m->ChkOpt(&STD_PutAmer, &CGMY1D_model), 0);
    EXPECT_STREQ(m->Par[0].Vname, "N iterations");
    EXPECT_EQ(m->Par[0].Vvalue.V_LONG, paths);
    EXPECT_STREQ(m->Res[CGMY_MC_SUP_DELTA].Vname, "Sup Delta");
  }
  EXPECT_STREQ(CGMY1D_STD_MC_MadanYor_CGMY.Par[3].Vname,
               "Eps (jumps smaller than eps are truncated)");
}

// Both samplers price the call and the put of a few shapes (both sides of
// Y = 1, the default heavy left tail; moderate tempering, since the
// stable sampler's likelihood weights degenerate for large G and M), each
// within 3.5 of its reported standard errors of the cosine price; the call and put differ by the
// exact parity terms with the same interval half-widths; a second run
// repeats the first to the last digit.
TEST_F(Cgmy1dMc, AgreesWithTheCosinePriceAndKeepsParityExact) {
  struct Shape {
    double C, G, M, Y, K;
  };
  const Shape shapes[] = {
      {0.0244, 0.0765, 7.5515, 1.2945, 100}, {0.2, 1.0, 3.0, 0.6, 95}, {0.05, 0.5, 4.0, 1.2, 105}};
  model(CGMY1D_DIVIDEND) = 2.0;
  for (PricingMethod *met : {&CGMY1D_STD_MC_TankovPoirot_CGMY, &CGMY1D_STD_MC_MadanYor_CGMY}) {
    set_samples(*met, 20000);
    if (met == &CGMY1D_STD_MC_MadanYor_CGMY) met->Par[3].Vvalue.V_DOUBLE = 1e-3;
    for (const Shape &s : shapes) {
      SCOPED_TRACE(std::string(met->Name) + " Y=" + std::to_string(s.Y));
      model(CGMY1D_C) = s.C;
      model(CGMY1D_G) = s.G;
      model(CGMY1D_M) = s.M;
      model(CGMY1D_Y) = s.Y;
      strike(&STD_CallEuro) = strike(&STD_PutEuro) = s.K;
      const double T = maturity(&STD_CallEuro), S = model(CGMY1D_SPOT);
      ASSERT_EQ(run(*met, &STD_PutEuro), 0);
      double put[CGMY_MC_NRES];
      for (int i = 0; i < CGMY_MC_NRES; i++) put[i] = res(*met, i);
      ASSERT_EQ(run(*met, &STD_CallEuro), 0);
      double call[CGMY_MC_NRES];
      for (int i = 0; i < CGMY_MC_NRES; i++) call[i] = res(*met, i);
      const double fwd =
          S * std::exp(-rate(CGMY1D_DIVIDEND) * T) - s.K * std::exp(-rate(CGMY1D_INTEREST) * T);
      EXPECT_NEAR(call[CGMY_MC_PRICE] - put[CGMY_MC_PRICE], fwd, 1e-9);
      EXPECT_NEAR(call[CGMY_MC_DELTA] - put[CGMY_MC_DELTA], std::exp(-rate(CGMY1D_DIVIDEND) * T),
                  1e-12);
      EXPECT_NEAR(call[CGMY_MC_SUP_PRICE] - call[CGMY_MC_INF_PRICE],
                  put[CGMY_MC_SUP_PRICE] - put[CGMY_MC_INF_PRICE], 1e-9);
      EXPECT_NEAR(call[CGMY_MC_SUP_DELTA] - call[CGMY_MC_INF_DELTA],
                  put[CGMY_MC_SUP_DELTA] - put[CGMY_MC_INF_DELTA], 1e-12);
      // Reproducible: the generator is reset on every call.
      ASSERT_EQ(run(*met, &STD_CallEuro), 0);
      EXPECT_EQ(res(*met, CGMY_MC_PRICE), call[CGMY_MC_PRICE]);

      ASSERT_EQ(run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro), 0);
      const double ref = res(CGMY1D_STD_AP_Cosine_Euro, 0);
      const double se = (call[CGMY_MC_SUP_PRICE] - call[CGMY_MC_INF_PRICE]) / (2 * 1.959964);
      EXPECT_GT(se, 0.0);
      EXPECT_NEAR(call[CGMY_MC_PRICE], ref, 3.5 * se) << "se " << se;
    }
  }
}

TEST_F(Cgmy1dMc, RefusedInputsLeaveTheResults) {
  struct Case {
    const char *what;
    PricingMethod *met;
    int param;  // -1: a model parameter
    int pos;
    double value;
    int expected;
  };
  PricingMethod *tp = &CGMY1D_STD_MC_TankovPoirot_CGMY, *my = &CGMY1D_STD_MC_MadanYor_CGMY;
  const Case cases[] = {
      {"Y = 1 for the stable sampler", tp, -1, CGMY1D_Y, 1.0, ALPHA_Y_EQUAL_TO_ONE},
      {"Y = 2", my, -1, CGMY1D_Y, 2.0, COMPUTATION_FAILED},
      {"M = 1", tp, -1, CGMY1D_M, 1.0, COMPUTATION_FAILED},
      {"C = 0", my, -1, CGMY1D_C, 0.0, COMPUTATION_FAILED},
      {"one sample", tp, 0, 0, 1, COMPUTATION_FAILED},
      {"confidence 1", my, 2, 0, 1.0, COMPUTATION_FAILED},
      {"eps 0", my, 3, 0, 0.0, COMPUTATION_FAILED},
      {"eps 1e-12: too many jumps to draw", my, 3, 0, 1e-12, COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    SetUp();
    if (c.param < 0)
      model(c.pos) = c.value;
    else if (c.param == 0)
      c.met->Par[0].Vvalue.V_LONG = static_cast<long>(c.value);
    else
      c.met->Par[c.param].Vvalue.V_DOUBLE = c.value;
    EXPECT_EQ(run(*c.met, &STD_CallEuro), c.expected) << c.what;
    for (int i = 0; i < CGMY_MC_NRES; i++) EXPECT_EQ(res(*c.met, i), -777) << c.what;
  }
  EXPECT_STREQ(error_msg[ALPHA_Y_EQUAL_TO_ONE], "ALPHA+,ALPHA-,Y SHOULD BE DIFFERENT FROM 1");
}

// Sample sizes of the two-level estimator at the model defaults, T = 1 and
// eps = 0.001.
TEST_F(Cgmy1dMc, TwoLevelSampleSizes) {
  const CgmyTwoLevelSizes s = cgmy_two_level_sizes(0.0244, 1.2945, 1.0, 0.001);
  EXPECT_NEAR(s.N1, 3.57e6, 0.01e6);
  EXPECT_NEAR(s.N2, 34.6e3, 0.1e3);
  EXPECT_NEAR(s.h, 0.0114, 1e-4);
  EXPECT_EQ(s.N1, std::floor(s.N1));
}

// The two-level call against the cosine price within 3.5 of its standard
// errors, on both sides of Y = 1 and with a coarse eps (small samples);
// refusals for Y = 1 and for an eps that leaves a level without samples.
TEST_F(Cgmy1dMc, TwoLevelAgainstTheCosinePrice) {
  struct Shape {
    double C, G, M, Y, eps;
  };
  PricingMethod &tl = CGMY1D_STD_MC_TwoLevel_CGMY;
  for (const Shape &s : {Shape{0.0244, 0.0765, 7.5515, 1.2945, 0.05},
                         Shape{0.5, 2.0, 4.0, 1.3, 0.001}, Shape{0.5, 2.0, 4.0, 0.6, 0.1}}) {
    SetUp();
    model(CGMY1D_C) = s.C;
    model(CGMY1D_G) = s.G;
    model(CGMY1D_M) = s.M;
    model(CGMY1D_Y) = s.Y;
    tl.Par[2].Vvalue.V_DOUBLE = s.eps;
    ASSERT_EQ(run(tl, &STD_CallEuro), 0) << s.Y;
    const double price = res(tl, 0), se = (res(tl, 2) - res(tl, 1)) / (2 * 1.959964);
    ASSERT_EQ(run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro), 0);
    const double ref = res(CGMY1D_STD_AP_Cosine_Euro, 0);
    EXPECT_GT(se, 0.0);
    EXPECT_LT(se, 0.05 * ref);
    EXPECT_NEAR(price, ref, 3.5 * se) << "Y " << s.Y << " se " << se;
  }
  SetUp();
  model(CGMY1D_Y) = 1.0;
  EXPECT_EQ(run(tl, &STD_CallEuro), ALPHA_Y_EQUAL_TO_ONE);
  EXPECT_EQ(res(tl, 0), -777);
  SetUp();
  tl.Par[2].Vvalue.V_DOUBLE = 1.0;
  EXPECT_EQ(run(tl, &STD_CallEuro), COMPUTATION_FAILED);
  tl.Par[2].Vvalue.V_DOUBLE = 1e-9;
  EXPECT_EQ(run(tl, &STD_CallEuro), COMPUTATION_FAILED);
  EXPECT_EQ(res(tl, 0), -777);
}

}  // namespace
