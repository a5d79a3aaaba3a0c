// Bates Monte Carlo: European prices against the closed form (inside their
// own confidence bands, across batches and with several jumps per step),
// Heston without jumps, the switch threshold of the variance step, knock-out
// options against the European price and the rebate, and the Asian average
// against its expectation.
#include <cmath>
#include <string>

#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"
#include "tests/mod/MERHES1D/merhes1d_harness.h"

namespace {

using Merhes1dMonteCarlo = Merhes1dHarness;

void set_mc(PricingMethod &met, long paths, long steps, int order = 2, int generator = 0) {
  met.Par[MERHES1D_MC_ITERATIONS].Vvalue.V_LONG = paths;
  met.Par[MERHES1D_MC_STEPS].Vvalue.V_LONG = steps;
  met.Par[MERHES1D_MC_GENERATOR].Vvalue.V_INT = generator;
  met.Par[MERHES1D_MC_CIR_ORDER].Vvalue.V_INT = order;
}

Merhes1dHarness::Run closed_form_run(Option *opt) {
  PricingMethod &cf =
      opt == &STD_PutEuro ? MERHES1D_STD_CF_PutMertonHeston : MERHES1D_STD_CF_CallMertonHeston;
  const Merhes1dHarness::Run r = Merhes1dHarness::run(cf, opt);
  EXPECT_EQ(r.status, 0);
  return r;
}

TEST_F(Merhes1dMonteCarlo, SwitchThresholdFollowsTheOrderAndTheFellerRatio) {
  // sigma^2 = 4 kappa theta: 0 under the third order; the second order's
  // threshold psi(h/2) (sigma^2/4 - a) is 0 there too and positive beyond.
  // (Values whose squares are exact in binary: 0.5^2 = 4 * 1 * 0.0625.)
  EXPECT_EQ(alfonsi_threshold(1.0, 0.0625, 0.5, 0.1, AlfonsiOrder::Third), 0.0);
  EXPECT_EQ(alfonsi_threshold(1.0, 0.0625, 0.5, 0.1, AlfonsiOrder::Second), 0.0);
  const double kappa = 2, theta = 0.02, h = 0.1, a = kappa * theta;
  const double psi = (1 - std::exp(-kappa * h / 2)) / kappa;
  const double sigma = 0.6, c = sigma * sigma / 4 - a;
  EXPECT_NEAR(alfonsi_threshold(kappa, a, sigma, h, AlfonsiOrder::Second), psi * c, 1e-15);
  // The three regimes of the third order.
  const double q = std::expm1(kappa * h) / (kappa * h), y = 2.3344142183389773;
  struct Regime {
    double sigma, expected;
  };
  const double s1 = 0.2, s2 = 0.35, s3 = 0.6;
  const Regime regimes[] = {
      {s1, q * s1 * std::sqrt(a - s1 * s1 / 4) / std::sqrt(2.0)},
      {s2, q * std::pow(
                   std::sqrt(s2 * std::sqrt(a - s2 * s2 / 4) / std::sqrt(2.0) - (a - s2 * s2 / 4)) +
                       s2 / 2 * y,
                   2)},
      {s3,
       q * (std::pow(std::sqrt(s3 * std::sqrt(s3 * s3 / 4 - a) / std::sqrt(2.0)) + s3 / 2 * y, 2) +
            s3 * s3 / 4 - a)}};
  ASSERT_LE(s1 * s1, 4 * a / 3);
  ASSERT_TRUE(s2 * s2 > 4 * a / 3 && s2 * s2 < 4 * a);
  ASSERT_GT(s3 * s3, 4 * a);
  for (const Regime &r : regimes)
    EXPECT_NEAR(alfonsi_threshold(kappa, a, r.sigma, h, AlfonsiOrder::Third), r.expected, 1e-14)
        << r.sigma;
}

// Twenty independent batches of one seeded run: the closed form lies inside
// the 95 % band of at least 17 (the binomial law gives 19 on average).
TEST_F(Merhes1dMonteCarlo, ClosedFormLiesInsideTheBandOfMostBatches) {
  const Merhes1dModelInputs m = merhes1d_model_inputs(MERHES1D_model.ModelParams);
  const double T = maturity(&STD_CallEuro), exact = closed_form(&STD_CallEuro);
  NumFunc_1 *payoff = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const long batch = 4000;
  const int batches = 20;
  ASSERT_EQ(kova_rand_init(0, 5, batch * batches), 0);
  const BatesPaths sim(m, T, 5, 0, 2);
  const double z = hes1d_mc_z(0.95);
  int inside = 0;
  for (int b = 0; b < batches; b++) {
    const Hes1dMcOut out = hes1d_mc_run(payoff, batch, m.S, T, m.r, z, [&]() {
      double ST = m.S;
      sim.path([&](int, double S) {
        ST = S;
        return true;
      });
      return ST;
    });
    if (out.inf_price <= exact && exact <= out.sup_price) inside++;
  }
  EXPECT_GE(inside, 17);
}

// Both orders; frequent jumps (several in most steps of two) up and down;
// calls and puts. Each price and pathwise delta (S_T is proportional to S0,
// so the estimator is unbiased) within 3.5 of its errors of the closed form;
// puts give a non-positive delta.
TEST_F(Merhes1dMonteCarlo, EuropeanPricesMatchTheClosedForm) {
  struct McCase {
    Params p;
    double K;
    int steps, order;
  };
  const McCase cases[] = {
      {{100, 0.0953, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 0.1, 0.0, 0.16}, 100, 5, 2},
      {{100, 0.0953, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 0.1, 0.0, 0.16}, 100, 5, 1},
      {{100, 0.05, 0.02, 0.04, 1.5, 0.05, 0.5, -0.7, 6.0, -0.05, 0.01}, 95, 2, 2},
      {{100, 0.03, 0.0, 0.04, 1.0, 0.04, 0.6, -0.5, 4.0, 0.04, 0.02}, 105, 10, 1},
  };
  for (const McCase &c : cases) {
    set_model(c.p);
    set_option(c.K, 1.0);
    for (Option *opt : {&STD_CallEuro, &STD_PutEuro}) {
      set_mc(MERHES1D_STD_MC_Alfonsi_Bates, 20000, c.steps, c.order);
      const Run r = run(MERHES1D_STD_MC_Alfonsi_Bates, opt);
      ASSERT_EQ(r.status, 0);
      const Run cf = closed_form_run(opt);
      EXPECT_NEAR(r.price(), cf.price(), 3.5 * r.err()) << opt->Name << " " << c.K;
      EXPECT_NEAR(r.delta(), cf.delta(), 3.5 * r.value("Error Delta")) << opt->Name << " " << c.K;
      EXPECT_NEAR(r.value("Inf Price"), r.price() - hes1d_mc_z(0.95) * r.err(), 1e-12);
      EXPECT_GT(r.err(), 0);
      if (opt == &STD_PutEuro) {
        EXPECT_LE(r.delta(), 0.0);
      }
      if (opt == &STD_CallEuro) {
        EXPECT_GE(r.delta(), 0.0);
      }
    }
  }
}

TEST_F(Merhes1dMonteCarlo, WithoutJumpsTheSimulationIsHestons) {
  const Params p{100, 0.05, 0.01, 0.04, 1.5, 0.04, 0.5, -0.6, 0.0, -0.3, 0.2};
  set_model(p);
  set_option(100, 1.0);
  set_mc(MERHES1D_STD_MC_Alfonsi_Bates, 20000, 10);
  const Run r = run(MERHES1D_STD_MC_Alfonsi_Bates, &STD_CallEuro);
  ASSERT_EQ(r.status, 0);
  double hp = 0, hd = 0;
  ASSERT_EQ(CFCallHeston({.S = 100,
                          .K = 100,
                          .T = 1,
                          .r = p.r,
                          .divid = p.q,
                          .v = p.V0,
                          .kappa = p.kappa,
                          .theta = p.theta,
                          .sigma = p.sigma,
                          .rho = p.rho},
                         &hp, &hd),
            0);
  EXPECT_NEAR(r.price(), hp, 3.5 * r.err());
  EXPECT_NEAR(r.delta(), hd, 3.5 * r.value("Error Delta") + 1e-3);
}

TEST_F(Merhes1dMonteCarlo, SimulationInputsAreChecked) {
  struct Bad {
    long paths, steps;
    double confidence, sigma;
  };
  const Bad bad[] = {
      {1, 5, 0.95, 0.2}, {100, 0, 0.95, 0.2}, {100, 5, 1.0, 0.2}, {100, 5, 0.95, 0.0}};
  for (const Bad &b : bad) {
    SetUp();
    model("Volatility of Variance") = b.sigma;
    set_mc(MERHES1D_STD_MC_Alfonsi_Bates, b.paths, b.steps);
    MERHES1D_STD_MC_Alfonsi_Bates.Par[MERHES1D_MC_CONFIDENCE].Vvalue.V_DOUBLE = b.confidence;
    std::string out;
    const Run r = run_quiet(MERHES1D_STD_MC_Alfonsi_Bates, &STD_CallEuro, &out);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << b.paths << " " << b.steps;
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(r.price(), -777);
  }
}

// Knock-out options of the LIM family.
class Merhes1dBarrier : public Merhes1dHarness {
 protected:
  static void set_barrier(Option *o, double L, double rebate, double K) {
    VAR *p = o->OptionParams;
    p[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = L;
    p[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = rebate;
    p[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
    p[LIM_MATURITY].Vvalue.V_DOUBLE = 1.0;
  }
};

TEST_F(Merhes1dBarrier, FarBarrierGivesTheEuropeanPrice) {
  set_option(100, 1.0);
  set_barrier(&LIM_CallDownOutEuro, 1.0, 5.0, 100);
  set_barrier(&LIM_PutUpOutEuro, 1e6, 5.0, 100);
  set_mc(MERHES1D_LIM_MC_Alfonsi_Bates_Out, 10000, 20);
  set_mc(MERHES1D_STD_MC_Alfonsi_Bates, 10000, 20);
  struct Pair {
    Option *barrier, *euro;
  };
  for (const Pair &p :
       {Pair{&LIM_CallDownOutEuro, &STD_CallEuro}, Pair{&LIM_PutUpOutEuro, &STD_PutEuro}}) {
    const Run out = run(MERHES1D_LIM_MC_Alfonsi_Bates_Out, p.barrier);
    const Run euro = run(MERHES1D_STD_MC_Alfonsi_Bates, p.euro);
    ASSERT_EQ(out.status, 0);
    // The same draws path by path: the same price.
    EXPECT_NEAR(out.price(), euro.price(), 1e-10) << p.barrier->Name;
    EXPECT_NEAR(out.price(), closed_form(p.euro), 3.5 * out.err()) << p.barrier->Name;
    // The shifted-copy delta against the pathwise one.
    EXPECT_NEAR(out.delta(), euro.delta(),
                3.5 * (out.value("Error Delta") + euro.value("Error Delta")));
  }
}

TEST_F(Merhes1dBarrier, SpotBeyondTheBarrierPaysTheRebateAtOnce) {
  // A spot already beyond the barrier is knocked out today: every path pays
  // the rebate undiscounted, whatever the steps. Both copies are out, so the
  // delta is 0.
  for (int steps : {1, 50}) {
    set_barrier(&LIM_CallDownOutEuro, 1e6, 3.0, 100);
    set_mc(MERHES1D_LIM_MC_Alfonsi_Bates_Out, 2000, steps);
    const Run out = run(MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownOutEuro);
    ASSERT_EQ(out.status, 0);
    EXPECT_NEAR(out.price(), 3.0, 1e-12) << steps;
    EXPECT_NEAR(out.value("Error Price"), 0.0, 1e-6);
    EXPECT_EQ(out.delta(), 0.0);
  }
  // A barrier at the spot: a path survives the first step only by moving
  // away from it, so about half of them are knocked out there.
  set_barrier(&LIM_PutUpOutEuro, 100, 0.0, 100);
  set_mc(MERHES1D_LIM_MC_Alfonsi_Bates_Out, 4000, 50);
  const Run at = run(MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_PutUpOutEuro);
  ASSERT_EQ(at.status, 0);
  EXPECT_LT(at.price(), 0.5 * closed_form(&STD_PutEuro));
}

TEST_F(Merhes1dBarrier, BadLimitOrIncrementIsRefused) {
  set_barrier(&LIM_CallDownOutEuro, 0.0, 0.0, 100);
  std::string out;
  EXPECT_EQ(run_quiet(MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownOutEuro, &out).status,
            COMPUTATION_FAILED);
  set_barrier(&LIM_CallDownOutEuro, 80.0, 0.0, 100);
  MERHES1D_LIM_MC_Alfonsi_Bates_Out.Par[MERHES1D_MC_NPAR].Vvalue.V_DOUBLE = 0.0;
  EXPECT_EQ(run_quiet(MERHES1D_LIM_MC_Alfonsi_Bates_Out, &LIM_CallDownOutEuro, &out).status,
            COMPUTATION_FAILED);
  EXPECT_NE(out.find("Delta Increment Rel"), std::string::npos);
}

TEST_F(Merhes1dMonteCarlo, ZeroStrikeAsianCallIsTheDiscountedMeanAverage) {
  // E[A] = S0 (e^((r - q) T) - 1)/((r - q) T): the jumps are compensated.
  const Params p{100, 0.06, 0.02, 0.04, 1.5, 0.04, 0.5, -0.6, 1.0, -0.1, 0.04};
  set_model(p);
  const double T = 1.0;
  Option *asian = &PAD_AsianCallFixedEuro;
  asian->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = T;
  asian->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 0;
  set_mc(MERHES1D_PAD_MC_AsianAlfonsi_Bates, 10000, 20);
  const Run r = run(MERHES1D_PAD_MC_AsianAlfonsi_Bates, asian);
  ASSERT_EQ(r.status, 0);
  const double g = p.r - p.q;
  const double expected = 100 * std::expm1(g * T) / (g * T) * std::exp(-p.r * T);
  EXPECT_NEAR(r.price(), expected, 3.5 * r.err());
  // Every path pays A: the delta samples are A/S0.
  EXPECT_NEAR(r.delta(), r.price() / 100, 1e-12);
  // The put of strike 100 has a non-positive delta and a positive price.
  Option *put = &PAD_AsianPutFixedEuro;
  put->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = T;
  const Run rp = run(MERHES1D_PAD_MC_AsianAlfonsi_Bates, put);
  ASSERT_EQ(rp.status, 0);
  EXPECT_GT(rp.price(), 0.0);
  EXPECT_LE(rp.delta(), 0.0);
}

TEST_F(Merhes1dMonteCarlo, AsianAverageIgnoresTheOptionsRunningAverage) {
  Option *asian = &PAD_AsianCallFixedEuro;
  set_mc(MERHES1D_PAD_MC_AsianAlfonsi_Bates, 2000, 10);
  const Run before = run(MERHES1D_PAD_MC_AsianAlfonsi_Bates, asian);
  VAR *path = asian->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par;
  path[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE = 150;
  path[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE = -0.5;
  const Run after = run(MERHES1D_PAD_MC_AsianAlfonsi_Bates, asian);
  ASSERT_EQ(before.status, 0);
  EXPECT_EQ(before.price(), after.price());
}

}  // namespace
