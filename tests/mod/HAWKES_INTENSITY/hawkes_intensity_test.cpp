// Self-exciting intensity CDO: the transform at t = 0, the expected calls
// of the inversion against a simulation of the loss process, the tranche
// strikes, the option check and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "mod/HAWKES_INTENSITY/hawkes_intensity.h"
#include "opt/STDNDc/STDNDc.h"
#include "tests/catalogue_lookup.h"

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
  kova_vect_free(&res_value<KovaVect *>(met, "Price(bp)"));
  met.Init(&met, &STDNDc_CDO);
  ASSERT_NE(res_value<KovaVect *>(met, "Price(bp)"), nullptr);
  EXPECT_EQ(res_value<KovaVect *>(met, "Price(bp)")->size, 4);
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

// Without self-excitation (delta 0) the intensity is deterministic and the
// loss X_t a compound Poisson sum of marks 1 or 2 lattice units of 0.2, with
// mean Lambda(t) = c t + (lambda0 - c)(1 - e^{-kappa t}) / kappa events: its
// law in closed form.
std::vector<double> compound_poisson_law(const HawkesLossModel &m, double t, int size) {
  const double Lambda = m.c * t + (m.lambda0 - m.c) * (1.0 - std::exp(-m.kappa * t)) / m.kappa;
  std::vector<double> law(size, 0.0), sum{1.0};  // sum: law of the units of k marks
  double pk = std::exp(-Lambda);
  for (int k = 0; k < 400 && pk * k < 1e300; k++) {
    if (k > 0) {
      std::vector<double> next(sum.size() + 2, 0.0);
      for (size_t u = 0; u < sum.size(); u++) {
        next[u + 1] += m.probs[0] * sum[u];
        next[u + 2] += m.probs[1] * sum[u];
      }
      sum.swap(next);
      pk *= Lambda / k;
    }
    for (size_t u = 0; u < sum.size() && u < law.size(); u++) law[u] += pk * sum[u];
  }
  return law;
}

// The law of the loss on its lattice against the closed form (delta 0, a
// starting intensity away from its level so that the Euler steps matter:
// their error, some 1e-5 in probability, is what remains), its total mass 1
// and its mean against the simulation with self-excitation.
TEST(HawkesIntensity, LatticeLawAgainstClosedFormAndSimulation) {
  const HawkesLossModel flat{{0.2, 0.4}, {0.5, 0.5}, 3.0, 2.0, 0.0, 1.0};
  for (double t : {0.1, 1.0, 5.0}) {
    std::vector<double> law;
    ASSERT_EQ(hawkes_lattice_law(flat, t, 0.2, 512, kHawkesLawEulerSteps, &law), 0);
    const std::vector<double> exact = compound_poisson_law(flat, t, 512);
    double total = 0.0;
    for (int j = 0; j < 512; j++) {
      EXPECT_NEAR(law[j], exact[j], 5e-5) << t << " " << j;
      total += law[j];
    }
    EXPECT_NEAR(total, 1.0, 1e-12) << t;
  }
  EXPECT_EQ(hawkes_lattice_unit(kDefaults), 0.2);
  std::vector<double> law;
  ASSERT_EQ(hawkes_lattice_law(kDefaults, 5.0, 0.2, 512, kHawkesLawEulerSteps, &law), 0);
  std::mt19937_64 g(7);
  const int paths = 20000;
  double sum = 0.0, sum2 = 0.0, mean = 0.0;
  for (int i = 0; i < paths; i++) {
    const double X = simulate(kDefaults, 5.0, g);
    sum += X;
    sum2 += X * X;
  }
  for (int j = 0; j < 512; j++) mean += 0.2 * j * law[j];
  const double sim = sum / paths, se = std::sqrt((sum2 / paths - sim * sim) / paths);
  EXPECT_NEAR(mean, sim, 4 * se);
}

// The tranche spreads of the method against the same legs from the closed
// form law (delta 0): within the Euler steps' error where the Bromwich
// inversion put the equity tranche 4% high (the atom of no loss at its
// strike 0) and the senior ones' spreads below 0. With self-excitation the
// spreads of contiguous tranches fall with seniority and none is negative,
// for pools of several sizes.
TEST_F(HawkesCdoTest, TrancheSpreadsAgainstClosedFormAndOrdered) {
  PricingMethod &met = HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg;
  met.init = 0;
  met.Init(&met, &STDNDc_CDO);
  VAR *mod = HAWKES_INTENSITY_model.ModelParams;
  VAR *opt = STDNDc_CDO.OptionParams;
  mod[HAWKES_INTENSITY_LAMBDA_0].Vvalue.V_DOUBLE = 3.0;
  mod[HAWKES_INTENSITY_LOSS_IMPACT].Vvalue.V_DOUBLE = 0.0;
  mod[HAWKES_INTENSITY_COMPANIES].Vvalue.V_INT = 25;
  opt[STDNDC_MATURITY].Vvalue.V_DOUBLE = 1.0;
  ASSERT_EQ(met.Compute(opt, mod, &met), 0);
  const KovaVect *prices = res_value<KovaVect *>(met, "Price(bp)");
  const HawkesLossModel flat{{0.2, 0.4}, {0.5, 0.5}, 3.0, 2.0, 0.0, 1.0};
  const double r = 0.05, T = 1.0, K[] = {0.0, 0.75, 1.5, 2.5, 25.0};
  auto losses = [&](double t) {
    const std::vector<double> law = compound_poisson_law(flat, t, 200);
    std::vector<double> el(4, 0.0);
    for (int u = 0; u < 200; u++)
      for (int j = 0; j < 4; j++)
        el[j] += (std::fmax(0.2 * u - K[j], 0.0) - std::fmax(0.2 * u - K[j + 1], 0.0)) * law[u];
    return el;
  };
  std::vector<double> dleg(4, 0.0), pleg(4, 0.0);
  std::vector<double> el = losses(T);
  for (int j = 0; j < 4; j++) dleg[j] = std::exp(-r * T) * el[j];
  for (int i = 0; i < 50; i++) {
    el = losses(i * T / 50);
    for (int j = 0; j < 4; j++) dleg[j] += std::exp(-r * i * T / 50) * r * (T / 50) * el[j];
  }
  for (int i = 0; i < 4; i++) {
    el = losses(i * T / 4);
    for (int j = 0; j < 4; j++)
      pleg[j] += std::exp(-r * i * T / 4) * ((K[j + 1] - K[j]) - el[j]) * (T / 4);
  }
  for (int j = 0; j < 4; j++) {
    const double exact = 1e4 * dleg[j] / pleg[j];
    EXPECT_NEAR(prices->array[j], exact, 0.003 * exact + 1e-6) << j;
  }

  HAWKES_INTENSITY_Init(&HAWKES_INTENSITY_model);
  mod[HAWKES_INTENSITY_LAMBDA_0].Vvalue.V_DOUBLE = 1.0;
  mod[HAWKES_INTENSITY_LOSS_IMPACT].Vvalue.V_DOUBLE = 1.0;
  opt[STDNDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
  const double points[] = {0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.08, 0.1, 0.15, 0.3, 1};
  KovaVect *&tranches = opt[STDNDC_TRANCHES].Vvalue.V_VECT;
  kova_vect_resize(tranches, 12);
  for (int i = 0; i < 12; i++) tranches->array[i] = points[i];
  for (int n : {20, 125, 500}) {
    mod[HAWKES_INTENSITY_COMPANIES].Vvalue.V_INT = n;
    ASSERT_EQ(met.Compute(opt, mod, &met), 0) << n;
    const KovaVect *s = res_value<KovaVect *>(met, "Price(bp)");
    ASSERT_EQ(s->size, 11);
    for (int j = 0; j < 11; j++) {
      EXPECT_GE(s->array[j], 0.0) << n << " " << j;
      if (j > 0) {
        EXPECT_LE(s->array[j], s->array[j - 1]) << n << " " << j;
      }
    }
  }
}

// Intensities, rates of mean reversion, levels and jumps below 0 are
// refused by the model's check, each with its name and value.
TEST_F(HawkesCdoTest, ModelDomain) {
  EXPECT_EQ(HAWKES_INTENSITY_model.Check(1, nullptr, &HAWKES_INTENSITY_model), 0);
  for (const char *label : {"lambda_0", "Long-Run Variance", "Mean reversion", "Loss impact"}) {
    double &value = par_value<double>(HAWKES_INTENSITY_model, label);
    const double kept = value;
    value = -0.5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(HAWKES_INTENSITY_model.Check(1, nullptr, &HAWKES_INTENSITY_model), 1) << label;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("Bad value -0.5 for ") + label + ": it must be at least 0"),
              std::string::npos)
        << out;
    value = kept;
  }
}

// A self-excitation so strong that the loss outgrows the largest lattice is
// refused with a message rather than folded back onto small losses.
TEST_F(HawkesCdoTest, ExplodingLossRefused) {
  PricingMethod &met = HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg;
  met.init = 0;
  met.Init(&met, &STDNDc_CDO);
  VAR *mod = HAWKES_INTENSITY_model.ModelParams;
  mod[HAWKES_INTENSITY_LOSS_IMPACT].Vvalue.V_DOUBLE = 40.0;
  mod[HAWKES_INTENSITY_LONG_RUN_VARIANCE].Vvalue.V_DOUBLE = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(met.Compute(STDNDc_CDO.OptionParams, mod, &met), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("too strong to price"), std::string::npos);
}

}  // namespace
