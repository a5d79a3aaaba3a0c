// Model, path-dependent options and methods at their defaults, and one run
// of a method with its results and screen output.
#ifndef QUORVEL_TESTS_MOD_BS1D_PAD_SAMPLING_PAD_FIXTURE_H
#define QUORVEL_TESTS_MOD_BS1D_PAD_SAMPLING_PAD_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

class PadSampling : public testing::Test {
 public:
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
  // Method parameters set after Init; a method is reset to its defaults by
  // fresh() before the test changes them.
  static PricingMethod &fresh(PricingMethod &met) {
    met.init = 0;
    met.Init(&met, &PAD_AsianCallFixedEuro);
    return met;
  }
  // The status, the real results by their labels and the screen of a run.
  struct Run {
    int status;
    std::vector<std::pair<std::string, double>> res;
    std::string out;
    // The result labelled name, or 0 when the method has none.
    double value(const char *name) const {
      for (const auto &[label, v] : res)
        if (label == name) return v;
      return 0;
    }
    double price() const { return value("Price"); }
    double delta() const { return value("Delta"); }
    double err() const { return value("Error Price"); }
    double err_delta() const { return value("Error Delta"); }
  };
  // One run; results the method leaves read -777.
  static Run run(PricingMethod &met, Option *o) {
    Run r{};
    mark_results(met);
    testing::internal::CaptureStdout();
    r.status = met.Compute(o->OptionParams, BS1D_model.ModelParams, &met);
    r.out = testing::internal::GetCapturedStdout();
    for (VAR &v : res_entries(met))
      if (const double *x = quorvel_value_field<double>(v)) r.res.emplace_back(v.Vname, *x);
    return r;
  }
};

#endif
