/*
 * Runs the standard and antithetic Monte Carlo methods on European options and compares their
 * prices and deltas with closed-form values, within the error the simulation itself reports.
 * Models, options and methods are global objects, so the fixture resets them before each test, and
 * the helpers set up a method, compute and copy its results out by label. Further tests cover
 * put-call parity, repeatable draws and the hiding of error results under a quasi-random
 * generator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// Filled by position in the helpers: all but the status are doubles, so a swapped pair would still
// compile.
struct McResult {
  int status;
  double price, delta, err_price, err_delta, inf_price, sup_price;
};

class Bs1dMcTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    reset_methods({&BS1D_STD_MC_Standard, &BS1D_STD_MC_Antithetic}, &STD_PutEuro);
  }
  // The settings are written before Init, so the tests rely on Init keeping values that are
  // already set.
  static McResult run(PricingMethod &m, Option *opt, long n, int delta_method, int gen = 0) {
    par_value<long>(m, "N iterations") = n;
    par_value<int>(m, "RandomGenerator") = gen;
    par_value<int>(m, "Delta Method") = delta_method;
    m.Init(&m, opt);
    const int status = m.Compute(opt->OptionParams, BS1D_model.ModelParams, &m);
    return {status,
            res_value<double>(m, "Price"),
            res_value<double>(m, "Delta"),
            res_value<double>(m, "Error Price"),
            res_value<double>(m, "Error Delta"),
            res_value<double>(m, "Inf Price"),
            res_value<double>(m, "Sup Price")};
  }
  // Only price and delta carry results here; the zeros fill the remaining fields.
  static McResult closed(PricingMethod &m, Option *opt) {
    m.Init(&m, opt);
    m.Compute(opt->OptionParams, BS1D_model.ModelParams, &m);
    return {0, res_value<double>(m, "Price"), res_value<double>(m, "Delta"), 0, 0, 0, 0};
  }
};

TEST_F(Bs1dMcTest, PricesAndDeltasWithinTheirErrorsOfTheClosedForms) {
  struct Case {
    Option *opt;
    PricingMethod *cf;
  } cases[] = {{&STD_PutEuro, &BS1D_STD_CF_Put},
               {&STD_CallEuro, &BS1D_STD_CF_Call},
               {&STD_DigitEuro, &BS1D_STD_CF_Digit},
               {&STD_CallSpreadEuro, &BS1D_STD_CF_CallSpread}};
  for (PricingMethod *mc : {&BS1D_STD_MC_Standard, &BS1D_STD_MC_Antithetic})
    for (const Case &c : cases) {
      const McResult ref = closed(*c.cf, c.opt);
      for (int method : {1, 2, 3}) {
        if (method == 1 && c.opt == &STD_DigitEuro) continue;  // FD delta of a digit: biased by h
        const McResult r = run(*mc, c.opt, 40000, method);
        ASSERT_EQ(r.status, 0);
        // The band is four standard errors wide, so a correct method rarely fails by chance.
        EXPECT_NEAR(r.price, ref.price, 4 * r.err_price) << mc->Name << " " << c.opt->Name;
        EXPECT_NEAR(r.delta, ref.delta, 4 * r.err_delta + 1e-3)
            << mc->Name << " " << c.opt->Name << " delta method " << method;
        // 1.959963985 is the two-sided 95% normal quantile.
        EXPECT_NEAR(r.inf_price, r.price - 1.959963985 * r.err_price, 1e-6);
      }
    }
}

TEST_F(Bs1dMcTest, CallGoesThroughParityAndIsRestored) {
  const McResult put = run(BS1D_STD_MC_Standard, &STD_PutEuro, 5000, 2);
  const McResult call = run(BS1D_STD_MC_Standard, &STD_CallEuro, 5000, 2);
  // With spot and strike 100, one year and 10% interest, the parity gap is 100 - 100/1.1 = 9.0909.
  // It is a constant, so the error must match the put's exactly.
  EXPECT_NEAR(call.price, put.price + 100 - 100 / 1.1, 1e-10);
  EXPECT_NEAR(call.delta, put.delta + 1.0, 1e-12);
  EXPECT_EQ(call.err_price, put.err_price);
  // A payoff left as the put would misprice later runs on this shared option.
  EXPECT_EQ(STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Compute, &Call);
}

TEST_F(Bs1dMcTest, RepeatableAndButterflyHasNoDelta) {
  const McResult a = run(BS1D_STD_MC_Antithetic, &STD_PutEuro, 3000, 3, 6);
  const McResult b = run(BS1D_STD_MC_Antithetic, &STD_PutEuro, 3000, 3, 6);
  // Exact equality requires the generator to restart on each run.
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.delta, b.delta);
  const McResult bf = run(BS1D_STD_MC_Standard, &STD_ButterflyEuro, 3000, 2);
  EXPECT_EQ(bf.delta, 0.0);
  EXPECT_EQ(bf.err_delta, 0.0);
  EXPECT_GT(bf.price, 0.0);
}

TEST_F(Bs1dMcTest, QuasiRandomGeneratorHidesTheErrorResults) {
  PricingMethod &m = BS1D_STD_MC_Standard;
  const McResult q = run(m, &STD_PutEuro, 20000, 2, 11);  // Sobol
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(m, r).Viterable, QUORVEL_HIDDEN) << r;
  const McResult cf = closed(BS1D_STD_CF_Put, &STD_PutEuro);
  // No error estimate is available to scale by, hence a fixed tolerance.
  EXPECT_NEAR(q.price, cf.price, 5e-3);
  // Run only for its side effect: a pseudo-random generator must make the hidden results visible
  // again.
  run(m, &STD_PutEuro, 1000, 2, 0);
  for (const char *r : kMcErrorResults) EXPECT_EQ(res_of(m, r).Viterable, QUORVEL_ITERABLE) << r;
  // Only European options are offered.
  EXPECT_EQ(m.ChkOpt(&STD_PutAmer, &BS1D_model), 1);
  EXPECT_EQ(m.ChkOpt(&STD_ButterflyEuro, &BS1D_model), 0);
}

}  // namespace
