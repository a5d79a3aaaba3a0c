/*
 * Tests the one-asset Black-Scholes finite-difference methods on European and American options.
 * The fixture's run helper loads a method's defaults, applies the given parameter changes, marks
 * the results with -777 and calls Compute, so a refused run can be told from a priced one. Prices
 * are then compared with closed forms, a 2000-step binomial tree or another scheme on a matching
 * grid, and further tests push sizes and inputs past their range and read the refusal from the
 * captured output. Model, options and methods are global objects, so a change made by a test stays
 * in force until it is overwritten or SetUp runs again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dFdTest : public testing::Test {
 protected:
  // Runs before each test. Tests write the spot, volatility, dividend or date into the model and
  // one changes an option's maturity, so both the model and the option family are handed to the
  // reset.
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
  }
  // Returns a reference, so the same helper both reads a model value and sets it.
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  // A status of 0 means the method priced; on a refusal the two values keep the marker that run
  // wrote.
  struct Run {
    int status;
    double price, delta;
  };
  // Runs a method with its defaults, then the given parameter changes.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> sets = {}) {
    // Method objects keep the parameters of their previous run. Clearing the flag before Init
    // makes it load the defaults again, so changes do not leak from one run to the next.
    met.init = 0;
    met.Init(&met, opt);
    // Has to follow Init, which would otherwise put the defaults back over these changes.
    set_pars(met, sets);
    // No option here can be worth -777, so finding it after Compute shows that the method wrote no
    // price.
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
  // Strike 100 and maturity 1 are fixed in the calls, while the spot, rates and volatility come
  // from the model. The result is a valid reference only while the option keeps that strike and
  // maturity.
  static double closed_form(bool call) {
    double p = 0, d = 0;
    // Turns the annual percentage into a continuous rate: 10 gives ln(1.1), about 0.0953.
    const double r = std::log(1.0 + model_value("Annual Interest Rate") / 100.0);
    const double q = std::log(1.0 + model_value("Annual Dividend Rate") / 100.0);
    if (call)
      kova_cf_call_bs(model_value("Spot"), 100.0, 1.0, r, q, model_value("Volatility"), &p, &d);
    else
      kova_cf_put_bs(model_value("Spot"), 100.0, 1.0, r, q, model_value("Volatility"), &p, &d);
    return p;
  }
  // Prices with whatever the model holds at the time of the call, so the spot must be set to the
  // wanted value first.
  static double crr_american_put() {
    return run(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, {{"StepNumber", 2000}}).price;
  }
};

TEST_F(Bs1dFdTest, RecordsAreOffered) {
  for (const char *name :
       {"CF_Digit", "FD_BrennanSchwartz", "FD_Explicit", "FD_Gauss", "FD_Psor", "FD_Cryer"})
    EXPECT_NE(find_method(BS1D_STD_methods, name), nullptr) << name;
  // The vectors are compared element by element, so the order of the parameters is pinned along
  // with their names.
  EXPECT_EQ(labels(par_entries(BS1D_STD_FD_Gauss)),
            (std::vector<std::string>{"SpaceStepNumber", "TimeStepNumber", "Theta",
                                      "Boundary Condition"}));
  // Compares addresses: the parameter must point at the shared BoundaryCondition enumeration
  // itself, not at an equal copy.
  EXPECT_EQ(par_of(BS1D_STD_FD_Gauss, "Boundary Condition").Venum, &BoundaryCondition);
  EXPECT_STREQ(BoundaryCondition.label, "BoundaryCondition");
  // Index 1 is the value that the convergence test passes as its boundary condition.
  EXPECT_STREQ(BoundaryCondition.members[1].label, "Neumann");
}

TEST_F(Bs1dFdTest, OptionChecks) {
  for (Option **o = STD_family; *o != nullptr; o++) {
    const std::string n = (*o)->Name;
    // Exercise value 1 marks an American option; the checks below split the family on it.
    const bool amer = (*o)->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1;
    EXPECT_EQ(BS1D_STD_FD_Gauss.ChkOpt(*o, &BS1D_model), 0);
    EXPECT_EQ(BS1D_STD_FD_Explicit.ChkOpt(*o, &BS1D_model), 0);
    EXPECT_EQ(BS1D_STD_FD_BrennanSchwartz.ChkOpt(*o, &BS1D_model) == 0,
              n == "CallAmer" || n == "PutAmer")
        << n;
    // The projected solver and the plain one divide the family between them: Psor takes the
    // American options, Sor the others.
    EXPECT_EQ(BS1D_STD_FD_Psor.ChkOpt(*o, &BS1D_model) == 0, amer) << n;
    EXPECT_EQ(BS1D_STD_FD_Sor.ChkOpt(*o, &BS1D_model) == 0, !amer) << n;
    EXPECT_EQ(BS1D_STD_FD_Cryer.ChkOpt(*o, &BS1D_model) == 0, amer) << n;
    EXPECT_EQ(BS1D_STD_FD_Howard_amer1.ChkOpt(*o, &BS1D_model) == 0, amer) << n;
    EXPECT_EQ(BS1D_STD_FD_FMGH.ChkOpt(*o, &BS1D_model) == 0, amer) << n;
    EXPECT_EQ(BS1D_STD_FD_Multigrid_Euro.ChkOpt(*o, &BS1D_model) == 0, !amer) << n;
    EXPECT_EQ(BS1D_STD_FD_FixedPoint.ChkOpt(*o, &BS1D_model) == 0,
              n == "CallAmer" || n == "PutAmer")
        << n;
  }
}

// Crank-Nicolson: the error against the closed form falls about fourfold
// when both grids double.
TEST_F(Bs1dFdTest, GaussCrankNicolsonConvergesAtSecondOrder) {
  for (bool call : {false, true}) {
    Option *opt = call ? &STD_CallEuro : &STD_PutEuro;
    const double exact = closed_form(call);
    double prev = 0;
    for (int n : {50, 100, 200, 400}) {
      // Both boundary conditions are priced on every grid, but the convergence ratio is followed
      // for condition 1 only.
      for (int bc : {0, 1}) {
        const Run r =
            run(BS1D_STD_FD_Gauss, opt,
                {{"SpaceStepNumber", n}, {"TimeStepNumber", n}, {"Boundary Condition", bc}});
        ASSERT_EQ(r.status, 0);
        const double err = std::fabs(r.price - exact);
        if (bc == 1) {
          // The coarsest grid has no earlier error to divide. From 100 on, the ratio must lie
          // between 3 and 5.5, a window around the 4 that second order gives when both steps are
          // halved.
          if (n > 50) {
            EXPECT_GT(prev / err, 3.0) << call << " " << n;
            EXPECT_LT(prev / err, 5.5) << call << " " << n;
          }
          // Updated only for condition 1, so that each ratio compares errors under the same
          // boundary treatment.
          prev = err;
        }
        // On the finest grid both boundary conditions must be close to the closed form, not only
        // the one whose ratio is tracked.
        if (n == 400) {
          EXPECT_LT(err, 2e-3);
        }
      }
    }
  }
  // Fully implicit still converges, at first order.
  const Run r = run(BS1D_STD_FD_Gauss, &STD_PutEuro,
                    {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Theta", 1.0}});
  EXPECT_NEAR(r.price, closed_form(false), 1e-2);
}

TEST_F(Bs1dFdTest, EuropeanDeltaMatchesClosedForm) {
  double p, d;
  // These figures repeat the model's defaults by hand: spot 100, 10 percent interest, no dividend,
  // volatility 0.2. Changing a default means changing them here too.
  kova_cf_put_bs(100, 100, 1, std::log(1.1), 0, 0.2, &p, &d);
  const Run r =
      run(BS1D_STD_FD_Gauss, &STD_PutEuro, {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}});
  EXPECT_NEAR(r.delta, d, 1e-3);
  // The tight Epsilon keeps the iteration error far below the 1e-3 allowed, so what is measured is
  // the error of the grid.
  const Run s = run(BS1D_STD_FD_Sor, &STD_PutEuro,
                    {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Epsilon", 1e-12}});
  EXPECT_NEAR(s.delta, d, 1e-3);
  // For the explicit scheme TimeStepNumber counts the grid's intervals, and the number of time
  // steps follows from stability, so one count is enough.
  const Run e = run(BS1D_STD_FD_Explicit, &STD_PutEuro, {{"TimeStepNumber", 200}});
  EXPECT_NEAR(e.price, p, 5e-3);
  EXPECT_NEAR(e.delta, d, 2e-3);
}

// One V-cycle per step: converges to the closed form as the grids grow, and
// agrees with the direct solve on the same grid.
TEST_F(Bs1dFdTest, MultigridEuropeanConverges) {
  for (bool call : {false, true}) {
    Option *opt = call ? &STD_CallEuro : &STD_PutEuro;
    const double exact = closed_form(call);
    double prev = 1e9;
    for (int G : {5, 6, 7, 8}) {
      // G grids give a finest grid of 2^(G+1) intervals: G = 5 gives 64 and G = 8 gives 512. The
      // time steps are doubled along with it.
      const int M = 1 << (G + 1);
      const Run r =
          run(BS1D_STD_FD_Multigrid_Euro, opt, {{"Number of Grids", G}, {"TimeStepNumber", M}});
      ASSERT_EQ(r.status, 0);
      const double err = std::fabs(r.price - exact);
      // The error must shrink at every refinement. The starting value of 1e9 lets the first grid
      // pass.
      EXPECT_LT(err, prev) << G;
      prev = err;
      // Condition 0 and the same M for both counts put the direct solver on the grid that the
      // multigrid run used.
      const Run g = run(BS1D_STD_FD_Gauss, opt,
                        {{"SpaceStepNumber", M}, {"TimeStepNumber", M}, {"Boundary Condition", 0}});
      EXPECT_NEAR(r.price, g.price, 1e-3) << G;
    }
    EXPECT_LT(prev, 2e-3);
  }
  // The finest grid's 2^(G+1) intervals against the law's scale: 36 at the
  // defaults, so G = 5 is the least (G = 2 priced the call 10% low).
  for (PricingMethod *m : {&BS1D_STD_FD_Multigrid_Euro, &BS1D_STD_FD_FMGH}) {
    // FMGH accepts American options only, so it is given the put that it can price.
    Option *o = m == &BS1D_STD_FD_FMGH ? &STD_PutAmer : &STD_PutEuro;
    // Each entry is one below the least accepted: G = 4 gives 32 intervals, short of 36, and 9
    // time steps are short of 10.
    for (NamedValue coarse : {NamedValue{"Number of Grids", 4}, NamedValue{"TimeStepNumber", 9}}) {
      testing::internal::CaptureStdout();
      const Run r = run(*m, o, {coarse});
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
      EXPECT_NE(said.find("it takes from"), std::string::npos) << m->Name << ": " << said;
    }
    // With G = 5 the finest grid has 64 intervals, which clears 36, and 10 time steps are just
    // enough.
    EXPECT_EQ(run(*m, o, {{"Number of Grids", 5}, {"TimeStepNumber", 10}}).status, 0) << m->Name;
  }
  const Run least = run(BS1D_STD_FD_Multigrid_Euro, &STD_PutEuro,
                        {{"Number of Grids", 5}, {"TimeStepNumber", 10}});
  EXPECT_NEAR(least.price, closed_form(false), 0.05 * closed_form(false));
}

TEST_F(Bs1dFdTest, GalerkinConvergesToClosedForms) {
  for (bool call : {false, true}) {
    Option *opt = call ? &STD_CallEuro : &STD_PutEuro;
    const double exact = closed_form(call);
    double prev = 1e9;
    // The time steps are half the space steps, 25, 50 and 100, so both grids are refined together.
    for (int n : {50, 100, 200}) {
      const Run r = run(BS1D_STD_FD_Galerkin_Discontinous, opt,
                        {{"SpaceStepNumber", n}, {"TimeStepNumber", n / 2}, {"Epsilon", 1e-10}});
      ASSERT_EQ(r.status, 0);
      const double err = std::fabs(r.price - exact);
      EXPECT_LT(err, prev) << call << " " << n;
      prev = err;
    }
    EXPECT_LT(prev, 5e-3) << call;
  }
  // Theta is not used.
  EXPECT_EQ(run(BS1D_STD_FD_Galerkin_Discontinous, &STD_PutEuro, {{"Theta", 1.0}}).price,
            run(BS1D_STD_FD_Galerkin_Discontinous, &STD_PutEuro).price);
}

TEST_F(Bs1dFdTest, SorAgreesWithGaussDirichlet) {
  // The digital option adds a payoff with a jump to the two continuous ones.
  for (Option *opt : {&STD_PutEuro, &STD_CallEuro, &STD_DigitEuro}) {
    // The same grid and time steps (FD_Sor's default 100).
    const Run g = run(BS1D_STD_FD_Gauss, opt, {{"TimeStepNumber", 100}, {"Boundary Condition", 0}});
    // Neither run sets SpaceStepNumber, so the comparison relies on both methods having the same
    // default for it.
    const Run s = run(BS1D_STD_FD_Sor, opt, {{"Epsilon", 1e-12}});
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.price, g.price, 1e-8) << opt->Name;
    EXPECT_NEAR(s.delta, g.delta, 1e-7) << opt->Name;
    // Gauss-Seidel (omega 1) reaches the same values.
    const Run gs = run(BS1D_STD_FD_Sor, opt, {{"Omega", 1.0}, {"Epsilon", 1e-12}});
    // Omega changes how fast the sweeps converge, not the solution of the linear system they
    // converge to.
    EXPECT_NEAR(gs.price, g.price, 1e-8) << opt->Name;
  }
}

// American put at the defaults: the methods agree with a 2000-step binomial
// tree and with each other.
TEST_F(Bs1dFdTest, AmericanPutAcrossMethods) {
  const double ref = crr_american_put();
  // Pins the reference itself, so that an error in the tree cannot pass as agreement between the
  // methods.
  EXPECT_NEAR(ref, 4.918, 5e-3);
  const Run bs = run(BS1D_STD_FD_BrennanSchwartz, &STD_PutAmer,
                     {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}});
  const Run ps = run(BS1D_STD_FD_Psor, &STD_PutAmer,
                     {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Epsilon", 1e-10}});
  const Run ga =
      run(BS1D_STD_FD_Gauss, &STD_PutAmer, {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}});
  const Run ex = run(BS1D_STD_FD_Explicit, &STD_PutAmer, {{"TimeStepNumber", 200}});
  const Run cr =
      run(BS1D_STD_FD_Cryer, &STD_PutAmer, {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}});
  const Run ho = run(BS1D_STD_FD_Howard_amer1, &STD_PutAmer,
                     {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}});
  // In the fixed-point method TimeStepNumber sets the price grid, which ends at 5K: 2000 intervals
  // give a price step of 500 / 2000 = 0.25. SpaceStepNumber sets its time steps.
  const Run fp = run(BS1D_STD_FD_FixedPoint, &STD_PutAmer,
                     {{"SpaceStepNumber", 400}, {"TimeStepNumber", 2000}});
  // Seven grids mean 2^8 = 256 intervals on the finest one, matched here by 256 time steps.
  const Run mg =
      run(BS1D_STD_FD_FMGH, &STD_PutAmer, {{"Number of Grids", 7}, {"TimeStepNumber", 256}});
  const Run dg = run(BS1D_STD_FD_Galerkin_Discontinous, &STD_PutAmer,
                     {{"SpaceStepNumber", 200}, {"TimeStepNumber", 100}, {"Epsilon", 1e-9}});
  for (const Run &r : {bs, ps, ga, ex, cr, ho, fp, mg, dg}) {
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref, 1e-2);
    // A put's delta lies strictly between -1 and 0 while the option is neither sure to be
    // exercised nor worthless, which holds at a spot equal to the strike.
    EXPECT_GT(r.delta, -1.0);
    EXPECT_LT(r.delta, 0.0);
  }
  // PSOR (fully implicit) and Brennan-Schwartz solve the same complementarity problem
  // up to their boundary closures.
  const Run ps1 =
      run(BS1D_STD_FD_Psor, &STD_PutAmer,
          {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Theta", 1.0}, {"Epsilon", 1e-12}});
  EXPECT_NEAR(ps1.price, bs.price, 1e-4);
  EXPECT_NEAR(cr.price, bs.price, 2e-3);
  // Howard's policy iteration solves the same Crank-Nicolson obstacle
  // problem as PSOR.
  EXPECT_NEAR(ho.price, ps.price, 1e-5);
  // With a tolerance of 0 the policy iteration still has to finish, report success and reach the
  // same price.
  const Run ho0 = run(BS1D_STD_FD_Howard_amer1, &STD_PutAmer,
                      {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Epsilon", 0.0}});
  EXPECT_EQ(ho0.status, 0);
  EXPECT_NEAR(ho0.price, ho.price, 1e-6);
  EXPECT_NEAR(run(BS1D_STD_FD_FixedPoint, &STD_PutAmer).price, ref, 1e-2);
  // FMGH iterates policy and V-cycles to the Howard solution of its grid.
  EXPECT_NEAR(run(BS1D_STD_FD_FMGH, &STD_PutAmer).price,
              run(BS1D_STD_FD_Howard_amer1, &STD_PutAmer,
                  {{"SpaceStepNumber", 128}, {"TimeStepNumber", 128}})
                  .price,
              1e-4);
  EXPECT_NEAR(run(BS1D_STD_FD_Howard_amer1, &STD_PutAmer).price, ref, 2e-2);
  EXPECT_GE(cr.price, 0.0);
  EXPECT_NEAR(run(BS1D_STD_FD_Cryer, &STD_PutAmer).price, ref, 3e-2);
  // Defaults also land within a cent.
  EXPECT_NEAR(run(BS1D_STD_FD_Psor, &STD_PutAmer).price, ref, 2e-2);
  EXPECT_NEAR(run(BS1D_STD_FD_BrennanSchwartz, &STD_PutAmer).price, ref, 2e-2);
}

// No American method reports a value below the payoff, near or deep in the money.
TEST_F(Bs1dFdTest, AmericanValuesStayAbovePayoff) {
  // The payoffs at these spots are 30, 15 and 5. The runs use default grid sizes, so the bound has
  // to hold without any refinement.
  for (double s : {70.0, 85.0, 95.0}) {
    model_value("Spot") = s;
    for (PricingMethod *m :
         {&BS1D_STD_FD_BrennanSchwartz, &BS1D_STD_FD_Explicit, &BS1D_STD_FD_Gauss,
          &BS1D_STD_FD_Psor, &BS1D_STD_FD_Cryer, &BS1D_STD_FD_Galerkin_Discontinous,
          &BS1D_STD_FD_Howard_amer1, &BS1D_STD_FD_FMGH, &BS1D_STD_FD_FixedPoint}) {
      const Run r = run(*m, &STD_PutAmer);
      ASSERT_EQ(r.status, 0) << m->Name;
      // The 1e-9 leaves room for rounding only; a discretisation error that pushed the value below
      // the payoff would fail.
      EXPECT_GE(r.price, 100.0 - s - 1e-9) << m->Name << " S=" << s;
    }
  }
}

TEST_F(Bs1dFdTest, AmericanCallWithoutDividendEqualsEuropean) {
  // Without a dividend, early exercise of a call never pays, so the European closed form serves as
  // the reference for the American price.
  const double exact = closed_form(true);
  EXPECT_NEAR(run(BS1D_STD_FD_BrennanSchwartz, &STD_CallAmer,
                  {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}})
                  .price,
              exact, 2e-2);
  // The tolerance is ten times tighter than for Brennan-Schwartz, which solves the fully implicit,
  // first-order problem.
  EXPECT_NEAR(
      run(BS1D_STD_FD_Gauss, &STD_CallAmer, {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}})
          .price,
      exact, 2e-3);
}

TEST_F(Bs1dFdTest, AmericanCallWithDividendAgreesWithTree) {
  // A dividend can make early exercise of the call worthwhile, so the European formula no longer
  // applies and the tree takes over. It must be set before the tree runs, or the reference would
  // describe another model.
  model_value("Annual Dividend Rate") = 8;
  const double ref =
      run(BS1D_STD_TR_CoxRossRubinstein, &STD_CallAmer, {{"StepNumber", 2000}}).price;
  EXPECT_NEAR(run(BS1D_STD_FD_BrennanSchwartz, &STD_CallAmer,
                  {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}})
                  .price,
              ref, 1e-2);
  EXPECT_NEAR(run(BS1D_STD_FD_Psor, &STD_CallAmer,
                  {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}, {"Epsilon", 1e-10}})
                  .price,
              ref, 1e-2);
  EXPECT_NEAR(run(BS1D_STD_FD_Howard_amer1, &STD_CallAmer,
                  {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}})
                  .price,
              ref, 1e-2);
  EXPECT_NEAR(
      run(BS1D_STD_FD_Cryer, &STD_CallAmer, {{"SpaceStepNumber", 400}, {"TimeStepNumber", 400}})
          .price,
      ref, 1e-2);
}

TEST_F(Bs1dFdTest, OddSpaceStepNumberActsAsNextEven) {
  // The prices are compared exactly: 101 must lead to the very same grid as 102, not just to a
  // similar one.
  const Run a = run(BS1D_STD_FD_Gauss, &STD_PutAmer, {{"SpaceStepNumber", 101}});
  const Run b = run(BS1D_STD_FD_Gauss, &STD_PutAmer, {{"SpaceStepNumber", 102}});
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(run(BS1D_STD_FD_BrennanSchwartz, &STD_PutAmer, {{"SpaceStepNumber", 101}}).price,
            run(BS1D_STD_FD_BrennanSchwartz, &STD_PutAmer, {{"SpaceStepNumber", 102}}).price);
}

// The explicit scheme covers the whole maturity: a finer grid converges to
// the closed form.
TEST_F(Bs1dFdTest, ExplicitCoversTheFullMaturity) {
  const double exact = closed_form(false);
  const double e1 =
      std::fabs(run(BS1D_STD_FD_Explicit, &STD_PutEuro, {{"TimeStepNumber", 100}}).price - exact);
  const double e2 =
      std::fabs(run(BS1D_STD_FD_Explicit, &STD_PutEuro, {{"TimeStepNumber", 200}}).price - exact);
  // Doubling the intervals should cut the error about fourfold. A scheme that stopped short of
  // maturity would keep a fixed error, and the ratio would stay near 1.
  EXPECT_GT(e1 / e2, 3.0);
  EXPECT_LT(e2, 5e-3);
}

// The fixed-point grid ends at 5K: a spot whose read-out nodes leave it is
// refused, and the two step counts keep their roles.
TEST_F(Bs1dFdTest, FixedPointGridLimits) {
  // With strike 100 the grid ends at 500, so this spot lies only 0.1 inside it.
  model_value("Spot") = 499.9;
  EXPECT_EQ(run(BS1D_STD_FD_FixedPoint, &STD_PutAmer).status, 20);
  model_value("Spot") = 100.0;
  // Twenty time steps are the fewest the method takes, while the 1000 price intervals keep the
  // price step at 0.5. The wide tolerance below allows for the coarse time grid.
  const Run few = run(BS1D_STD_FD_FixedPoint, &STD_PutAmer,
                      {{"SpaceStepNumber", 20}, {"TimeStepNumber", 1000}});
  EXPECT_EQ(few.status, 0);
  EXPECT_NEAR(few.price, crr_american_put(), 0.1);
  // Deep in the money the value is the payoff.
  model_value("Spot") = 60.0;
  // At a spot of 60 the put is exercised at once, so both methods must return 100 - 60 = 40 up to
  // rounding.
  EXPECT_NEAR(run(BS1D_STD_FD_FixedPoint, &STD_PutAmer).price, 40.0, 1e-9);
  EXPECT_NEAR(run(BS1D_STD_FD_Howard_amer1, &STD_PutAmer).price, 40.0, 1e-9);
}

// The fixed-point method's price step must resolve the spot's standard
// deviation S sigma sqrt(T) (a quarter of it: 5K / M <= S sigma sqrt(T) / 4)
// and its time steps the kink of the payoff (20): below, it refuses with
// the range before any work, where it used to print 0 (5 price intervals)
// or 12.84 for a put of 4.92 (7). At the least count it takes it prices
// within 5%, at the defaults and at volatility 0.1 over a quarter.
TEST_F(Bs1dFdTest, FixedPointRefusesSizesBelowTheLawScale) {
  // M_min is the least number of price intervals that keeps 5K / M within a quarter of the
  // deviation. For sigma 0.2 and T = 1 it is 500 / (100 * 0.2 / 4) = 100; for 0.1 and 0.25 it is
  // 500 / (100 * 0.1 * 0.5 / 4) = 400.
  struct Case {
    double sigma, T;
    int M_min;
  };
  for (const Case &c : {Case{0.2, 1.0, 100}, Case{0.1, 0.25, 400}}) {
    model_value("Volatility") = c.sigma;
    STD_PutAmer.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = c.T;
    SCOPED_TRACE(c.sigma);
    // The reference comes from the same method on a fine grid, with a price step of 500 / 4000 =
    // 0.125.
    const double ref = run(BS1D_STD_FD_FixedPoint, &STD_PutAmer, {{"TimeStepNumber", 4000}}).price;
    // The last entry, 99 or 399, tests the exact edge; the same loop expects the message to name
    // the least accepted count.
    for (int M : {5, 7, c.M_min - 1}) {
      testing::internal::CaptureStdout();
      const Run refused = run(BS1D_STD_FD_FixedPoint, &STD_PutAmer, {{"TimeStepNumber", M}});
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_NE(refused.status, 0) << M;
      // An untouched marker shows that the refusal came before any price was written.
      EXPECT_EQ(refused.price, -777) << M;
      EXPECT_NE(said.find("takes from " + std::to_string(c.M_min) + " to"), std::string::npos)
          << said;
    }
    const Run least = run(BS1D_STD_FD_FixedPoint, &STD_PutAmer, {{"TimeStepNumber", c.M_min}});
    ASSERT_EQ(least.status, 0);
    EXPECT_NEAR(least.price, ref, 0.05 * ref);
    // The first two values lie under the least of 20, with 19 just below it. The third is the
    // largest int, so the count must be bounded from above as well.
    for (int n : {10, 19, 2147483647}) {
      testing::internal::CaptureStdout();
      EXPECT_NE(run(BS1D_STD_FD_FixedPoint, &STD_PutAmer, {{"SpaceStepNumber", n}}).status, 0) << n;
      EXPECT_NE(testing::internal::GetCapturedStdout().find("\"SpaceStepNumber\""),
                std::string::npos);
    }
  }
}

TEST_F(Bs1dFdTest, PsorCapIsReported) {
  testing::internal::CaptureStderr();
  // A tolerance of 0 keeps the sweeps going until the cap of 5000 stops them.
  const Run r = run(BS1D_STD_FD_Psor, &STD_PutAmer,
                    {{"SpaceStepNumber", 40}, {"TimeStepNumber", 10}, {"Epsilon", 0.0}});
  const std::string err = testing::internal::GetCapturedStderr();
  // Reaching the cap counts as a warning on stderr, not as a failure: the status stays 0 and the
  // price is still delivered.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(err.find("FD_Psor: 5000 sweeps reached"), std::string::npos) << err;
  // The tolerance is wide because the grid has only 40 by 10 steps.
  EXPECT_NEAR(r.price, crr_american_put(), 0.3);
}

TEST_F(Bs1dFdTest, BadInputIsRefused) {
  model_value("Volatility") = 0.0;
  for (PricingMethod *m :
       {&BS1D_STD_FD_Gauss, &BS1D_STD_FD_Explicit, &BS1D_STD_FD_BrennanSchwartz, &BS1D_STD_FD_Psor,
        &BS1D_STD_FD_Cryer, &BS1D_STD_FD_Howard_amer1, &BS1D_STD_FD_FixedPoint, &BS1D_STD_FD_FMGH,
        &BS1D_STD_FD_Galerkin_Discontinous, &BS1D_STD_FD_Multigrid_Euro}) {
    testing::internal::CaptureStdout();
    // run calls Compute without asking ChkOpt, so even the European-only multigrid method can be
    // given the American put here. The refusal has to come from Compute itself.
    const Run r = run(*m, &STD_PutAmer);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(r.status, 0) << m->Name;
    EXPECT_EQ(r.price, -777) << m->Name;
    // The refusal says which value, not only that no price came.
    EXPECT_NE(said.find("\"Volatility\" is 0;"), std::string::npos) << m->Name << ": " << said;
  }
  // Each bad value is put back before the next is tried, so that every refusal has a single cause.
  model_value("Volatility") = 0.2;
  // A zero spot (the model takes it) has no log-price grid; a date at the
  // maturity leaves no time to price over.
  model_value("Spot") = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BS1D_STD_FD_Gauss, &STD_PutEuro).status, COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("FD_Gauss: \"Spot\" is 0;"),
            std::string::npos);
  model_value("Spot") = 100.0;
  // The option matures at 1, so the date equals the maturity, and this is refused with the same
  // message as a later date.
  model_value("Current Date") = 1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BS1D_STD_FD_Explicit, &STD_PutEuro).status, COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
  model_value("Current Date") = 0.0;
  // Grids below the law's scale (4 intervals per sigma sqrt(T) over the
  // grid, 10 time steps) are refused with the range before any work: 10
  // intervals priced the put 22% low, 5 time steps 7% high; the least sizes
  // taken price within 5%.
  const double ref = closed_form(false);
  for (PricingMethod *m : {&BS1D_STD_FD_Gauss, &BS1D_STD_FD_Sor, &BS1D_STD_FD_BrennanSchwartz,
                           &BS1D_STD_FD_Cryer, &BS1D_STD_FD_Galerkin_Discontinous}) {
    // Brennan-Schwartz and Cryer take American options, so they get the American put; the other
    // three get the European one.
    Option *o =
        m == &BS1D_STD_FD_Gauss || m == &BS1D_STD_FD_Sor || m == &BS1D_STD_FD_Galerkin_Discontinous
            ? &STD_PutEuro
            : &STD_PutAmer;
    // 35 and 9 are the largest counts still refused, one below the least sizes of 36 and 10; 2 and
    // 0 lie far below.
    for (NamedValue coarse : {NamedValue{"SpaceStepNumber", 2}, NamedValue{"SpaceStepNumber", 35},
                              NamedValue{"TimeStepNumber", 0}, NamedValue{"TimeStepNumber", 9}}) {
      testing::internal::CaptureStdout();
      const Run r = run(*m, o, {coarse});
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
      EXPECT_EQ(r.price, -777) << m->Name;
      EXPECT_NE(said.find("it takes from"), std::string::npos) << m->Name << ": " << said;
    }
    const Run least = run(*m, o, {{"SpaceStepNumber", 36}, {"TimeStepNumber", 10}});
    ASSERT_EQ(least.status, 0) << m->Name;
    // The reference is the European closed form, so the accuracy of the least grid is checked only
    // for methods that priced the European put.
    if (o == &STD_PutEuro) EXPECT_NEAR(least.price, ref, 0.05 * ref) << m->Name;
  }
  // The explicit scheme's one count is its grid's intervals (the time steps
  // follow from stability): the same least, 36 at the defaults.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BS1D_STD_FD_Explicit, &STD_PutEuro, {{"TimeStepNumber", 35}}).status,
            COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("it takes from 36"), std::string::npos);
  const Run explicit_least = run(BS1D_STD_FD_Explicit, &STD_PutEuro, {{"TimeStepNumber", 36}});
  ASSERT_EQ(explicit_least.status, 0);
  EXPECT_NEAR(explicit_least.price, ref, 0.05 * ref);
}

}  // namespace

// Each case puts one solver parameter out of range and leaves the others at their defaults, so the
// message must single out that parameter. The fixture from the unnamed namespace above is still
// visible here, within the same source file.
TEST_F(Bs1dFdTest, SorRefusalNamesTheValueOutOfRange) {
  struct Case {
    const char *label;
    double value;
    const char *said;
  };
  for (const Case &c : {Case{"Omega", 2.5, "Omega 2.5"}, Case{"Theta", 1.5, "Theta 1.5"},
                        Case{"Epsilon", -1.0, "Epsilon -1"}}) {
    // The two solvers accept opposite halves of the option family, so each gets a put of its own
    // kind.
    for (PricingMethod *m : {&BS1D_STD_FD_Sor, &BS1D_STD_FD_Psor}) {
      Option *opt = m == &BS1D_STD_FD_Sor ? &STD_PutEuro : &STD_PutAmer;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const Run r = run(*m, opt, {{c.label, c.value}});
      // Both streams are captured and joined, so the test does not depend on which one carries the
      // message.
      const std::string said =
          testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name << " " << c.label;
      EXPECT_EQ(r.price, -777) << m->Name << " " << c.label;
      // The text must start its report with the method's name and a colon, and then give the
      // parameter with the value received, such as "Omega 2.5".
      EXPECT_NE(said.find(std::string(m->Name) + ": "), std::string::npos) << said;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
}
