// Bates Monte Carlo with a polynomial control variate: the exact
// expectations from the generator's exponential against the closed-form
// mean of the log-spot, and the prices against the closed form within
// their reported errors.
#include <vector>

#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

class Merhes1dPoly : public Merhes1dHarness {};

// Both passes use one law and differ only in lambda, so the run at 0 checks the diffusion part
// alone and the run at 0.7 adds the jump terms.
TEST_F(Merhes1dPoly, DegreeOneGivesTheMeanOfTheLogSpot) {
  for (const double lambda : {0.0, 0.7}) {
    const Params p{100.0, 0.05, 0.02, 0.09, 1.5, 0.04, 0.5, -0.6, lambda, -0.1, 0.03};
    set_model(p);
    const Merhes1dModelInputs m = merhes1d_model_inputs(MERHES1D_model.ModelParams);
    const double T = 2.0;
    std::vector<double> e;
    // Each inner list holds coefficients from the constant term up: {0, 1} is the log-spot itself
    // and {3} a constant, whose expectation must come back as 3.
    ASSERT_EQ(merhes_poly_expectations(m, T, 1, {{0.0, 1.0}, {3.0}}, &e), 0);
    const double kbar = std::exp(-0.1 + 0.015) - 1.0;
    // Integral of the expected variance over [0, T]: 0.08 + 0.05 * (1 - e^-3) / 1.5 = 0.1117. Half
    // of it is subtracted from the log-spot's drift, giving a mean of about 4.6093 without jumps.
    const double intV = 0.04 * T + 0.05 * (1.0 - std::exp(-1.5 * T)) / 1.5;
    EXPECT_NEAR(e[0],
                std::log(100.0) + (0.05 - 0.02 - lambda * kbar + lambda * -0.1) * T - intV / 2.0,
                1e-10);
    EXPECT_NEAR(e[1], 3.0, 1e-12);
  }
}

TEST_F(Merhes1dPoly, PricesWithinThreeErrorsOfTheClosedForm) {
  const Params p{100.0, 0.05, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5, 0.3, -0.1, 0.02};
  set_model(p);
  PricingMethod &met = MERHES1D_STD_MC_Polynomial;
  set_pars(met, {{"N iterations", 20000}, {"M TimeStepNumber", 50}});
  for (const int degree : {1, 4}) {
    par_value<int>(met, "Polynomial Degree") = degree;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      SCOPED_TRACE(testing::Message() << o->Name << " degree " << degree);
      set_option(95.0, 1.0);
      double ref, dref;
      // The payoff carries the strike just set, but the maturity 1.0 is passed to the closed form
      // by hand and must match set_option.
      NumFunc_1 *payoff = o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
      (o == &STD_CallEuro ? CFCallMertonHeston : CFPutMertonHeston)(
          payoff, inputs(p), 1.0, &ref, &dref);
      const Run r = run(met, o);
      ASSERT_EQ(r.status, 0);
      std::printf("%s degree %d: %.4f +- %.4f (closed form %.4f), delta %.4f +- %.4f (%.4f)\n",
                  o->Name, degree, r.price(), r.err(), ref, r.delta(), r.value("Error Delta"),
                  dref);
      // The fixed 0.02 keeps the bound from collapsing when the control variate makes the reported
      // error very small.
      EXPECT_NEAR(r.price(), ref, 3.0 * r.err() + 0.02);
      EXPECT_NEAR(r.delta(), dref, 3.0 * r.value("Error Delta") + 0.005);
    }
  }
}

TEST_F(Merhes1dPoly, RefusesADegreeBelowOne) {
  PricingMethod &met = MERHES1D_STD_MC_Polynomial;
  par_value<int>(met, "Polynomial Degree") = 0;
  EXPECT_EQ(run_quiet(met, &STD_CallEuro).status, UNTREATED_CASE);
}

}  // namespace
