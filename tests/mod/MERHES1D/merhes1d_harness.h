// Test harness of the Bates methods: model, options and methods reset to
// their defaults, the model set from continuous rates, and runs of a method.
#ifndef QUORVEL_TESTS_MOD_MERHES1D_MERHES1D_HARNESS_H
#define QUORVEL_TESTS_MOD_MERHES1D_MERHES1D_HARNESS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"
#include "mod/MERHES1D/merhes1d.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"
#include "opt/VOL/VOL.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

class Merhes1dHarness : public testing::Test {
 public:
  struct Params {
    double S, r, q, V0, kappa, theta, sigma, rho, lambda, m, v;  // r and q continuous
  };
  // The same values as the model inputs the standalone forms take.
  static Merhes1dModelInputs inputs(const Params &p) {
    return {p.S, p.r, p.q, p.V0, p.kappa, p.theta, p.sigma, p.rho, p.lambda, p.m, p.v, 0.0};
  }

 public:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MERHES1D_model, {STD_family, LIM_family, PAD_family, VOL_family});
    for (PricingMethod **table : {MERHES1D_STD_methods, MERHES1D_LIM_methods, MERHES1D_PAD_methods})
      reset_methods(table, nullptr);
  }

  static double &model(const char *label) { return model_par<double>(MERHES1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }

  // The record holds annual percentages: R = 100 (e^r - 1).
  static void set_model(const Params &p) {
    model("Spot") = p.S;
    model("Annual Interest Rate") = 100.0 * std::expm1(p.r);
    model("Annual Dividend Rate") = 100.0 * std::expm1(p.q);
    model("Current Variance") = p.V0;
    model("Mean Reversion") = p.kappa;
    model("Long-Run Variance") = p.theta;
    model("Volatility of Variance") = p.sigma;
    model("Rho") = p.rho;
    model("Lambda") = p.lambda;
    model("Mean of Jumps") = p.m;
    model("Variance of Jumps") = p.v;
  }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }

  // The status and the real results of a run by their labels.
  struct Run {
    int status;
    std::vector<std::pair<const char *, double>> res;
    // The result labelled name, or -777 when the method has none.
    double value(const char *name) const {
      for (const auto &[label, v] : res)
        if (std::strcmp(label, name) == 0) return v;
      return -777;
    }
    double price() const { return value("Price"); }
    double delta() const { return value("Delta"); }
    double err() const { return value("Error Price"); }
  };
  // Runs the method on the option; results that were not written read -777.
  static Run run(PricingMethod &met, Option *opt) {
    mark_results(met);
    Run r{};
    r.status = met.Compute(opt->OptionParams, MERHES1D_model.ModelParams, &met);
    for (VAR &v : res_entries(met))
      if (const double *x = quorvel_value_field<double>(v)) r.res.emplace_back(v.Vname, *x);
    return r;
  }
  // Same, with the screen output captured into *out.
  static Run run_quiet(PricingMethod &met, Option *opt, std::string *out = nullptr) {
    testing::internal::CaptureStdout();
    const Run r = run(met, opt);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = text;
    return r;
  }
  // The closed-form price of the European call or put.
  static double closed_form(Option *opt) {
    PricingMethod &cf =
        opt == &STD_PutEuro ? MERHES1D_STD_CF_PutMertonHeston : MERHES1D_STD_CF_CallMertonHeston;
    const Run r = run(cf, opt);
    EXPECT_EQ(r.status, 0);
    return r.price();
  }
  // The Bates parameters of the methods' tests: the record's defaults
  // with continuous rates.
  static constexpr Params kDefaults{
      100, 0.0953101798043249, 0.0, 0.01, 2.0, 0.01, 0.2, 0.5, 0.1, 0.0, 0.16};
};

#endif
