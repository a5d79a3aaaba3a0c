// Strikes and caps on the lattices and grids of BS1D_STD: the American call
// spread and digital, exercised where the spot first reaches their cap,
// against the up-and-out call paid the cap at the hit (closed form); the
// European digital against its closed form at every step count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dNodes : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    LIM_CallUpOutEuro.init = 0;
    LIM_CallUpOutEuro.Init(&LIM_CallUpOutEuro, &BS1D_model);
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  // The strike and the second parameter (upper strike or rebate) of the
  // option's payoff.
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &second(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[PAYOFF_SECOND].Vvalue.V_DOUBLE;
  }
  // The method at its defaults, with the integer parameter `par` set to
  // `steps` when given; the price, or NaN on a refusal.
  static double price(PricingMethod &met, Option *opt, const char *par = nullptr, int steps = 0) {
    met.init = 0;
    met.Init(&met, opt);
    if (par != nullptr) par_value<int>(met, par) = steps;
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    EXPECT_EQ(status, 0) << met.Name << " on " << opt->Name;
    return status == 0 ? res_value<double>(met, "Price") : std::nan("");
  }
  // The up-and-out call with the limit `cap`, the strike K and the rebate
  // R paid at the hit, by its closed form.
  static double capped_call(double cap, double K, double R) {
    VAR *o = LIM_CallUpOutEuro.OptionParams;
    o[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = cap;
    o[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    o[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = R;
    return price(BS1D_LIM_CF_CallUpOut, &LIM_CallUpOutEuro);
  }
};

// The lattice and grid methods that price American options at their
// default sizes.
const std::vector<PricingMethod *> kAmerican = {&BS1D_STD_TR_CoxRossRubinstein,
                                                &BS1D_STD_TR_ExtendedCRR,
                                                &BS1D_STD_TR_HullWhite,
                                                &BS1D_STD_TR_Euler,
                                                &BS1D_STD_TR_ThirdMoment,
                                                &BS1D_STD_TR_LnThirdMoment,
                                                &BS1D_STD_TR_KamradRitchken,
                                                &BS1D_STD_TR_FiglewskiGao,
                                                &BS1D_STD_FD_Explicit,
                                                &BS1D_STD_FD_Gauss,
                                                &BS1D_STD_FD_Psor,
                                                &BS1D_STD_FD_Cryer,
                                                &BS1D_STD_FD_Galerkin_Discontinous,
                                                &BS1D_STD_FD_Howard_amer1,
                                                &BS1D_STD_FD_FMGH};

// Without dividends the American call spread is exercised when the spot
// first reaches its upper strike, the American digital when it reaches its
// strike: both are up-and-out calls paying their cap at the hit. With no
// node on the cap the lattices and grids exercised at the next node above,
// 1.5% to 4.5% low at their defaults on the default spread, 2% to 8% on a
// digital with its strike above the spot.
TEST_F(Bs1dNodes, AmericanCapsMeetTheCappedCall) {
  struct Case {
    double spot, sigma, K1, K2;
  };
  for (const Case c :
       {Case{100, 0.2, 100, 110}, Case{100, 0.3, 95, 115}, Case{104, 0.25, 90, 107}}) {
    model("Spot") = c.spot;
    model("Volatility") = c.sigma;
    strike(&STD_CallSpreadAmer) = c.K1;
    second(&STD_CallSpreadAmer) = c.K2;
    strike(&STD_DigitAmer) = c.K2;
    second(&STD_DigitAmer) = 10;
    const double spread = capped_call(c.K2, c.K1, c.K2 - c.K1);
    const double digital = capped_call(c.K2, 1e9, 10);
    for (PricingMethod *m : kAmerican) {
      SCOPED_TRACE(testing::Message() << m->Name << " spot " << c.spot << " cap " << c.K2);
      EXPECT_NEAR(price(*m, &STD_CallSpreadAmer), spread, 5e-3 * spread);
      EXPECT_NEAR(price(*m, &STD_DigitAmer), digital, 1e-2 * digital);
    }
    EXPECT_NEAR(price(BS1D_STD_TR_ChangPalmer, &STD_DigitAmer), digital, 1e-2 * digital);
  }
}

// A spot within half a grid spacing of the cap: the grid takes the cap on
// its centre node and reads the spot between nodes; a spot at or above the
// cap is exercised at once.
TEST_F(Bs1dNodes, SpotNextToTheCap) {
  for (double spot : {109.8, 110.0, 112.0}) {
    model("Spot") = spot;
    const double ref = spot >= 110 ? 10.0 : capped_call(110, 100, 10);
    for (PricingMethod *m : kAmerican)
      EXPECT_NEAR(price(*m, &STD_CallSpreadAmer), ref, 2e-3 * ref) << m->Name << " " << spot;
  }
}

// The European digital at its strike: a terminal node on the strike was
// paid the full rebate over a cell that straddles it (5.7% high at an even
// step count, right at an odd one). The nodes hold the payoff averaged over
// their cells, so every step count is right and neighbours agree.
TEST_F(Bs1dNodes, DigitalFreeOfTheOddEvenArtefact) {
  for (double K : {100.0, 103.7}) {
    strike(&STD_DigitEuro) = K;
    const double cf = price(BS1D_STD_CF_Digit, &STD_DigitEuro);
    for (PricingMethod *m :
         {&BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_ExtendedCRR, &BS1D_STD_TR_HullWhite,
          &BS1D_STD_TR_Euler, &BS1D_STD_TR_ThirdMoment, &BS1D_STD_TR_LnThirdMoment,
          &BS1D_STD_TR_KamradRitchken, &BS1D_STD_TR_FiglewskiGao}) {
      double previous = 0;
      for (int n = 100; n <= 105; n++) {
        const double p = price(*m, &STD_DigitEuro, "StepNumber", n);
        EXPECT_NEAR(p, cf, 3e-3) << m->Name << " K " << K << " N " << n;
        if (n > 100) {
          EXPECT_NEAR(p, previous, 2e-3) << m->Name << " K " << K << " N " << n;
        }
        previous = p;
      }
    }
    // The discrete-hedging lattices price the digital on the same tree (no
    // rebalancing searched: the price is that of the lattice).
    for (PricingMethod *m : {&BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1}) {
      for (int n : {100, 101}) {
        m->init = 0;
        m->Init(m, &STD_DigitEuro);
        par_value<int>(m, "StepNumber") = n;
        par_value<int>(m, "HedgeNumber") = 0;
        ASSERT_EQ(m->Compute(STD_DigitEuro.OptionParams, BS1D_model.ModelParams, m), 0);
        EXPECT_NEAR(res_value<double>(m, "OptimalPrice"), cf, 3e-3) << m->Name << " " << n;
      }
    }
    // The grids at their defaults (the strike on the centre node, or not).
    for (PricingMethod *m : {&BS1D_STD_FD_Explicit, &BS1D_STD_FD_Gauss, &BS1D_STD_FD_Sor,
                             &BS1D_STD_FD_Galerkin_Discontinous, &BS1D_STD_FD_Multigrid_Euro})
      EXPECT_NEAR(price(*m, &STD_DigitEuro), cf, 2e-3) << m->Name << " K " << K;
  }
}

// An American digital struck at the spot pays its rebate at once: every
// lattice gives the rebate itself, at any step count (the extended tree's
// root node, the spot up to the rounding of its level's powers, once paid
// nothing there at even counts: 9.59955 at 50 steps).
TEST_F(Bs1dNodes, AmericanDigitalAtTheSpotPaysAtOnce) {
  strike(&STD_DigitAmer) = model("Spot");
  const double rebate = second(&STD_DigitAmer);
  for (PricingMethod *m :
       {&BS1D_STD_TR_CoxRossRubinstein, &BS1D_STD_TR_ExtendedCRR, &BS1D_STD_TR_HullWhite,
        &BS1D_STD_TR_Euler, &BS1D_STD_TR_ThirdMoment, &BS1D_STD_TR_LnThirdMoment,
        &BS1D_STD_TR_KamradRitchken, &BS1D_STD_TR_FiglewskiGao})
    for (int n : {50, 51, 52, 53})
      EXPECT_NEAR(price(*m, &STD_DigitAmer, "StepNumber", n), rebate, 1e-9)
          << m->Name << " N " << n;
}

}  // namespace
