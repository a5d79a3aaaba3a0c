// Test harness of the Heston standard-option methods: model, options and
// methods reset to their defaults, a model set from continuous rates, and a
// run of a method on an option.
#ifndef QUORVEL_TESTS_MOD_HES1D_HES1D_HARNESS_H
#define QUORVEL_TESTS_MOD_HES1D_HES1D_HARNESS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/fourier/carr.h"
#include "common/math/stochastic_vol/levy_diffusion.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

class Hes1dHarness : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HES1D_model, {STD_family});
    reset_methods(HES1D_STD_methods, &STD_CallEuro);
  }
  // A real parameter of the model by its label.
  static double &model_value(const char *label) { return par_value<double>(HES1D_model, label); }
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
    model_value("Spot") = p.S;
    model_value("Annual Interest Rate") = 100.0 * std::expm1(p.r);
    model_value("Annual Dividend Rate") = 100.0 * std::expm1(p.q);
    model_value("Current Variance") = p.V0;
    model_value("Mean Reversion") = p.kappa;
    model_value("Long-Run Variance") = p.theta;
    model_value("Volatility of Variance") = p.sigma;
    model_value("Rho") = p.rho;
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
  // The result a run reads as the price: "Price", or the main figure of the
  // methods that give none.
  static const char *price_label(const PricingMethod &met) {
    static const struct {
      const char *method, *result;
    } main_results[] = {{"MC_AM_Alfonsi_Iterative", "Price by 2nd Strategy"},
                        {"MC_JainOosterlee_Heston", "Direct Estimator"},
                        {"AP_SmallTime_ImpliedVolatility", "Implied Volatility for Small-Time"},
                        {"AP_Asymptotics_ImpliedVolatility", "Asymptotics for Implied Volatility"}};
    for (const auto &m : main_results)
      if (std::strcmp(met.Name, m.method) == 0) return m.result;
    return "Price";
  }
  // The price (the result of that label, by default the method's own) and
  // the delta of one run; both read -777 when the method left them, the
  // delta NaN when the method gives none.
  static Run run(PricingMethod &met, Option *opt, const char *price = nullptr) {
    if (price == nullptr) price = price_label(met);
    const bool delta = has_res(met, "Delta");
    res_value<double>(met, price) = -777;
    if (delta) res_value<double>(met, "Delta") = -777;
    const int status = met.Compute(opt->OptionParams, HES1D_model.ModelParams, &met);
    return {status, res_value<double>(met, price), delta ? res_value<double>(met, "Delta") : NAN};
  }
  // The price of a run that must succeed.
  static double price(PricingMethod &met, Option *opt, const char *label = nullptr) {
    const Run r = run(met, opt, label);
    EXPECT_EQ(r.status, 0) << met.Name << " on " << opt->Name;
    return r.price;
  }
};

#endif
