// Flat LIBOR market model: the records, Rebonato's approximation against
// Black's formula with the integrated variance worked out by hand and against
// the swap parity, the Glasserman-Zhao Monte Carlo against the approximation
// and path by path against the kit, the two Bermudan methods against the
// European value, the threshold rule's kink dates and exercise, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/lmm/libor_simulation.h"
#include "kova/kova_rand.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D/lmm1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

class Lmm1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM1D_model, {STDi_family});
    reset_methods(LMM1D_STDi_methods, nullptr);
  }
  static VAR &model(const char *label) { return par_of(LMM1D_model, label); }
  static double &opt(Option &o, const char *label) { return par_value<double>(o, label); }
  struct Run {
    int status;
    double price;
  };
  static Run run(PricingMethod &met, Option &o) {
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(o.OptionParams, LMM1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price")};
  }

  // The European swaption by the kit, path by path, as MC_GlassermanZhao
  // simulates it: the mean of nominal x num0 x the deflated payoff and its
  // standard error.
  struct Sample {
    double mean, se;
    std::vector<double> values;
  };
  static Sample kit_sample(Option &o, long P, int steps, int spot) {
    const Lmm1dInputs in = lmm1d_inputs(o.OptionParams, LMM1D_model.ModelParams);
    const int n = static_cast<int>(std::floor(in.l / in.delta + 1e-9));
    const int m = static_cast<int>(std::floor(in.o / in.delta + 1e-9));
    Libor *L = nullptr, *W = nullptr;
    Volatility *V = nullptr;
    Swaption *S = nullptr;
    mallocLibor(&L, n, in.delta, in.L0);
    mallocLibor(&W, n, in.delta, in.L0);
    mallocVolatility(&V, in.nfactors, in.sigma);
    mallocSwaption(&S, m * in.delta, n * in.delta, 0, in.K, in.delta);
    KovaMat *paths = kova_mat_new();
    EXPECT_EQ(kova_rand_init(0, in.nfactors, P), 0);
    EXPECT_EQ(Sim_Libor_Glasserman(0, m, L, V,
                                   {.gen = 0,
                                    .npaths = static_cast<int>(P),
                                    .nsteps = steps,
                                    .save_all = 0,
                                    .draw_mode = 0},
                                   paths, nullptr, spot),
              1);
    const double num0 = Numeraire(0, L, spot);
    Sample s{0, 0, {}};
    double s2 = 0;
    for (long p = 0; p < P; p++) {
      for (int k = 0; k < n; k++) W->rate->array[k] = paths->array[p * n + k];
      const double x = in.N * num0 * Swaption_Payoff_Discounted(W, S, in.payoff, spot);
      s.values.push_back(x);
      s.mean += x;
      s2 += x * x;
    }
    s.mean /= P;
    s.se = std::sqrt(std::fmax(s2 / P - s.mean * s.mean, 0.0) / P);
    kova_mat_free(&paths);
    freeLibor(&L);
    freeLibor(&W);
    freeVolatility(&V);
    freeSwaption(&S);
    return s;
  }
};

TEST_F(Lmm1dTest, RecordsAndOptionChecks) {
  EXPECT_STREQ(LMM1D_model.ID, "LMM1D");
  EXPECT_STREQ(LMM1D_model.Name, "LMM1d");
  ASSERT_EQ(LMM1D_model.nvar, LMM1D_NVAR);
  EXPECT_STREQ(model("Number of Factors").Vname, "Number of Factors");
  EXPECT_EQ(model("Number of Factors").Vvalue.V_INT, 1);
  EXPECT_EQ(model("Flat Initial Libor Rates").Vvalue.V_DOUBLE, 0.05);
  EXPECT_EQ(model("Flat Volatility Libor Rates").Vvalue.V_DOUBLE, 0.2);
  EXPECT_STREQ(nbfact.members[1].label, "2: Second Volatility factor");
  EXPECT_STREQ(LMM1D_STDi_pricing.ID, "LMM1D_STDi");
  const char *names[] = {"MC_GlassermanZhao",
                         "AP_Swaption_LMM",
                         "MC_Pedersen_BermSwaption",
                         "MC_Andersen_BermudanSwaption",
                         "MC_LongstaffSchwartz_BermudanSwaption",
                         "MC_AndersenBroadie_BermudanSwaption",
                         "MC_Schoenmakers_BermudanSwaption"};
  int i = 0;
  for (PricingMethod **met = LMM1D_STDi_methods; *met != nullptr; met++, i++) {
    ASSERT_LT(i, 7);
    EXPECT_STREQ((*met)->Name, names[i]);
    for (Option **o = STDi_family; *o != nullptr; o++) {
      const std::string n = (*o)->Name;
      // The bank-account regression prices the payer Bermudan swaption only.
      const bool want = i < 2    ? n == "PayerSwaption" || n == "ReceiverSwaption"
                        : i == 2 ? n == "PayerBermudanSwaption"
                                 : n == "PayerBermudanSwaption" || n == "ReceiverBermudanSwaption";
      EXPECT_EQ((*met)->ChkOpt(*o, &LMM1D_model) == 0, want) << names[i] << " " << n;
    }
  }
  EXPECT_EQ(i, 7);
  // 200000 paths: 10000 left a standard error of about 1.5%.
  EXPECT_EQ(par_value<long>(LMM1D_STDi_MC_GZ, "N Simulation"), 200000);
  EXPECT_EQ(par_value<int>(LMM1D_STDi_MC_Andersen_BermudanSwaption, "N Kink-Points"), 3);
}

// Defaults: L0 5 %, sigma 0.2, To 2, Tc 7, delta 0.5, K 0.0578. With flat
// rates the swap rate is L0; with one factor I(j, l) = sigma^2 To, and
// 39.5/40 of it when j or l is 0, so v = sigma^2 To (1 - (2 w0 - w0^2) / 80).
TEST_F(Lmm1dTest, ApproximationAgainstBlackAndParity) {
  const Run payer = run(LMM1D_STDi_AP_Swaption_LMM, STDi_PayerSwaption);
  const Run receiver = run(LMM1D_STDi_AP_Swaption_LMM, STDi_ReceiverSwaption);
  ASSERT_EQ(payer.status, 0);
  ASSERT_EQ(receiver.status, 0);
  EXPECT_NEAR(payer.price, 0.0116046, 5e-8);
  EXPECT_NEAR(receiver.price, 0.0425274, 5e-8);
  double A = 0, P = 1, sumP = 0, w0 = 0;
  for (int k = 1; k <= 14; k++) {
    P /= 1.025;
    if (k == 5) w0 = P;
    if (k >= 5) sumP += P;
  }
  A = 0.5 * sumP;
  w0 /= sumP;
  const double S = 0.05, K = 0.0578;
  const double v = 0.04 * 2 * (1 - (2 * w0 - w0 * w0) / 80), s = std::sqrt(v);
  const double d1 = std::log(S / K) / s + s / 2;
  EXPECT_NEAR(payer.price, A * (S * Phi(d1) - K * Phi(d1 - s)), 1e-12);
  EXPECT_NEAR(payer.price - receiver.price, A * (S - K), 1e-12);
  EXPECT_NEAR(payer.price - receiver.price, -0.0309229, 5e-8);
  // Dates are measured from the current date.
  model("Current Date").Vvalue.V_DOUBLE = 1;
  opt(STDi_PayerSwaption, "Option Maturity") = 3;
  opt(STDi_PayerSwaption, "Contract Maturity") = 8;
  EXPECT_NEAR(run(LMM1D_STDi_AP_Swaption_LMM, STDi_PayerSwaption).price, payer.price, 1e-15);
  model("Current Date").Vvalue.V_DOUBLE = 0;
  opt(STDi_PayerSwaption, "Option Maturity") = 2;
  opt(STDi_PayerSwaption, "Contract Maturity") = 7;
  // The nominal scales the price; the payoff function decides the side.
  opt(STDi_ReceiverSwaption, "Nominal Value") = 3;
  EXPECT_NEAR(run(LMM1D_STDi_AP_Swaption_LMM, STDi_ReceiverSwaption).price, 3 * receiver.price,
              1e-12);
  opt(STDi_ReceiverSwaption, "Nominal Value") = 1;
  VAR &pay = STDi_ReceiverSwaption.OptionParams[STDI_PAYOFF];
  NumFunc_1 *call = pay.Vvalue.V_NUMFUNC_1;
  pay.Vvalue.V_NUMFUNC_1 = STDi_PayerSwaption.OptionParams[STDI_PAYOFF].Vvalue.V_NUMFUNC_1;
  EXPECT_NEAR(run(LMM1D_STDi_AP_Swaption_LMM, STDi_ReceiverSwaption).price, payer.price, 1e-15);
  PricingMethod &mc = LMM1D_STDi_MC_GZ;
  par_value<long>(mc, "N Simulation") = 2000;
  const double mc_as_payer = run(mc, STDi_ReceiverSwaption).price;
  pay.Vvalue.V_NUMFUNC_1 = call;
  EXPECT_EQ(mc_as_payer, run(mc, STDi_PayerSwaption).price);
  // Two factors add the hump function.
  model("Number of Factors").Vvalue.V_INT = 2;
  const Run two = run(LMM1D_STDi_AP_Swaption_LMM, STDi_PayerSwaption);
  ASSERT_EQ(two.status, 0);
  EXPECT_GT(std::fabs(two.price - payer.price), 1e-5);
}

// One path: nominal x num0 x that path's deflated payoff; many paths: the
// approximation within 3 standard errors plus 2 %, under either measure, and
// the two measures within their joint error. Two factors differ.
TEST_F(Lmm1dTest, MonteCarloAgainstKitAndApproximation) {
  PricingMethod &mc = LMM1D_STDi_MC_GZ;
  opt(STDi_PayerSwaption, "Nominal Value") = 2.5;
  par_value<long>(mc, "N Simulation") = 1;
  for (int spot : {0, 1}) {
    par_value<int>(mc, "Martingale Measure") = spot;
    const Run one = run(mc, STDi_PayerSwaption);
    ASSERT_EQ(one.status, 0);
    EXPECT_NEAR(one.price, kit_sample(STDi_PayerSwaption, 1, 2, spot).mean, 1e-15) << spot;
  }
  opt(STDi_PayerSwaption, "Nominal Value") = 1;
  const long P = 10000;
  par_value<long>(mc, "N Simulation") = P;
  for (Option *o : {&STDi_PayerSwaption, &STDi_ReceiverSwaption}) {
    const double ap = run(LMM1D_STDi_AP_Swaption_LMM, *o).price;
    Sample s[2];
    for (int spot : {0, 1}) {
      par_value<int>(mc, "Martingale Measure") = spot;
      const Run r = run(mc, *o);
      ASSERT_EQ(r.status, 0);
      s[spot] = kit_sample(*o, P, 2, spot);
      EXPECT_NEAR(r.price, s[spot].mean, 1e-12 * ap);
      EXPECT_NEAR(r.price, ap, 3 * s[spot].se + 0.02 * ap) << o->Name << " " << spot;
    }
    EXPECT_NEAR(s[0].mean, s[1].mean, 3 * std::hypot(s[0].se, s[1].se)) << o->Name;
  }
  par_value<int>(mc, "Martingale Measure") = 0;
  const double one_factor = run(mc, STDi_PayerSwaption).price;
  model("Number of Factors").Vvalue.V_INT = 2;
  const Run two = run(mc, STDi_PayerSwaption);
  ASSERT_EQ(two.status, 0);
  EXPECT_GT(std::fabs(two.price - one_factor), 1e-5);
  EXPECT_NEAR(two.price, run(LMM1D_STDi_AP_Swaption_LMM, STDi_PayerSwaption).price,
              3 * kit_sample(STDi_PayerSwaption, P, 2, 0).se + 0.02 * two.price);
}

// One exercise date: both Bermudan methods price the European swaption;
// with ten dates they are worth at least the European value.
TEST_F(Lmm1dTest, BermudanAgainstEuropean) {
  PricingMethod &ls = LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption;
  PricingMethod &an = LMM1D_STDi_MC_Andersen_BermudanSwaption;
  PricingMethod &mc = LMM1D_STDi_MC_GZ;
  const long P = 5000;
  par_value<long>(ls, "N Simulation") = P;
  par_value<long>(an, "N Simulations") = P;
  par_value<long>(an, "N Simulations Parms") = 2000;
  par_value<long>(mc, "N Simulation") = P;
  par_value<int>(mc, "Nbr discretisation step per periode") = 1;
  struct Pair {
    Option *berm, *euro;
  };
  for (Pair c : {Pair{&STDi_PayerBermudanSwaption, &STDi_PayerSwaption},
                 Pair{&STDi_ReceiverBermudanSwaption, &STDi_ReceiverSwaption}}) {
    for (Option *o : {c.berm, c.euro}) opt(*o, "Option Maturity") = 6.5;
    const Sample e = kit_sample(*c.euro, P, 1, 0);
    // The threshold of the only date does not matter: its search ends at once.
    testing::internal::CaptureStderr();
    const Run l1 = run(ls, *c.berm), a1 = run(an, *c.berm);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("no convergence"), std::string::npos);
    ASSERT_EQ(l1.status, 0);
    ASSERT_EQ(a1.status, 0);
    // The same paths as the European simulation with one sub-step.
    EXPECT_NEAR(l1.price, run(mc, *c.euro).price, 1e-12);
    EXPECT_NEAR(a1.price, e.mean, 4 * e.se) << c.berm->Name;
    for (Option *o : {c.berm, c.euro}) opt(*o, "Option Maturity") = 2;
    const Sample e10 = kit_sample(*c.euro, P, 1, 0);
    const Run l10 = run(ls, *c.berm), a10 = run(an, *c.berm);
    ASSERT_EQ(l10.status, 0);
    ASSERT_EQ(a10.status, 0);
    EXPECT_GT(l10.price, e10.mean - 3 * e10.se) << c.berm->Name;
    EXPECT_GT(a10.price, e10.mean - 3 * e10.se) << c.berm->Name;
    // Two estimates of one price, each with a sampling error of about 2 %
    // at these sizes.
    EXPECT_NEAR(l10.price, a10.price, 0.06 * l10.price) << c.berm->Name;
  }
}

TEST_F(Lmm1dTest, ThresholdRuleKinksAndExercise) {
  struct Case {
    int E, kinks;
    std::vector<int> D;
  };
  for (const Case &c : {Case{10, 3, {0, 3, 6, 9}}, Case{11, 3, {0, 4, 7, 10}},
                        Case{4, 3, {0, 1, 2, 3}}, Case{1, 1, {0, 0}}}) {
    AndersenTable t;
    t.E = c.E;
    t.kinks = c.kinks;
    andersen_kinks(&t);
    EXPECT_EQ(t.D, c.D) << c.E;
  }
  // Three dates, two paths; Z Nu is the payoff in money of the date.
  AndersenTable t;
  t.E = 3;
  t.P = 2;
  t.kinks = 1;
  t.Z = {0.0, 2.0, /*date 1*/ 1.0, 0.5, /*date 2*/ 3.0, 4.0};
  t.Nu = {1, 1, 2, 2, 1, 1};
  t.U = 4.0;
  andersen_kinks(&t);
  t.H.assign(3, 0.0);
  // Threshold 0: the first positive payoff.
  EXPECT_DOUBLE_EQ(AmOption_Price_Andersen(&t), (1.0 + 2.0) / 2);
  // Threshold U: never before the last date.
  t.H = {4.0, 4.0, 4.0};
  EXPECT_DOUBLE_EQ(AmOption_Price_Andersen(&t), (3.0 + 4.0) / 2);
  // Interpolated between the kinks 0 and 2: 1.5 at date 1 stops path 0
  // (Z Nu = 2) but not path 1 (Z Nu = 1).
  t.H = {3.0, -1.0, 0.0};
  EXPECT_DOUBLE_EQ(AmOption_Price_Andersen(&t), (1.0 + 4.0) / 2);
  EXPECT_DOUBLE_EQ(t.H[1], 1.5);
}

// Dates and sizes a method cannot use are refused; dates that fall a
// rounding below the grid are on it.
TEST_F(Lmm1dTest, RefusalsAndGridRounding) {
  Option &o = STDi_PayerSwaption;
  opt(o, "Reset Period") = 0;
  EXPECT_EQ(run(LMM1D_STDi_AP_Swaption_LMM, o).status, COMPUTATION_FAILED);
  EXPECT_EQ(run(LMM1D_STDi_MC_GZ, o).status, COMPUTATION_FAILED);
  opt(o, "Reset Period") = 0.5;
  // Option and contract maturity within one period: no swap period.
  opt(o, "Option Maturity") = 7.1;
  opt(o, "Contract Maturity") = 7.4;
  EXPECT_EQ(run(LMM1D_STDi_AP_Swaption_LMM, o).status, COMPUTATION_FAILED);
  opt(o, "Option Maturity") = 0.3;
  opt(o, "Contract Maturity") = 0.7;
  opt(o, "Reset Period") = 0.1;
  const Run ap = run(LMM1D_STDi_AP_Swaption_LMM, o);
  ASSERT_EQ(ap.status, 0);
  par_value<long>(LMM1D_STDi_MC_GZ, "N Simulation") = 2000;
  const Run mc = run(LMM1D_STDi_MC_GZ, o);
  ASSERT_EQ(mc.status, 0);
  EXPECT_NEAR(mc.price, ap.price, 0.1 * ap.price);
  // A contract maturity off the grid: the swap ends at the last whole period.
  opt(o, "Option Maturity") = 2;
  opt(o, "Reset Period") = 0.5;
  opt(o, "Contract Maturity") = 6.5;
  const Run on_grid = run(LMM1D_STDi_MC_GZ, o);
  opt(o, "Contract Maturity") = 6.8;
  const Run off_grid = run(LMM1D_STDi_MC_GZ, o);
  ASSERT_EQ(off_grid.status, 0);
  EXPECT_EQ(off_grid.price, on_grid.price);
  par_value<long>(LMM1D_STDi_MC_GZ, "N Simulation") = 0;
  EXPECT_NE(run(LMM1D_STDi_MC_GZ, o).status, 0);
  // A Bermudan swaption whose first date is the current date: the state
  // there is the initial one, and the price is at least its intrinsic value.
  Option &b = STDi_ReceiverBermudanSwaption;
  opt(b, "Option Maturity") = 0;
  opt(b, "Contract Maturity") = 2;
  par_value<long>(LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption, "N Simulation") = 2000;
  par_value<long>(LMM1D_STDi_MC_Andersen_BermudanSwaption, "N Simulations") = 2000;
  par_value<long>(LMM1D_STDi_MC_Andersen_BermudanSwaption, "N Simulations Parms") = 1000;
  double A = 0, P = 1;
  for (int k = 1; k <= 4; k++) A += 0.5 * (P /= 1.025);
  for (PricingMethod *m : {&LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption,
                           &LMM1D_STDi_MC_Andersen_BermudanSwaption}) {
    const Run r = run(*m, b);
    ASSERT_EQ(r.status, 0) << m->Name;
    EXPECT_GE(r.price, A * (0.0578 - 0.05) * 0.999) << m->Name;
    EXPECT_LT(r.price, A * (0.0578 - 0.05) * 1.5) << m->Name;
  }
  // Working storage over the memory budget is refused before it is taken.
  opt(b, "Contract Maturity") = 7;
  par_value<long>(LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption, "N Simulation") = 2000000;
  setenv("QUORVEL_MEMORY_BUDGET", "64M", 1);
  EXPECT_EQ(run(LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption, b).status,
            MEMORY_ALLOCATION_FAILURE);
  unsetenv("QUORVEL_MEMORY_BUDGET");
}

}  // namespace
