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
#include "tests/mod/method_run.h"

class PadMethod : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(BS1D_model, label); }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  static double &running(Option *o) { return path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE; }
  static double &start(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;
  }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  static double res(PricingMethod &m, const char *label) { return res_value<double>(m, label); }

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
    mark_results(m);
    testing::internal::CaptureStdout();
    const int status = m.Compute(o->OptionParams, BS1D_model.ModelParams, &m);
    return {status, res(m, "Price"), res(m, "Delta"), testing::internal::GetCapturedStdout()};
  }
};

#endif
