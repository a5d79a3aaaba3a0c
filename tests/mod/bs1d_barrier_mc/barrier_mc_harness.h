// Test harness of the barrier Monte Carlo methods: the model, the options
// of a family and the methods back at their defaults, runs that keep every
// result by its label and the screen output.
#ifndef QUORVEL_TESTS_MOD_BS1D_BARRIER_MC_BARRIER_MC_HARNESS_H
#define QUORVEL_TESTS_MOD_BS1D_BARRIER_MC_BARRIER_MC_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_barrier_mc.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

// The pseudo-random generator of the independent checks (MERSENNE).
constexpr int kTestGenerator = 6;

struct McRun {
  int status;
  std::vector<std::pair<std::string, double>> res;  // the real results by their labels
  std::string screen;
  // The result labelled name, or -777 when the method has none.
  double value(const char *name) const {
    for (const auto &[label, v] : res)
      if (label == name) return v;
    return -777;
  }
  bool has(const char *name) const {
    for (const auto &entry : res)
      if (entry.first == name) return true;
    return false;
  }
  double price() const { return value("Price"); }
  double delta() const { return value("Delta"); }
  // The errors of the price and the delta (the knock-in Baldi record
  // spells their labels without a blank).
  double err() const { return value(has("ErrorPrice") ? "ErrorPrice" : "Error Price"); }
  double delta_err() const { return value(has("ErrorDelta") ? "ErrorDelta" : "Error Delta"); }
};

inline void reset_family(Option **family, std::initializer_list<PricingMethod *> methods) {
  InitErrorMsg();
  reset_model(BS1D_model, {family});
  for (PricingMethod *m : methods) {
    m->init = 0;
    m->Init(m, family[0]);
  }
}

inline double &model_value(const char *label) { return model_par<double>(BS1D_model, label); }

// Sets the run size of a method (paths, steps, generator).
inline void set_run(PricingMethod &met, long N, int M, int gen = kTestGenerator) {
  met.Par[BMC_ITERATIONS].Vvalue.V_LONG = N;
  met.Par[BMC_STEPS].Vvalue.V_INT = M;
  met.Par[BMC_GENERATOR].Vvalue.V_INT = gen;
}

inline McRun run_method(PricingMethod &met, Option *opt) {
  mark_results(met);
  testing::internal::CaptureStdout();
  const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
  McRun r{status, {}, testing::internal::GetCapturedStdout()};
  for (VAR &v : res_entries(met))
    if (const double *x = quorvel_value_field<double>(v)) r.res.emplace_back(v.Vname, *x);
  return r;
}

#endif
