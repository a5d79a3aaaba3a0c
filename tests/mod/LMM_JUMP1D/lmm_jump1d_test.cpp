// Jump LIBOR market model: the scheme's grid and the LIBORs that stop at
// their reset, the Fourier caplet against the Monte Carlo one, the inputs
// that do not matter, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"
#include "mod/LMM_JUMP1D/glassmer.h"
#include "mod/LMM_JUMP1D/lmm_jump1d.h"
#include "opt/STDi/STDi.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class LmmJump1dTest : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(LMM_JUMP1D_model, {STDi_family});
    reset_methods(LMM_JUMP1D_STDi_methods, nullptr);
  }
  static double &opt(const char *label) { return par_value<double>(STDi_Caplet, label); }
  struct Run {
    int status;
    double price;
  };
  static Run run(PricingMethod &met) {
    met.Res[LMM_JUMP1D_PRICE].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(STDi_Caplet.OptionParams, LMM_JUMP1D_model.ModelParams, &met);
    return {status, met.Res[LMM_JUMP1D_PRICE].Vvalue.V_DOUBLE};
  }
};

TEST_F(LmmJump1dTest, RecordsAndOptionChecks) {
  EXPECT_EQ(LMM_JUMP1D_model.nvar, 3);
  EXPECT_NE(find_method(LMM_JUMP1D_STDi_methods, "AP_GlassermanMerener"), nullptr);
  EXPECT_EQ(find_method(LMM_JUMP1D_STDi_methods, "MC_GlassermanMerener"), &LMM_JUMP1D_STDi_MC_GM);

  EXPECT_EQ(par_value<long>(LMM_JUMP1D_STDi_MC_GM, "N Simulation"), 40000);
  for (PricingMethod **m = LMM_JUMP1D_STDi_methods; *m != nullptr; m++)
    for (Option **o = STDi_family; *o != nullptr; o++)
      EXPECT_EQ((*m)->ChkOpt(*o, &LMM_JUMP1D_model), std::string((*o)->Name) == "Caplet" ? 0 : 1);
}

// Contract Maturity 3 with tenor 0.5: LIBOR 6 is the caplet's, a path takes
// 60 steps of 0.05 to its fixing; LIBOR 0 never moves and each LIBOR stops
// at its reset date.
TEST_F(LmmJump1dTest, PathGridAndFrozenLibors) {
  GlassMer gm(0.5, 0.05, 0.2, 0.05, 6);
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  for (int path = 0; path < 20; path++) {
    gm.InitialCond(0);
    std::vector<double> fixed(7, -1.0);
    for (int s = 1; s <= 60; s++) {
      ASSERT_EQ(gm.Scheme(0), 0);
      EXPECT_EQ(gm.libor(0), 0.05);
      for (int k = 1; k <= 6; k++) {
        if (s == 10 * k) fixed[k] = gm.libor(k);
        if (s > 10 * k) {
          EXPECT_EQ(gm.libor(k), fixed[k]) << k << " " << s;
        }
      }
    }
    EXPECT_NE(fixed[6], 0.05);
  }
  EXPECT_EQ(gm.eta(3.0), 6);
  EXPECT_EQ(gm.eta(0.0), 1);
  EXPECT_EQ(gm.eta(0.5 + 1e-13), 1);
  EXPECT_EQ(gm.eta(0.55), 2);
}

// The integrated intensity is continuous at the tenor dates and grows by
// delta lambda_i over period i.
TEST_F(LmmJump1dTest, IntegratedIntensity) {
  GlassMer gm(0.5, 0.05, 0.2, 0.05, 4);
  EXPECT_DOUBLE_EQ(gm.Lambda(0.5), 2.5);
  EXPECT_DOUBLE_EQ(gm.Lambda(0.75), 2.5 + 0.25 * 5 * 0.99);
  EXPECT_DOUBLE_EQ(gm.Lambda(1.0), 2.5 + 0.5 * 5 * 0.99);
}

// The drift terms of one refresh equal the compensators a(k) formed one by
// one, and the first one matches, within the model's quadrature, the
// expectation -lambda_0 E[H (1 + delta L) / (1 + delta L (1 + H))]
// integrated finely in ln Y.
TEST_F(LmmJump1dTest, DriftTermsAreTheCompensators) {
  GlassMer gm(0.5, 0.05, 0.2, 0.05, 6);
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  gm.InitialCond(0);
  gm.Set_a(1);
  for (int k = 1; k <= 6; k++) EXPECT_NEAR(gm.drift(k), gm.a(k), 1e-15) << k;
  const double g = 0.1, dL = 0.5 * 0.05;
  double sum = 0.0;
  const double h = 1e-3;
  for (double x = -12.0; x <= 12.0; x += h) {
    const double H = std::exp(g * x) - 1.0;
    sum += std::exp(-x * x / 2) / std::sqrt(2 * M_PI) * H * (1 + dL) / (1 + dL * (1 + H)) * h;
  }
  // The model's Riemann sum in y (step 0.05) is 0.6% low in size here.
  EXPECT_NEAR(gm.a(1), -5.0 * sum, 1e-2 * 5.0 * std::fabs(sum));
  EXPECT_LT(gm.a(1), 0.0);
}

// The Fourier price against the simulation of the same caplet (a shorter
// one: fixing at 1 year), the standard error from batch means.
TEST_F(LmmJump1dTest, FourierAgainstMonteCarlo) {
  opt("Contract Maturity") = 1.0;
  const Run ap = run(LMM_JUMP1D_STDi_AP_GM);
  ASSERT_EQ(ap.status, 0);
  ASSERT_EQ(kova_rand_init(1, 1, 1), 0);
  GlassMer gm(0.5, 0.05, 0.2, 0.05, 2);
  const int batches = 20;
  double s = 0, s2 = 0;
  for (int b = 0; b < batches; b++) {
    double x;
    ASSERT_EQ(gm.CapletMC(0.05, 200, 1, &x), 0);
    s += x;
    s2 += x * x;
  }
  const double mean = s / batches;
  const double se = std::sqrt((s2 / batches - mean * mean) / (batches - 1));
  EXPECT_NEAR(ap.price, mean, 3 * se + 0.005 * mean) << mean << " +- " << se;
  EXPECT_GT(ap.price, 0.0);
}

// Far out of the money the Fourier caplet falls towards 0 and stays at or
// above it: its inversion integrals take the midpoint rule (the points
// 0.001 k left out the first step and its finite integrand, -0.0002 at a
// strike of 100%, negative from 25%). Deep in the money it is worth about
// the forward's intrinsic value.
TEST_F(LmmJump1dTest, FourierCapletAcrossStrikes) {
  double previous = 1.0;
  for (double K : {0.05, 0.1, 0.2, 0.25, 0.4, 1.0}) {
    opt("Caplet Rate") = K;
    const Run r = run(LMM_JUMP1D_STDi_AP_GM);
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(r.price, 0.0) << K;
    EXPECT_LE(r.price, previous) << K;
    if (K <= 0.25) {
      EXPECT_GT(r.price, 0.0) << K;
    }
    previous = r.price;
  }
  // A strike of 0.1%, never reached: the caplet pays delta (L - K) at
  // T + delta, worth delta (L0 - K) P(0, T + delta) on the flat 5% curve.
  opt("Caplet Rate") = 0.001;
  const int M = 6;  // contract maturity 3, reset period 0.5
  const double P = std::pow(1.0 + 0.5 * 0.05, -(M + 1)), itm = 0.5 * (0.05 - 0.001) * P;
  EXPECT_NEAR(run(LMM_JUMP1D_STDi_AP_GM).price, itm, 1e-3 * itm);
}

// Nominal and option maturity do not enter the price; a later current date
// shortens the caplet.
TEST_F(LmmJump1dTest, InputsThatDoNotMatter) {
  const Run base = run(LMM_JUMP1D_STDi_AP_GM);
  ASSERT_EQ(base.status, 0);
  opt("Nominal Value") = 7.0;
  opt("Option Maturity") = 0.5;
  EXPECT_EQ(run(LMM_JUMP1D_STDi_AP_GM).price, base.price);
  LMM_JUMP1D_model.ModelParams[LMM_JUMP1D_CURRENT_DATE].Vvalue.V_DOUBLE = 1.0;
  opt("Contract Maturity") = 4.0;
  EXPECT_EQ(run(LMM_JUMP1D_STDi_AP_GM).price, base.price);
}

TEST_F(LmmJump1dTest, Refusals) {
  // No whole period before the fixing date, or no tenor.
  for (double Tc : {0.2, -1.0}) {
    opt("Contract Maturity") = Tc;
    for (PricingMethod **m = LMM_JUMP1D_STDi_methods; *m != nullptr; m++) {
      const Run r = run(**m);
      EXPECT_EQ(r.status, COMPUTATION_FAILED) << Tc << " " << (*m)->Name;
      EXPECT_EQ(r.price, -777);
    }
  }
  opt("Contract Maturity") = 3.0;
  opt("Reset Period") = 0.0;
  EXPECT_EQ(run(LMM_JUMP1D_STDi_AP_GM).status, COMPUTATION_FAILED);
  opt("Reset Period") = 0.5;
  // No path.
  par_value<long>(LMM_JUMP1D_STDi_MC_GM, "N Simulation") = 0;
  EXPECT_EQ(run(LMM_JUMP1D_STDi_MC_GM).status, COMPUTATION_FAILED);
}

}  // namespace
