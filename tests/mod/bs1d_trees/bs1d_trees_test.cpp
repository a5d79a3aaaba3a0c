// Smoothed, strike-fitted, adaptive-mesh and discrete-hedging trees of the
// pricing BS1D_STD, checked against the closed forms, a fine
// Cox-Ross-Rubinstein tree and direct computations on tiny lattices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

class Bs1dTreesTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    reset_methods({&BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1}, &STD_CallEuro);
  }
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *opt, int steps = 0) {
    met.Init(&met, opt);
    if (steps > 0) par_value<int>(met, "StepNumber") = steps;
    mark_results(met);
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta")};
  }
  // Largest absolute error against ref over the step numbers lo..hi.
  static double max_error(PricingMethod &met, Option *opt, int lo, int hi, double ref) {
    double worst = 0;
    for (int n = lo; n <= hi; n++) {
      const Run r = run(met, opt, n);
      EXPECT_EQ(r.status, 0) << met.Name << " N=" << n;
      worst = std::max(worst, std::fabs(r.price - ref));
    }
    return worst;
  }
};

TEST_F(Bs1dTreesTest, OptionChecksAndDefaults) {
  struct Row {
    PricingMethod *met;
    std::vector<std::string> accepts;
  };
  const std::vector<Row> rows = {
      {&BS1D_STD_TR_BBSR, {"CallAmer", "PutAmer"}},
      {&BS1D_STD_TR_FiglewskiGao,
       {"CallEuro", "PutEuro", "CallSpreadEuro", "DigitEuro", "CallAmer", "PutAmer",
        "CallSpreadAmer", "DigitAmer", "ButterflyEuro"}},
      {&BS1D_STD_TR_MMSR, {"CallEuro", "PutEuro", "CallAmer", "PutAmer"}},
      {&BS1D_STD_TR_ChangPalmer,
       {"CallEuro", "PutEuro", "DigitEuro", "CallAmer", "PutAmer", "DigitAmer"}},
      {&BS1D_STD_TR_Patry, {"CallEuro", "PutEuro", "CallSpreadEuro", "DigitEuro", "ButterflyEuro"}},
      {&BS1D_STD_TR_Patry1,
       {"CallEuro", "PutEuro", "CallSpreadEuro", "DigitEuro", "ButterflyEuro"}},
  };
  for (const Row &row : rows) {
    std::vector<std::string> got;
    for (Option **o = STD_family; *o != nullptr; o++)
      if (row.met->ChkOpt(*o, &BS1D_model) == 0) got.push_back((*o)->Name);
    EXPECT_EQ(got, row.accepts) << row.met->Name;
    EXPECT_TRUE(row.met->Check == static_cast<int (*)(int, Planning *, PricingMethod *)>(CHK_tree))
        << row.met->Name;
    row.met->init = 0;
    row.met->Init(row.met, &STD_CallEuro);
    EXPECT_EQ(labels(par_entries(*row.met)).front(), "StepNumber") << row.met->Name;
    EXPECT_EQ(par_value<int>(row.met, "StepNumber"), 100) << row.met->Name;
  }
  // The hedging trees' parameters (the second has no sampling) and
  // results, in their order, with their types and iteration states.
  const std::vector<std::string> par = {"StepNumber", "HedgeNumber", "CurrentDelta",
                                        "HedgeSampling"};
  const int types[] = {10, 1, 2, 10}, iter[] = {-1, -1, -3, -1};
  const std::vector<std::string> res = {"OptimalDelta", "Variance", "OptimalPrice", "HedgeNow"};
  for (PricingMethod *m : {&BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1}) {
    const size_t npar = m == &BS1D_STD_TR_Patry ? 4 : 3;
    EXPECT_EQ(labels(par_entries(*m)), std::vector<std::string>(par.begin(), par.begin() + npar));
    int i = 0;
    for (const VAR &p : par_entries(*m)) {
      EXPECT_EQ(p.Vtype, types[i]) << p.Vname;
      EXPECT_EQ(p.Viterable, iter[i]) << p.Vname;
      i++;
    }
    EXPECT_EQ(labels(res_entries(*m)), res);
    for (const VAR &r : res_entries(*m))
      EXPECT_EQ(r.Vtype, std::string(r.Vname) == "HedgeNow" ? 7 : 2) << r.Vname;
    EXPECT_EQ(par_value<int>(m, "HedgeNumber"), 10);
    EXPECT_EQ(par_value<double>(m, "CurrentDelta"), 0.0);
  }
  EXPECT_EQ(par_value<int>(BS1D_STD_TR_Patry, "HedgeSampling"), 100);
}

// Largest change of the price between consecutive step numbers lo..hi:
// the oscillation of a tree's convergence.
double oscillation(PricingMethod &met, Option *opt, int lo, int hi);

// European calls and puts against the closed form. The strike-fitted tree
// (extrapolated) is more accurate than the plain tree; the tilted tree
// converges smoothly (first order, no odd-even oscillation).
TEST_F(Bs1dTreesTest, EuropeanConvergenceAndSmoothness) {
  model_value("Annual Dividend Rate") = 3;
  for (double K : {95.0, 100.0, 112.0}) {
    strike(&STD_CallEuro) = K;
    strike(&STD_PutEuro) = K;
    const double call = run(BS1D_STD_CF_Call, &STD_CallEuro).price;
    const double put = run(BS1D_STD_CF_Put, &STD_PutEuro).price;
    const double crr = max_error(BS1D_STD_TR_CoxRossRubinstein, &STD_CallEuro, 60, 80, call);
    const double crr_osc = oscillation(BS1D_STD_TR_CoxRossRubinstein, &STD_CallEuro, 60, 80);
    EXPECT_LT(max_error(BS1D_STD_TR_MMSR, &STD_CallEuro, 60, 80, call), crr / 3) << K;
    EXPECT_LT(max_error(BS1D_STD_TR_MMSR, &STD_PutEuro, 60, 80, put),
              max_error(BS1D_STD_TR_CoxRossRubinstein, &STD_PutEuro, 60, 80, put) / 2)
        << K;
    EXPECT_LT(oscillation(BS1D_STD_TR_ChangPalmer, &STD_CallEuro, 60, 80), crr_osc / 5) << K;
    EXPECT_LT(max_error(BS1D_STD_TR_ChangPalmer, &STD_PutEuro, 60, 80, put), 0.035) << K;
    EXPECT_LT(oscillation(BS1D_STD_TR_FiglewskiGao, &STD_CallEuro, 60, 80), crr_osc / 5) << K;
    EXPECT_LT(max_error(BS1D_STD_TR_FiglewskiGao, &STD_CallEuro, 60, 80, call), 5e-3) << K;
    EXPECT_LT(max_error(BS1D_STD_TR_FiglewskiGao, &STD_PutEuro, 60, 80, put), 5e-3) << K;
    // First order for the tilted tree: eight times the steps, an eighth of
    // the error (within a factor).
    const double e100 = std::fabs(run(BS1D_STD_TR_ChangPalmer, &STD_CallEuro, 100).price - call);
    const double e800 = std::fabs(run(BS1D_STD_TR_ChangPalmer, &STD_CallEuro, 800).price - call);
    EXPECT_LT(e800, e100 / 5) << K;
    EXPECT_GT(e800, e100 / 12) << K;
    // Fine trees and the delta.
    const double dcf = run(BS1D_STD_CF_Call, &STD_CallEuro).delta;
    for (PricingMethod *m :
         {&BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer, &BS1D_STD_TR_FiglewskiGao}) {
      const Run r = run(*m, &STD_CallEuro, 800);
      EXPECT_NEAR(r.price, call, m == &BS1D_STD_TR_ChangPalmer ? 3e-3 : 2e-4)
          << m->Name << " K=" << K;
      EXPECT_NEAR(r.delta, dcf, 2e-3) << m->Name << " K=" << K;
    }
  }
}

TEST_F(Bs1dTreesTest, ChangPalmerDigitalApproachesTheClosedForm) {
  for (double K : {100.0, 104.0}) {
    strike(&STD_DigitEuro) = K;
    const double cf = run(BS1D_STD_CF_Digit, &STD_DigitEuro).price;
    // The plain tree averages the digital over the cell of the node at the
    // strike, so it is as close as the tilted one at every step number.
    const double crr = max_error(BS1D_STD_TR_CoxRossRubinstein, &STD_DigitEuro, 100, 120, cf);
    const double cp = max_error(BS1D_STD_TR_ChangPalmer, &STD_DigitEuro, 100, 120, cf);
    EXPECT_LT(crr, 5e-4) << K;
    EXPECT_LT(cp, 5e-4) << K;
    EXPECT_NEAR(run(BS1D_STD_TR_ChangPalmer, &STD_DigitEuro, 1000).price, cf, 1e-4) << K;
  }
}

// American puts against fine Cox-Ross-Rubinstein trees (the mean of 2000
// and 2001 steps, which cancels most of the odd-even oscillation); with no
// dividend the American call is the European one.
TEST_F(Bs1dTreesTest, AmericanPutsAgainstAFineTree) {
  for (double K : {90.0, 100.0, 110.0}) {
    strike(&STD_PutAmer) = K;
    const double ref = (run(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 2000).price +
                        run(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 2001).price) /
                       2;
    const double crr = max_error(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 100, 110, ref);
    const double bbsr = max_error(BS1D_STD_TR_BBSR, &STD_PutAmer, 100, 110, ref);
    EXPECT_LT(bbsr, crr) << K;
    EXPECT_LT(bbsr, 8e-3) << K;
    // Out of the money the strike-fitted tree's envelope is only level with
    // the plain tree's (the exercise boundary, not the strike, dominates).
    const double mmsr = max_error(BS1D_STD_TR_MMSR, &STD_PutAmer, 100, 110, ref);
    EXPECT_LT(mmsr, K < 95 ? 1.1 * crr : crr) << K;
    EXPECT_LT(mmsr, 8e-3) << K;
    EXPECT_LT(max_error(BS1D_STD_TR_ChangPalmer, &STD_PutAmer, 100, 110, ref), 8e-3) << K;
    EXPECT_LT(oscillation(BS1D_STD_TR_ChangPalmer, &STD_PutAmer, 100, 110),
              oscillation(BS1D_STD_TR_CoxRossRubinstein, &STD_PutAmer, 100, 110))
        << K;
    // The adaptive mesh converges from below at first order.
    EXPECT_LT(max_error(BS1D_STD_TR_FiglewskiGao, &STD_PutAmer, 100, 110, ref), 0.015) << K;
    EXPECT_NEAR(run(BS1D_STD_TR_FiglewskiGao, &STD_PutAmer, 800).price, ref, 2e-3) << K;
    for (PricingMethod *m : {&BS1D_STD_TR_BBSR, &BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer})
      EXPECT_NEAR(run(*m, &STD_PutAmer, 800).price, ref, 2e-3) << m->Name << " K=" << K;
  }
  strike(&STD_PutAmer) = 100;
  const double call = run(BS1D_STD_CF_Call, &STD_CallEuro).price;
  for (PricingMethod *m :
       {&BS1D_STD_TR_BBSR, &BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer, &BS1D_STD_TR_FiglewskiGao})
    EXPECT_NEAR(run(*m, &STD_CallAmer, 400).price, call, 4e-3) << m->Name;
  // Deep in the money the American put is worth its exercise value (the
  // continuation value of the adaptive mesh's time-0 node is a little below).
  model_value("Spot") = 40;
  for (PricingMethod *m :
       {&BS1D_STD_TR_BBSR, &BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer, &BS1D_STD_TR_FiglewskiGao})
    EXPECT_NEAR(run(*m, &STD_PutAmer, 100).price, 60.0, 1e-9) << m->Name;
}

// The adaptive mesh prices every payoff, small step numbers and strikes at
// the edge of its grid included.
TEST_F(Bs1dTreesTest, FiglewskiGaoEdgeCases) {
  for (Option **o = STD_family; *o != nullptr; o++) {
    for (int N : {2, 3, 50}) {
      const Run r = run(BS1D_STD_TR_FiglewskiGao, *o, N);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(std::isfinite(r.price) && std::isfinite(r.delta)) << (*o)->Name << " N=" << N;
    }
  }
  // Strikes below, at and far above the lower edge of the coarse grid
  // (about 33 for 10 steps): every finer value lands on its own node.
  for (double K : {1.0, 30.0, 33.0, 34.0, 36.0, 40.0, 1e4}) {
    strike(&STD_PutEuro) = K;
    strike(&STD_CallEuro) = K;
    const double put = run(BS1D_STD_CF_Put, &STD_PutEuro).price;
    const double call = run(BS1D_STD_CF_Call, &STD_CallEuro).price;
    EXPECT_NEAR(run(BS1D_STD_TR_FiglewskiGao, &STD_PutEuro, 10).price, put,
                1e-2 * std::max(1.0, put / 100))
        << K;
    EXPECT_NEAR(run(BS1D_STD_TR_FiglewskiGao, &STD_CallEuro, 10).price, call,
                1e-2 * std::max(1.0, call / 100))
        << K;
  }
  strike(&STD_CallEuro) = 100;
  // The American price at time 0 is the continuation value: it never falls
  // below the European one, and equals it for a call without dividends.
  strike(&STD_PutEuro) = 100;
  EXPECT_GE(run(BS1D_STD_TR_FiglewskiGao, &STD_PutAmer, 60).price,
            run(BS1D_STD_TR_FiglewskiGao, &STD_PutEuro, 60).price);
  EXPECT_NEAR(run(BS1D_STD_TR_FiglewskiGao, &STD_CallAmer, 60).price,
              run(BS1D_STD_TR_FiglewskiGao, &STD_CallEuro, 60).price, 1e-12);
}

TEST_F(Bs1dTreesTest, SmallStepNumbers) {
  // The half tree of TR_BBSR needs two steps: StepNumber below 4 is refused.
  for (int N : {2, 3}) {
    const Run r = run(BS1D_STD_TR_BBSR, &STD_PutAmer, N);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.price, -777.0);
    EXPECT_EQ(r.delta, -777.0);
  }
  // From 4 the trees' least step count applies: below 20 the odd-even
  // oscillation at the strike leaves over 5%, refused with the range.
  for (int N : {4, 19}) {
    const Run r = run(BS1D_STD_TR_BBSR, &STD_PutAmer, N);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << N;
    EXPECT_EQ(r.price, -777.0);
  }
  for (int N : {20, 21}) {
    const Run r = run(BS1D_STD_TR_BBSR, &STD_PutAmer, N);
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, 4.92, 0.05 * 4.92);
  }
  // Odd step numbers: the second tree has floor(N/2) steps.
  for (PricingMethod *m : {&BS1D_STD_TR_MMSR, &BS1D_STD_TR_ChangPalmer}) {
    const Run r = run(*m, &STD_PutEuro, 21);
    EXPECT_EQ(r.status, 0) << m->Name;
    EXPECT_NEAR(r.price, run(BS1D_STD_CF_Put, &STD_PutEuro).price, 0.5) << m->Name;
  }
}

// Strike on the spot: L = 0, the fitted tree is still well formed.
TEST_F(Bs1dTreesTest, MmsrStrikeAtTheSpot) {
  const Run r = run(BS1D_STD_TR_MMSR, &STD_PutEuro, 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_NEAR(r.price, run(BS1D_STD_CF_Put, &STD_PutEuro).price, 2e-3);
}

double oscillation(PricingMethod &met, Option *opt, int lo, int hi) {
  double worst = 0, previous = 0;
  for (int n = lo; n <= hi; n++) {
    met.Init(&met, opt);
    par_value<int>(met, "StepNumber") = n;
    EXPECT_EQ(met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met), 0);
    const double p = res_value<double>(met, "Price");
    if (n > lo) worst = std::max(worst, std::fabs(p - previous));
    previous = p;
  }
  return worst;
}

// ---- Discrete-hedging trees ----

struct Hedge {
  int status;
  double delta, variance, price;
  int now;
};

Hedge hedge(PricingMethod &met, Option *opt, int N, int M, double current, int sampling = 100) {
  set_pars(met, {{"StepNumber", N}, {"HedgeNumber", M}, {"CurrentDelta", current}});
  if (&met == &BS1D_STD_TR_Patry) par_value<int>(met, "HedgeSampling") = sampling;
  mark_results(met);
  res_value<int>(met, "HedgeNow") = -7;
  const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
  return {status, res_value<double>(met, "OptimalDelta"), res_value<double>(met, "Variance"),
          res_value<double>(met, "OptimalPrice"), res_value<int>(met, "HedgeNow")};
}

// Terminal distribution of a CRR lattice: weights and spots.
struct Terminal {
  std::vector<double> w, s;
  double u, d, pu;
};
Terminal terminal(double S, double sigma, double r, double q, double T, int N) {
  Terminal t;
  const double h = T / N;
  t.u = std::exp(sigma * std::sqrt(h));
  t.d = 1 / t.u;
  t.pu = (std::exp((r - q) * h) - t.d) / (t.u - t.d);
  for (int i = 0; i <= N; i++) {
    double binom = 1;
    for (int j = 1; j <= i; j++) binom = binom * (N - i + j) / j;
    t.w.push_back(binom * std::pow(t.pu, i) * std::pow(1 - t.pu, N - i));
    t.s.push_back(S * std::pow(t.u, 2 * i - N));
  }
  return t;
}

TEST_F(Bs1dTreesTest, HedgingTreesAgreeWithTheLattice) {
  model_value("Annual Dividend Rate") = 3;
  const double r = std::log(1.1), q = std::log(1.03);
  for (PricingMethod *m : {&BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1}) {
    for (int N : {20, 21, 40}) {
      const Run crr = run(BS1D_STD_TR_CoxRossRubinstein, &STD_CallEuro, N);
      const Hedge h0 = hedge(*m, &STD_CallEuro, N, 0, 0.3);
      ASSERT_EQ(h0.status, 0) << m->Name;
      EXPECT_NEAR(h0.price, crr.price, 1e-10) << m->Name << " N=" << N;
      EXPECT_EQ(h0.now, 1) << m->Name;
      const Hedge hn = hedge(*m, &STD_CallEuro, N, N, 0.3);
      EXPECT_EQ(hn.variance, 0.0) << m->Name;
      EXPECT_EQ(hn.now, 0) << m->Name;
      EXPECT_NEAR(hn.price, crr.price, 1e-10);

      // Holding a constant delta to maturity: the variance of the
      // discounted terminal error, by direct summation over the nodes.
      const Terminal t = terminal(100, 0.2, r, q, 1.0, N);
      double EA = 0, EB = 0, EAA = 0, EBB = 0, EAB = 0;
      for (int i = 0; i <= N; i++) {
        const double a = t.s[i] / 1.1, b = std::max(t.s[i] - 100, 0.0) / 1.1;
        EA += t.w[i] * a, EB += t.w[i] * b;
        EAA += t.w[i] * a * a, EBB += t.w[i] * b * b, EAB += t.w[i] * a * b;
      }
      const double va = EAA - EA * EA, vb = EBB - EB * EB, cab = EAB - EA * EB;
      if (m == &BS1D_STD_TR_Patry) {
        EXPECT_NEAR(h0.variance, vb - cab * cab / va, 1e-9 * vb) << N;
        EXPECT_NEAR(h0.delta, cab / va, 1e-10) << N;
        EXPECT_NEAR(hn.delta, crr.delta, 1e-10) << N;
      } else {
        // The node delta: the lattice's one-step delta scaled by the
        // dividend carry over the remaining life.
        const double e = crr.delta / std::exp(-q * 1.0);
        EXPECT_NEAR(h0.delta, e, 1e-10) << N;
        EXPECT_NEAR(h0.variance, vb - 2 * e * cab + e * e * va, 1e-9 * vb) << N;
      }
    }
  }
}

TEST_F(Bs1dTreesTest, HedgingProgrammeOnATinyLattice) {
  // N = 2, one rebalancing left, TR_Patry1: the final stage compares
  // keeping CurrentDelta until step 1 with rebalancing at once to the node
  // delta (variance D(0,0) of the first pass).
  model_value("Annual Interest Rate") = 0;
  const Terminal t = terminal(100, 0.2, 0, 0, 1.0, 2);
  const double u = t.u, d = t.d, pu = t.pu, pd = 1 - pu;
  auto f = [](double s) { return std::max(s - 100, 0.0); };
  const double b1u = pu * f(100 * u * u) + pd * f(100), b1d = pu * f(100) + pd * f(100 * d * d);
  const double b0 = pu * b1u + pd * b1d;
  const double e0 = (b1u - b1d) / ((u - d) * 100);
  double var_e = 0;
  for (int i = 0; i <= 2; i++) var_e += t.w[i] * std::pow(f(t.s[i]) - e0 * t.s[i], 2);
  var_e -= std::pow(b0 - e0 * 100, 2);
  for (double dc : {e0, 0.0, 5.0}) {
    const double keep = pu * std::pow(b1u - dc * 100 * u, 2) + pd * std::pow(b1d - dc * 100 * d, 2);
    const double now = std::pow(b0 - dc * 100, 2) + var_e;
    const Hedge h = hedge(BS1D_STD_TR_Patry1, &STD_CallEuro, 2, 1, dc);
    ASSERT_EQ(h.status, 0);
    EXPECT_NEAR(h.delta, e0, 1e-12);
    EXPECT_NEAR(h.price, b0, 1e-12);
    EXPECT_EQ(h.now, now < keep ? 0 : 1) << dc;
    EXPECT_NEAR(h.variance, std::min(now, keep) - std::pow(b0 - dc * 100, 2), 1e-9) << dc;
  }
  // Far from the node delta the rebalancing is used at once and the
  // variance is that of holding the node delta to maturity.
  const Hedge far = hedge(BS1D_STD_TR_Patry1, &STD_CallEuro, 2, 1, 5.0);
  EXPECT_EQ(far.now, 0);
  EXPECT_NEAR(far.variance, hedge(BS1D_STD_TR_Patry1, &STD_CallEuro, 2, 0, 5.0).variance, 1e-9);
}

TEST_F(Bs1dTreesTest, PatryCandidateDeltas) {
  // A linear payoff (call struck at 0) is hedged exactly by delta 1.
  strike(&STD_CallEuro) = 0;
  const Hedge lin = hedge(BS1D_STD_TR_Patry, &STD_CallEuro, 20, 3, 0.0);
  EXPECT_EQ(lin.status, 0);
  EXPECT_NEAR(lin.delta, 1.0, 1e-9);
  EXPECT_NEAR(lin.variance, 0.0, 1e-7);
  strike(&STD_CallEuro) = 100;
  // CurrentDelta 0 is a candidate with HedgeSampling 2 (-1, 0, 1) but not
  // with 100 (accumulated steps of 0.02 miss 0): holding nothing against a
  // call is worse than rebalancing, which only the first run can report.
  EXPECT_EQ(hedge(BS1D_STD_TR_Patry, &STD_CallEuro, 20, 2, 0.0, 2).now, 0);
  EXPECT_EQ(hedge(BS1D_STD_TR_Patry, &STD_CallEuro, 20, 2, 0.0, 100).now, 1);
  // More rebalancings never leave more variance; the best delta is a
  // candidate between -1 and 1.
  double previous = hedge(BS1D_STD_TR_Patry, &STD_CallEuro, 20, 0, 0.0).variance;
  for (int M : {1, 2, 4, 8}) {
    const Hedge h = hedge(BS1D_STD_TR_Patry, &STD_CallEuro, 20, M, 0.0, 50);
    EXPECT_LE(h.variance, previous + 1e-9) << M;
    EXPECT_GE(h.delta, -1.0);
    EXPECT_LE(h.delta, 1.0);
    previous = h.variance;
  }
}

TEST_F(Bs1dTreesTest, HedgeNumberOutsideTheLatticeIsRefused) {
  for (PricingMethod *m : {&BS1D_STD_TR_Patry, &BS1D_STD_TR_Patry1}) {
    for (int M : {-1, 11}) {
      const Hedge h = hedge(*m, &STD_PutEuro, 10, M, 0.0);
      EXPECT_NE(h.status, 0) << m->Name << " M=" << M;
      EXPECT_EQ(h.price, -777.0);
      EXPECT_EQ(h.now, -7);
    }
    EXPECT_EQ(hedge(*m, &STD_PutEuro, 10, 11, 0.0).status, 5);
    EXPECT_EQ(hedge(*m, &STD_PutEuro, 10, -1, 0.0).status, 13);
  }
}

}  // namespace
