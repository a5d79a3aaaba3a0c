// Test harness of the Heston standard-option methods: model, options and
// methods reset to their defaults, a model set from continuous rates, and a
// run of a method on an option.
#ifndef QUORVEL_TESTS_MOD_HES1D_HES1D_HARNESS_H
#define QUORVEL_TESTS_MOD_HES1D_HES1D_HARNESS_H

#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/math/fourier/carr.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_reset.h"

class Hes1dHarness : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HES1D_model, {STD_family});
    reset_methods(HES1D_STD_methods, &STD_CallEuro);
  }
  static double &model_value(int i) { return HES1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }

  struct Params {
    double S, r, q, V0, kappa, theta, sigma, rho;  // r and q continuous
  };
  // Sets the model from continuous rates (the record holds annual
  // percentages, R = 100 (e^r - 1)).
  static void set_model(const Params &p) {
    model_value(HES1D_SPOT) = p.S;
    model_value(HES1D_INTEREST) = 100.0 * std::expm1(p.r);
    model_value(HES1D_DIVIDEND) = 100.0 * std::expm1(p.q);
    model_value(HES1D_CURRENT_VARIANCE) = p.V0;
    model_value(HES1D_MEAN_REVERSION) = p.kappa;
    model_value(HES1D_LONG_RUN_VARIANCE) = p.theta;
    model_value(HES1D_VOL_OF_VARIANCE) = p.sigma;
    model_value(HES1D_RHO) = p.rho;
  }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }

  struct Run {
    int status;
    double price, delta;
  };
  // The first two results of one run; both read -777 when the method left
  // them.
  static Run run(PricingMethod &met, Option *opt) {
    met.Res[0].Vvalue.V_DOUBLE = -777;
    met.Res[1].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(opt->OptionParams, HES1D_model.ModelParams, &met);
    return {status, met.Res[0].Vvalue.V_DOUBLE, met.Res[1].Vvalue.V_DOUBLE};
  }
  // The price of a run that must succeed.
  static double price(PricingMethod &met, Option *opt) {
    const Run r = run(met, opt);
    EXPECT_EQ(r.status, 0) << met.Name << " on " << opt->Name;
    return r.price;
  }
};

#endif
