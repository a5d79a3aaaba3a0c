// NIG discretely monitored Asian options by the Fourier-matrix recursion and
// the Fusai-Meucci quadrature: the two schemes against each other on the
// fixed-strike call, the floating-strike call against the fixed-strike put
// of the dual law, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

PricingMethod &fmm = NIG1D_PAD_AP_Asian_FMMNIG;
PricingMethod &fm = NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG;

class NigAsianFmm : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {PAD_family});
    reset_methods({&fmm, &fm}, &PAD_AsianCallFixedEuro);
  }
  void TearDown() override {
    for (PricingMethod *m : {&fmm, &fm}) m->init = 0;
  }
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static void sizes(PricingMethod &m, int dates, int points) {
    par_value<int>(m, "Nb.of Monitoring Dates") = dates;
    par_value<int>(m, "Nb.of Integration Points ") = points;
  }
  struct Run {
    int status;
    double price, delta;
    std::string screen;
  };
  static Run run(PricingMethod &m, Option *opt) {
    res_value<double>(m, "Price") = -777;
    res_value<double>(m, "Delta") = -777;
    testing::internal::CaptureStdout();
    const int status = m.Compute(opt->OptionParams, NIG1D_model.ModelParams, &m);
    const std::string screen = testing::internal::GetCapturedStdout();
    return {status, res_value<double>(m, "Price"), res_value<double>(m, "Delta"), screen};
  }
};

TEST_F(NigAsianFmm, OfferedWithTheirDefaultsAndOptions) {
  EXPECT_EQ(find_method(NIG1D_PAD_methods, "AP_Asian_FMM_NIG"), &fmm);
  EXPECT_EQ(find_method(NIG1D_PAD_methods, "AP_FixedAsian_FusaiMeucci_NIG"), &fm);
  for (PricingMethod *m : {&fmm, &fm}) {
    EXPECT_EQ(labels(par_entries(*m)),
              (std::vector<std::string>{"Nb.of Monitoring Dates", "Nb.of Integration Points "}));
    EXPECT_EQ(par_value<int>(m, "Nb.of Monitoring Dates"), 52);
    EXPECT_EQ(par_value<int>(m, "Nb.of Integration Points "), 5000);
  }
  EXPECT_EQ(fmm.ChkOpt(&PAD_AsianPutFloatingEuro, &NIG1D_model), 0);
  EXPECT_EQ(fm.ChkOpt(&PAD_AsianPutFloatingEuro, &NIG1D_model), 1);
  EXPECT_EQ(fm.ChkOpt(&PAD_AsianPutFixedEuro, &NIG1D_model), 0);
}

// The options average continuously: on their default dates the methods
// price within 1% of the continuous averages (a simulation of the model,
// 1.997451 for the fixed put, 2.100847 for the floating put), where twelve
// dates were 3% low (fewer points keep the recursion quick; the quadrature
// needs its default points at 52 dates).
TEST_F(NigAsianFmm, DefaultsPriceTheContinuousAverage) {
  const struct {
    PricingMethod *m;
    Option *o;
    double continuous;
  } cases[] = {{&fmm, &PAD_AsianPutFixedEuro, 1.997451},
               {&fm, &PAD_AsianPutFixedEuro, 1.997451},
               {&fmm, &PAD_AsianPutFloatingEuro, 2.100847}};
  for (const auto &c : cases) {
    if (c.m == &fmm) sizes(*c.m, par_value<int>(*c.m, "Nb.of Monitoring Dates"), 1500);
    const Run r = run(*c.m, c.o);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NEAR(r.price, c.continuous, 0.01 * c.continuous)
        << c.m->Name << " " << c.o->Name << " dates "
        << par_value<int>(*c.m, "Nb.of Monitoring Dates");
  }
}

// The model's defaults, twelve dates over a year. At the methods' 3000
// points the two give 6.41807 and 6.41745 at the money (6.41765 and
// 6.41751 at 6000); at the 1500 used here the recursion is some 3e-3 high.
TEST_F(NigAsianFmm, FixedCallAgreesWithTheQuadratureScheme) {
  sizes(fmm, 12, 1500);
  sizes(fm, 12, 1500);
  for (double K : {95.0, 105.0}) {
    strike(&PAD_AsianCallFixedEuro) = K;
    const Run a = run(fmm, &PAD_AsianCallFixedEuro), b = run(fm, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(a.status, 0) << a.screen;
    ASSERT_EQ(b.status, 0) << b.screen;
    EXPECT_NEAR(a.price, b.price, 4e-3) << K;
    EXPECT_NEAR(a.delta, b.delta, 1e-2) << K;
  }
}

// Under the share measure with time reversed, S_i/S_n is a price of the NIG
// law (alpha, -beta - 1, delta) growing at q - r: the floating-strike call
// equals the fixed-strike put of strike S0 under that law with the rates
// exchanged. At 8000 points and twelve dates the recursion gives 6.64525,
// the quadrature's dual put 6.64526.
// With 50 dates a period's density (scale delta/50) is narrower than the
// spacing of the nodes: the recursion then weighs each node by the kernel's
// mass on either side of it, where point values of the density lost that
// mass (the floating call came out 6.64 against 6.70, the put 2.031 against
// 2.084 at the defaults' 3000 points).
TEST_F(NigAsianFmm, FloatingCallIsTheFixedPutOfTheDualLaw) {
  const NigAsianLaw law = nig1d_pad_law(nig1d_model_inputs(NIG1D_model.ModelParams));
  const double beta = -law.beta - 1, g = law.alpha * law.alpha - beta * beta;
  const double s2 = law.delta / std::sqrt(g);
  for (int dates : {12, 50}) {
    SetUp();
    sizes(fmm, dates, 1500);
    // The quadrature needs 3000 points at 50 dates (6.69091 at 1500, 6.69949
    // at 3000, 6.69958 at 6000).
    sizes(fm, dates, dates > 12 ? 3000 : 1500);
    const Run floating = run(fmm, &PAD_AsianCallFloatingEuro);
    ASSERT_EQ(floating.status, 0) << floating.screen;
    EXPECT_NEAR(floating.delta, floating.price / model("Spot"), 1e-12);
    model("Sigma") = std::sqrt(s2);
    model("Kappa") = 1 / (law.delta * std::sqrt(g));
    model("Theta") = beta * s2;
    std::swap(model("Annual Interest Rate"), model("Annual Dividend Rate"));
    strike(&PAD_AsianPutFixedEuro) = model("Spot");
    const Run dual = run(fm, &PAD_AsianPutFixedEuro);
    ASSERT_EQ(dual.status, 0) << dual.screen;
    EXPECT_NEAR(floating.price, dual.price, 6e-3) << dates;
    TearDown();
  }
}

TEST_F(NigAsianFmm, RefusalsNameTheirCauseAndLeaveTheResults) {
  sizes(fmm, 4, 100);
  sizes(fm, 4, 100);
  path_par(&PAD_AsianPutFixedEuro, "StartingDate") = 0.5;
  for (PricingMethod *m : {&fmm, &fm}) {
    const Run r = run(*m, &PAD_AsianPutFixedEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_EQ(r.screen, "T_0 < t_0, untreated case\n\n\n");
    EXPECT_EQ(r.price, -777);
  }
  path_par(&PAD_AsianPutFixedEuro, "StartingDate") = 0.0;
  // No exponential moment of order 1: the price has no finite mean.
  model("Theta") = 4.0;
  for (PricingMethod *m : {&fmm, &fm}) {
    const Run r = run(*m, &PAD_AsianPutFixedEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_FALSE(r.screen.empty());
    EXPECT_EQ(r.price, -777);
  }
}

}  // namespace
