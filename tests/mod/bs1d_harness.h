// Test harness shared by the Black-Scholes 1D American Monte Carlo tests:
// model, options and methods reset to their defaults, a run of a method on
// an option, and a fine binomial reference.
#ifndef QUORVEL_TESTS_MOD_BS1D_HARNESS_H
#define QUORVEL_TESTS_MOD_BS1D_HARNESS_H

#include <gtest/gtest.h>

#include <initializer_list>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

class Bs1dHarness : public testing::Test {
 protected:
  // The model, every option and the given methods back at their defaults.
  static void reset(std::initializer_list<PricingMethod *> methods) {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    for (PricingMethod *m : methods) {
      m->init = 0;
      m->Init(m, &STD_PutAmer);
    }
  }
  static double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta;
  };
  // Price and delta of one run; both read -777 when the method left them.
  static Run run(PricingMethod &met, Option *opt) {
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  // Fine binomial reference (2000 steps) for the option.
  static Run tree(Option *opt) {
    PricingMethod &t = BS1D_STD_TR_CoxRossRubinstein;
    t.Init(&t, opt);
    par_value<int>(t, "StepNumber") = 2000;
    return run(t, opt);
  }
};

#endif
