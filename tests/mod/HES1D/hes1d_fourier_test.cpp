// The Heston record, its pricing's mixing check and menus, and the European
// prices by Heston's formula, the Carr-Madan and Attari kits and the
// Fourier-cosine sum: against published values, against each other, and
// put-call parity.
#include <cstring>
#include <string>
#include <vector>

#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dFourier : public Hes1dHarness {};

TEST_F(Hes1dFourier, FreshModelHasTheNineParametersInOrder) {
  const NamedValue defaults[] = {{"Current Date", 0},
                                 {"Spot", 100},
                                 {"Annual Dividend Rate", 0},
                                 {"Annual Interest Rate", 10},
                                 {"Current Variance", 0.01},
                                 {"Mean Reversion", 2},
                                 {"Long-Run Variance", 0.01},
                                 {"Volatility of Variance", 0.2},
                                 {"Rho", 0.5}};
  ASSERT_EQ(HES1D_model.nvar, 9);
  // The list ends after its nine entries.
  std::vector<std::string> expected;
  for (const NamedValue &d : defaults) {
    expected.push_back(d.name);
    EXPECT_EQ(model_value(d.name), d.value) << d.name;
  }
  EXPECT_EQ(labels(entries(HES1D_model.ModelParams, HES1D_model.nvar + 1)), expected);
  EXPECT_STREQ(HES1D_model.HelpDocName, "HES1D");
}

TEST_F(Hes1dFourier, MixingCheckNeedsTheDateStrictlyBeforeMaturity) {
  maturity(&STD_CallEuro) = 1.0;
  model_value("Current Date") = 0.5;
  EXPECT_EQ(HES1D_STD_ChkMix(&STD_CallEuro, &HES1D_model), 0);
  for (double t : {1.0, 2.0, std::nan("")}) {
    model_value("Current Date") = t;
    EXPECT_EQ(HES1D_STD_ChkMix(&STD_CallEuro, &HES1D_model), 1) << t;
  }
}

// Which methods each option is offered, in menu order.
std::vector<std::string> offered(Option *opt) {
  std::vector<std::string> names;
  for (PricingMethod **m = HES1D_STD_methods; *m != nullptr; m++)
    if ((*m)->ChkOpt(opt, &HES1D_model) == 0) names.push_back((*m)->Name);
  return names;
}

TEST_F(Hes1dFourier, MenusOfferEachMethodItsOptions) {
  const std::vector<std::string> call = {"CF_Call_Heston",
                                         "CF_Carr_Heston",
                                         "CF_Attari_Heston",
                                         "MC_Alfonsi",
                                         "MC_Multilevel",
                                         "MC_Andersen",
                                         "MC_Lord",
                                         "MC_KahlJackel",
                                         "MC_TwoLevel_ImportanceSampling",
                                         "MC_AlGerbi_Clement_Jourdain",
                                         "MC_RobbinsMoro_hes",
                                         "MC_Pelsser",
                                         "MC_BroadieKaya",
                                         "MC_GlassermanKim",
                                         "MC_GlassermanKimMod",
                                         "MC_Joshi",
                                         "MC_Smith",
                                         "MC_Zhu",
                                         "MC_BaldiPisani",
                                         "MC_TseWan",
                                         "MC_HybridTree",
                                         "AP_Cosine_Euro",
                                         "AP_Alos_Heston",
                                         "AP_BGM_Heston",
                                         "AP_AntonelliScarlatti_Heston",
                                         "AP_SaddlePoint_Heston",
                                         "AP_Larsson",
                                         "TR_VELLEKOOPNIEUWENHUIS_Heston",
                                         "TR_QUANTIZATION_CallegaroFiorinGrasselli",
                                         "FD_Hout_Heston",
                                         "FD_BRIANICARAMELLINOZANETTE",
                                         "FD_IkonenToivanen_Heston",
                                         "FD_NataliniBriani_Heston",
                                         "AP_SmallTime_ImpliedVolatility",
                                         "AP_Asymptotics_ImpliedVolatility"};
  const std::vector<std::string> put = {"CF_Put_Heston",
                                        "CF_Carr_Heston",
                                        "CF_Attari_Heston",
                                        "MC_Alfonsi",
                                        "MC_Multilevel",
                                        "MC_Andersen",
                                        "MC_Lord",
                                        "MC_KahlJackel",
                                        "MC_TwoLevel_ImportanceSampling",
                                        "MC_AlGerbi_Clement_Jourdain",
                                        "MC_RobbinsMoro_hes",
                                        "MC_Pelsser",
                                        "MC_BroadieKaya",
                                        "MC_GlassermanKim",
                                        "MC_GlassermanKimMod",
                                        "MC_Joshi",
                                        "MC_Smith",
                                        "MC_Zhu",
                                        "MC_BaldiPisani",
                                        "MC_TseWan",
                                        "MC_HybridTree",
                                        "AP_Cosine_Euro",
                                        "AP_Alos_Heston",
                                        "AP_BGM_Heston",
                                        "AP_AntonelliScarlatti_Heston",
                                        "AP_SaddlePoint_Heston",
                                        "TR_VELLEKOOPNIEUWENHUIS_Heston",
                                        "TR_QUANTIZATION_CallegaroFiorinGrasselli",
                                        "FD_Hout_Heston",
                                        "FD_BRIANICARAMELLINOZANETTE",
                                        "FD_IkonenToivanen_Heston",
                                        "FD_NataliniBriani_Heston"};
  EXPECT_EQ(offered(&STD_CallEuro), call);
  EXPECT_EQ(offered(&STD_PutEuro), put);
  // The American calls and puts get the tree, Wiener-Hopf, grid and American
  // Monte Carlo methods; the American digital only the Monte Carlo methods
  // that need no call or put approximation; the other payoffs get none.
  const std::vector<std::string> american = {"TR_VELLEKOOPNIEUWENHUIS_Heston",
                                             "AP_FastWHAmer_HES",
                                             "FD_Hout_Heston",
                                             "FD_BRIANICARAMELLINOZANETTE",
                                             "FD_IkonenToivanen_Heston",
                                             "MC_AM_Alfonsi_LongstaffSchwartz",
                                             "MC_AM_Alfonsi_AndersenBroadie",
                                             "MC_AM_Alfonsi_Iterative",
                                             "MC_AM_Alfonsi_MLSM",
                                             "MC_Malliavin_Heston",
                                             "MC_JainOosterlee_Heston"};
  EXPECT_EQ(offered(&STD_PutAmer), american);
  EXPECT_EQ(offered(&STD_CallAmer), american);
  const std::vector<std::string> digit = {"MC_AM_Alfonsi_LongstaffSchwartz",
                                          "MC_AM_Alfonsi_Iterative", "MC_AM_Alfonsi_MLSM",
                                          "MC_Malliavin_Heston"};
  EXPECT_EQ(offered(&STD_DigitAmer), digit);
  for (Option *o : {&STD_DigitEuro, &STD_CallSpreadEuro, &STD_ButterflyEuro})
    EXPECT_TRUE(offered(o).empty()) << o->Name;
}

// Lewis' high-precision Heston call values: S 100, T 1, r 0.01, q 0.02,
// V0 0.04, kappa 4, theta 0.25, sigma 1, rho -0.5.
TEST_F(Hes1dFourier, CallsMatchPublishedValuesWithALargeVolatilityOfVariance) {
  set_model({100.0, 0.01, 0.02, 0.04, 4.0, 0.25, 1.0, -0.5});
  const struct {
    double K, call;
  } cases[] = {{80, 26.774758743998854},
               {90, 20.933349000596710},
               {100, 16.070154917028834},
               {110, 12.132211516709673},
               {120, 9.024913483457835}};
  for (const auto &c : cases) {
    set_option(c.K, 1.0);
    SCOPED_TRACE(c.K);
    EXPECT_NEAR(price(HES1D_STD_CF_CallHeston, &STD_CallEuro), c.call, 1e-7);
    EXPECT_NEAR(price(HES1D_STD_CF_CarrHeston, &STD_CallEuro), c.call, 1e-4);
    EXPECT_NEAR(price(HES1D_STD_CF_AttariHeston, &STD_CallEuro), c.call, 1e-4);
    // 128 cosine terms on a width of 20 standard deviations.
    EXPECT_NEAR(price(HES1D_STD_AP_Cosine_Euro, &STD_CallEuro), c.call, 2e-3);
  }
}

// Heston's formula, the two Fourier kits and the cosine sum agree, calls and
// puts, at the defaults and where the characteristic function's logarithm
// winds (long maturity, large volatility of variance).
TEST_F(Hes1dFourier, FourMethodsAgreeAndCloseFormSatisfiesParity) {
  const struct {
    const char *name;
    Hes1dHarness::Params p;
    double K, T, tol;
  } cases[] = {
      {"defaults", {100, std::log(1.1), 0.0, 0.01, 2, 0.01, 0.2, 0.5}, 100, 1, 1e-4},
      {"dividend, out of the money", {100, 0.03, 0.05, 0.04, 1.5, 0.06, 0.5, -0.7}, 120, 2, 1e-4},
      // 128 cosine terms over the wide range of a long maturity: 1.6e-4 relative.
      {"long maturity", {100, 0.02, 0.0, 0.09, 0.5, 0.09, 1.0, -0.9}, 90, 15, 1e-2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    set_model(c.p);
    set_option(c.K, c.T);
    const Run call = run(HES1D_STD_CF_CallHeston, &STD_CallEuro);
    const Run put = run(HES1D_STD_CF_PutHeston, &STD_PutEuro);
    ASSERT_EQ(call.status, 0);
    ASSERT_EQ(put.status, 0);
    const double fwd = c.p.S * std::exp(-c.p.q * c.T) - c.K * std::exp(-c.p.r * c.T);
    EXPECT_NEAR(call.price - put.price, fwd, 1e-6);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-c.p.q * c.T), 1e-8);
    EXPECT_GT(call.delta, 0.0);
    EXPECT_LT(put.delta, 0.0);
    for (PricingMethod *m :
         {&HES1D_STD_CF_CarrHeston, &HES1D_STD_CF_AttariHeston, &HES1D_STD_AP_Cosine_Euro}) {
      EXPECT_NEAR(price(*m, &STD_CallEuro), call.price, c.tol) << m->Name;
      EXPECT_NEAR(price(*m, &STD_PutEuro), put.price, c.tol) << m->Name;
    }
    // The kits' delta too.
    EXPECT_NEAR(run(HES1D_STD_CF_CarrHeston, &STD_CallEuro).delta, call.delta, 1e-4);
  }
}

// Long maturities with a large volatility of variance: Heston's formula and
// the Attari integral agree; the Carr-Madan sum agrees while the moment of
// order 2.25 its contour needs is finite, and refuses once it is not (it
// used to give 59.315 for 61.506 at ten years, sigma 1.5, rho 0.5).
TEST_F(Hes1dFourier, LongMaturitiesAgreeOrCarrMadanRefuses) {
  for (double T : {5.0, 10.0, 20.0})
    for (double sigma : {1.0, 1.5})
      for (double rho : {-0.5, 0.5}) {
        SCOPED_TRACE(testing::Message() << "T " << T << " sigma " << sigma << " rho " << rho);
        set_model({100, std::log(1.1), 0.0, 0.01, 2.0, 0.01, sigma, rho});
        set_option(100, T);
        const double call = price(HES1D_STD_CF_CallHeston, &STD_CallEuro);
        EXPECT_NEAR(price(HES1D_STD_CF_AttariHeston, &STD_CallEuro), call, 1e-6);
        EXPECT_NEAR(price(HES1D_STD_CF_PutHeston, &STD_PutEuro),
                    call - 100.0 + 100.0 * std::exp(-std::log(1.1) * T), 1e-6);
        const Run carr = run(HES1D_STD_CF_CarrHeston, &STD_CallEuro);
        if (T < heston_moment_explosion_time(CARR_MOMENT_ORDER, 2.0, sigma, rho)) {
          EXPECT_EQ(carr.status, 0);
          EXPECT_NEAR(carr.price, call, 1e-5);
        } else {
          EXPECT_EQ(carr.status, COMPUTATION_FAILED);
        }
        if (T == 10.0 && sigma == 1.5 && rho == 0.5) {
          EXPECT_NEAR(call, 61.5056, 1e-4);
        }
      }
}

// Short maturities: at 1e-8 years the variance has no time to move and the
// price is the Black-Scholes one at volatility sqrt(V0) (Heston's formula
// was 32% low at the money); at 0.001 the Attari integral, whose range used
// to cut the characteristic function off (0.339 for 0.131), agrees with it.
TEST_F(Hes1dFourier, ShortMaturitiesPriceRight) {
  const double r = std::log(1.1);
  set_model({100, r, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5});
  for (double K : {99.0, 100.0, 101.0}) {
    SCOPED_TRACE(K);
    set_option(K, 1e-8);
    double bs = 0, bs_delta = 0;
    kova_cf_call_bs(100, K, 1e-8, r, 0.0, 0.1, &bs, &bs_delta);
    EXPECT_NEAR(price(HES1D_STD_CF_CallHeston, &STD_CallEuro), bs, 1e-9);
    EXPECT_NEAR(price(HES1D_STD_CF_PutHeston, &STD_PutEuro), bs - 100.0 + K * std::exp(-r * 1e-8),
                1e-9);
    set_option(K, 1e-3);
    const double call = price(HES1D_STD_CF_CallHeston, &STD_CallEuro);
    EXPECT_NEAR(price(HES1D_STD_CF_AttariHeston, &STD_CallEuro), call, 1e-8);
    if (K == 100.0) {
      EXPECT_NEAR(call, 0.130925, 1e-6);
    }
  }
}

// The Heston price tends to the Black-Scholes price at the average variance
// as the volatility of variance goes to 0.
TEST_F(Hes1dFourier, SmallVolatilityOfVarianceGivesBlackScholes) {
  set_model({100, 0.05, 0.01, 0.04, 3.0, 0.04, 1e-4, 0.3});
  set_option(105, 0.5);
  const Run call = run(HES1D_STD_CF_CallHeston, &STD_CallEuro);
  double bs = 0, bs_delta = 0;
  kova_cf_call_bs(100, 105, 0.5, 0.05, 0.01, 0.2, &bs, &bs_delta);
  EXPECT_NEAR(call.price, bs, 1e-4);
  EXPECT_NEAR(call.delta, bs_delta, 1e-5);
}

// At the money with r = q the mean of ln(S_T/K) under each measure is close
// to 0: the integration range must not shrink with it.
TEST_F(Hes1dFourier, RangeStaysWideWhenTheLogMeanIsNearZero) {
  set_model({100, 0.0, 0.0, 0.0, 2.0, 0.0, 0.3, 0.0});
  model_value("Current Variance") = 1e-12;
  set_option(100, 1.0);
  // kappa theta = 0 and V0 ~ 0: the variance stays ~0 and the call is ~0.
  EXPECT_NEAR(price(HES1D_STD_CF_CallHeston, &STD_CallEuro), 0.0, 1e-3);
  set_model({100, 0.0, 0.0, 0.04, 2.0, 0.04, 0.3, -0.3});
  const double ref = price(HES1D_STD_CF_AttariHeston, &STD_CallEuro);
  EXPECT_NEAR(price(HES1D_STD_CF_CallHeston, &STD_CallEuro), ref, 1e-4);
  EXPECT_NEAR(price(HES1D_STD_CF_PutHeston, &STD_PutEuro), ref, 1e-4);  // r = q, K = S
}

TEST_F(Hes1dFourier, ZeroVolatilityOfVarianceIsRefusedWithAMessage) {
  model_value("Volatility of Variance") = 0.0;
  for (PricingMethod **m = HES1D_STD_methods; *m != nullptr; m++) {
    if (std::strncmp((*m)->Name, "AP_Zhang", 8) == 0) continue;  // no such guard
    // Runs at 0: its variance step then follows a deterministic recursion.
    if (std::strcmp((*m)->Name, "MC_JainOosterlee_Heston") == 0) continue;
    Option *opt = (*m)->ChkOpt(&STD_CallEuro, &HES1D_model) == 0 ? &STD_CallEuro : &STD_PutEuro;
    testing::internal::CaptureStdout();
    const Run r = run(**m, opt);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << (*m)->Name;
    EXPECT_NE(out.find("must not be 0"), std::string::npos) << (*m)->Name << ": " << out;
    EXPECT_EQ(r.price, -777) << (*m)->Name;
  }
  EXPECT_STRNE(quorvel_error_text(COMPUTATION_FAILED), "UNKNOWN ERROR");
}

TEST_F(Hes1dFourier, CosineRefusesZeroMeanReversion) {
  model_value("Mean Reversion") = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(HES1D_STD_AP_Cosine_Euro, &STD_PutEuro).status, COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Mean Reversion"), std::string::npos);
}

}  // namespace
