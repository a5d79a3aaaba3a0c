// CGMY model: the records and their place in the catalogue, the consistency
// checks, and the Fourier-cosine European and American puts against a Lewis
// integral of the characteristic function of the Levy kit, put-call parity,
// convergence in the number of terms and the Bermudan limits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_process.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "mod/CGMY1D/CGMY1D_LIM/cgmy1d_lim.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "opt/STDg/STDg.h"
#include "opt/STDr/STDr.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/CGMY1D_fourier/lewis_cgmy.h"

extern Model *models_e_j[];
extern Model *models_g[];
extern Model *models_r[];
extern Pricing *pricings_e[];
extern Pricing *pricings_g[];
extern Pricing *pricings_r[];
extern Model KOU1D_model;

namespace {

using cgmy_reference::lewis_call;

class Cgmy1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(CGMY1D_model, {STD_family, PAD_family, LIM_family, STDg_family, STDr_family});
  }
  static double &model(const char *label) { return par_value<double>(CGMY1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price;
  };
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(opt->OptionParams, CGMY1D_model.ModelParams, &met);
    testing::internal::GetCapturedStdout();
    return {status, res_value<double>(met, "Price")};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  static CgmyLaw law() {
    return CgmyLaw(model("C"), model("G"), model("M"), model("Y"),
                   rate(model("Annual Interest Rate")), rate(model("Annual Dividend Rate")));
  }
  static double lewis(double K, double T) {
    return lewis_call(model("C"), model("G"), model("M"), model("Y"), model("Spot"), K, T,
                      rate(model("Annual Interest Rate")), rate(model("Annual Dividend Rate")));
  }
  static void set_shape(double C, double G, double M, double Y) {
    model("C") = C;
    model("G") = G;
    model("M") = M;
    model("Y") = Y;
  }
};

TEST_F(Cgmy1d, RecordsAndTheirPlaceInTheCatalogue) {
  EXPECT_STREQ(CGMY1D_model.ID, "CGMY1D");
  EXPECT_STREQ(CGMY1D_model.Name, "CGMY1dim");
  ASSERT_EQ(CGMY1D_model.nvar, 9);
  const NamedValue defaults[] = {{"Current Date", 0},
                                 {"Spot", 100},
                                 {"Trend", 0},
                                 {"Annual Dividend Rate", 0},
                                 {"Annual Interest Rate", 10},
                                 {"C", 0.0244},
                                 {"G", 0.0765},
                                 {"M", 7.5515},
                                 {"Y", 1.2945}};
  std::vector<std::string> expected;
  for (const NamedValue &d : defaults) {
    expected.push_back(d.name);
    EXPECT_EQ(model(d.name), d.value) << d.name;
  }
  EXPECT_EQ(labels(par_entries(CGMY1D_model)), expected);
  // A second Init keeps what the user changed.
  model("Y") = 0.7;
  CGMY1D_Init(&CGMY1D_model);
  EXPECT_EQ(model("Y"), 0.7);
  EXPECT_EQ(CGMY1D_model.nvar, 9);

  // Offered in equity with jumps, energy and risk.
  EXPECT_EQ(find_model(models_e_j, "CGMY1D"), &CGMY1D_model);
  EXPECT_EQ(find_model(models_g, "CGMY1D"), &CGMY1D_model);
  EXPECT_EQ(find_model(models_r, "CGMY1D"), &CGMY1D_model);
  for (const char *id : {"CGMY1D_STD", "CGMY1D_PAD", "CGMY1D_LIM"})
    EXPECT_NE(find_pricing(pricings_e, id), nullptr) << id;
  EXPECT_EQ(find_pricing(pricings_g, "CGMY1D_STDg"), &CGMY1D_STDg_pricing);
  EXPECT_EQ(find_pricing(pricings_r, "CGMY1D_STDr"), &CGMY1D_STDr_pricing);

  for (const char *name : {"MC_TankovPoirot_CGMY", "MC_Madan_Yor", "MC_TwoLevel", "AP_Cosine_Euro",
                           "AP_Cosine_Amer", "AP_PARFT"})
    EXPECT_NE(find_method(CGMY1D_STD_methods, name), nullptr) << name;
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  const Offer offers[] = {{&CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro, true},
                          {&CGMY1D_STD_AP_Cosine_Euro, &STD_PutEuro, true},
                          {&CGMY1D_STD_AP_Cosine_Euro, &STD_PutAmer, false},
                          {&CGMY1D_STD_AP_Cosine_Euro, &STD_DigitEuro, false},
                          {&CGMY1D_STD_AP_Cosine_Amer, &STD_PutAmer, true},
                          {&CGMY1D_STD_AP_Cosine_Amer, &STD_CallAmer, false},
                          {&CGMY1D_STD_AP_Cosine_Amer, &STD_PutEuro, false}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &CGMY1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
  CGMY1D_STD_AP_Cosine_Euro.init = 0;
  CGMY1D_STD_AP_Cosine_Euro.Init(&CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
  EXPECT_STREQ(CGMY1D_STD_AP_Cosine_Euro.HelpDocName, "ap_cosine_cgmy1d_euro");
}

TEST_F(Cgmy1d, ConsistencyChecksCountEachFailure) {
  auto limit = [](Option *o) -> double & {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  };
  auto running = [](Option *o) -> double & {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  };
  struct Case {
    const char *what;
    int (*check)(Option *, Model *);
    Option *opt;
    double now;    // current date
    double level;  // barrier level or running extreme (NaN: left as is)
    int expected;
    const char *messages;
  };
  const double keep = NAN;
  const char *date = "Current date greater than maturity!\n";
  const Case cases[] = {
      {"std before maturity", CGMY1D_STD_ChkMix, &STD_CallEuro, 0.0, keep, 0, ""},
      {"std at maturity", CGMY1D_STD_ChkMix, &STD_CallEuro, 1.0, keep, 1, date},
      {"min equal to spot", CGMY1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 0.0, 100.0, 0, ""},
      {"min above spot", CGMY1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 0.0, 100.01, 1,
       "Minimum greater than spot!\n"},
      {"max below spot", CGMY1D_PAD_ChkMix, &PAD_LookBackPutFloatingEuro, 0.0, 99.99, 1,
       "Maximum lower than spot!\n"},
      {"average, any value", CGMY1D_PAD_ChkMix, &PAD_AsianCallFixedEuro, 0.0, 1e6, 0, ""},
      {"date and min", CGMY1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 5.0, 100.01, 2,
       "Current date greater than maturity!\nMinimum greater than spot!\n"},
      {"down barrier at spot", CGMY1D_LIM_ChkMix, &LIM_CallDownOutEuro, 0.0, 100.0, 0, ""},
      {"down barrier above spot", CGMY1D_LIM_ChkMix, &LIM_CallDownOutEuro, 0.0, 100.01, 1,
       "Limit Down greater than spot!\n"},
      {"up barrier below spot", CGMY1D_LIM_ChkMix, &LIM_PutUpOutEuro, 0.0, 99.99, 1,
       "Limit Up lower than spot!\n"},
      {"date and down barrier", CGMY1D_LIM_ChkMix, &LIM_CallDownOutEuro, 5.0, 100.01, 2,
       "Current date greater than maturity!\nLimit Down greater than spot!\n"},
      {"swing at maturity", CGMY1D_STDg_ChkMix, &STDg_Swing, 100.0, keep, 1, date},
      {"risk, any date", CGMY1D_STDr_ChkMix, &STDr_VaRisk, 100.0, keep, 0, ""},
  };
  for (const Case &c : cases) {
    SetUp();
    model("Current Date") = c.now;
    if (c.opt == &STD_CallEuro) maturity(c.opt) = 1.0;
    if (c.opt == &STDg_Swing) c.opt->OptionParams[STDG_MATURITY].Vvalue.V_DOUBLE = 100.0;
    if (!std::isnan(c.level)) {
      if (std::strcmp(c.opt->ID, "LIM") == 0)
        limit(c.opt) = c.level;
      else
        running(c.opt) = c.level;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.check(c.opt, &CGMY1D_model), c.expected) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.messages) << c.what;
  }
}

TEST_F(Cgmy1d, EuropeanParityIsExact) {
  const double strikes[] = {70, 100, 135};
  const double dividends[] = {0, 4};
  for (double K : strikes)
    for (double D : dividends) {
      model("Annual Dividend Rate") = D;
      strike(&STD_CallEuro) = K;
      strike(&STD_PutEuro) = K;
      const double T = maturity(&STD_CallEuro);
      const Run call = run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
      const Run put = run(CGMY1D_STD_AP_Cosine_Euro, &STD_PutEuro);
      ASSERT_EQ(call.status, 0);
      ASSERT_EQ(put.status, 0);
      const double parity = 100 * std::exp(-rate(D) * T) - K * std::exp(-rate(10) * T);
      EXPECT_NEAR(call.price - put.price, parity, 1e-12 * K) << K << " " << D;
    }
}

// At the defaults the starting 128 terms on the cumulant range leave the
// put about 2 % (the call 0.6 %) off the integral: G is small, the left
// tail heavy and the range wide. The sum converges as the terms grow, and
// the method doubles them until it has settled.
TEST_F(Cgmy1d, EuropeanAgainstTheLewisIntegral) {
  const double T = maturity(&STD_CallEuro), K = 100;
  strike(&STD_CallEuro) = K;
  const double ref = lewis(K, T);
  const double parity = 100 - K * std::exp(-rate(10) * T);
  double previous = 1.0;
  for (int N : {128, 256, 512, 1024}) {
    const double err =
        std::fabs(cgmy_cosine_european_put(law(), 100, K, T, N, 10.0) + parity - ref) / ref;
    if (N == 128) {
      EXPECT_GT(err, 3e-3);
    }
    EXPECT_LT(err, previous) << N;
    previous = err;
  }
  // What is left is the truncation of the range (L = 10): 4e-6 relative.
  EXPECT_LT(previous, 1e-5);
  const Run call = run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
  ASSERT_EQ(call.status, 0);
  EXPECT_NEAR(call.price, ref, 1e-5 * ref);

  // Other shapes: finite variation (Y < 1), a short maturity, a dividend,
  // in and out of the money.
  struct Case {
    double C, G, M, Y, D, T, K;
  };
  const Case cases[] = {{1.0, 5.0, 5.0, 0.5, 0, 1.0, 100},
                        {1.0, 5.0, 5.0, 0.5, 3, 0.5, 80},
                        {0.5, 4.0, 8.0, 1.5, 0, 0.25, 110},
                        {0.0244, 0.0765, 7.5515, 1.2945, 0, 0.05, 100},
                        {0.0244, 0.0765, 7.5515, 1.2945, 2, 3.0, 130}};
  for (const Case &c : cases) {
    SetUp();
    set_shape(c.C, c.G, c.M, c.Y);
    model("Annual Dividend Rate") = c.D;
    maturity(&STD_CallEuro) = c.T;
    strike(&STD_CallEuro) = c.K;
    const double expected = lewis(c.K, c.T);
    const Run r = run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, expected, 2e-6 * c.K) << c.Y << " " << c.T;
  }
}

// The sums start at 128 European and 256 American terms with Y >= 1 and
// T >= 0.1, at 1024 otherwise; the methods' prices are the settled sums.
TEST_F(Cgmy1d, NumberOfTermsFollowsShapeAndMaturity) {
  struct Case {
    double Y, T;
    int euro, amer;
  };
  const Case cases[] = {{1.2945, 1.0, 128, 256},
                        {1.2945, 0.1, 128, 256},
                        {1.2945, 0.09, 1024, 1024},
                        {0.8, 1.0, 1024, 1024}};
  for (const Case &c : cases) {
    SetUp();
    model("Y") = c.Y;
    maturity(&STD_PutEuro) = c.T;
    EXPECT_EQ(cgmy_cosine_terms(c.Y, c.T, false), c.euro);
    EXPECT_EQ(cgmy_cosine_terms(c.Y, c.T, true), c.amer);
    const CgmyCosinePrice e =
        cgmy_cosine_european_put_converged(law(), 100, 100, c.T, c.euro, 10.0);
    EXPECT_TRUE(e.converged);
    EXPECT_GE(e.terms, 2 * c.euro);
    EXPECT_EQ(run(CGMY1D_STD_AP_Cosine_Euro, &STD_PutEuro).price, e.price) << c.Y << " " << c.T;
  }
}

// A shape whose sums settle fast: the method is the extrapolation of the
// four Bermudan puts of the settled number of terms.
TEST_F(Cgmy1d, AmericanIsTheExtrapolationOfFourBermudanPuts) {
  set_shape(0.5, 4.0, 8.0, 1.5);
  const double T = maturity(&STD_PutAmer), K = 100;
  const CgmyCosinePrice settled = cgmy_cosine_american_put_converged(law(), 100, K, T, 256, 8.0);
  ASSERT_TRUE(settled.converged);
  double B[4];
  const double amer = cgmy_cosine_american_put(law(), 100, K, T, settled.terms, 8.0, B);
  for (int j = 0; j < 4; j++)
    EXPECT_EQ(B[j], cgmy_cosine_bermudan_put(law(), 100, K, T, settled.terms, 8.0,
                                             kCgmyAmericanDates[j]));
  EXPECT_DOUBLE_EQ(amer, (64 * B[3] - 56 * B[2] + 14 * B[1] - B[0]) / 21);
  EXPECT_EQ(settled.price, amer);
  EXPECT_EQ(run(CGMY1D_STD_AP_Cosine_Amer, &STD_PutAmer).price, amer);
  // More exercise dates are worth more; the American put is worth more than
  // the European (r = 10 %).
  EXPECT_LT(B[0], B[1]);
  EXPECT_LT(B[1], B[2]);
  EXPECT_LT(B[2], B[3]);
  const double euro = lewis(K, T) - 100 + K * std::exp(-rate(10) * T);
  EXPECT_GT(amer, B[3]);
  EXPECT_GT(B[0], euro);
}

// At the defaults the starting 256 terms put the American 7 % low (4.957);
// the settled price is above the European put.
TEST_F(Cgmy1d, AmericanAtTheDefaults) {
  const double T = maturity(&STD_PutAmer), K = 100;
  const Run amer = run(CGMY1D_STD_AP_Cosine_Amer, &STD_PutAmer);
  ASSERT_EQ(amer.status, 0);
  const double euro = lewis(K, T) - 100 + K * std::exp(-rate(10) * T);
  EXPECT_GT(amer.price, euro - 1e-3);
  EXPECT_NEAR(amer.price, 5.3244, 1e-3);
  EXPECT_LT(cgmy_cosine_american_put(law(), 100, K, T, 256, 8.0, nullptr), 0.95 * amer.price);
}

// The early-exercise premium (American less European put) against the
// explicit-implicit finite differences of the same tempered-stable jump law
// (a coarse grid: 201 nodes on [-1.5, 1.5], its premium within 3e-3 of
// the finer grids').
TEST_F(Cgmy1d, AmericanPremiumAgainstFiniteDifferences) {
  set_shape(1.0, 5.0, 5.0, 0.5);
  const double T = 1, K = 100, r = rate(10);
  const double euro = cgmy_cosine_european_put_converged(law(), 100, K, T, 1024, 10.0).price;
  const double amer = run(CGMY1D_STD_AP_Cosine_Amer, &STD_PutAmer).price;
  const int nodes = 201;
  const TS_measure measure(0.5, 0.5, 5.0, 5.0, 1.0, 1.0, 3.0 / (nodes - 1));
  ASSERT_EQ(measure.status, 0);
  double fd_euro = 0, fd_amer = 0, delta = 0;
  testing::internal::CaptureStdout();
  PideInputs put{.product = PideProduct::Put,
                 .r = r,
                 .S0 = 100,
                 .K = K,
                 .Al = -1.5,
                 .Ar = 1.5,
                 .N = nodes,
                 .T = T,
                 .M = 50};
  price2(measure, put, fd_euro, delta);
  put.american = true;
  price2(measure, put, fd_amer, delta);
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(amer - euro, fd_amer - fd_euro, 1e-2);
  EXPECT_NEAR(amer - euro, 0.8615, 1e-3);
}

// One exercise date is the European put of the same sum; without interest
// there is no reason to exercise a put early, so every Bermudan put is the
// European; with a very high dividend the premium of early exercise fades.
TEST_F(Cgmy1d, BermudanLimits) {
  const double T = 1.0, K = 100;
  set_shape(1.0, 5.0, 5.0, 0.5);
  const double euro = lewis(K, T) - 100 + K * std::exp(-rate(10) * T);
  EXPECT_NEAR(cgmy_cosine_bermudan_put(law(), 100, K, T, 1024, 8.0, 1), euro, 1e-6 * euro);

  model("Annual Interest Rate") = 0;
  const double euro0 = lewis(K, T) - 100 + K;
  for (int dates : {2, 8, 64})
    EXPECT_NEAR(cgmy_cosine_bermudan_put(law(), 100, K, T, 1024, 8.0, dates), euro0, 1e-6 * euro0)
        << dates;

  model("Annual Interest Rate") = 10;
  double previous = 1.0;
  for (double D : {0.0, 20.0, 100.0, 400.0}) {
    model("Annual Dividend Rate") = D;
    const double e = lewis(K, T) - 100 * std::exp(-rate(D) * T) + K * std::exp(-rate(10) * T);
    const double premium = (cgmy_cosine_american_put(law(), 100, K, T, 1024, 8.0, nullptr) - e) / e;
    EXPECT_GT(premium, -1e-4) << D;
    EXPECT_LT(premium, previous) << D;
    previous = premium;
  }
  EXPECT_LT(previous, 1e-3);
}

TEST_F(Cgmy1d, RefusesShapesWithoutAMeaningfulPrice) {
  struct Case {
    const char *param;
    double value;
    int status;
  };
  const Case cases[] = {{"Y", -0.1, COMPUTATION_FAILED},  {"Y", 2.0, COMPUTATION_FAILED},
                        {"Y", 2.5, COMPUTATION_FAILED},   {"C", 0.0, COMPUTATION_FAILED},
                        {"G", 0.0, COMPUTATION_FAILED},   {"M", 1.0, COMPUTATION_FAILED},
                        {"Spot", 0.0, COMPUTATION_FAILED}};
  for (const Case &c : cases)
    for (PricingMethod *met : {&CGMY1D_STD_AP_Cosine_Euro, &CGMY1D_STD_AP_Cosine_Amer}) {
      SetUp();
      model(c.param) = c.value;
      Option *opt = met == &CGMY1D_STD_AP_Cosine_Euro ? &STD_CallEuro : &STD_PutAmer;
      const Run r = run(*met, opt);
      EXPECT_EQ(r.status, c.status) << met->Name << " " << c.param << " = " << c.value;
      EXPECT_EQ(r.price, -777) << met->Name;
    }
}

// Y = 0 is the Variance Gamma law with kappa = 1/C, theta kappa = 1/M - 1/G
// and sigma^2 kappa/2 = 1/(G M): the cosine and contour methods price the
// Variance Gamma model's call (its own Carr-Madan sum as the reference).
// Y = 1 is the logarithmic limit: continuous with its neighbours, and the
// two methods agree there. Neither pole of Gamma(-Y) is refused any more.
TEST_F(Cgmy1d, PolesOfGammaAreTheirLimits) {
  const double vg_sigma = 0.12, vg_theta = -0.33, vg_kappa = 0.16;
  const double d = vg_theta * vg_kappa, p = vg_sigma * vg_sigma * vg_kappa / 2;
  const double inv_M = (d + std::sqrt(d * d + 4 * p)) / 2, inv_G = inv_M - d;
  set_shape(1 / vg_kappa, 1 / inv_G, 1 / inv_M, 0.0);
  strike(&STD_CallEuro) = 100.0;
  maturity(&STD_CallEuro) = 1.0;
  VARIANCEGAMMA1D_model.Init(&VARIANCEGAMMA1D_model);
  VAR *vg = VARIANCEGAMMA1D_model.ModelParams;
  vg[VG1D_SPOT].Vvalue.V_DOUBLE = model("Spot");
  vg[VG1D_INTEREST].Vvalue.V_DOUBLE = model("Annual Interest Rate");
  vg[VG1D_DIVIDEND].Vvalue.V_DOUBLE = model("Annual Dividend Rate");
  vg[VG1D_SIGMA].Vvalue.V_DOUBLE = vg_sigma;
  vg[VG1D_THETA].Vvalue.V_DOUBLE = vg_theta;
  vg[VG1D_KAPPA].Vvalue.V_DOUBLE = vg_kappa;
  PricingMethod &carr = VARIANCEGAMMA1D_STD_AP_CarrVG;
  carr.Init(&carr, &STD_CallEuro);
  ASSERT_EQ(carr.Compute(STD_CallEuro.OptionParams, vg, &carr), 0);
  const double vg_call = carr.Res[RES_PRICE].Vvalue.V_DOUBLE;
  for (PricingMethod *met : {&CGMY1D_STD_AP_Cosine_Euro, &CGMY1D_STD_AP_PARFT}) {
    const Run r = run(*met, &STD_CallEuro);
    ASSERT_EQ(r.status, 0) << met->Name;
    EXPECT_NEAR(r.price, vg_call, 2e-6) << met->Name;
  }
  SetUp();
  strike(&STD_CallEuro) = 100.0;
  maturity(&STD_CallEuro) = 1.0;
  double at[3];
  const double Ys[3] = {1.0 - 1e-4, 1.0, 1.0 + 1e-4};
  for (int i = 0; i < 3; i++) {
    model("Y") = Ys[i];
    const Run cosine = run(CGMY1D_STD_AP_Cosine_Euro, &STD_CallEuro);
    const Run parft = run(CGMY1D_STD_AP_PARFT, &STD_CallEuro);
    ASSERT_EQ(cosine.status, 0);
    ASSERT_EQ(parft.status, 0);
    EXPECT_NEAR(cosine.price, parft.price, 1e-4) << Ys[i];
    at[i] = cosine.price;
  }
  // A smooth price: the middle value on the chord, to second order.
  EXPECT_NEAR(at[1], 0.5 * (at[0] + at[2]), 1e-7);
  EXPECT_GT(std::fabs(at[2] - at[0]), 1e-6);
}

}  // namespace
