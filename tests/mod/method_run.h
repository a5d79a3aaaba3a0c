// Runs of a pricing method for the model tests: its parameters set by their
// labels, the screen silenced, price and delta read after the run, the
// parameters of a model or an option read by their labels, and the barrier,
// rebate and strike of a limit option reached by their names.
#ifndef QUORVEL_TESTS_MOD_METHOD_RUN_H
#define QUORVEL_TESTS_MOD_METHOD_RUN_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>

#include "common/catalogue.h"
#include "common/record_builder.h"
#include "opt/DOUBLIM/DOUBLIM.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"

// The labels of the six error and bound results of the Monte Carlo methods,
// after their price and delta.
inline constexpr const char *kMcErrorResults[] = {"Error Price", "Error Delta", "Inf Price",
                                                  "Sup Price",   "Inf Delta",   "Sup Delta"};

struct MethodRun {
  int status;
  double price, delta;
};

// Every real result of the method set to -777, which shows a result the
// method left unwritten.
inline void mark_results(PricingMethod &met) {
  for (VAR &r : res_entries(met))
    if (double *v = quorvel_value_field<double>(r)) *v = -777;
}

// The real result of the method labelled name, or absent when the method
// has no such result.
inline double result_or(PricingMethod &met, const char *name, double absent = -777) {
  return has_res(met, name) ? res_value<double>(met, name) : absent;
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

// The method at its defaults with the parameters named set to the values
// given, computed silenced, then back at its defaults:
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

// A model's or an option's parameter by its label, as an entry or in the
// field of the type named: model_par<double>(BS1D_model, "Spot") = 90 (the
// same as par_of and par_value of tests/catalogue_lookup.h). A label that
// is absent, or a parameter stored otherwise than as T, throws
// std::out_of_range naming it.
inline VAR &model_of(Model &m, const char *name) { return par_of(m, name); }
template <class T>
T &model_par(Model &m, const char *name) {
  return par_value<T>(m, name);
}
template <class T>
T &option_par(Option &o, const char *name) {
  return par_value<T>(o, name);
}

// The labelled entries of a model's or an option's parameters.
inline std::span<VAR> model_entries(Model &m) { return par_entries(m); }
inline std::span<VAR> option_entries(Option &o) { return par_entries(o); }

// A parameter of a path-dependent option's path record by its label
// ("StartingDate", "Frequency"), and the running average or extremum the
// record holds, whose label the option names ("Average", "Maximum", ...).
template <class T = double>
T &path_par(Option *o, const char *name) {
  return par_value<T>(*o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2, name);
}
inline double &path_value(Option *o) {
  return o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE;
}

// The lower and upper limit records of a double-barrier option, their
// levels, and the delay of the lower one (a Parisian option's window).
inline NumFunc_1 &doublim_lower_record(Option *o) {
  return *o->OptionParams[DOUBLIM_LOWER_LIMIT].Vvalue.V_NUMFUNC_1;
}
inline NumFunc_1 &doublim_upper_record(Option *o) {
  return *o->OptionParams[DOUBLIM_UPPER_LIMIT].Vvalue.V_NUMFUNC_1;
}
inline double &doublim_lower(Option *o) {
  return doublim_lower_record(o).Par[DOUBLIM_LOWER_LIMIT_LEVEL].Vvalue.V_DOUBLE;
}
inline double &doublim_upper(Option *o) {
  return doublim_upper_record(o).Par[DOUBLIM_UPPER_LIMIT_LEVEL].Vvalue.V_DOUBLE;
}
inline double &doublim_delay(Option *o) {
  return doublim_lower_record(o).Par[DOUBLIM_LOWER_LIMIT_DELAY].Vvalue.V_DOUBLE;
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
