// Singular-points trees with cash dividends: exact agreement with the plain
// binomial tree when nothing is thinned and no dividend is paid, agreement
// with the interpolating tree and the integrated European price with
// dividends, parity, early exercise, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"
#include "mod/BSDISDIV1D/bsdisdiv1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

// Checks two tree pricers through the same global model, option and method records that the
// library itself uses. A test first edits the model with schedule() or value(), then calls
// singular() or vellekoop(), which write the step count into the method's record and hand over to
// run(). Because those records are shared, edits last until SetUp fills them again, and the order
// of calls inside a test matters. References come from a plain binomial tree, an interpolating
// tree and a numerical integral. The last test calls the tree function directly, since the list
// capacity is an argument only there.
enum { STEPS = 0, TOL = 1 };

class SingularPointsTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    BSDISDIV1D_Init(&BSDISDIV1D_model);
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    // The family is an array ended by a null pointer. All its members are initialised, not just
    // the four priced here, because OptionsAndRefusals offers each one to ChkOpt.
    for (Option **o = STD_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &BSDISDIV1D_model);
    }
    reset_methods({&BSDISDIV1D_STD_TR_SingularPoints_Up, &BSDISDIV1D_STD_TR_SingularPoints_Down,
                   &BSDISDIV1D_STD_TR_Vellekoop, &BS1D_STD_TR_CoxRossRubinstein},
                  &STD_CallEuro);
  }
  void TearDown() override { free_quorvel_model(&BSDISDIV1D_model); }

  static VAR *par() { return BSDISDIV1D_model.ModelParams; }
  // Returns a reference, so a test can also assign through it, as OptionsAndRefusals does with the
  // rate and volatility.
  static double &value(const char *label) { return par_value<double>(BSDISDIV1D_model, label); }
  // The count goes in first because set_Nb_Divid receives nothing but the parameters; dates and
  // amounts are written after it, through vectors looked up afresh. The loop runs over dates, so
  // amounts must be at least as long.
  static void schedule(std::vector<double> dates, std::vector<double> amounts) {
    par()[BSDISDIV1D_NB_DIVID].Vvalue.V_INT = static_cast<int>(dates.size());
    set_Nb_Divid(par());
    for (size_t i = 0; i < dates.size(); i++) {
      par()[BSDISDIV1D_DATES].Vvalue.V_VECT->array[i] = dates[i];
      par()[BSDISDIV1D_AMOUNTS].Vvalue.V_VECT->array[i] = amounts[i];
    }
  }
  static double strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  // Turns the yearly percentage into a continuous rate: 10 gives log(1.1), about 0.0953.
  static double r() { return std::log(1.0 + value("Annual Interest Rate") / 100.0); }
  struct Run {
    int status;
    double price, delta;
  };
  // Price and delta are preset to -777, so a test can tell a refused computation that left its
  // results alone from one that wrote them.
  static Run run(PricingMethod &met, Option *opt, Model &mod = BSDISDIV1D_model) {
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(opt->OptionParams, mod.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
  static Run singular(bool upper, Option *opt, int M, double tol) {
    PricingMethod &m =
        upper ? BSDISDIV1D_STD_TR_SingularPoints_Up : BSDISDIV1D_STD_TR_SingularPoints_Down;
    m.Par[STEPS].Vvalue.V_INT = M;
    m.Par[TOL].Vvalue.V_DOUBLE = tol;
    return run(m, opt);
  }
  static Run vellekoop(Option *opt, int M) {
    par_value<int>(BSDISDIV1D_STD_TR_Vellekoop, "StepNumbers between dividends dates") = M;
    return run(BSDISDIV1D_STD_TR_Vellekoop, opt);
  }
  // European price with one dividend D at t1: the Black-Scholes price from
  // t1 at the ex-dividend stock, integrated over the lognormal stock at t1.
  static double integrated(bool call, double D, double t1, double K, double T) {
    const double S0 = value("Spot"), sigma = value("Volatility"), rr = r();
    // Midpoint rule on a standard normal z from -9 to 9: each cell is 0.0045 wide and the first
    // node is -8.99775.
    const int n = 4000;
    const double zmax = 9.0, dz = 2 * zmax / n;
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
      const double z = -zmax + (i + 0.5) * dz;
      const double S1 = S0 * std::exp((rr - sigma * sigma / 2) * t1 + sigma * std::sqrt(t1) * z);
      const double x = S1 - D;
      // The closed formula needs a positive stock. At or below zero the call is worth nothing and
      // the put follows from parity: with x = -1 it is the discounted strike plus 1.
      const double v = x <= 0 ? (call ? 0.0 : K * std::exp(-rr * (T - t1)) - x)
                              : kova_bs_call_put(call, x, K, T - t1, rr, 0.0, sigma);
      sum += v * std::exp(-z * z / 2) * dz;
    }
    // The sum holds values at t1, so it is discounted from t1 to today; the normal density's
    // constant factor is applied once here.
    return std::exp(-rr * t1) * sum / std::sqrt(2 * M_PI);
  }
};

TEST_F(SingularPointsTest, WithoutThinningOrDividendsTheUpperTreeIsCrr) {
  // The two models keep separate parameters. Only rate and volatility are copied, so the
  // comparison also rests on the other BS1D values that BS1D_Init sets.
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = value("Annual Interest Rate");
  BS1D_model.ModelParams[BS1D_VOLATILITY].Vvalue.V_DOUBLE = value("Volatility");
  schedule({0.3, 0.7}, {0.0, 0.0});
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    SCOPED_TRACE(o->Name);
    const Run t = singular(true, o, 40, 0.0);
    // With these two dates, 40 in the singular-points method corresponds to 80 steps of the plain
    // tree.
    par_value<int>(BS1D_STD_TR_CoxRossRubinstein, "StepNumber") = 80;
    const Run crr = run(BS1D_STD_TR_CoxRossRubinstein, o, BS1D_model);
    ASSERT_EQ(t.status, 0);
    ASSERT_EQ(crr.status, 0);
    EXPECT_NEAR(t.price, crr.price, 1e-10);
    EXPECT_NEAR(t.delta, crr.delta, 1e-10);
  }
}

TEST_F(SingularPointsTest, EuropeanWithADividendMatchesTheIntegratedPriceAndParity) {
  // The default schedule: 3.0 at 0.5.
  const double K = strike(&STD_CallEuro);
  // The literals 3.0, 0.5 and 1.0 repeat the default dividend, its date and the maturity; changing
  // those defaults means changing them here and in the forward below.
  const double call = integrated(true, 3.0, 0.5, K, 1.0);
  const double put = integrated(false, 3.0, 0.5, K, 1.0);
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper);
    const Run c = singular(upper, &STD_CallEuro, 200, 1e-4);
    const Run p = singular(upper, &STD_PutEuro, 200, 1e-4);
    ASSERT_EQ(c.status, 0);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(c.price, call, 3e-3 * call);
    EXPECT_NEAR(p.price, put, 3e-3 * put);
  }
  // Without thinning the dividend moves the levels exactly, so parity holds
  // to rounding (the lowest level stays above zero).
  const Run c = singular(true, &STD_CallEuro, 50, 0.0), p = singular(true, &STD_PutEuro, 50, 0.0);
  const double S = value("Spot"), rr = r();
  const double forward = S - 3.0 * std::exp(-rr * 0.5) - K * std::exp(-rr * 1.0);
  EXPECT_NEAR(c.price - p.price, forward, 1e-9 * S);
  // Of the terms in the parity relation only S depends on the spot, so the deltas differ by
  // exactly 1.
  EXPECT_NEAR(c.delta - p.delta, 1.0, 1e-9);
}

TEST_F(SingularPointsTest, BothTreesAgreeWithTheInterpolatingTree) {
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer}) {
    const Run ref = vellekoop(o, 100);
    ASSERT_EQ(ref.status, 0);
    for (bool upper : {true, false}) {
      SCOPED_TRACE(std::string(o->Name) + (upper ? " up" : " inf"));
      const Run t = singular(upper, o, 100, 1e-4);
      ASSERT_EQ(t.status, 0);
      EXPECT_NEAR(t.price, ref.price, 5e-3 * ref.price);
      // The bound is absolute because a put's delta is negative, and a fraction of it would be a
      // negative tolerance.
      EXPECT_NEAR(t.delta, ref.delta, 2e-2);
    }
  }
}

TEST_F(SingularPointsTest, EarlyExercise) {
  // A large dividend just before maturity makes exercising the call before
  // it worth more than the European call; the American put is worth more
  // than the European put and at least its exercise value.
  schedule({0.9}, {8.0});
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper);
    const Run ce = singular(upper, &STD_CallEuro, 100, 1e-4);
    const Run ca = singular(upper, &STD_CallAmer, 100, 1e-4);
    // The margin of 0.1 demands a real gain from exercising ahead of the 8.0 drop, not a numerical
    // difference.
    EXPECT_GT(ca.price, ce.price + 0.1);
    EXPECT_NEAR(ca.price, vellekoop(&STD_CallAmer, 100).price, 5e-3 * ca.price);
    const Run pe = singular(upper, &STD_PutEuro, 100, 1e-4);
    const Run pa = singular(upper, &STD_PutAmer, 100, 1e-4);
    EXPECT_GT(pa.price, pe.price);
    EXPECT_NEAR(pa.price, vellekoop(&STD_PutAmer, 100).price, 5e-3 * pa.price);
  }
}

TEST_F(SingularPointsTest, OptionsAndRefusals) {
  for (Option **o = STD_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    const bool vanilla =
        name == "CallEuro" || name == "PutEuro" || name == "CallAmer" || name == "PutAmer";
    // ChkOpt returns 0 to accept. Comparing with vanilla tests both directions: the four names
    // must pass and every other option must be refused.
    EXPECT_EQ(BSDISDIV1D_STD_TR_SingularPoints_Up.ChkOpt(*o, &BSDISDIV1D_model) == 0, vanilla)
        << name;
    EXPECT_EQ(BSDISDIV1D_STD_TR_SingularPoints_Down.ChkOpt(*o, &BSDISDIV1D_model) == 0, vanilla)
        << name;
  }
  // The rate outgrows the up move: the probability leaves (0, 1).
  value("Annual Interest Rate") = 1000.0;
  // With binomial moves exp(±sigma*sqrt(dt)), a probability below 1 needs r*dt < sigma*sqrt(dt).
  // Here r is log(11), about 2.4, so dt would have to be under about 1.7e-5 years, far finer than
  // this tree.
  value("Volatility") = 0.01;
  for (bool upper : {true, false}) {
    const Run t = singular(upper, &STD_CallEuro, 2, 1e-4);
    EXPECT_EQ(t.status, NEGATIVE_PROBABILITY);
    EXPECT_EQ(t.price, -777);
  }
}

TEST_F(SingularPointsTest, AListOverItsCapacityIsAnError) {
  BsdisdivStdInputs in;
  ASSERT_EQ(bsdisdiv1d_std_inputs(STD_PutAmer.OptionParams, par(), &in), 0);
  double price = -777, delta = -777;
  // Without thinning the lists grow with the levels.
  EXPECT_EQ(singular_points_tree(in, 100, 0.0, true, 20, &price, &delta),
            MEMORY_ALLOCATION_FAILURE);
  EXPECT_EQ(price, -777);
  // Same inputs and steps as the failing call, so the capacity of 20 alone caused that error.
  EXPECT_EQ(singular_points_tree(in, 100, 0.0, true, SINGULAR_POINTS_CAPACITY, &price, &delta), 0);
  EXPECT_NEAR(price, vellekoop(&STD_PutAmer, 100).price, 5e-3 * price);
}

}  // namespace
