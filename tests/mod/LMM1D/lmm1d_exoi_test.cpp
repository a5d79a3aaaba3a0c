// Flat LIBOR market model, callable structured swaps: the consistency
// check, each product's net payment on a state set by hand, and the engine
// with a single entry date against the closed forms of caplets and digital
// floorlets on the last rate (lognormal under the measure of its payment
// date), out-of-the-money products worth 0 and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/lmm/libor_simulation.h"
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"
#include "mod/LMM1D/lmm1d.h"
#include "opt/EXOi/EXOi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

class Lmm1dExoiTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM1D_model, {EXOi_family});
    for (PricingMethod **m = LMM1D_EXOi_methods; *m != nullptr; m++) {
      (*m)->init = 0;
      (*m)->Init(*m, nullptr);
      (*m)->Par[LMM1D_EXOI_PATHS].Vvalue.V_LONG = 20000;
    }
  }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  static double &model(const char *label) { return par_value<double>(LMM1D_model, label); }
  struct Run {
    int status;
    double price;
    std::string out;
  };
  static Run run(PricingMethod &met, Option &o) {
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met.Compute(o.OptionParams, LMM1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), testing::internal::GetCapturedStdout()};
  }
  static int chk(Option &o) {
    testing::internal::CaptureStdout();
    const int r = LMM1D_EXOi_ChkMix(&o, &LMM1D_model);
    last_out = testing::internal::GetCapturedStdout();
    return r;
  }
  static inline std::string last_out;
  PricingMethod &capped = LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater;
  PricingMethod &inverse = LMM1D_EXOi_MC_LongstaffSchwartz_CallableInverseFloater;
  PricingMethod &range = LMM1D_EXOi_MC_LongstaffSchwartz_CallableRangeAccrual;
  PricingMethod &cms = LMM1D_EXOi_MC_LongstaffSchwartz_CallableCMSSpread;
};

TEST_F(Lmm1dExoiTest, TableAndConsistencyCheck) {
  EXPECT_STREQ(LMM1D_EXOi_pricing.ID, "LMM1D_EXOi");
  // Each method prices its own product only.
  const struct {
    const char *method, *option;
  } offers[] = {{"MC_LongstaffSchwartz_Callable_Capped_Floater", "CallableCappedFloater"},
                {"MC_LongstaffSchwartz_Callable_Inverse_Floater", "CallableInverseFloater"},
                {"MC_LongstaffSchwartz_Callable_Range_Accrual", "CallableRangeAccrual"},
                {"MC_LongstaffSchwartz_Callable_CMS_Spread", "CallableCMSSpread"}};
  for (const auto &offer : offers) {
    PricingMethod *met = find_method(LMM1D_EXOi_methods, offer.method);
    ASSERT_NE(met, nullptr) << offer.method;
    for (Option **o = EXOi_family; *o != nullptr; o++)
      EXPECT_EQ(met->ChkOpt(*o, &LMM1D_model) == 0, std::strcmp((*o)->Name, offer.option) == 0)
          << offer.method << " " << (*o)->Name;
  }

  struct Case {
    Option *o;
    double t0, Tf, Tl;
    int count;
  };
  for (const Case &c :
       {Case{&EXOi_CallableCappedFloater, 0, 2, 7, 0},
        Case{&EXOi_CallableCappedFloater, 2, 2, 7, 1},
        Case{&EXOi_CallableInverseFloater, 0, 7, 7, 1},
        Case{&EXOi_CallableInverseFloater, 8, 7, 6, 2},
        Case{&EXOi_CallableRangeAccrual, 3, 2, 7, 0}, Case{&EXOi_CallableCMSSpread, 3, 2, 1, 0}}) {
    model("Current Date") = c.t0;
    opt(*c.o, "First Exercise Date") = c.Tf;
    opt(*c.o, "Last Payment Date") = c.Tl;
    EXPECT_EQ(chk(*c.o), c.count) << c.o->Name << " " << c.t0 << " " << c.Tf << " " << c.Tl;
    EXPECT_EQ(
        last_out.find("Current date greater than first exercise date!\n") != std::string::npos,
        c.count > 0 && c.t0 >= c.Tf);
  }
}

// A state of four rates set by hand, tenor 0.5, under the spot measure.
TEST_F(Lmm1dExoiTest, NetPaymentsOfEachProduct) {
  Libor *L = nullptr;
  ASSERT_EQ(mallocLibor(&L, 4, 0.5, 0.05), 0);
  double *r = L->rate->array;
  r[0] = 0.04;
  r[1] = 0.05;
  r[2] = 0.06;
  r[3] = 0.03;
  KovaVect *c = kova_vect_create(4);
  auto pay = [&](const char *, int i, double coupon) {
    const double l = r[i];
    return (coupon - l) * 0.5 / (1 + 0.5 * l) / Numeraire(i, L, 1);
  };
  auto set = [&](std::initializer_list<double> v) {
    int k = 0;
    for (double x : v) c->array[k++] = x;
  };
  set({0.005, 0.0578});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCappedFloater", 1, L, c, 1), pay("", 1, 0.055));
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCappedFloater", 2, L, c, 1), pay("", 2, 0.0578));
  set({0.09, 0.12, 2.0, 0.01});
  EXPECT_NEAR(ProductPayment("CallableInverseFloater", 0, L, c, 1), pay("", 0, 0.04), 1e-15);
  set({0.09, 0.12, 2.0, 0.07});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableInverseFloater", 2, L, c, 1), pay("", 2, 0.07));
  set({0.05, 0.13, 1.0, 0.0});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableInverseFloater", 3, L, c, 1), pay("", 3, 0.05));
  // Range bounds are inclusive: L = 0.05 on the upper bound accrues.
  set({0.07, 0.0, 0.05});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableRangeAccrual", 1, L, c, 1), pay("", 1, 0.07));
  EXPECT_DOUBLE_EQ(ProductPayment("CallableRangeAccrual", 2, L, c, 1), pay("", 2, 0.0));
  set({0.07, 0.05, 0.06});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableRangeAccrual", 1, L, c, 1), pay("", 1, 0.07));
  // CMS spread: S1 to T_4, S2 to T_2; from period 2 on the CMS-2 swap is
  // read on one period, its rate L_i.
  set({0.06, -1.0, 2.0, 1.0});
  const double s1 = computeSwapRate(L, 0, 0, 4), s2 = computeSwapRate(L, 0, 0, 2);
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCMSSpread", 0, L, c, 1), pay("", 0, s1 - s2));
  const double s1b = computeSwapRate(L, 2, 2, 4);
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCMSSpread", 2, L, c, 1), pay("", 2, s1b - r[2]));
  EXPECT_TRUE(std::isfinite(ProductPayment("CallableCMSSpread", 3, L, c, 1)));
  set({0.06, 0.0, 2.0, 1.0});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCMSSpread", 3, L, c, 1), pay("", 3, 0.0));
  // Terminal measure: deflated by the bond to T_4.
  set({0.005, 0.0578});
  EXPECT_DOUBLE_EQ(ProductPayment("CallableCappedFloater", 1, L, c, 0),
                   0.005 * 0.5 / 1.025 / Numeraire(1, L, 0));
  EXPECT_TRUE(std::isnan(ProductPayment("Unknown", 1, L, c, 1)));
  kova_vect_free(&c);
  freeLibor(&L);
}

// One entry date, T_4 (Tf 2, Tl 2.5): the right is the positive part of the
// last payment, a combination of caplets on L_4 with the Black variance
// sigma^2 T_4, paid at T_5.
TEST_F(Lmm1dExoiTest, SingleEntryDateAgainstCapletFormulas) {
  const double L0 = 0.05, sig = 0.2, d = 0.5, T = 2.0, P5 = std::pow(1 + d * L0, -5);
  const double v = sig * std::sqrt(T);
  auto call = [&](double K) {
    const double d1 = std::log(L0 / K) / v + v / 2;
    return L0 * Phi(d1) - K * Phi(d1 - v);
  };
  // Capped floater: min(L + s, cap) - L, positive part: s - (L - (cap - s))+ + (L - cap)+.
  const double s = 0.005, cap = 0.0578;
  const double capped_ref = P5 * d * (s - call(cap - s) + call(cap));
  // Range accrual [0, 0.05] at 7 %: (0.07 - L) on L <= 0.05, else 0.
  const double K = 0.05, d1 = std::log(L0 / K) / v + v / 2;
  const double range_ref = P5 * d * (0.07 * Phi(-(d1 - v)) - L0 * Phi(-d1));
  struct Case {
    PricingMethod *m;
    Option *o;
    double ref;
  };
  for (const Case &c : {Case{&capped, &EXOi_CallableCappedFloater, capped_ref},
                        Case{&range, &EXOi_CallableRangeAccrual, range_ref}}) {
    opt(*c.o, "First Exercise Date") = 2;
    opt(*c.o, "Last Payment Date") = 2.5;
    opt(*c.o, "Reset Period") = 0.5;
    opt(*c.o, "Spread Rate") = s;
    opt(*c.o, "Cap Rate") = cap;
    opt(*c.o, "Fixed Rate") = 0.07;
    opt(*c.o, "Upper Range Bound") = 0.05;
    for (int spot : {0, 1}) {
      c.m->Par[LMM1D_EXOI_MEASURE].Vvalue.V_INT = spot;
      const Run r = run(*c.m, *c.o);
      ASSERT_EQ(r.status, 0) << r.out;
      // About 1 % sampling error at 20000 paths, which the method reports.
      const double error = res_value<double>(*c.m, "Error Price");
      EXPECT_GT(error, 0.003 * c.ref) << c.o->Name << " " << spot;
      EXPECT_LT(error, 0.03 * c.ref) << c.o->Name << " " << spot;
      EXPECT_NEAR(r.price, c.ref, 4 * error) << c.o->Name << " " << spot;
    }
  }
}

// At the option defaults every product prices finitely, the callable right
// at least its single last entry; a cap under every rate leaves only
// negative payments, worth 0.
TEST_F(Lmm1dExoiTest, DefaultsAndWorthlessProducts) {
  const std::pair<PricingMethod *, Option *> products[] = {{&capped, &EXOi_CallableCappedFloater},
                                                           {&inverse, &EXOi_CallableInverseFloater},
                                                           {&range, &EXOi_CallableRangeAccrual},
                                                           {&cms, &EXOi_CallableCMSSpread}};
  for (const auto &[met, o] : products) {
    met->Par[LMM1D_EXOI_PATHS].Vvalue.V_LONG = 4000;
    const Run r = run(*met, *o);
    ASSERT_EQ(r.status, 0) << o->Name << r.out;
    EXPECT_TRUE(std::isfinite(r.price)) << o->Name;
    EXPECT_GE(r.price, 0.0) << o->Name;
  }
  // Default capped floater: Tf 2, Tl 7 (b = 14, entry dates T_4 .. T_13);
  // more entry dates are worth more than the last alone.
  const double all = run(capped, EXOi_CallableCappedFloater).price;
  opt(EXOi_CallableCappedFloater, "First Exercise Date") = 6.5;
  EXPECT_GT(all, run(capped, EXOi_CallableCappedFloater).price);
  opt(EXOi_CallableCappedFloater, "First Exercise Date") = 2;
  opt(EXOi_CallableCappedFloater, "Cap Rate") = 0.0;
  opt(EXOi_CallableCappedFloater, "Spread Rate") = 0.0;
  const Run zero = run(capped, EXOi_CallableCappedFloater);
  ASSERT_EQ(zero.status, 0);
  EXPECT_EQ(zero.price, 0.0);
  // A range accrual whose first exercise date has passed is exercisable
  // from now on.
  model("Current Date") = 1.5;
  const Run late = run(range, EXOi_CallableRangeAccrual);
  ASSERT_EQ(late.status, 0) << late.out;
  EXPECT_TRUE(std::isfinite(late.price));
}

// On its default entry dates the engine's standard error is the price's
// noise: the scatter of the prices over the seven seeded pseudo-random
// generators is of its size. The price averages fitted values, so the error
// counts the noise of the fitted coefficients besides that of the values:
// the spread of the realised cash flows the rule pays is 1.7 times smaller
// than the scatter at 20000 paths, and half of it at the default 50000
// (where 16 runs of the randomly seeded generator scatter by 9.3e-5 against
// an error of 7.8e-5).
TEST_F(Lmm1dExoiTest, ErrorMatchesTheScatterOverGenerators) {
  capped.Par[LMM1D_EXOI_PATHS].Vvalue.V_LONG = 20000;
  constexpr int kGenerators = 7;  // KNUTH .. MERSENNE, each seeded
  double mean = 0, mean_error = 0;
  std::vector<double> prices;
  for (int gen = 0; gen < kGenerators; gen++) {
    capped.Par[LMM1D_EXOI_GENERATOR].Vvalue.V_INT = gen;
    const Run r = run(capped, EXOi_CallableCappedFloater);
    ASSERT_EQ(r.status, 0) << r.out;
    prices.push_back(r.price);
    mean += r.price / kGenerators;
    mean_error += res_value<double>(capped, "Error Price") / kGenerators;
  }
  double scatter = 0;
  for (double p : prices) scatter += (p - mean) * (p - mean) / (kGenerators - 1);
  scatter = std::sqrt(scatter);
  EXPECT_GT(mean_error, 0.0);
  EXPECT_GT(scatter, 0.6 * mean_error);
  EXPECT_LT(scatter, 1.5 * mean_error);
}

TEST_F(Lmm1dExoiTest, Refusals) {
  // A CMS swap reaching past the simulated grid.
  opt(EXOi_CallableCMSSpread, "CMS1 Maturity") = 12;
  Run r = run(cms, EXOi_CallableCMSSpread);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("CMS maturities"), std::string::npos) << r.out;
  // A first exercise date after the last reset date.
  opt(EXOi_CallableRangeAccrual, "First Exercise Date") = 11;
  EXPECT_EQ(run(range, EXOi_CallableRangeAccrual).status, COMPUTATION_FAILED);
  opt(EXOi_CallableInverseFloater, "Reset Period") = 0;
  EXPECT_EQ(run(inverse, EXOi_CallableInverseFloater).status, COMPUTATION_FAILED);
  capped.Par[LMM1D_EXOI_PATHS].Vvalue.V_LONG = 0;
  EXPECT_NE(run(capped, EXOi_CallableCappedFloater).status, 0);
}

}  // namespace
