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
#include "tests/mod/method_run.h"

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
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  static int run(PricingMethod &met, Option *opt) {
    mark_results(met);
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return status;
  }
  static double res(PricingMethod &met, const char *label) { return res_value<double>(met, label); }
  static double rate(const char *label) { return std::log(1.0 + model(label) / 100.0); }
};

// The results of a sampler, read by their labels.
struct McResults {
  double price, delta, inf_price, sup_price, inf_delta, sup_delta;
};
McResults mc_results(PricingMethod &met) {
  auto res = [&](const char *label) { return res_value<double>(met, label); };
  return {res("Price"),     res("Delta"),     res("Inf Price"),
          res("Sup Price"), res("Inf Delta"), res("Sup Delta")};
}

void set_samples(PricingMethod &met, long n) { par_value<long>(met, "N iterations") = n; }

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
    EXPECT_EQ(par_value<long>(*m, "N iterations"), paths);
    EXPECT_TRUE(has_res(*m, "Sup Delta"));
  }
  EXPECT_TRUE(has_par(CGMY1D_STD_MC_MadanYor_CGMY, "Eps (jumps smaller than eps are truncated)"));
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
  model("Annual Dividend Rate") = 2.0;
  for (PricingMethod *met : {&CGMY1D_STD_MC_TankovPoirot_CGMY, &CGMY1D_STD_MC_MadanYor_CGMY}) {
    set_samples(*met, 20000);
    if (met == &CGMY1D_STD_MC_MadanYor_CGMY)
      par_value<double>(*met, "Eps (jumps smaller than eps are truncated)") = 1e-3;
    for (const Shape &s : shapes) {
      SCOPED_TRACE(std::string(met->Name) + " Y=" + std::to_string(s.Y));
      model("C") = s.C;
      model("G") = s.G;
      model("M") = s.M;
      model("Y") = s.Y;
      strike(&STD_CallEuro) = strike(&STD_PutEuro) = s.K;
      const double T = maturity(&STD_CallEuro), S = model("Spot");
      ASSERT_EQ(run(*met, &STD_PutEuro), 0);
      const McResults put = mc_results(*met);
      ASSERT_EQ(run(*met, &STD_CallEuro), 0);
      const McResults call = mc_results(*met);
      const double fwd = S * std::exp(-rate("Annual Dividend Rate") * T) -
                         s.K * std::exp(-rate("Annual Interest Rate") * T);
      EXPECT_NEAR(call.price - put.price, fwd, 1e-9);
      EXPECT_NEAR(call.delta - put.delta, std::exp(-rate("Annual Dividend Rate") * T), 1e-12);
      EXPECT_NEAR(call.sup_price - call.inf_price, put.sup_price - put.inf_price, 1e-9);
      EXPECT_NEAR(call.sup_delta - call.inf_delta, put.sup_delta - put.inf_delta, 1e-12);
      // Reproducible: the generator is reset on every call.
      ASSERT_EQ(run(*met, &STD_CallEuro), 0);
      EXPECT_EQ(res(*met, "Price"), call.price);

      ASSERT_EQ(run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro), 0);
      const double ref = res(CGMY1D_STD_AP_Cosine_Euro, "Price");
      const double se = (call.sup_price - call.inf_price) / (2 * 1.959964);
      EXPECT_GT(se, 0.0);
      EXPECT_NEAR(call.price, ref, 3.5 * se) << "se " << se;
    }
  }
}

TEST_F(Cgmy1dMc, RefusedInputsLeaveTheResults) {
  // A model parameter or, when it is null, a parameter of the method set to
  // the value.
  struct Case {
    const char *what;
    PricingMethod *met;
    const char *model_param, *method_param;
    double value;
    int expected;
  };
  PricingMethod *tp = &CGMY1D_STD_MC_TankovPoirot_CGMY, *my = &CGMY1D_STD_MC_MadanYor_CGMY;
  const char *eps = "Eps (jumps smaller than eps are truncated)";
  const Case cases[] = {
      {"Y = 1 for the stable sampler", tp, "Y", nullptr, 1.0, ALPHA_Y_EQUAL_TO_ONE},
      {"Y = 2", my, "Y", nullptr, 2.0, COMPUTATION_FAILED},
      {"M = 1", tp, "M", nullptr, 1.0, COMPUTATION_FAILED},
      {"C = 0", my, "C", nullptr, 0.0, COMPUTATION_FAILED},
      {"one sample", tp, nullptr, "N iterations", 1, COMPUTATION_FAILED},
      {"confidence 1", my, nullptr, "Confidence Value", 1.0, COMPUTATION_FAILED},
      {"eps 0", my, nullptr, eps, 0.0, COMPUTATION_FAILED},
      {"eps 1e-12: too many jumps to draw", my, nullptr, eps, 1e-12, COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    SetUp();
    if (c.model_param != nullptr)
      model(c.model_param) = c.value;
    else
      set_named_value(par_of(*c.met, c.method_param), c.value, c.met->Name);
    EXPECT_EQ(run(*c.met, &STD_CallEuro), c.expected) << c.what;
    for (const VAR &r : res_entries(*c.met))
      EXPECT_EQ(r.Vvalue.V_DOUBLE, -777) << c.what << " " << r.Vname;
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
    model("C") = s.C;
    model("G") = s.G;
    model("M") = s.M;
    model("Y") = s.Y;
    par_value<double>(tl, "Eps (jumps smaller than eps are truncated)") = s.eps;
    ASSERT_EQ(run(tl, &STD_CallEuro), 0) << s.Y;
    const double price = res(tl, "Price");
    const double se = (res(tl, "Sup Price") - res(tl, "Inf Price")) / (2 * 1.959964);
    ASSERT_EQ(run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro), 0);
    const double ref = res(CGMY1D_STD_AP_Cosine_Euro, "Price");
    EXPECT_GT(se, 0.0);
    EXPECT_LT(se, 0.05 * ref);
    EXPECT_NEAR(price, ref, 3.5 * se) << "Y " << s.Y << " se " << se;
  }
  SetUp();
  model("Y") = 1.0;
  EXPECT_EQ(run(tl, &STD_CallEuro), ALPHA_Y_EQUAL_TO_ONE);
  EXPECT_EQ(res(tl, "Price"), -777);
  SetUp();
  par_value<double>(tl, "Eps (jumps smaller than eps are truncated)") = 1.0;
  EXPECT_EQ(run(tl, &STD_CallEuro), COMPUTATION_FAILED);
  par_value<double>(tl, "Eps (jumps smaller than eps are truncated)") = 1e-9;
  EXPECT_EQ(run(tl, &STD_CallEuro), COMPUTATION_FAILED);
  EXPECT_EQ(res(tl, "Price"), -777);
}

}  // namespace
