// Self-exciting intensity CDO: the transform at t = 0, the expected calls
// of the inversion against a simulation of the loss process, the tranche
// strikes, the option check and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

const HawkesLossModel kDefaults{{0.2, 0.4}, {0.5, 0.5}, 1.0, 2.0, 1.0, 1.0};

// The cumulative loss X_t by exact simulation (thinning): between events
// the intensity decays from its value towards c at rate kappa; an event adds
// its mark to X and delta times the mark to the intensity.
double simulate(const HawkesLossModel &m, double t, std::mt19937_64 &g) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  double s = 0.0, lam = m.lambda0, X = 0.0;
  for (;;) {
    const double bound = std::max(lam, m.c);
    const double e = -std::log(1.0 - U(g)) / bound;
    if (s + e > t) return X;
    s += e;
    lam = m.c + (lam - m.c) * std::exp(-m.kappa * e);
    if (U(g) * bound <= lam) {
      const double mark = U(g) < m.probs[0] ? m.marks[0] : m.marks[1];
      X += mark;
      lam += m.delta * mark;
    }
  }
}

TEST(HawkesIntensity, TransformAtZeroIsOne) {
  std::vector<std::complex<double>> psi;
  hawkes_loss_transform(kDefaults, 0.0, 0.0, 50, &psi);
  for (const auto &v : psi) EXPECT_EQ(v, std::complex<double>(1.0, 0.0));
  // Then C(K) is the inversion of e^{-Kz}/z^2 alone: (0 - K)^+ = 0 up to
  // the truncation at the last frequency, about 1/(pi 50).
  hawkes_loss_transform(kDefaults, 0.0, 0.0, kHawkesFrequencies, &psi);
  EXPECT_NEAR(hawkes_expected_call(psi, 0.0), 0.0, 0.007);
  EXPECT_NEAR(hawkes_expected_call(psi, 3.75), 0.0, 0.007);
}

// E[(X_t - K)^+] of the inversion at the tranche strikes of the default
// option (0, 3.75, 7.5, 12.5 for 125 names) against the simulation: within
// 4 standard errors plus the inversion's truncation (about 0.003).
TEST(HawkesIntensity, ExpectedCallsAgainstSimulation) {
  const double strikes[] = {0.0, 3.75, 7.5, 12.5};
  const double t = 5.0;
  std::vector<std::complex<double>> psi;
  hawkes_loss_transform(kDefaults, 0.0, t, kHawkesFrequencies, &psi);
  std::mt19937_64 g(2026);
  const int paths = 40000;
  std::vector<double> sum(4, 0.0), sum2(4, 0.0);
  for (int i = 0; i < paths; i++) {
    const double X = simulate(kDefaults, t, g);
    for (int k = 0; k < 4; k++) {
      const double v = std::max(X - strikes[k], 0.0);
      sum[k] += v;
      sum2[k] += v * v;
    }
  }
  for (int k = 0; k < 4; k++) {
    const double mean = sum[k] / paths;
    const double se = std::sqrt((sum2[k] / paths - mean * mean) / paths);
    EXPECT_NEAR(hawkes_expected_call(psi, strikes[k]), mean, 4 * se + 0.003) << strikes[k];
  }
  // The record form gives the same values for two strikes.
  const double two_strikes[] = {0.0, 3.75};
  KovaVect *K = kova_vect_create_from_ptr(2, two_strikes);
  KovaVect *out = kova_vect_create_from_zero(2);
  KovaVect *state = kova_vect_create_from_zero(2);
  KovaMat *marks = kova_mat_create_from_zero(2, 2);
  marks->array[0] = 0.2;
  marks->array[1] = 0.4;
  marks->array[2] = marks->array[3] = 0.5;
  IFFTtStrike(K, out, state, marks, 1.0, 2.0, 1.0, 1.0, t);
  EXPECT_DOUBLE_EQ(out->array[0], hawkes_expected_call(psi, 0.0));
  EXPECT_DOUBLE_EQ(out->array[1], hawkes_expected_call(psi, 3.75));
  kova_vect_free(&K);
  kova_vect_free(&out);
  kova_vect_free(&state);
  kova_mat_free(&marks);
}

class HawkesCdoTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    HAWKES_INTENSITY_model.init = 0;
    HAWKES_INTENSITY_Init(&HAWKES_INTENSITY_model);
    STDNDc_CDO.init = 0;
    STDNDc_CDO.Init(&STDNDc_CDO, &HAWKES_INTENSITY_model);
  }
  void TearDown() override {
    free_quorvel_model(&HAWKES_INTENSITY_model);
    free_quorvel_option(&STDNDc_CDO);
  }
};

// Every "CDO" is accepted, whatever its nominals; other options are not.
TEST_F(HawkesCdoTest, OptionCheck) {
  PricingMethod &met = HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg;
  EXPECT_EQ(met.ChkOpt(&STDNDc_CDO, &HAWKES_INTENSITY_model), 0);
  STDNDc_CDO.OptionParams[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_NON_HOMOGENEOUS;
  EXPECT_EQ(met.ChkOpt(&STDNDc_CDO, &HAWKES_INTENSITY_model), 0);
  EXPECT_EQ(met.ChkOpt(&STDNDc_CDO_HEDGING, &HAWKES_INTENSITY_model), 1);
  // The result vector holds one entry per tranche of the option.
  met.init = 0;
  kova_vect_free(&met.Res[0].Vvalue.V_VECT);
  met.Init(&met, &STDNDc_CDO);
  ASSERT_NE(met.Res[0].Vvalue.V_VECT, nullptr);
  EXPECT_EQ(met.Res[0].Vvalue.V_VECT->size, 4);
  EXPECT_EQ(STDNDc_CDO.OptionParams[STDNDC_COMPANIES].Vvalue.V_INT, 125);
}

// No coupon date and tranches that do not increase are refused before any
// transform is computed.
TEST_F(HawkesCdoTest, Refusals) {
  PricingMethod &met = HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg;
  met.init = 0;
  met.Init(&met, &STDNDc_CDO);
  STDNDc_CDO.OptionParams[STDNDC_COUPONS].Vvalue.V_INT = 0;
  EXPECT_EQ(met.Compute(STDNDc_CDO.OptionParams, HAWKES_INTENSITY_model.ModelParams, &met),
            COMPUTATION_FAILED);
  STDNDc_CDO.OptionParams[STDNDC_COUPONS].Vvalue.V_INT = 4;
  STDNDc_CDO.OptionParams[STDNDC_TRANCHES].Vvalue.V_VECT->array[4] = 0.05;
  EXPECT_EQ(met.Compute(STDNDc_CDO.OptionParams, HAWKES_INTENSITY_model.ModelParams, &met),
            COMPUTATION_FAILED);
}

}  // namespace
