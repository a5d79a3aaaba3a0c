// Timing of a pricing whose price must fall in a band: the shared loop of
// the pure-jump model benchmarks. The error stream is silenced (the methods
// report their refinements there); after the loop the last run's status
// and the checked result are looked at once, and a wrong computation is
// reported as an error instead of a time.
#ifndef QUORVEL_BENCH_BAND_H
#define QUORVEL_BENCH_BAND_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"

// The messages once, each model once at its defaults, then the option at
// its defaults for the model.
inline void bench_band_setup(Model &model, Option *opt) {
  static std::vector<Model *> ready;
  if (ready.empty()) InitErrorMsg();
  if (std::find(ready.begin(), ready.end(), &model) == ready.end()) {
    model.Init(&model);
    ready.push_back(&model);
  }
  opt->Init(opt, &model);
}

// Times the method (initialised here on the option) and checks that the
// result of index `result` lies in [lo, hi]; the counter "price" shows it.
inline void bench_band_price(benchmark::State &state, Model &model, PricingMethod &met, Option *opt,
                             double lo, double hi, int result = 0) {
  met.Init(&met, opt);
  int status = 0;
  std::FILE *null = std::freopen("/dev/null", "w", stderr);
  (void)null;
  for (auto _ : state) {
    status = met.Compute(opt->OptionParams, model.ModelParams, &met);
    benchmark::DoNotOptimize(met.Res[result].Vvalue.V_DOUBLE);
  }
  const double p = met.Res[result].Vvalue.V_DOUBLE;
  state.counters["price"] = p;
  if (status != 0 || !(p >= lo && p <= hi)) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "wrong computation: status %d, price %.8g", status, p);
    state.SkipWithError(msg);
  }
}

#endif
