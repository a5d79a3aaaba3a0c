// Discretely monitored down-and-out call under Black-Scholes: the
// consistency check, the refusals, the z-transform method against exact
// values for one and two monitoring dates, the continuity correction
// against the z-transform, convergence to continuous monitoring, and the
// deltas against differences of prices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

double simpson(const std::function<double(double)> &f, double a, double b, int n = 4000) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; i++) sum += f(a + i * h) * (i % 2 == 1 ? 4 : 2);
  return sum * h / 3;
}

class Bs1dLimdisc : public testing::Test {
 protected:
  Option *o = &LIMDISC_CallDownOutDiscEuro;
  void SetUp() override {
    InitErrorMsg();
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    o->init = 0;
    o->Init(o, &BS1D_model);
    // The call's value alone; the rebate's tests set one.
    rebate() = 0;
  }
  double &rebate() {
    return o->OptionParams[LIMDISC_REBATE]
        .Vvalue.V_NUMFUNC_1->Par[LIMDISC_REBATE_AMOUNT]
        .Vvalue.V_DOUBLE;
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  // A parameter of the option's monitoring record by its label.
  template <class T>
  T &monitoring(const char *label) {
    return par_value<T>(*o->OptionParams[LIMDISC_LIMIT].Vvalue.V_NUMFUNC_1, label);
  }
  double &strike() {
    return o->OptionParams[LIMDISC_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[LIMDISC_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  Run run(PricingMethod &met) {
    met.Init(&met, o);
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
};

TEST_F(Bs1dLimdisc, ConsistencyCheck) {
  auto mix = [&](int count) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(BS1D_LIMDISC_ChkMix(o, &BS1D_model), count);
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(mix(0), "");
  model("Current Date") = 0.1;
  EXPECT_EQ(mix(1), "Current date upper than Starting date!\n");
  monitoring<double>("StartingDate") = 0.1;  // equal: passes
  EXPECT_EQ(mix(0), "");
  monitoring<double>("StartingDate") = 2;
  EXPECT_EQ(mix(1), "Maturity lower than Starting date!\n");
  model("Current Date") = 3;
  EXPECT_EQ(mix(3),
            "Current date greater than maturity!\nCurrent date upper than Starting date!\n"
            "Maturity lower than Starting date!\n");
}

TEST_F(Bs1dLimdisc, UntreatedCasesAreRefused) {
  model("Annual Dividend Rate") = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run(BS1D_LIMDISC_AP_BroadieGlassermanKou).status, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Divid >0 , untreated case\n\n\n");
  testing::internal::CaptureStderr();
  const Run refused = run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.price, -777);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Untreated case\n\n\n");
  model("Annual Dividend Rate") = 0;
  monitoring<double>("Limit") = 101;  // barrier above the strike
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra).status, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Untreated case\n\n\n");
  monitoring<double>("Limit") = 100;  // equal: priced
  EXPECT_EQ(run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra).status, 0);
}

// The transform's sizes: empty series (which priced 15.67 or 17.2 where
// the value is 15.64), a quadrature of L+ with fewer than 3 points per unit
// of its upper bound (5 points gave 6.10 for 11.42) and a bound below 2 are
// refused with the range before any work; the least count taken prices
// within 1e-3 of the defaults.
TEST_F(Bs1dLimdisc, TransformSizesAreChecked) {
  PricingMethod &fas = BS1D_LIMDISC_AP_FusaiAbrahamsSgarra;
  const double full = run(fas).price;
  struct Case {
    const char *param;
    double value;
  };
  const Case refused[] = {{"Number of Series Points of First Sum", 0},
                          {"Number of Series Points of Second Sum", -1},
                          {"Number of Series Points of Third Sum", 2147483647},
                          {"Number of Quadrature Points for LPlus", 5},
                          {"Number of Quadrature Points for LPlus", 29},
                          {"Upper Bound in the Integral for LPlus", 1},
                          {"Upper Bound in the Integral for LPlus", 1000}};
  for (const Case &c : refused) {
    fas.init = 0;
    fas.Init(&fas, o);
    set_pars(fas, {{c.param, c.value}});
    res_value<double>(fas, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = fas.Compute(o->OptionParams, BS1D_model.ModelParams, &fas);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(status, 0) << c.param << " " << c.value;
    EXPECT_EQ(res_value<double>(fas, "Price"), -777) << c.param;
    EXPECT_NE(said.find("takes from"), std::string::npos) << said;
  }
  fas.init = 0;
  fas.Init(&fas, o);
  set_pars(fas, {{"Number of Quadrature Points for LPlus", 30}});
  ASSERT_EQ(fas.Compute(o->OptionParams, BS1D_model.ModelParams, &fas), 0);
  EXPECT_NEAR(res_value<double>(fas, "Price"), full, 1e-3);
  fas.init = 0;
}

// With the barrier at or below the strike, a single monitoring date (at
// maturity) leaves the vanilla call, and two dates knock out at T/2 only.
// The sums of the transform converge slowly when the dates are far apart:
// these run with 400 terms in each sum.
TEST_F(Bs1dLimdisc, ZTransformConvergesToExactValuesForOneAndTwoDates) {
  const double r = std::log(1.1), sigma = 0.2, S = 100, K = 100, H = 90;
  PricingMethod &fas = BS1D_LIMDISC_AP_FusaiAbrahamsSgarra;
  auto run_long = [&] {
    fas.Init(&fas, o);
    for (const char *sum :
         {"Number of Series Points of First Sum", "Number of Series Points of Second Sum",
          "Number of Series Points of Third Sum"})
      par_value<int>(fas, sum) = 400;
    EXPECT_EQ(fas.Compute(o->OptionParams, BS1D_model.ModelParams, &fas), 0);
    return fas.Res[RES_PRICE].Vvalue.V_DOUBLE;
  };
  double call = 0, d = 0;
  kova_cf_call_bs(S, K, 1, r, 0, sigma, &call, &d);
  monitoring<int>("Frequency") = 1;
  EXPECT_NEAR(run_long(), call, 3e-4);

  monitoring<int>("Frequency") = 2;
  // e^(-r/2) E[call(S_{1/2}) ; S_{1/2} > H], over the log-normal law.
  const double m = std::log(S) + (r - sigma * sigma / 2) / 2, s = sigma * std::sqrt(0.5);
  auto f = [&](double y) {
    double c = 0, unused = 0;
    kova_cf_call_bs(std::exp(y), K, 0.5, r, 0, sigma, &c, &unused);
    return c * std::exp(-(y - m) * (y - m) / (2 * s * s)) / (s * std::sqrt(2 * M_PI));
  };
  const double exact = std::exp(-r / 2) * simpson(f, std::log(H), m + 10 * s);
  EXPECT_NEAR(run_long(), exact, 1e-4);
}

// The continuity correction against the values of
// tools/references/discrete_barrier_reference.py (bivariate normal by quadrature).
TEST_F(Bs1dLimdisc, ContinuityCorrectionReferenceValues) {
  const Run at100 = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  EXPECT_NEAR(at100.price, 11.42010683205952, 1e-9);
  EXPECT_NEAR(at100.delta, 0.9178774139865556, 1e-9);
  model("Spot") = 95;
  const Run at95 = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  EXPECT_NEAR(at95.price, 6.67211684950137, 1e-9);
  EXPECT_NEAR(at95.delta, 0.997281259662451, 1e-9);
}

TEST_F(Bs1dLimdisc, BothMethodsApproachContinuousMonitoring) {
  const Run bgk = run(BS1D_LIMDISC_AP_BroadieGlassermanKou);
  const Run fas = run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra);
  ASSERT_EQ(bgk.status, 0);
  ASSERT_EQ(fas.status, 0);
  EXPECT_NEAR(bgk.price, fas.price, 1e-3);
  double continuous = 0, d = 0;
  bs1d_lim_reiner_rubinstein(BS1D_LIM_CALL_DOWN_OUT, 100, 100, 90, 0, 1, std::log(1.1), 0, 0.2,
                             &continuous, &d);
  double last_gap = 1e9;
  for (int n : {100, 1000, 5000}) {
    monitoring<int>("Frequency") = n;
    const double gap = run(BS1D_LIMDISC_AP_BroadieGlassermanKou).price - continuous;
    EXPECT_GT(gap, 0) << n;  // fewer dates knock out less often
    EXPECT_LT(gap, last_gap) << n;
    last_gap = gap;
  }
  monitoring<int>("Frequency") = 400;
  EXPECT_NEAR(run(BS1D_LIMDISC_AP_FusaiAbrahamsSgarra).price,
              run(BS1D_LIMDISC_AP_BroadieGlassermanKou).price, 1e-4);
}

TEST_F(Bs1dLimdisc, DeltasAreSpotDerivatives) {
  for (PricingMethod *met :
       {&BS1D_LIMDISC_AP_BroadieGlassermanKou, &BS1D_LIMDISC_AP_FusaiAbrahamsSgarra}) {
    for (double spot : {95.0, 105.0}) {
      model("Spot") = spot;
      const double delta = run(*met).delta, h = 1e-4 * spot;
      model("Spot") = spot + h;
      const double up = run(*met).price;
      model("Spot") = spot - h;
      const double down = run(*met).price;
      EXPECT_NEAR(delta, (up - down) / (2 * h), 1e-6) << met->Name << " spot " << spot;
    }
  }
}

}  // namespace

// The exported building blocks recombine into the continuous single-barrier
// closed forms, strike above and below the limit, with a rebate.
TEST(Bs1dLimdiscFormulaLib, BlocksRecombineIntoTheClosedForms) {
  const double S = 100, r = 0.05, q = 0.02, sigma = 0.25, T = 0.75, R = 3;
  struct Case {
    double K, H;
    Bs1dLimBarrierKind kind;
    int phi, eta;
  };
  const Case cases[] = {{100, 90, BS1D_LIM_CALL_DOWN_OUT, 1, 1},
                        {100, 110, BS1D_LIM_PUT_UP_OUT, -1, -1},
                        {85, 90, BS1D_LIM_CALL_DOWN_IN, 1, 1}};
  for (const Case &c : cases) {
    Bs1dLimdiscBlocks b{};
    ASSERT_EQ(BS1D_LIMDISC_formula_lib(c.phi, c.eta, {S, c.K, r, q, sigma, T, c.H, R}, &b), 0);
    const double A = b.A, B = b.B, C = b.C, D = b.D, E = b.E, F = b.F;
    double price = 0, delta = 0;
    bs1d_lim_reiner_rubinstein(c.kind, S, c.K, c.H, R, T, r, q, sigma, &price, &delta);
    double combined = 0;
    if (c.kind == BS1D_LIM_CALL_DOWN_OUT) combined = A - C + F;     // K >= H
    if (c.kind == BS1D_LIM_PUT_UP_OUT) combined = A - C + F;        // K < H
    if (c.kind == BS1D_LIM_CALL_DOWN_IN) combined = A - B + D + E;  // K < H
    EXPECT_NEAR(combined, price, 1e-12) << c.K << " " << c.H;
  }
}
