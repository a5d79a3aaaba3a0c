// Test harness of the barrier Monte Carlo methods: the model, the options
// of a family and the methods back at their defaults, runs that keep all
// eight results and the screen output.
#ifndef QUORVEL_TESTS_MOD_BS1D_BARRIER_MC_BARRIER_MC_HARNESS_H
#define QUORVEL_TESTS_MOD_BS1D_BARRIER_MC_BARRIER_MC_HARNESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_barrier_mc.h"
#include "tests/catalogue_reset.h"

// The pseudo-random generator of the independent checks (MERSENNE).
constexpr int kTestGenerator = 6;

struct McRun {
  int status;
  std::vector<double> res;  // the eight results
  std::string screen;
  double price() const { return res[RES_PRICE]; }
  double delta() const { return res[RES_DELTA]; }
  double err() const { return res[RES_ERROR_PRICE]; }
};

inline void reset_family(Option **family, std::initializer_list<PricingMethod *> methods) {
  InitErrorMsg();
  reset_model(BS1D_model, {family});
  for (PricingMethod *m : methods) {
    m->init = 0;
    m->Init(m, family[0]);
  }
}

inline double &model_value(int i) { return BS1D_model.ModelParams[i].Vvalue.V_DOUBLE; }

// Sets the run size of a method (paths, steps, generator).
inline void set_run(PricingMethod &met, long N, int M, int gen = kTestGenerator) {
  met.Par[BMC_ITERATIONS].Vvalue.V_LONG = N;
  met.Par[BMC_STEPS].Vvalue.V_INT = M;
  met.Par[BMC_GENERATOR].Vvalue.V_INT = gen;
}

inline McRun run_method(PricingMethod &met, Option *opt) {
  for (int k = 0; k < RES_MC_N; k++) met.Res[k].Vvalue.V_DOUBLE = -777;
  testing::internal::CaptureStdout();
  const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
  McRun r{status, {}, testing::internal::GetCapturedStdout()};
  for (int k = 0; k < RES_MC_N; k++) r.res.push_back(met.Res[k].Vvalue.V_DOUBLE);
  return r;
}

#endif
