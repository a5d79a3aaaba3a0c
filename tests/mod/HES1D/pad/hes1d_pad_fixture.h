// The fixture of the Heston path-dependent tests: model, PAD options and
// methods reset to their defaults (data files from the source tree), the
// records' fields the tests set, and a model set from continuous rates.
#ifndef QUORVEL_TESTS_MOD_HES1D_PAD_HES1D_PAD_FIXTURE_H
#define QUORVEL_TESTS_MOD_HES1D_PAD_HES1D_PAD_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

class Hes1dPadFixture : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    reset_model(HES1D_model, {PAD_family});
    reset_methods(HES1D_PAD_methods, &PAD_AsianCallFixedEuro);
  }
  static double &model(const char *label) { return par_value<double>(HES1D_model, label); }
  static NumFunc_2 *path(Option *o) { return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2; }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  static double &start(Option *o) {
    return path(o)->Par[PAD_PATH_DEP_STARTING_DATE].Vvalue.V_DOUBLE;
  }
  static double &running(Option *o) { return path(o)->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE; }
  // Spot 100, continuous rates r and q.
  static void set_model(double r, double q, double V0, double kappa, double theta, double sigma,
                        double rho) {
    model("Spot") = 100;
    model("Annual Interest Rate") = 100 * std::expm1(r);
    model("Annual Dividend Rate") = 100 * std::expm1(q);
    model("Current Variance") = V0;
    model("Mean Reversion") = kappa;
    model("Long-Run Variance") = theta;
    model("Volatility of Variance") = sigma;
    model("Rho") = rho;
  }
};

#endif
