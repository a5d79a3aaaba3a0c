// The Scott model's multilevel Monte Carlo: against an independent
// conditional simulation on a fine grid, exact put-call parity within a
// run, the level schedule, the limit of a perfect correlation and the
// refusals through the records.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"
#include "mod/SCOTT1D/scott1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

OuSvInputs inputs(double K = 100.0, double rho = -0.5, bool put = false) {
  OuSvInputs in;
  in.S0 = 100.0, in.K = K, in.T = 1.0, in.r = std::log(1.1), in.q = 0.02;
  in.V0 = std::log(0.25), in.kappa = 2.0, in.theta = std::log(0.2), in.nu = 0.5, in.rho = rho;
  in.put = put;
  return in;
}

// Conditional simulation of the Scott model: the log-volatility by exact
// Ornstein-Uhlenbeck steps, the integrals of sigma^2 and of the drift of
// sigma by the trapezoidal rule, and the Ito integral of sigma against the
// volatility's Brownian motion from d sigma = sigma dY + nu^2 sigma dt / 2.
// Given the path the price is Black-Scholes on the shifted spot; the shift
// (mean 1) is the control variate.
void scott_reference(const OuSvInputs &in, int paths, int steps, double *mean, double *se) {
  std::mt19937_64 gen(2024);
  std::normal_distribution<double> z;
  const double h = in.T / steps, e = std::exp(-in.kappa * h);
  const double sd = in.nu * std::sqrt((1.0 - e * e) / (2.0 * in.kappa));
  double sv = 0.0, sx = 0.0, svv = 0.0, sxx = 0.0, svx = 0.0;
  for (int p = 0; p < paths; p++) {
    double Y = in.V0, I = 0.0, D = 0.0;
    auto drift = [&](double y) {
      return std::exp(y) * (in.kappa * (in.theta - y) + 0.5 * in.nu * in.nu);
    };
    for (int k = 0; k < steps; k++) {
      const double next = in.theta + (Y - in.theta) * e + sd * z(gen);
      I += 0.5 * (std::exp(2.0 * Y) + std::exp(2.0 * next)) * h;
      D += 0.5 * (drift(Y) + drift(next)) * h;
      Y = next;
    }
    const double J = (std::exp(Y) - std::exp(in.V0) - D) / in.nu;
    const double shift = std::exp(in.rho * J - 0.5 * in.rho * in.rho * I);
    const double vol = std::sqrt((1.0 - in.rho * in.rho) * I / in.T);
    const double v = in.put ? kova_bs_put(in.S0 * shift, in.K, in.T, in.r, in.q, vol)
                            : kova_bs_call(in.S0 * shift, in.K, in.T, in.r, in.q, vol);
    sv += v, sx += shift, svv += v * v, sxx += shift * shift, svx += v * shift;
  }
  const double n = paths, mv = sv / n, mx = sx / n;
  const double cvv = svv / n - mv * mv, cxx = sxx / n - mx * mx, cvx = svx / n - mv * mx;
  const double beta = cxx > 0.0 ? cvx / cxx : 0.0;
  *mean = mv - beta * (mx - 1.0);
  *se = std::sqrt(std::fmax(cvv - beta * cvx, 0.0) / (n - 1.0));
}

// The multilevel estimate has a variance of accuracy^2/2 and a bias below
// accuracy/sqrt(2): it lies within three of its standard deviations plus
// that bias of the reference.
TEST(Scott1dMultilevel, AgreesWithAFineGridSimulation) {
  const double accuracy = 0.05;
  for (const OuSvInputs &in : {inputs(100.0, -0.5), inputs(85.0, 0.6, true), inputs(120.0, 0.0)}) {
    double ref, se, price;
    scott_reference(in, 10000, 100, &ref, &se);
    int levels = 0;
    ASSERT_EQ(MCMultiLevelScott(in, 1000, 0, accuracy, &price, &levels), 0);
    const double sd = accuracy / std::sqrt(2.0);
    EXPECT_NEAR(price, ref, 3.0 * std::hypot(sd, se) + sd) << "K=" << in.K << " rho=" << in.rho;
    EXPECT_GE(levels, 4);
    EXPECT_LE(levels, SCOTT_MLMC_MAX_LEVEL);
  }
}

TEST(Scott1dMultilevel, PutIsTheCallOfTheSameRunByParity) {
  for (double rho : {-1.0, -0.3, 0.8}) {
    double call, put;
    ASSERT_EQ(MCMultiLevelScott(inputs(95.0, rho), 500, 0, 0.2, &call, nullptr), 0);
    ASSERT_EQ(MCMultiLevelScott(inputs(95.0, rho, true), 500, 0, 0.2, &put, nullptr), 0);
    const OuSvInputs in = inputs();
    EXPECT_NEAR(call - put, 100.0 * std::exp(-in.q) - 95.0 * std::exp(-in.r), 1e-10);
    EXPECT_GT(put, 0.0);
  }
}

// With no variance target to meet the driver still adds levels 0 to 4 and
// stops at the first test.
TEST(Scott1dMultilevel, LevelsZeroToFourAreAlwaysSimulated) {
  double price;
  int levels = -1;
  ASSERT_EQ(MCMultiLevelScott(inputs(), 100, 0, 1e6, &price, &levels), 0);
  EXPECT_EQ(levels, 4);
  EXPECT_TRUE(std::isfinite(price));
}

TEST(Scott1dMultilevel, UnusableSettingsAreRefused) {
  double price = -1.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(MCMultiLevelScott(inputs(), 0, 0, 0.05, &price, nullptr), COMPUTATION_FAILED);
  EXPECT_EQ(MCMultiLevelScott(inputs(), 1000, 0, 0.0, &price, nullptr), COMPUTATION_FAILED);
  EXPECT_EQ(MCMultiLevelScott(inputs(), 1000, 99, 0.05, &price, nullptr), COMPUTATION_FAILED);
  // An accuracy that would take years is refused up front.
  EXPECT_EQ(MCMultiLevelScott(inputs(), 1000, 0, 1e-7, &price, nullptr), COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(price, -1.0);
}

// The decomposition (a record outside the menu): the Black-Scholes price at
// the mean volatility without correlation, the deterministic limit of its
// two integrals, and its correction, odd in rho, against the simulation.
TEST(Scott1dAlos, BlackScholesLimitAndCorrectionAgainstTheSimulation) {
  for (bool put : {true}) {
    OuSvInputs in = inputs(110.0, 0.0, put);
    double p, d, s2, L, bp, bd;
    ASSERT_EQ(ApAlosScott(in, &p, &d, &s2, &L), 0);
    if (put)
      kova_cf_put_bs(100.0, 110.0, 1.0, in.r, in.q, std::sqrt(s2), &bp, &bd);
    else
      kova_cf_call_bs(100.0, 110.0, 1.0, in.r, in.q, std::sqrt(s2), &bp, &bd);
    EXPECT_NEAR(p, bp, 1e-12);
    EXPECT_NEAR(d, bd, 1e-12);
  }
  // A nearly deterministic volatility e^theta: sigma_bar^2 = e^{2 theta},
  // Lambda = e^{3 theta} (T/kappa - (1 - e^{-kappa T})/kappa^2).
  OuSvInputs flat = inputs();
  flat.V0 = flat.theta, flat.nu = 1e-6;
  double p, d, s2, L;
  ASSERT_EQ(ApAlosScott(flat, &p, &d, &s2, &L), 0);
  const double k = flat.kappa;
  EXPECT_NEAR(s2, std::exp(2.0 * flat.theta), 1e-9);
  EXPECT_NEAR(L / (std::exp(3.0 * flat.theta) * (1.0 / k - (1.0 - std::exp(-k)) / (k * k))), 1.0,
              2e-3);
  for (double K : {115.0}) {
    double ref[2], se[2], alos[2];
    for (int i = 0; i < 2; i++) {
      OuSvInputs in = inputs(K, i == 0 ? -0.6 : 0.6);
      in.nu = 0.1;
      scott_reference(in, 10000, 100, &ref[i], &se[i]);
      ASSERT_EQ(ApAlosScott(in, &alos[i], &d, nullptr, nullptr), 0);
    }
    EXPECT_NEAR(alos[0] - alos[1], ref[0] - ref[1], 4.0 * std::hypot(se[0], se[1]) + 0.01)
        << "K=" << K;
  }
}

TEST(Scott1dRecords, ParametersChecksAndTheBlackScholesRefusal) {
  InitErrorMsg();
  SCOTT1D_model.init = 0;
  SCOTT1D_model.Init(&SCOTT1D_model);
  EXPECT_STREQ(SCOTT1D_model.ModelParams[OUSV_MEAN_REVERSION].Vname, "Mean Reversion of Vt");
  for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_DigitEuro}) {
    o->init = 0;
    o->Init(o, &SCOTT1D_model);
  }
  PricingMethod &met = catalogue_method("SCOTT1D_STD", "MC_MultiLevel");
  met.init = 0;
  met.Init(&met, &STD_CallEuro);
  EXPECT_EQ(par_value<long>(met, "N iterations"), 1000);
  EXPECT_EQ(par_value<double>(met, "Accuracy"), 0.05);
  EXPECT_EQ(met.ChkOpt(&STD_PutEuro, &SCOTT1D_model), 0);
  EXPECT_NE(met.ChkOpt(&STD_DigitEuro, &SCOTT1D_model), 0);
  SCOTT1D_model.ModelParams[OUSV_VOL_OF_VOL].Vvalue.V_DOUBLE = 0.0;
  res_value<double>(met, "Price") = -3.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(met.Compute(STD_CallEuro.OptionParams, SCOTT1D_model.ModelParams, &met), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "BLACK-SHOLES MODEL\n\n\n");
  EXPECT_EQ(res_value<double>(met, "Price"), -3.0);
  // The defaults (a log-volatility of 0.01: a volatility of about 1.01)
  // price with a looser accuracy.
  SCOTT1D_model.ModelParams[OUSV_VOL_OF_VOL].Vvalue.V_DOUBLE = 0.2;
  par_value<double>(met, "Accuracy") = 0.5;
  ASSERT_EQ(met.Compute(STD_PutEuro.OptionParams, SCOTT1D_model.ModelParams, &met), 0);
  EXPECT_GT(res_value<double>(met, "Price"), 0.0);
  EXPECT_EQ(SCOTT1D_STD_ChkMix(&STD_CallEuro, &SCOTT1D_model), 0);
  // The decomposition's record prices though no menu offers it.
  PricingMethod &alos = SCOTT1D_STD_AP_Alos_Scott;
  alos.init = 0;
  alos.Init(&alos, &STD_CallEuro);
  EXPECT_STREQ(alos.Name, "AP_Alos_Scott");
  ASSERT_EQ(alos.Compute(STD_CallEuro.OptionParams, SCOTT1D_model.ModelParams, &alos), 0);
  EXPECT_GT(alos.Res[RES_PRICE].Vvalue.V_DOUBLE, 0.0);
}

}  // namespace
