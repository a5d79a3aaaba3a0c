// NIG explicit-implicit PIDE methods: European prices against the Fourier
// (Carr-Madan) price, both treatments of the jump drift, the American
// premium, knock-outs against the vanilla price when the barrier is out of
// reach, the barrier-aligned grid and the refused laws.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/record_builder.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/nig1d.h"
#include "mod/jump_pide/pide_measures.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Nig1dFd : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {STD_family, LIM_family});
  }
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  using Run = MethodRun;
  // Runs the method at its defaults, or on the grid of the space step and
  // time steps given with the jump drift's treatment key ("Explicit Part").
  static Run run(PricingMethod &met, Option *opt) { return run_named(met, opt, NIG1D_model); }
  static Run run(PricingMethod &met, Option *opt, double step, double steps, double key) {
    return run_named(
        met, opt, NIG1D_model,
        {{"Space Discretization Step", step}, {"TimeStepNumber", steps}, {"Explicit Part", key}});
  }
};

// Reduced grid: step 0.002 and 200 time steps.
constexpr double kStep = 0.002;
constexpr int kSteps = 200;

TEST_F(Nig1dFd, RecordsOffered) {
  for (const char *name : {"AP_FastWHBar_Nig", "FD_ImpExpDownOut", "FD_ImpExpUpOut"})
    EXPECT_NE(find_method(NIG1D_LIM_methods, name), nullptr) << name;

  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  const Offer offers[] = {{&NIG1D_STD_FD_ImpExp, &STD_CallEuro, true},
                          {&NIG1D_STD_FD_ImpExp, &STD_PutAmer, true},
                          {&NIG1D_STD_FD_ImpExp, &STD_DigitEuro, false},
                          {&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true},
                          {&NIG1D_LIM_FD_ImpExpDownOut, &LIM_PutUpOutEuro, false},
                          {&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownInEuro, false},
                          {&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutAmer, false},
                          {&NIG1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, true},
                          {&NIG1D_LIM_FD_ImpExpUpOut, &LIM_ParisianPutUpOutEuro, false}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &NIG1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
  NIG1D_STD_FD_ImpExp.init = 0;
  NIG1D_STD_FD_ImpExp.Init(&NIG1D_STD_FD_ImpExp, &STD_PutEuro);
  EXPECT_STREQ(NIG1D_STD_FD_ImpExp.HelpDocName, "FD_ImpExp_Nig");
  EXPECT_EQ(par_value<int>(NIG1D_STD_FD_ImpExp, "TimeStepNumber"), 400);
  EXPECT_EQ(par_value<int>(NIG1D_STD_FD_ImpExp, "Explicit Part"), 1);
}

// European calls and puts of both jump-drift treatments against the
// Fourier price, within the scheme's discretisation error (the small jumps
// below about sqrt(h) are replaced by a diffusion; at the default grid, h
// 0.001 and 400 steps, the put at the model defaults is 3.2550 decentred
// and 3.2417 centred against 3.2392). The American put is worth more than
// the European one.
TEST_F(Nig1dFd, EuropeanAgreesWithTheFourierPrice) {
  model("Annual Dividend Rate") = 1.0;
  for (Option *opt : {&STD_PutEuro, &STD_CallEuro}) {
    const Run ref = run(NIG1D_STD_AP_CarrNIG, opt);
    ASSERT_EQ(ref.status, 0);
    for (int key : {1, 2}) {
      const Run fd = run(NIG1D_STD_FD_ImpExp, opt, kStep, kSteps / 2, key);
      ASSERT_EQ(fd.status, 0);
      EXPECT_NEAR(fd.price, ref.price, key == 1 ? 0.035 : 0.015) << opt->Name << " key " << key;
    }
  }
}

TEST_F(Nig1dFd, AmericanPutPremium) {
  const Run euro = run(NIG1D_STD_FD_ImpExp, &STD_PutEuro, kStep, kSteps, 1);
  const Run amer = run(NIG1D_STD_FD_ImpExp, &STD_PutAmer, kStep, kSteps, 1);
  ASSERT_EQ(amer.status, 0);
  EXPECT_GT(amer.price, euro.price + 1e-3);
  EXPECT_LT(amer.delta, 0.0);
}

// Knock-outs whose barrier the law cannot reach price as the vanilla
// option (its Fourier price), with the centred jump drift, within the
// scheme's error at this step (the one-sided drift errs by about 0.05 here);
// a barrier 10 % from the spot lowers the price.
TEST_F(Nig1dFd, KnockOutsTendToTheVanillaPrice) {
  struct Case {
    PricingMethod *met;
    Option *opt, *vanilla;
    double far, near;
  };
  const Case cases[] = {
      {&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, &STD_CallEuro, 20.0, 90.0},
      {&NIG1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, &STD_PutEuro, 400.0, 110.0}};
  for (const Case &c : cases) {
    rebate(c.opt) = 0.0;
    lim_strike(c.opt) = 100.0;
    const Run ref = run(NIG1D_STD_AP_CarrNIG, c.vanilla);
    ASSERT_EQ(ref.status, 0);
    const double vanilla = ref.price;
    limit(c.opt) = c.far;
    const Run far = run(*c.met, c.opt, kStep, kSteps, 2);
    ASSERT_EQ(far.status, 0) << c.met->Name;
    EXPECT_NEAR(far.price, vanilla, 0.015) << c.met->Name;
    limit(c.opt) = c.near;
    const Run near = run(*c.met, c.opt, kStep, kSteps, 1);
    ASSERT_EQ(near.status, 0) << c.met->Name;
    EXPECT_GT(near.price, 0.0) << c.met->Name;
    EXPECT_LT(near.price, vanilla - 0.05) << c.met->Name;
  }
}

// Down-and-out puts with the rebate 10 paid on the hit against the fast
// Wiener-Hopf price on a fine grid (space step 0.00025, 4000 time steps),
// at the model defaults (barrier 90, one year) and at a second set; a
// Monte Carlo of the NIG increments monitored on 1000 dates gives 3.0772
// and 2.4328, each +- 0.014. Both jump-drift treatments, the one-sided one
// at the default step 0.0005. A diffusion standing for the small jumps up
// to about sqrt(h) priced these about one per cent high.
TEST_F(Nig1dFd, DownOutPutConvergesToTheWienerHopfPrice) {
  struct Case {
    double sigma, theta, kappa, maturity, barrier, reference;
    double step;
    int steps, key;
  };
  const Case cases[] = {{0.12, -0.33, 0.16, 1.0, 90.0, 3.080414, 0.0005, 400, 1},
                        {0.12, -0.33, 0.16, 1.0, 90.0, 3.080414, 0.001, 200, 2},
                        {0.2, -0.1, 0.3, 0.5, 85.0, 2.432939, 0.001, 200, 2}};
  for (const Case &c : cases) {
    model("Sigma") = c.sigma;
    model("Theta") = c.theta;
    model("Kappa") = c.kappa;
    LIM_PutDownOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE = c.maturity;
    limit(&LIM_PutDownOutEuro) = c.barrier;
    rebate(&LIM_PutDownOutEuro) = 10.0;
    lim_strike(&LIM_PutDownOutEuro) = 100.0;
    const Run fd = run(NIG1D_LIM_FD_ImpExpDownOut, &LIM_PutDownOutEuro, c.step, c.steps, c.key);
    ASSERT_EQ(fd.status, 0);
    EXPECT_NEAR(fd.price, c.reference, 0.005 * c.reference)
        << "barrier " << c.barrier << " step " << c.step << " key " << c.key;
  }
}

// A down barrier at 90 with step 0.001: the grid starts exactly one
// adjusted step above the barrier.
TEST_F(Nig1dFd, DownBarrierGridStartsOneStepAboveTheBarrier) {
  const double xb = std::log(0.9);
  double h = 0.0;
  ASSERT_EQ(pide_barrier_step(xb, 0.001, &h), 0);
  EXPECT_NEAR(h, -xb / std::ceil(-xb / 0.001), 1e-15);
  PideFamilyRequest req;
  req.barrier_kind = PideBarrier::DownOut;
  req.product = PideProduct::Call;
  req.r = std::log(1.1);
  req.S0 = req.K = 100.0;
  req.limit = 90.0;
  req.T = 0.25;
  req.h0 = 0.001;
  req.steps = 10;
  double price = 0, delta = 0;
  PideFamilyGrid g;
  ASSERT_EQ(pide_family_price(req, nig_measure_factory(-0.33, 0.12, 0.16), &price, &delta, &g), 0);
  EXPECT_NEAR(g.h, h, 1e-15);
  EXPECT_NEAR(g.xl, xb + h, 1e-12);
}

// No exponential moment (1 - 2 kappa theta - kappa sigma^2 <= 0) or a zero
// space step: an error index and the results untouched.
TEST_F(Nig1dFd, RefusedInputs) {
  struct Case {
    const char *what;
    double kappa, step;
  };
  const Case cases[] = {{"no exponential moment", 5.0, kStep}, {"zero step", 0.16, 0.0}};
  for (const Case &c : cases) {
    model("Kappa") = c.kappa;
    model("Theta") = c.kappa == 5.0 ? 0.2 : -0.33;
    for (auto [met, opt] : {std::pair{&NIG1D_STD_FD_ImpExp, &STD_PutEuro},
                            std::pair{&NIG1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro}}) {
      const Run r = run(*met, opt, c.step, kSteps, 1);
      EXPECT_NE(r.status, 0) << c.what << " " << met->Name;
      EXPECT_EQ(r.price, -777) << c.what << " " << met->Name;
    }
  }
}

}  // namespace
