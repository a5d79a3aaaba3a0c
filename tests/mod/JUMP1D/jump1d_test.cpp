// The jump model for swing options: its records and place in the energy
// catalogue, the compatibility check, and the finite-difference swing put
// against the American put of the same solver, its exercise value and the
// model without jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"
#include "mod/JUMP1D/jump1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

extern Model *models_g[];
extern Pricing *pricings_g[];

namespace {

class Jump1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(JUMP1D_model, {STDg_family});
  }
  static double &model(const char *label) { return par_value<double>(JUMP1D_model, label); }
  static VAR *swing() { return STDg_Swing.OptionParams; }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, double h, int steps) {
    met.init = 0;
    met.Init(&met, &STDg_Swing);
    par_value<double>(met, "Space Discretization Step") = h;
    par_value<int>(met, "TimeStepNumber") = steps;
    const int status = met.Compute(swing(), JUMP1D_model.ModelParams, &met);
    met.init = 0;
    met.Init(&met, &STDg_Swing);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
};

TEST_F(Jump1d, RecordsAndCatalogue) {
  EXPECT_EQ(find_model(models_g, "JUMP1D"), &JUMP1D_model);
  EXPECT_EQ(find_pricing(pricings_g, "JUMP1D_STDg"), &JUMP1D_STDg_pricing);
  EXPECT_EQ(JUMP1D_model.nvar, JUMP1D_NVAR);
  EXPECT_STREQ(JUMP1D_model.ModelParams[JUMP1D_JUMP_SIZE].Vname, "Jump Size");
  EXPECT_EQ(find_method(JUMP1D_STDg_methods, "FD_Swing_Jump"), &JUMP1D_STDg_FD_ImpExpSwing);
  // Only the swing option (early exercise) is offered.
  for (Option **o = STDg_family; *o != nullptr; o++)
    EXPECT_EQ(JUMP1D_STDg_FD_ImpExpSwing.ChkOpt(*o, &JUMP1D_model) == 0,
              std::strcmp((*o)->Name, "Swing") == 0)
        << (*o)->Name;
  // A current date at maturity fails the compatibility check.
  EXPECT_EQ(JUMP1D_STDg_ChkMix(&STDg_Swing, &JUMP1D_model), 0);
  model("Current Date") = swing()[STDG_MATURITY].Vvalue.V_DOUBLE;
  testing::internal::CaptureStdout();
  EXPECT_EQ(JUMP1D_STDg_ChkMix(&STDg_Swing, &JUMP1D_model), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Current date greater than maturity!"),
            std::string::npos);
}

// One right is the American put of the same solver, grid and measure.
TEST_F(Jump1d, OneRightIsTheAmericanPut) {
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 1;
  const double h = 0.02;
  const int M = 40;
  const Run one = run(JUMP1D_STDg_FD_ImpExpSwing, h, M);
  ASSERT_EQ(one.status, 0);
  const double r = std::log(1.05);
  const Merton_measure m(0.1, 3.162277660168379e-8, 1.0, 0.3, h);
  PideFamilyGrid g;
  ASSERT_EQ(pide_standard_grid(h, r, 1.0, m.mean_rate, m.var_rate, &g), 0);
  double p = 0.0, d = 0.0;
  price2(m,
         {.american = true,
          .product = PideProduct::Put,
          .r = r,
          .S0 = 100.0,
          .K = 100.0,
          .Al = g.xl,
          .Ar = g.xr,
          .N = g.n,
          .T = 1.0,
          .M = M},
         p, d);
  EXPECT_NEAR(one.price, p, 2e-3 * p);
}

TEST_F(Jump1d, SwingValueBounds) {
  model("Spot") = 80.0;
  const Run two = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 40);
  ASSERT_EQ(two.status, 0);
  EXPECT_GE(two.price, 20.0);
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 1;
  const Run one = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 40);
  EXPECT_GT(two.price, one.price);
  EXPECT_LE(two.price, 2.0 * one.price + 1e-9);
  // A refraction period beyond maturity leaves a single exercise.
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 2;
  swing()[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE = 5.0;
  const Run late = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 40);
  ASSERT_EQ(late.status, 0);
  EXPECT_NEAR(late.price, one.price, 1e-9);
}

TEST_F(Jump1d, JumpSizeZeroRemovesTheJumps) {
  model("Jump Size") = 0.0;
  const Run zero = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 20);
  model("Lambda") = 0.0;
  const Run none = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 20);
  ASSERT_EQ(zero.status, 0);
  ASSERT_EQ(none.status, 0);
  EXPECT_NEAR(zero.price, none.price, 1e-9);
  // Jumps of a non-zero size change the value.
  model("Lambda") = 1.0;
  model("Jump Size") = 0.1;
  EXPECT_NE(run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 20).price, none.price);
}

}  // namespace

namespace {

class Jump1dMc : public Jump1d {
 protected:
  // Paths of each of the method's five runs, time steps and generator as
  // given; defaults restored.
  static double mc(long paths, int steps, int gen = 0) {
    PricingMethod &met = JUMP1D_STDg_MC_Mnif;
    met.init = 0;
    met.Init(&met, &STDg_Swing);
    par_value<long>(met, "N iterations") = 5 * paths;
    par_value<int>(met, "RandomGenerator") = gen;
    par_value<int>(met, "TimeStepNumber") = steps;
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(swing(), JUMP1D_model.ModelParams, &met);
    EXPECT_EQ(status, 0);
    const double p = met.Res[RES_PRICE].Vvalue.V_DOUBLE;
    met.init = 0;
    met.Init(&met, &STDg_Swing);
    return p;
  }
};

TEST_F(Jump1dMc, OfferedOnlyForTheSwing) {
  EXPECT_EQ(find_method(JUMP1D_STDg_methods, "MC_Swing_Jump"), &JUMP1D_STDg_MC_Mnif);

  for (Option **o = STDg_family; *o != nullptr; o++)
    EXPECT_EQ(JUMP1D_STDg_MC_Mnif.ChkOpt(*o, &JUMP1D_model) == 0,
              std::strcmp((*o)->Name, "Swing") == 0)
        << (*o)->Name;
}

// One right: a Bermudan put on the simulation dates, near the American put
// of the finite differences (the spread of the estimate at 400 paths is
// about 0.5); two rights: near the swing of the finite differences.
TEST_F(Jump1dMc, AgainstFiniteDifferences) {
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 1;
  const double fd1 = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 40).price;
  const double mc1 = mc(400, 10);
  EXPECT_NEAR(mc1, fd1, 1.2);
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 2;
  const double fd2 = run(JUMP1D_STDg_FD_ImpExpSwing, 0.02, 40).price;
  const double mc2 = mc(400, 10);
  EXPECT_NEAR(mc2, fd2, 2.0);
  EXPECT_GT(mc2, mc1);
}

TEST_F(Jump1dMc, EdgeCases) {
  // Deep in the money: never below the immediate exercise value.
  model("Spot") = 60.0;
  EXPECT_GE(mc(200, 6), 40.0);
  model("Spot") = 100.0;
  // A refraction beyond maturity leaves one right: as the single right on
  // the same paths, up to the control variate's different weight (j P),
  // which moves each of the five runs by a few tenths.
  swing()[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE = 3.0;
  const double late = mc(200, 6);
  swing()[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE = 0.1;
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 1;
  EXPECT_NEAR(late, mc(200, 6), 0.25);
  // A refraction shorter than one step still prices (one step apart).
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 2;
  swing()[STDG_REFRACTING_PERIOD].Vvalue.V_DOUBLE = 0.001;
  const double p = mc(200, 6);
  EXPECT_TRUE(std::isfinite(p));
  EXPECT_GT(p, 0.0);
  // No right, no value.
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 0;
  EXPECT_EQ(mc(200, 6), 0.0);
  // No volatility: refused.
  swing()[STDG_NB_OF_PUT_EXERCISE].Vvalue.V_INT = 2;
  model("Volatility") = 0.0;
  JUMP1D_STDg_MC_Mnif.Init(&JUMP1D_STDg_MC_Mnif, &STDg_Swing);
  EXPECT_EQ(JUMP1D_STDg_MC_Mnif.Compute(swing(), JUMP1D_model.ModelParams, &JUMP1D_STDg_MC_Mnif),
            UNTREATED_CASE);
}

}  // namespace

namespace {

// The reported error (the scatter of the independent runs the price
// averages) against the scatter of the price over six generators; fewer
// paths than two a run are refused.
TEST_F(Jump1d, SwingMonteCarloErrorMatchesTheScatterOverGenerators) {
  PricingMethod &met = JUMP1D_STDg_MC_Mnif;
  std::vector<double> prices;
  double error = 0.0;
  for (int g = 0; g < 6; g++) {
    met.init = 0;
    met.Init(&met, &STDg_Swing);
    set_pars(met, {{"N iterations", 300}, {"TimeStepNumber", 8}, {"RandomGenerator", g}});
    ASSERT_EQ(met.Compute(swing(), JUMP1D_model.ModelParams, &met), 0) << g;
    prices.push_back(res_value<double>(met, "Price"));
    ASSERT_GT(res_value<double>(met, "Error Price"), 0.0);
    error += res_value<double>(met, "Error Price") / 6;
  }
  double mean = 0, var = 0;
  for (double p : prices) mean += p / 6;
  for (double p : prices) var += (p - mean) * (p - mean) / 5;
  EXPECT_GT(std::sqrt(var), 0.35 * error);
  EXPECT_LT(std::sqrt(var), 2.2 * error);
  met.init = 0;
  met.Init(&met, &STDg_Swing);
  set_pars(met, {{"N iterations", 9}});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(met.Compute(swing(), JUMP1D_model.ModelParams, &met), UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  met.init = 0;
  met.Init(&met, &STDg_Swing);
}

}  // namespace
