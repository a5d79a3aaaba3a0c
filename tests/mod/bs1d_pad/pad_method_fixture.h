// A fixture for running BS1D_PAD methods directly: the model and the
// family at their defaults, accessors of the option's and model's values,
// and a run that starts the method from its defaults and captures the
// screen.
#ifndef QUORVEL_TESTS_MOD_BS1D_PAD_PAD_METHOD_FIXTURE_H
#define QUORVEL_TESTS_MOD_BS1D_PAD_PAD_METHOD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tests/catalogue_reset.h"

class PadMethod : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {PAD_family});
  }
  static double &model(int i) { return BS1D_model.ModelParams[i].Vvalue.V_DOUBLE; }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  static double &running(Option *o) { return path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE; }
  static double &start(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  static VAR &par(PricingMethod &m, int i) { return m.Par[i]; }
  static double res(PricingMethod &m, int i) { return m.Res[i].Vvalue.V_DOUBLE; }

  // The method back at its defaults (its parameters survive between tests).
  static void defaults(PricingMethod &m, Option *o) {
    m.init = 0;
    m.Init(&m, o);
  }
  struct Run {
    int status;
    double price, delta;
    std::string out;
  };
  // Runs the method with its current parameters; every result starts at
  // -777 so that a result left unwritten shows.
  static Run run(PricingMethod &m, Option *o) {
    m.Init(&m, o);
    for (int i = 0; i < QUORVEL_METHOD_NPAR && m.Res[i].Vname != nullptr; i++)
      m.Res[i].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    const int status = m.Compute(o->OptionParams, BS1D_model.ModelParams, &m);
    return {status, res(m, RES_PRICE), res(m, RES_DELTA), testing::internal::GetCapturedStdout()};
  }
};

#endif
