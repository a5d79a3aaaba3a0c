// The Wishart model and its three Monte Carlo methods: the records and their
// checks, the non-central chi-square sampler, the weak-step thresholds, the
// exact mean of the covariance and of the log-prices under both schemes
// (which pins the model's process: its start X0, its drift b X + X b^T and
// its constant alpha Q^T Q, the price drift and the discounting), the
// identity max + min = S1 + S2, the agreement of the simulations on one
// option, and the correlation the swap integrates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_paths/wishart_mc.h"
#include "common/payoff.h"
#include "kova/kova_rand.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"
#include "mod/WISHART2D/wishart2d.h"
#include "opt/STD2D/STD2D.h"
#include "opt/VOL/VOL.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

namespace {

double log_first(VAR *, double x, double) { return std::log(x); }
double log_second(VAR *, double, double y) { return std::log(y); }

// A model with a volatility matrix that is neither the identity nor
// symmetric, a drift that is not symmetric and a degree that is not an
// integer: where every convention of the process shows.
WishartModel general_model() {
  WishartModel m;
  m.S0[0] = 100;
  m.S0[1] = 95;
  m.r = 0.05;
  m.q[0] = 0.02;
  m.q[1] = 0.0;
  m.alpha = 3.5;
  const double b[4] = {-0.6, 0.3, -0.1, -1.0}, X0[4] = {0.04, 0.012, 0.012, 0.06},
               Q[4] = {0.25, 0.1, -0.05, 0.2};
  for (int k = 0; k < 4; k++) {
    m.b[k] = b[k];
    m.X0[k] = X0[k];
    m.Q[k] = Q[k];
  }
  return m;
}

// E[X_T] of dX = (alpha Q^T Q + b X + X b^T) dt + martingale, by RK4 on the
// linear ODE of the mean.
void exact_mean_covariance(const WishartModel &m, double T, double out[4]) {
  const double *b = m.b, *Q = m.Q;
  const double QTQ[4] = {Q[0] * Q[0] + Q[2] * Q[2], Q[0] * Q[1] + Q[2] * Q[3],
                         Q[1] * Q[0] + Q[3] * Q[2], Q[1] * Q[1] + Q[3] * Q[3]};
  auto f = [&](const double *E, double *d) {
    for (int i = 0; i < 2; i++)
      for (int j = 0; j < 2; j++) {
        double v = m.alpha * QTQ[2 * i + j];
        for (int k = 0; k < 2; k++) v += b[2 * i + k] * E[2 * k + j] + E[2 * i + k] * b[2 * j + k];
        d[2 * i + j] = v;
      }
  };
  double E[4] = {m.X0[0], m.X0[1], m.X0[2], m.X0[3]};
  const int n = 2000;
  const double h = T / n;
  for (int s = 0; s < n; s++) {
    double k1[4], k2[4], k3[4], k4[4], t[4];
    f(E, k1);
    for (int k = 0; k < 4; k++) t[k] = E[k] + h / 2 * k1[k];
    f(t, k2);
    for (int k = 0; k < 4; k++) t[k] = E[k] + h / 2 * k2[k];
    f(t, k3);
    for (int k = 0; k < 4; k++) t[k] = E[k] + h * k3[k];
    f(t, k4);
    for (int k = 0; k < 4; k++) E[k] += h / 6 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
  }
  for (int k = 0; k < 4; k++) out[k] = E[k];
}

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
  // Mean and standard error of the covariance at T under a scheme.
  static void mean_covariance(const WishartPathScheme &scheme, long N, long M, double mean[4],
                              double se[4]) {
    ASSERT_EQ(kova_rand_init(0, 1, N), 0);
    double s[4] = {}, s2[4] = {};
    for (long p = 0; p < N; p++) {
      double state[4], X[4], S[2] = {100, 100};
      scheme.start(state);
      for (long m = 0; m < M; m++) scheme.step(state, S);
      scheme.covariance(state, X);
      ASSERT_EQ(X[1], X[2]);
      for (int k = 0; k < 4; k++) {
        s[k] += X[k];
        s2[k] += X[k] * X[k];
      }
    }
    for (int k = 0; k < 4; k++) {
      mean[k] = s[k] / N;
      se[k] = std::sqrt((s2[k] / N - mean[k] * mean[k]) / N);
    }
  }
  static int run(const WishartPathScheme &scheme, const WishartModel &m, double T, long N, long M,
                 NumFunc_2 *f, double out[4]) {
    return wishart_mc(
        scheme, m.r, T, N, M, 0, 0.95, m.S0,
        [f](const double *S, double) { return f->Compute(f->Par, S[0], S[1]); }, out);
  }
};

TEST_F(Wishart2d, ModelRecordDefaultsAndVectorRecovery) {
  const char *names[] = {
      "Current Date", "Initial Spot",        "Annual Interest Rate",    "Annual Dividend Rate",
      "alpha",        "b-11 b-12 b-21 b-22", "X0-11 X0-12 X0-21 X0-22", "Q-11 Q-12 Q-21 Q-22"};
  ASSERT_EQ(WISHART2D_model.nvar, WISHART2D_NVAR);
  EXPECT_EQ(labels(model_entries(WISHART2D_model)),
            std::vector<std::string>(std::begin(names), std::end(names)));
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
  // With the defaults (alpha 3, b = 0) both degrees are at least 1 and the
  // drift half step is the identity.
  WishartSplittingScheme run;
  Wishart2dInputs in;
  ASSERT_EQ(wishart2d_inputs(par(), &in), 0);
  ASSERT_EQ(run.setup(in, 1.0, 10, WISHART_WEAK_STEP, 0), 0);
  EXPECT_EQ(run.K2_alpha, 0.0);
  EXPECT_EQ(run.K2_alpha_m1, 0.0);
  EXPECT_EQ(run.E[0], 1.0);
  EXPECT_EQ(run.E[1], 0.0);
  // Below 1 the threshold is (sqrt((1 - nu) h/2) + sqrt(3h))^2 + (1 - nu) h/2.
  const double h = 0.1, nu = 0.5;
  const double a = std::sqrt(0.25 * h) + std::sqrt(0.3);
  EXPECT_NEAR(wishart_weak_threshold(nu, h), a * a + 0.25 * h, 1e-15);
  EXPECT_EQ(wishart_weak_threshold(1.0, h), 0.0);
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
      const double x = wishart_ncchi2(c.nu, c.lambda, 0);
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

// Both schemes start from the entered X0 and move X with the drift
// alpha Q^T Q + b X + X b^T: the simulated mean of X_T matches the mean's
// ODE for a volatility matrix and a drift that are not symmetric, with an
// integer and a fractional degree (the factor scheme needs alpha >= 2 and
// adds its fractional part as a first-order constant, so its tolerance
// carries an O(h) term).
TEST_F(Wishart2d, CovarianceMeanFollowsTheModel) {
  const double T = 0.5;
  const long N = 20000, M = 8;
  for (double alpha : {3.0, 2.5}) {
    WishartModel m = general_model();
    m.alpha = alpha;
    double want[4];
    exact_mean_covariance(m, T, want);
    WishartSplittingScheme exact, weak;
    WishartFactorScheme factor;
    ASSERT_EQ(exact.setup(m, T, M, WISHART_EXACT_STEP, 0), 0);
    ASSERT_EQ(weak.setup(m, T, M, WISHART_WEAK_STEP, 0), 0);
    ASSERT_EQ(factor.setup(m, T, M, 0), 0);
    const struct {
      const WishartPathScheme *s;
      const char *name;
      double bias;
    } schemes[] = {{&exact, "exact", 0.0}, {&weak, "weak", 0.0}, {&factor, "factor", 2e-4}};
    for (const auto &c : schemes) {
      double mean[4], se[4];
      mean_covariance(*c.s, N, M, mean, se);
      for (int k : {0, 1, 3})
        EXPECT_NEAR(mean[k], want[k], 4 * se[k] + c.bias * std::fabs(want[k]) + 1e-6)
            << c.name << " alpha " << alpha << " entry " << k;
    }
  }
}

// E[log S_i(T)] = log S_i(0) + (r - q_i) T - (integral of E[X_ii])/2: with
// Q = I and b = 0, E[X_ii(t)] = X0_ii + alpha t. The estimators come
// discounted.
TEST_F(Wishart2d, MeanLogPriceIsExact) {
  const double T = 0.5;
  const long N = 20000, M = 5;
  NumFunc_2 f1{log_first, {}, nullptr}, f2{log_second, {}, nullptr};
  for (double alpha : {3.0, 3.5}) {
    WishartModel m = general_model();
    m.alpha = alpha;
    for (int k = 0; k < 4; k++) {
      m.b[k] = 0;
      m.Q[k] = k == 0 || k == 3 ? 1 : 0;
    }
    const double D = std::exp(-m.r * T);
    WishartSplittingScheme exact, weak;
    WishartFactorScheme factor;
    ASSERT_EQ(exact.setup(m, T, M, WISHART_EXACT_STEP, 0), 0);
    ASSERT_EQ(weak.setup(m, T, M, WISHART_WEAK_STEP, 0), 0);
    ASSERT_EQ(factor.setup(m, T, M, 0), 0);
    for (int i = 0; i < 2; i++) {
      NumFunc_2 *f = i == 0 ? &f1 : &f2;
      const double X0 = m.X0[3 * i];
      const double want = std::log(m.S0[i]) + (m.r - m.q[i]) * T - (X0 * T + alpha * T * T / 2) / 2;
      for (const WishartPathScheme *s :
           {(const WishartPathScheme *)&exact, (const WishartPathScheme *)&weak,
            (const WishartPathScheme *)&factor}) {
        double out[4];
        ASSERT_EQ(run(*s, m, T, N, M, f, out), 0);
        EXPECT_NEAR(out[0] / D, want, 4 * out[1] / D) << "alpha " << alpha << " asset " << i;
      }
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
  auto sum = [&](const double *S, double) {
    return std::fmax(std::fmax(S[0], S[1]), 0.0) - std::fmax(K - std::fmin(S[0], S[1]), 0.0);
  };
  for (int kind : {WISHART_EXACT_STEP, WISHART_WEAK_STEP}) {
    WishartSplittingScheme s;
    ASSERT_EQ(s.setup(in, T, M, kind, 0), 0);
    double out[4];
    ASSERT_EQ(wishart_mc(s, in.r, T, N, M, 0, 0.95, in.S0, sum, out), 0);
    EXPECT_NEAR(out[0], want, 4 * out[1]) << kind;
  }
}

// The two methods price one process: on the general model, and at the
// model's defaults (where the covariance barely moves from X0 over the year,
// so that the price lies next to the two-asset Black-Scholes price on the
// year's mean covariance).
TEST_F(Wishart2d, SchemesAgreeOnTheCallOnTheMaximum) {
  const WishartModel m = general_model();
  const double T = 0.5;
  const long N = 20000, M = 8;
  Option *o = &STD2D_CallMaximumEuro;
  o->init = 0;
  o->Init(o, &WISHART2D_model);
  NumFunc_2 *pay = o->OptionParams[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2;
  pay->Par[STD2D_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  WishartSplittingScheme exact, weak;
  WishartFactorScheme factor;
  ASSERT_EQ(exact.setup(m, T, M, WISHART_EXACT_STEP, 0), 0);
  ASSERT_EQ(weak.setup(m, T, M, WISHART_WEAK_STEP, 0), 0);
  ASSERT_EQ(factor.setup(m, T, M, 0), 0);
  double a[4], b[4], c[4];
  ASSERT_EQ(run(exact, m, T, N, M, pay, a), 0);
  ASSERT_EQ(run(weak, m, T, N, M, pay, b), 0);
  ASSERT_EQ(run(factor, m, T, N, M, pay, c), 0);
  EXPECT_GT(a[0], 5.0);
  EXPECT_NEAR(a[0], b[0], 4 * std::hypot(a[1], b[1]));
  EXPECT_NEAR(a[0], c[0], 4 * std::hypot(a[1], c[1]));
  EXPECT_NEAR(b[0], c[0], 4 * std::hypot(b[1], c[1]));
  EXPECT_NEAR(a[2], a[0] - 1.959963984540054 * a[1], 1e-9);

  // The two methods at the model's defaults with 20000 paths each; the
  // two-asset Black-Scholes price on the mean covariance X0 + alpha Q^T Q/2
  // is 14.7237 (vols 0.145602 and 0.178746, correlation 0.826098).
  pay->Par[STD2D_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 100;
  o->OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE = 1;
  double price[2], error[2];
  PricingMethod *methods[] = {&WISHART2D_STD2D_MC_WISHART, &WISHART2D_STD2D_MC_BaldiPisani_Wishart};
  for (int i = 0; i < 2; i++) {
    PricingMethod *met = methods[i];
    met->init = 0;
    met->Init(met, o);
    par_value<long>(met, "N iterations") = 20000;
    ASSERT_EQ(met->Compute(o->OptionParams, par(), met), 0) << met->Name;
    price[i] = res_value<double>(met, "Price");
    error[i] = res_value<double>(met, "Error Price");
    EXPECT_NEAR(price[i], 14.7237, 4 * error[i] + 0.05) << met->Name;
  }
  EXPECT_NEAR(price[0], price[1], 4 * std::hypot(error[0], error[1]));
  free_quorvel_option(o);
}

// The swap integrates the correlation of the covariance X: with a tiny Q
// and b = 0, X stays at X0 and the integral is T X0_12/sqrt(X0_11 X0_22).
TEST_F(Wishart2d, CorrelationSwapIntegratesTheCovariancesCorrelation) {
  set(par()[WISHART2D_Q], {1e-4, 0, 0, 1e-4});
  Option *v = &VOL_CorrelationSwap;
  v->init = 0;
  v->Init(v, &WISHART2D_model);
  v->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE = 0.5;
  NumFunc_1 *pay = v->OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1;
  pay->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE = 0.0;
  PricingMethod *met = &WISHART2D_VOL_MC_WISHARTVOL;
  met->init = 0;
  met->Init(met, v);
  par_value<long>(met, "N iterations") = 200;
  ASSERT_EQ(met->Compute(v->OptionParams, par(), met), 0);
  const double r = std::log(1.1), corr = 0.02 / std::sqrt(0.02 * 0.03);
  EXPECT_NEAR(res_value<double>(met, "Price"), std::exp(-r * 0.5) * 0.5 * corr, 1e-3);
  free_quorvel_option(v);
}

TEST_F(Wishart2d, RefusedInputs) {
  double out[4];
  NumFunc_2 f{log_first, {}, nullptr};
  WishartModel m = general_model();
  m.alpha = 1.5;
  WishartFactorScheme factor;
  WishartSplittingScheme split;
  // The factor scheme needs two rows of the root of X.
  testing::internal::CaptureStdout();
  EXPECT_EQ(factor.setup(m, 1, 2, 0), UNTREATED_CASE);
  m.alpha = 0.5;  // no Wishart process
  EXPECT_EQ(split.setup(m, 1, 2, WISHART_WEAK_STEP, 0), UNTREATED_CASE);
  m = general_model();
  m.Q[0] = m.Q[1] = m.Q[2] = m.Q[3] = 1;  // singular: X0 has no counterpart state
  EXPECT_EQ(split.setup(m, 1, 2, WISHART_WEAK_STEP, 0), UNTREATED_CASE);
  const std::string out_text = testing::internal::GetCapturedStdout();
  EXPECT_NE(out_text.find("Q must be invertible"), std::string::npos);
  // The factor scheme takes a singular Q.
  EXPECT_EQ(factor.setup(m, 1, 2, 0), 0);
  // One path: no spread estimate, no division by zero.
  m = general_model();
  ASSERT_EQ(split.setup(m, 1, 2, WISHART_EXACT_STEP, 0), 0);
  EXPECT_EQ(run(split, m, 1, 1, 2, &f, out), 0);
  EXPECT_EQ(out[1], 0.0);
  ASSERT_EQ(factor.setup(m, 1, 2, 0), 0);
  EXPECT_EQ(run(factor, m, 1, 1, 2, &f, out), 0);
  EXPECT_EQ(out[1], 0.0);
}

}  // namespace

namespace {

// Path and step counts below one path's standard error or beyond what the
// splitting simulation resolves within about a minute are refused before
// any path (a count of 0 or below priced 0 before), the results untouched.
TEST_F(Wishart2d, CountsOutOfRangeAreRefusedBeforeAnyPath) {
  Option *v = &VOL_CorrelationSwap;
  v->init = 0;
  v->Init(v, &WISHART2D_model);
  PricingMethod *met = &WISHART2D_VOL_MC_WISHARTVOL;
  const struct {
    long paths, steps;
  } cases[] = {{0, 10}, {-1, 10}, {1, 10}, {2147483647, 10}, {200, 0}, {200, -1}, {200, 2147483647}};
  for (const auto &c : cases) {
    met->init = 0;
    met->Init(met, v);
    par_value<long>(met, "N iterations") = c.paths;
    par_value<long>(met, "TimeStepNumber") = c.steps;
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    const int status = met->Compute(v->OptionParams, par(), met);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, COMPUTATION_FAILED) << c.paths << " " << c.steps;
    EXPECT_EQ(res_value<double>(met, "Price"), -777) << c.paths << " " << c.steps;
    EXPECT_NE(text.find("MC_WishartVol2D: \""), std::string::npos) << text;
  }
  free_quorvel_option(v);
}

}  // namespace
