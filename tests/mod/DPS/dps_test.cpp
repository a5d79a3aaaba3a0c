// The DPS Fourier methods: without jumps they are the Heston methods of the
// same diffusion; with jumps the two pricers agree with each other and with
// parity; a date at maturity is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "mod/DPS/DPS_STD/dps_std.h"
#include "mod/DPS/dps.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

namespace {

class Dps : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    for (Model *m : {&DPS_model, &HES1D_model}) {
      m->init = 0;
      m->Init(m);
    }
    for (Option **o = STD_family; *o != nullptr; o++) {
      (*o)->init = 0;
      (*o)->Init(*o, &DPS_model);
    }
    reset_methods({&DPS_STD_CF_CarrDPS, &DPS_STD_CF_AttariDPS, &HES1D_STD_CF_CarrHeston,
                   &HES1D_STD_CF_AttariHeston},
                  &STD_CallEuro);
  }
  static double &dps(const char *label) { return par_value<double>(DPS_model, label); }
  static double &hes(const char *label) { return par_value<double>(HES1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  static double price(PricingMethod &met, Model &mod, Option *opt) {
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    EXPECT_EQ(met.Compute(opt->OptionParams, mod.ModelParams, &met), 0) << met.Name;
    return met.Res[RES_PRICE].Vvalue.V_DOUBLE;
  }
};

// With the three intensities 0 each DPS method is its Heston counterpart
// with the same five diffusion parameters (the current variance, not its
// square, reaching the kit).
TEST_F(Dps, WithoutJumpsEqualsHeston) {
  struct Case {
    double K, T, V0, kappa, theta, sigma, rho;
  };
  const Case cases[] = {{100, 1.0, 0.01, 2.0, 0.01, 0.2, 0.5},
                        {90, 0.5, 0.04, 1.5, 0.06, 0.5, -0.7},
                        {115, 2.0, 0.09, 3.0, 0.04, 0.3, 0.0}};
  dps("Lambda Spot Jump") = 0.0;
  dps("Lambda Variance Jump") = 0.0;
  dps("Lambda Spot-Variance Jump correlated ") = 0.0;
  for (const Case &c : cases) {
    dps("Current Variance") = hes("Current Variance") = c.V0;
    dps("Mean Reversion") = hes("Mean Reversion") = c.kappa;
    dps("Long-Run Variance") = hes("Long-Run Variance") = c.theta;
    dps("Volatility of Volatility") = hes("Volatility of Variance") = c.sigma;
    dps("Rho") = hes("Rho") = c.rho;
    set_option(c.K, c.T);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      EXPECT_NEAR(price(DPS_STD_CF_CarrDPS, DPS_model, o),
                  price(HES1D_STD_CF_CarrHeston, HES1D_model, o), 1e-8)
          << o->Name << " " << c.K;
      EXPECT_NEAR(price(DPS_STD_CF_AttariDPS, DPS_model, o),
                  price(HES1D_STD_CF_AttariHeston, HES1D_model, o), 1e-8)
          << o->Name << " " << c.K;
    }
  }
}

// With all three kinds of jumps the two pricers agree, calls and puts keep
// parity, and price jumps raise the call above the jump-free one.
TEST_F(Dps, WithJumpsPricersAgreeAndKeepParity) {
  dps("Lambda Variance Jump") = 0.2;
  dps("Mean Variance Jump") = 0.05;
  dps("Lambda Spot-Variance Jump correlated ") = 0.1;
  dps("Mean Variance Jump correlated ") = 0.05;
  dps("Rho_Jump") = -0.5;
  const double r = std::log(1.1);
  for (double K : {85.0, 100.0, 120.0}) {
    set_option(K, 1.0);
    const double carr = price(DPS_STD_CF_CarrDPS, DPS_model, &STD_CallEuro);
    const double attari = price(DPS_STD_CF_AttariDPS, DPS_model, &STD_CallEuro);
    EXPECT_NEAR(carr, attari, 1e-3 * carr) << K;
    const double put = price(DPS_STD_CF_CarrDPS, DPS_model, &STD_PutEuro);
    EXPECT_NEAR(put, carr + K * std::exp(-r) - 100.0, 1e-6) << K;
  }
  set_option(120.0, 1.0);
  const double with_jumps = price(DPS_STD_CF_CarrDPS, DPS_model, &STD_CallEuro);
  dps("Lambda Spot Jump") = 0.0;
  dps("Lambda Variance Jump") = 0.0;
  dps("Lambda Spot-Variance Jump correlated ") = 0.0;
  EXPECT_GT(with_jumps, price(DPS_STD_CF_CarrDPS, DPS_model, &STD_CallEuro));
}

TEST_F(Dps, RefusesDateAtMaturityAndAmericanOptions) {
  set_option(100.0, 1.0);
  dps("Current Date") = 1.0;
  EXPECT_EQ(DPS_STD_ChkMix(&STD_CallEuro, &DPS_model), 1);
  for (PricingMethod **m = DPS_STD_methods; *m != nullptr; m++) {
    EXPECT_EQ((*m)->ChkOpt(&STD_PutEuro, &DPS_model), 0);
    EXPECT_NE((*m)->ChkOpt(&STD_CallAmer, &DPS_model), 0);
  }
  dps("Current Date") = 0.0;
  dps("Current Variance") = -0.01;
  EXPECT_EQ(DPS_STD_CF_CarrDPS.Compute(STD_CallEuro.OptionParams, DPS_model.ModelParams,
                                       &DPS_STD_CF_CarrDPS),
            COMPUTATION_FAILED);
}

}  // namespace
