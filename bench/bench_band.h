// Timing of a pricing whose price must fall in a band, for the pure-jump
// model benchmarks: the loop and the check of bench_check.h, with the error
// stream silenced (the methods report their refinements there).
#ifndef QUORVEL_BENCH_BENCH_BAND_H
#define QUORVEL_BENCH_BENCH_BAND_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_check.h"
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

// Times the method (initialised here on the option) with the shared loop
// and checks that the result labelled `result` lies in [lo, hi]; the
// counter "price" shows it.
inline void bench_band_price(benchmark::State &state, Model &model, PricingMethod &met, Option *opt,
                             double lo, double hi, const char *result = "Price") {
  met.Init(&met, opt);
  std::FILE *null = std::freopen("/dev/null", "w", stderr);
  (void)null;
  const int status = bench_compute(state, model, *opt, met);
  const double p = res_value<double>(met, result);
  state.counters["price"] = p;
  bench_check_price(state, status, p, 0.5 * (lo + hi), 0.5 * (hi - lo));
}

#endif
