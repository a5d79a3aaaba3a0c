#include "common/math/libor_fourier/lmm_piterbarg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_rand.h"

namespace {

constexpr double kRate = 0.04, kDelta = 0.5;

// A one-factor model on a flat curve, freed at the end.
struct Model {
  LmmPiterbarg *m = nullptr;
  int status = -1;
  Model(const double *skew, const double *vol, double theta, double eta, double T_end = 5.0) {
    KovaMat *s = kova_mat_create_from_ptr(4, 1, skew);
    KovaMat *v = kova_mat_create_from_ptr(4, 1, vol);
    m = SetLmmPiterbarg(0, nullptr, 1, s, v, kRate, kDelta, T_end, theta, eta, &status);
    kova_mat_free(&s);
    kova_mat_free(&v);
  }
  ~Model() { FreeLmmPiterbarg(&m); }
};

const double kFlat[4] = {0.0, 0.2, 0.0, 0.0};      // volatility 0.2 everywhere
const double kSkew1[4] = {0.0, 1.0, 0.0, 0.0};     // lognormal rates
const double kSkewHalf[4] = {0.0, 0.5, 0.0, 0.0};  // displaced, beta 0.5
const double kRising[4] = {0.0, 0.3, 0.8, 0.05};   // 0.3 exp(-0.8 (T - t)) + 0.05
const double kSkewVar[4] = {0.1, 0.6, 0.5, 0.1};   // a skew varying with T - t

double annuity(double T0, double T1) {
  double A = 0.0;
  for (double t = T0 + kDelta; t <= T1 + 1e-9; t += kDelta) A += kDelta * std::exp(-kRate * t);
  return A;
}

double swap_rate(double T0, double T1) {
  return (std::exp(-kRate * T0) - std::exp(-kRate * T1)) / annuity(T0, T1);
}

}  // namespace

TEST(LmmPiterbarg, TenorGridAndParametricForms) {
  Model md(kSkew1, kFlat, 1.0, 0.5);
  ASSERT_EQ(md.status, 0);
  ASSERT_EQ(md.m->dates->size, 10);
  EXPECT_EQ(indiceTimeGrid(md.m->dates, 0.5), 0);
  EXPECT_EQ(indiceTimeGrid(md.m->dates, 2.0 + 1e-11), 3);
  EXPECT_EQ(indiceTimeGrid(md.m->dates, 1.2), 2);
  EXPECT_EQ(indiceTimeGrid(md.m->dates, 5.1), 10);
  const double M4[4] = {0.3, 0.1, 0.7, 0.02};
  KovaMat *M = kova_mat_create_from_ptr(4, 1, M4);
  EXPECT_DOUBLE_EQ(ParametricForm(1.0, 3.0, M, 0), (0.3 * 2 + 0.1) * std::exp(-1.4) + 0.02);
  kova_mat_free(&M);
  // Flat volatility 1 up to the reset date of a one-period swap, 0 after.
  const double one[4] = {0.0, 1.0, 0.0, 0.0};
  Model flat1(kSkew1, one, 1.0, 0.5);
  for (double t : {0.0, 0.7, 1.5}) EXPECT_DOUBLE_EQ(SwapRate_vol(flat1.m, 2, 3, t), 1.0);
  EXPECT_EQ(LiborRate_vol(flat1.m, 0, 1.6, 1.5), 0.0);
  EXPECT_EQ(LiborRate_skew(flat1.m, 1.6, 1.5), 0.0);
  EXPECT_DOUBLE_EQ(SwapRate_skew(md.m, 3, 9, 1.0), 1.0);
}

TEST(LmmPiterbarg, EffectiveVolatility) {
  // eta = 0: the root mean square of lambda over [0, T_n], here against a
  // fine Simpson rule; a flat volatility is its own average for any eta.
  Model md(kSkewVar, kRising, 1.0, 0.0);
  ASSERT_EQ(md.status, 0);
  const int n = 3, m = 9;
  const double Tn = 2.0;
  double I = 0.0;
  const int N = 2000;
  for (int k = 0; k <= N; k++) {
    const double t = Tn * k / N, l = SwapRate_vol(md.m, n, m, t);
    I += (k == 0 || k == N ? 1 : (k % 2 ? 4 : 2)) * l * l;
  }
  I *= Tn / N / 3.0;
  const double beta = SwapRate_skew_avg(md.m, n, m);
  EXPECT_NEAR(SwapRate_vol_avg(md.m, n, m, beta), std::sqrt(I / Tn), 1e-6);
  for (double eta : {0.3, 1.0}) {
    Model flat(kSkewVar, kFlat, 0.7, eta);
    EXPECT_NEAR(SwapRate_vol_avg(flat.m, n, m, SwapRate_skew_avg(flat.m, n, m)), 0.2, 5e-6);
    // The first tenor date still averages over [0, T_0] (2 steps).
    EXPECT_NEAR(SwapRate_vol_avg(flat.m, 0, 4, SwapRate_skew_avg(flat.m, 0, 4)), 0.2, 5e-6);
  }
  // Constant skews with flat volatilities average to themselves.
  Model half(kSkewHalf, kFlat, 1.0, 0.5);
  EXPECT_NEAR(SwapRate_skew_avg(half.m, n, m), 0.5, 1e-12);
}

TEST(LmmPiterbarg, UnitSkewWithoutVarianceVolatilityIsBlack) {
  // beta_mean = 1 and eta = 0 (or 1e-6): Black's formula on the ATM swap
  // rate with the effective volatility, times annuity and notional; beta =
  // 0.5: Black on the displaced rate. Both averaging modes.
  const double T0 = 2.0, T1 = 5.0, notional = 1e4;
  const double S0 = swap_rate(T0, T1), A = annuity(T0, T1);
  struct Case {
    const double *skew;
    double beta, eta;
  } cases[] = {{kSkew1, 1.0, 0.0}, {kSkew1, 1.0, 1e-6}, {kSkewHalf, 0.5, 0.0}};
  for (const Case &c : cases) {
    Model md(c.skew, kFlat, 1.0, c.eta);
    ASSERT_EQ(md.status, 0);
    for (int mode : {0, 1}) {
      for (double K : {0.75 * S0, S0, 1.3 * S0}) {
        SCOPED_TRACE(testing::Message()
                     << "beta " << c.beta << " eta " << c.eta << " mode " << mode << " K " << K);
        const double Ks = c.beta * K + (1 - c.beta) * S0;
        const double call = kova_bs_call(S0, Ks, T0, 0.0, 0.0, c.beta * 0.2) / c.beta;
        const double put = kova_bs_put(S0, Ks, T0, 0.0, 0.0, c.beta * 0.2) / c.beta;
        int st = -1;
        const double payer =
            cf_lmm_stochvol_piterbarg_swpt(md.m, 1, mode, T0, T1, kDelta, K, notional, &st);
        ASSERT_EQ(st, 0);
        const double receiver =
            cf_lmm_stochvol_piterbarg_swpt(md.m, -1, mode, T0, T1, kDelta, K, notional, &st);
        ASSERT_EQ(st, 0);
        EXPECT_NEAR(payer, A * notional * call, 1e-5 * A * notional * S0);
        EXPECT_NEAR(receiver, A * notional * put, 1e-5 * A * notional * S0);
        // Parity holds exactly: payer - receiver = A N (S0 - K).
        EXPECT_NEAR(payer - receiver, A * notional * (S0 - K), 1e-9 * notional);
      }
    }
  }
}

TEST(LmmPiterbarg, StochasticVarianceMatchesConditionalSimulation) {
  // Given the integrated variance V = int lambda^2 z dt, the displaced rate
  // is lognormal: the price is E[Black(S0, K*, beta sqrt(V / T), T)] / beta.
  // z is simulated by a fine full-truncation Euler scheme.
  const double T0 = 2.0, T1 = 5.0, theta = 1.0, eta = 0.8;
  const double S0 = swap_rate(T0, T1), A = annuity(T0, T1);
  Model md(kSkewHalf, kFlat, theta, eta);
  ASSERT_EQ(md.status, 0);
  const int steps = 200;
  const long paths = 20000;
  const double dt = T0 / steps;
  kova_rand_init(6, 1, 0);
  kova_rand_sseed(6, 777UL);
  std::vector<double> V(paths), g(steps);
  for (long p = 0; p < paths; p++) {
    kova_rand_normal_fill(g.data(), steps, 6);
    double z = 1.0, v = 0.0;
    for (int k = 0; k < steps; k++) {
      const double zp = std::fmax(z, 0.0);
      const double zn = z + theta * (1.0 - zp) * dt + eta * std::sqrt(zp * dt) * g[k];
      v += 0.5 * (zp + std::fmax(zn, 0.0)) * dt;
      z = zn;
    }
    V[p] = 0.04 * v;  // lambda = 0.2
  }
  const double beta = 0.5;
  for (double K : {0.8 * S0, S0, 1.25 * S0}) {
    const double Ks = beta * K + (1 - beta) * S0;
    double s = 0.0, s2 = 0.0;
    for (long p = 0; p < paths; p++) {
      const double c = kova_bs_call(S0, Ks, T0, 0.0, 0.0, beta * std::sqrt(V[p] / T0)) / beta;
      s += c;
      s2 += c * c;
    }
    const double mean = s / paths, se = std::sqrt((s2 / paths - mean * mean) / paths);
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " K " << K);
      int st = -1;
      const double payer =
          cf_lmm_stochvol_piterbarg_swpt(md.m, 1, mode, T0, T1, kDelta, K, 1.0, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(payer, A * mean, 4.0 * A * se + 1e-4 * A * mean);
    }
  }
  // A rising volatility: the time-dependent mode against the simulation of
  // int lambda(t)^2 z(t) dt.
  Model rs(kSkewHalf, kRising, theta, eta);
  const double b2 = SwapRate_skew_avg(rs.m, 3, 9);
  std::vector<double> l2(steps + 1);
  for (int k = 0; k <= steps; k++) {
    const double l = SwapRate_vol(rs.m, 3, 9, k * dt);
    l2[k] = l * l;
  }
  kova_rand_sseed(6, 778UL);
  double s = 0.0, s2 = 0.0;
  const double K = S0;
  const double Ks = b2 * K + (1 - b2) * S0;
  for (long p = 0; p < paths; p++) {
    kova_rand_normal_fill(g.data(), steps, 6);
    double z = 1.0, v = 0.0;
    for (int k = 0; k < steps; k++) {
      const double zp = std::fmax(z, 0.0);
      const double zn = z + theta * (1.0 - zp) * dt + eta * std::sqrt(zp * dt) * g[k];
      v += 0.5 * (l2[k] * zp + l2[k + 1] * std::fmax(zn, 0.0)) * dt;
      z = zn;
    }
    const double c = kova_bs_call(S0, Ks, T0, 0.0, 0.0, b2 * std::sqrt(v / T0)) / b2;
    s += c;
    s2 += c * c;
  }
  const double mean = s / paths, se = std::sqrt((s2 / paths - mean * mean) / paths);
  int st = -1;
  const double tdep = cf_lmm_stochvol_piterbarg_swpt(rs.m, 1, 1, T0, T1, kDelta, K, 1.0, &st);
  const double avg = cf_lmm_stochvol_piterbarg_swpt(rs.m, 1, 0, T0, T1, kDelta, K, 1.0, &st);
  // The averaged mode is close too (0.00718470 against 0.00718535 for the
  // time-dependent one and 0.00718782 +- 1.0e-5 simulated).
  EXPECT_NEAR(tdep, A * mean, 4.0 * A * se + 1e-4 * A * mean);
  EXPECT_NEAR(avg, A * mean, 4.0 * A * se + 1e-4 * A * mean);
}

TEST(LmmPiterbarg, CapsAndFloors) {
  Model md(kSkewHalf, kRising, 1.0, 0.6);
  ASSERT_EQ(md.status, 0);
  int st = -1;
  // A count that rounds to 0 costs 0.
  EXPECT_EQ(cf_lmm_stochvol_piterbarg_capfloor(md.m, 1, 0, 1.0, 1.2, kDelta, 0.04, 1.0, &st), 0.0);
  EXPECT_EQ(st, 0);
  // Cap - floor = the payer swap: sum of P(T_b) delta (F - K).
  const double K = 0.042, notional = 100.0;
  for (int mode : {0, 1}) {
    const double cap =
        cf_lmm_stochvol_piterbarg_capfloor(md.m, 1, mode, 1.0, 4.0, kDelta, K, notional, &st);
    ASSERT_EQ(st, 0);
    const double floor =
        cf_lmm_stochvol_piterbarg_capfloor(md.m, -1, mode, 1.0, 4.0, kDelta, K, notional, &st);
    ASSERT_EQ(st, 0);
    const double swap =
        notional * (std::exp(-kRate) - std::exp(-4 * kRate) - K * (annuity(1.0, 4.0)));
    EXPECT_NEAR(cap - floor, swap, 1e-9 * notional);
    EXPECT_GT(floor, 0.0);
  }
  // One caplet is the one-period payer swaption.
  const double caplet = cf_lmm_stochvol_piterbarg_capfloor(md.m, 1, 0, 2.0, 2.5, kDelta, K, 1.0);
  EXPECT_NEAR(caplet, cf_lmm_stochvol_piterbarg_swpt(md.m, 1, 0, 2.0, 2.5, kDelta, K, 1.0), 1e-14);
}

TEST(LmmPiterbarg, Refusals) {
  testing::internal::CaptureStdout();
  Model md(kSkewHalf, kFlat, 1.0, 0.5);
  int st = -1;
  // Dates beyond the tenor grid, a swap ending before it starts.
  EXPECT_TRUE(
      std::isnan(cf_lmm_stochvol_piterbarg_swpt(md.m, 1, 0, 2.0, 6.0, kDelta, 0.04, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_TRUE(
      std::isnan(cf_lmm_stochvol_piterbarg_swpt(md.m, 1, 0, 3.0, 2.0, kDelta, 0.04, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_TRUE(
      std::isnan(cf_lmm_stochvol_piterbarg_capfloor(md.m, 1, 0, 3.0, 6.0, kDelta, 0.04, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  // A zero effective skew.
  const double zero[4] = {0, 0, 0, 0};
  Model z(zero, kFlat, 1.0, 0.5);
  EXPECT_TRUE(
      std::isnan(cf_lmm_stochvol_piterbarg_swpt(z.m, 1, 0, 2.0, 4.0, kDelta, 0.04, 1, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  // Records that cannot be built.
  EXPECT_EQ(Model(kSkew1, kFlat, 1.0, 0.5, 0.2).m, nullptr);
  KovaMat *s = kova_mat_create_from_ptr(2, 2, kSkew1);
  KovaMat *v = kova_mat_create_from_ptr(4, 1, kFlat);
  EXPECT_EQ(SetLmmPiterbarg(0, nullptr, 1, s, v, kRate, kDelta, 5.0, 1.0, 0.5, &st), nullptr);
  EXPECT_EQ(st, COMPUTATION_FAILED);
  kova_mat_free(&s);
  s = kova_mat_create_from_ptr(4, 1, kSkew1);
  char missing[] = "no_such_curve_file.dat";
  EXPECT_EQ(SetLmmPiterbarg(1, missing, 1, s, v, kRate, kDelta, 5.0, 1.0, 0.5, &st), nullptr);
  EXPECT_EQ(st, UNABLE_TO_OPEN_FILE);
  kova_mat_free(&s);
  kova_mat_free(&v);
  testing::internal::GetCapturedStdout();
}
