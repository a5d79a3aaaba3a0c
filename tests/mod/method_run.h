// Runs of a pricing method for the model tests: its first parameters set in
// their order, the screen silenced, price and delta read after the run, and
// the barrier, rebate and strike of a limit option reached by their names.
#ifndef QUORVEL_TESTS_MOD_METHOD_RUN_H
#define QUORVEL_TESTS_MOD_METHOD_RUN_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "opt/LIM/LIM.h"
#include "tests/catalogue_lookup.h"

struct MethodRun {
  int status;
  double price, delta;
};

// Sets the method's first parameters, in their order, to the values given;
// the others keep theirs. Each value goes to the field its parameter's
// storage uses (a double, a long count, an int or an enumeration key); a
// fraction given to a whole-number parameter, or a parameter of another
// storage, fails the test instead of being written.
inline void set_leading_pars(PricingMethod &met, std::initializer_list<double> pars) {
  int i = 0;
  for (double v : pars) {
    VAR &p = met.Par[i++];
    switch (quorvel_storage_kind(p.Vtype)) {
      case QUORVEL_STORE_DOUBLE:
        p.Vvalue.V_DOUBLE = v;
        break;
      case QUORVEL_STORE_LONG:
        if (v != static_cast<double>(static_cast<long>(v)))
          ADD_FAILURE() << p.Vname << " takes a whole number, not " << v;
        p.Vvalue.V_LONG = static_cast<long>(v);
        break;
      case QUORVEL_STORE_INT:
      case QUORVEL_STORE_ENUM:
        if (v != static_cast<double>(static_cast<int>(v)))
          ADD_FAILURE() << p.Vname << " takes a whole number, not " << v;
        p.Vvalue.V_INT = static_cast<int>(v);
        break;
      default:
        ADD_FAILURE() << p.Vname << " is not a number parameter";
    }
  }
}

// Computes the method on the option under the model with the screen
// silenced; price and delta read -777 where the method left them. A
// sanitizer report among the silenced messages fails the test.
inline MethodRun compute_silenced(PricingMethod &met, Option *opt, Model &model,
                                  std::string *screen = nullptr) {
  met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
  met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = met.Compute(opt->OptionParams, model.ModelParams, &met);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << met.Name << ": " << err;
  if (screen != nullptr) *screen = out;
  return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
}

// The method at its defaults with its first parameters set to the values
// given, computed silenced, then back at its defaults.
inline MethodRun run_from_defaults(PricingMethod &met, Option *opt, Model &model,
                                   std::initializer_list<double> pars = {}) {
  met.init = 0;
  met.Init(&met, opt);
  set_leading_pars(met, pars);
  const MethodRun r = compute_silenced(met, opt, model);
  met.init = 0;
  met.Init(&met, opt);
  return r;
}

// The same with parameters set by their labels:
// run_named(met, opt, model, {{"StepNumber", 200}}).
inline MethodRun run_named(PricingMethod &met, Option *opt, Model &model,
                           std::initializer_list<NamedValue> pars = {}) {
  met.init = 0;
  met.Init(&met, opt);
  set_pars(met, pars);
  const MethodRun r = compute_silenced(met, opt, model);
  met.init = 0;
  met.Init(&met, opt);
  return r;
}

// The barrier level, the rebate and the strike of a limit option.
inline double &limit(Option *o) {
  return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
}
inline double &rebate(Option *o) {
  return o->OptionParams[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE;
}
inline double &lim_strike(Option *o) {
  return o->OptionParams[LIM_PAYOFF].Vvalue.V_NUMFUNC_1->Par[LIM_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
}

#endif
