// The Wishart model and its three Monte Carlo methods: the records and their
// checks, the non-central chi-square sampler, the weak-scheme thresholds,
// the exact mean of log-prices under each scheme (which pins the drift, the
// discounting and the constant term of the factor scheme), the identity
// max + min = S1 + S2, and the agreement of the three simulations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_rand.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"
#include "mod/WISHART2D/wishart2d.h"
#include "mod/WISHART2D/wishart2d_splitting.h"
#include "opt/STD2D/STD2D.h"
#include "opt/VOL/VOL.h"

namespace {

double log_first(VAR *, double x, double) { return std::log(x); }
double log_second(VAR *, double, double y) { return std::log(y); }

class Wishart2d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    if (WISHART2D_model.init == 1) free_quorvel_model(&WISHART2D_model);
    ASSERT_EQ(WISHART2D_Init(&WISHART2D_model), 0);
  }
  void TearDown() override {
    if (WISHART2D_model.init == 1) free_quorvel_model(&WISHART2D_model);
  }
  VAR *par() { return WISHART2D_model.ModelParams; }
  static void set(VAR &v, std::initializer_list<double> x) {
    int i = 0;
    for (double d : x) v.Vvalue.V_VECT->array[i++] = d;
  }
  // Inputs with Q = I and b = 0, where the factor scheme and the splitting
  // scheme describe the same covariance process.
  static Wishart2dInputs identity_inputs(double alpha) {
    Wishart2dInputs in;
    in.S0[0] = 100;
    in.S0[1] = 95;
    in.r = 0.05;
    in.q[0] = 0.02;
    in.q[1] = 0.0;
    in.alpha = alpha;
    const double X0[4] = {0.04, 0.01, 0.01, 0.06}, Q[4] = {1, 0, 0, 1};
    for (int k = 0; k < 4; k++) {
      in.X0[k] = X0[k];
      in.Q[k] = Q[k];
    }
    return in;
  }
  // Sample mean and standard error of a payoff of the splitting scheme.
  static void splitting(const Wishart2dInputs &in, double T, long N, long M, int scheme,
                        NumFunc_2 *f, double out[4]) {
    ASSERT_EQ(wishart2d_splitting_mc(
                  in, T, N, M, scheme, 0, 0.95,
                  [f](const double *S, double) { return f->Compute(f->Par, S[0], S[1]); }, out),
              0);
  }
};

TEST_F(Wishart2d, ModelRecordDefaultsAndVectorRecovery) {
  const char *names[] = {
      "Current Date", "Initial Spot",        "Annual Interest Rate",    "Annual Dividend Rate",
      "alpha",        "b-11 b-12 b-21 b-22", "X0-11 X0-12 X0-21 X0-22", "Q-11 Q-12 Q-21 Q-22"};
  ASSERT_EQ(WISHART2D_model.nvar, WISHART2D_NVAR);
  for (int i = 0; i < WISHART2D_NVAR; i++) EXPECT_STREQ(par()[i].Vname, names[i]);
  EXPECT_EQ(par()[WISHART2D_Q].Vvalue.V_VECT->size, 4);
  EXPECT_DOUBLE_EQ(par()[WISHART2D_Q].Vvalue.V_VECT->array[3], 0.03);
  // A changed value survives a later call; a lost vector is re-created
  // from its fallback, four entries for a matrix.
  par()[WISHART2D_ALPHA].Vvalue.V_DOUBLE = 4.5;
  kova_vect_free(&par()[WISHART2D_Q].Vvalue.V_VECT);
  kova_vect_free(&par()[WISHART2D_SPOT].Vvalue.V_VECT);
  ASSERT_EQ(WISHART2D_Init(&WISHART2D_model), 0);
  EXPECT_EQ(par()[WISHART2D_ALPHA].Vvalue.V_DOUBLE, 4.5);
  ASSERT_EQ(par()[WISHART2D_Q].Vvalue.V_VECT->size, 4);
  EXPECT_EQ(par()[WISHART2D_Q].Vvalue.V_VECT->array[2], 0.0);
  ASSERT_EQ(par()[WISHART2D_SPOT].Vvalue.V_VECT->size, 2);
  EXPECT_EQ(par()[WISHART2D_SPOT].Vvalue.V_VECT->array[1], 100.0);

  // A vector of the wrong length is refused before any computation.
  Wishart2dInputs in;
  EXPECT_EQ(wishart2d_inputs(par(), &in), 0);
  par()[WISHART2D_B].Vvalue.V_VECT->size = 3;
  EXPECT_EQ(wishart2d_inputs(par(), &in), COMPUTATION_FAILED);
  par()[WISHART2D_B].Vvalue.V_VECT->size = 4;
}

TEST_F(Wishart2d, OptionChecksAndMaturity) {
  const struct {
    Option *opt;
    bool std2d_ok;
  } std2d[] = {{&STD2D_CallMaximumEuro, true},  {&STD2D_PutMinimumEuro, true},
               {&STD2D_ExchangeEuro, false},    {&STD2D_BestOfEuro, false},
               {&STD2D_CallMaximumAmer, false}, {&STD2D_CallBasketEuro_2d, false}};
  for (const auto &c : std2d)
    for (PricingMethod *m : {&WISHART2D_STD2D_MC_WISHART, &WISHART2D_STD2D_MC_BaldiPisani_Wishart})
      EXPECT_EQ(m->ChkOpt(c.opt, &WISHART2D_model) == 0, c.std2d_ok) << c.opt->Name << m->Name;
  for (Option **o = VOL_family; *o != nullptr; o++)
    EXPECT_EQ(WISHART2D_VOL_MC_WISHARTVOL.ChkOpt(*o, &WISHART2D_model) == 0,
              std::strcmp((*o)->Name, "CorrelationSwap") == 0)
        << (*o)->Name;

  Option *o = &STD2D_CallMaximumEuro;
  o->init = 0;
  o->Init(o, &WISHART2D_model);
  o->OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(WISHART2D_STD2D_ChkMix(o, &WISHART2D_model), 0);
  par()[WISHART2D_CURRENT_DATE].Vvalue.V_DOUBLE = 1;  // equality is refused
  EXPECT_EQ(WISHART2D_STD2D_ChkMix(o, &WISHART2D_model), 1);
  free_quorvel_option(o);

  Option *v = &VOL_CorrelationSwap;
  v->init = 0;
  v->Init(v, &WISHART2D_model);
  v->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = 1;
  EXPECT_EQ(WISHART2D_VOL_ChkMix(v, &WISHART2D_model), 1);
  v->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = 1.5;
  EXPECT_EQ(WISHART2D_VOL_ChkMix(v, &WISHART2D_model), 0);
  free_quorvel_option(v);
}

TEST_F(Wishart2d, WeakThresholds) {
  // With the defaults (alpha 3) both degrees are at least 1.
  WishartSplitting run;
  Wishart2dInputs in;
  ASSERT_EQ(wishart2d_inputs(par(), &in), 0);
  ASSERT_EQ(wishart2d_splitting_setup(in, 1.0, 10, WISHART2D_WEAK_SCHEME, 0, &run), 0);
  EXPECT_EQ(run.K2_alpha, 0.0);
  EXPECT_EQ(run.K2_alpha_m1, 0.0);
  EXPECT_EQ(run.E[0], 1.0);
  EXPECT_EQ(run.E[1], 0.0);
  // Below 1 the threshold is (sqrt((1 - nu) h/2) + sqrt(3h))^2 + (1 - nu) h/2.
  const double h = 0.1, nu = 0.5;
  const double a = std::sqrt(0.25 * h) + std::sqrt(0.3);
  EXPECT_NEAR(wishart2d_weak_threshold(nu, h), a * a + 0.25 * h, 1e-15);
  EXPECT_EQ(wishart2d_weak_threshold(1.0, h), 0.0);
}

TEST_F(Wishart2d, NonCentralChiSquareMoments) {
  // Mean nu + lambda and variance 2 (nu + 2 lambda), on both branches.
  const struct {
    double nu, lambda;
  } cases[] = {{3.0, 2.5}, {1.5, 0.0}, {0.5, 2.5}, {0.5, 0.0}, {0.0, 1.0}};
  const int n = 40000;
  for (const auto &c : cases) {
    ASSERT_EQ(kova_rand_init(0, 1, n), 0);
    double s = 0, s2 = 0;
    for (int i = 0; i < n; i++) {
      const double x = wishart2d_ncchi2(c.nu, c.lambda, 0);
      ASSERT_GE(x, 0.0);
      s += x;
      s2 += x * x;
    }
    const double mean = s / n, var = s2 / n - mean * mean;
    const double sd = std::sqrt(2 * (c.nu + 2 * c.lambda));
    EXPECT_NEAR(mean, c.nu + c.lambda, 4 * sd / std::sqrt(n) + 1e-12) << c.nu << " " << c.lambda;
    EXPECT_NEAR(var, sd * sd, 0.06 * sd * sd + 1e-12) << c.nu << " " << c.lambda;
  }
}

TEST_F(Wishart2d, StateMeanIsExactUnderBothSchemes) {
  // With b = 0, E[Y_t] = Y0 + alpha t I for both elementary steps.
  const double T = 0.5;
  const long M = 5, N = 20000;
  for (int scheme : {WISHART2D_EXACT_SCHEME, WISHART2D_WEAK_SCHEME})
    for (double alpha : {3.0, 1.5}) {
      Wishart2dInputs in = identity_inputs(alpha);
      WishartSplitting run;
      ASSERT_EQ(wishart2d_splitting_setup(in, T, M, scheme, 0, &run), 0);
      ASSERT_EQ(kova_rand_init(0, 1, N), 0);
      double s[4] = {}, s2[4] = {};
      for (long p = 0; p < N; p++) {
        double Y[4] = {in.X0[0], in.X0[1], in.X0[2], in.X0[3]}, S[2] = {100, 100};
        for (long m = 0; m < M; m++) wishart2d_splitting_step(run, Y, S);
        EXPECT_EQ(Y[1], Y[2]);
        for (int k = 0; k < 4; k++) {
          s[k] += Y[k];
          s2[k] += Y[k] * Y[k];
        }
      }
      for (int k : {0, 1, 3}) {
        const double mean = s[k] / N, se = std::sqrt((s2[k] / N - mean * mean) / N);
        const double want = in.X0[k] + (k == 1 ? 0.0 : alpha * T);
        EXPECT_NEAR(mean, want, 4 * se) << "scheme " << scheme << " alpha " << alpha << " k " << k;
      }
    }
}

TEST_F(Wishart2d, MeanLogPriceIsExact) {
  // E[log S_i(T)] = log S_i(0) + (r - q_i) T - (X0_ii T + alpha T^2/2)/2 when
  // Q = I and b = 0: the splitting scheme integrates the linear mean of Y by
  // the trapezoid rule, and the factor scheme freezes X before or after the
  // covariance step with equal chance. The estimators come discounted.
  const double T = 0.5;
  const long N = 20000, M = 5;
  NumFunc_2 f1{log_first, {}, nullptr}, f2{log_second, {}, nullptr};
  for (double alpha : {3.0, 3.5}) {
    const Wishart2dInputs in = identity_inputs(alpha);
    const double D = std::exp(-in.r * T);
    for (int i = 0; i < 2; i++) {
      NumFunc_2 *f = i == 0 ? &f1 : &f2;
      const double X0 = in.X0[3 * i];
      const double want =
          std::log(in.S0[i]) + (in.r - in.q[i]) * T - (X0 * T + alpha * T * T / 2) / 2;
      double out[4];
      for (int scheme : {WISHART2D_EXACT_SCHEME, WISHART2D_WEAK_SCHEME}) {
        splitting(in, T, N, M, scheme, f, out);
        EXPECT_NEAR(out[0] / D, want, 4 * out[1] / D) << "alpha " << alpha << " asset " << i;
      }
      ASSERT_EQ(MCBaldiPisaniWishart(in, f, T, 0.95, N, M, 0, out), 0);
      EXPECT_NEAR(out[0] / D, want, 4 * out[1] / D) << "factor, alpha " << alpha << " asset " << i;
    }
  }
}

TEST_F(Wishart2d, MaxPlusMinIsTheSumOfForwards) {
  // max(S1, S2) + min(S1, S2) = S1 + S2: the call on the maximum of strike 0
  // less the put on the minimum of a strike above every path's minimum is
  // S1 exp(-q1 T) + S2 exp(-q2 T) - K exp(-rT) on the same paths.
  const double T = 1, K = 1e3;
  const long N = 20000, M = 4;
  Wishart2dInputs in;
  ASSERT_EQ(wishart2d_inputs(par(), &in), 0);
  in.q[0] = 0.03;
  const double D = std::exp(-in.r * T);
  const double want = in.S0[0] * std::exp(-in.q[0] * T) + in.S0[1] * std::exp(-in.q[1] * T) - K * D;
  auto sum = [&](const double *S) {
    return std::fmax(std::fmax(S[0], S[1]), 0.0) - std::fmax(K - std::fmin(S[0], S[1]), 0.0);
  };
  double out[4];
  for (int scheme : {WISHART2D_EXACT_SCHEME, WISHART2D_WEAK_SCHEME}) {
    ASSERT_EQ(
        wishart2d_splitting_mc(
            in, T, N, M, scheme, 0, 0.95, [&](const double *S, double) { return sum(S); }, out),
        0);
    EXPECT_NEAR(out[0], want, 4 * out[1]) << scheme;
  }
}

TEST_F(Wishart2d, ThreeSimulationsAgreeOnTheCallOnTheMaximum) {
  // With Q = I the two descriptions of the covariance coincide; b symmetric
  // keeps the drift terms the same too.
  Wishart2dInputs in = identity_inputs(3.0);
  in.b[0] = in.b[3] = -0.5;
  in.b[1] = in.b[2] = 0.1;
  const double T = 0.25;
  const long N = 20000, M = 8;
  Option *o = &STD2D_CallMaximumEuro;
  o->init = 0;
  o->Init(o, &WISHART2D_model);
  NumFunc_2 *pay = o->OptionParams[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2;
  pay->Par[STD2D_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  double a[4], b[4], c[4];
  splitting(in, T, N, M, WISHART2D_EXACT_SCHEME, pay, a);
  splitting(in, T, N, M, WISHART2D_WEAK_SCHEME, pay, b);
  ASSERT_EQ(MCBaldiPisaniWishart(in, pay, T, 0.95, N, M, 0, c), 0);
  free_quorvel_option(o);
  EXPECT_GT(a[0], 5.0);
  EXPECT_NEAR(a[0], b[0], 4 * std::hypot(a[1], b[1]));
  EXPECT_NEAR(a[0], c[0], 4 * std::hypot(a[1], c[1]));
  EXPECT_NEAR(b[0], c[0], 4 * std::hypot(b[1], c[1]));
  EXPECT_NEAR(a[2], a[0] - 1.959963984540054 * a[1], 1e-9);
}

TEST_F(Wishart2d, RefusedInputs) {
  double out[4];
  NumFunc_2 f{log_first, {}, nullptr};
  const auto keep = [](const double *, double) { return 0.0; };
  Wishart2dInputs in = identity_inputs(1.5);
  // The factor scheme needs two rows of the root of X.
  EXPECT_EQ(MCBaldiPisaniWishart(in, &f, 1, 0.95, 10, 2, 0, out), UNTREATED_CASE);
  in.alpha = 0.5;  // no Wishart process
  EXPECT_EQ(wishart2d_splitting_mc(in, 1, 10, 2, WISHART2D_WEAK_SCHEME, 0, 0.95, keep, out),
            UNTREATED_CASE);
  in = identity_inputs(3);
  in.Q[0] = in.Q[1] = in.Q[2] = in.Q[3] = 1;  // singular with a drift
  in.b[0] = -1;
  EXPECT_EQ(wishart2d_splitting_mc(in, 1, 10, 2, WISHART2D_WEAK_SCHEME, 0, 0.95, keep, out),
            UNTREATED_CASE);
  in.b[0] = 0;  // no drift: Q need not be invertible
  EXPECT_EQ(wishart2d_splitting_mc(in, 1, 10, 2, WISHART2D_WEAK_SCHEME, 0, 0.95, keep, out), 0);
  // One path: no spread estimate, no division by zero.
  in = identity_inputs(3);
  EXPECT_EQ(wishart2d_splitting_mc(in, 1, 1, 2, WISHART2D_EXACT_SCHEME, 0, 0.95, keep, out), 0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(MCBaldiPisaniWishart(in, &f, 1, 0.95, 1, 2, 0, out), 0);
  EXPECT_EQ(out[1], 0.0);
}

}  // namespace
