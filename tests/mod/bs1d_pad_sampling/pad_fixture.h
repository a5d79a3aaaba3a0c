// Model, path-dependent options and methods at their defaults, and one run
// of a method with its results and screen output.
#ifndef QUORVEL_TESTS_MOD_BS1D_PAD_SAMPLING_PAD_FIXTURE_H
#define QUORVEL_TESTS_MOD_BS1D_PAD_SAMPLING_PAD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tests/catalogue_reset.h"

class PadSampling : public testing::Test {
 public:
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
  static int &path_int(Option *o, int i) { return path(o)->Par[i].Vvalue.V_INT; }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  // Method parameters set after Init; a method is reset to its defaults by
  // fresh() before the test changes them.
  static PricingMethod &fresh(PricingMethod &met) {
    met.init = 0;
    met.Init(&met, &PAD_AsianCallFixedEuro);
    return met;
  }
  struct Run {
    int status;
    double res[8];
    std::string out;
    double price() const { return res[0]; }
    double delta() const { return res[1]; }
    double err() const { return res[2]; }
    double err_delta() const { return res[3]; }
  };
  // One run; results the method leaves read -777.
  static Run run(PricingMethod &met, Option *o) {
    Run r{};
    for (int k = 0; k < 8; k++) {
      if (met.Res[k].Vname == nullptr) break;
      met.Res[k].Vvalue.V_DOUBLE = -777;
    }
    testing::internal::CaptureStdout();
    r.status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    r.out = testing::internal::GetCapturedStdout();
    for (int k = 0; k < 8; k++) r.res[k] = met.Res[k].Vname ? met.Res[k].Vvalue.V_DOUBLE : 0;
    return r;
  }
};

#endif
