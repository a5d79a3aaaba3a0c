// The check every pricing benchmark makes once, after its timing loop: the
// last pricing succeeded and its price is the expected one. A failed check
// reports the benchmark as an error instead of a time, so that a benchmark
// never times a wrong computation.
//
// The pricing's results stay in the method record and are read once after
// the loop, by their labels (tests/catalogue_lookup.h: res_value, par_value,
// set_pars); the record's writes are side effects the compiler must keep. Do
// not hand a modifiable double to benchmark::DoNotOptimize: the read-write
// form of the installed Google Benchmark can leave garbage in it (the
// read-only form, a const value, is safe).
#ifndef QUORVEL_BENCH_BENCH_CHECK_H
#define QUORVEL_BENCH_BENCH_CHECK_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/error_msg.h"
#include "common/var.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "tests/catalogue_lookup.h"

// American put of the default BS1D model and option (spot 100, strike 100,
// one year, 20% volatility, 10% interest), from a 5000-step Cox-Ross-
// Rubinstein tree; with a 3% dividend the put and the call.
constexpr double BENCH_PUT_AMER = 4.9182;
constexpr double BENCH_PUT_AMER_Q3 = 5.5576;
constexpr double BENCH_CALL_AMER_Q3 = 10.9758;

inline bool bench_check_price(benchmark::State &state, int status, double price, double expected,
                              double tol) {
  if (status == 0 && std::isfinite(price) && std::fabs(price - expected) <= tol) return true;
  char msg[200];
  std::snprintf(msg, sizeof msg,
                "wrong computation: status %d, price %.10g, expected %.10g +- %.3g", status, price,
                expected, tol);
  state.SkipWithError(msg);
  return false;
}

// The model, option and method records at their defaults, initialised in
// the session's order, then the method's computation timed on them.
// Returns the status of the last run.
inline void bench_default_records(Model &model, Option &opt, PricingMethod &met) {
  InitErrorMsg();
  model.init = 0;
  model.Init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  met.init = 0;
  met.Init(&met, &opt);
}
inline int bench_compute(benchmark::State &state, Model &model, Option &opt, PricingMethod &met) {
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(opt.OptionParams, model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  return status;
}

// Writes "<root>/data/<name>" into a path field of QUORVEL_PATH_SIZE bytes,
// for the build tree's <root>/bench/<program>; leaves it as it is when the
// program's own path cannot be read.
inline void bench_build_data_file(char *field, const char *name) {
  char exe[PATH_MAX] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return;
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/'));
  dir = dir.substr(0, dir.rfind('/'));
  std::snprintf(field, QUORVEL_PATH_SIZE, "%s/data/%s", dir.c_str(), name);
}

// Closed-form European put and call of the model and option the methods read.
inline double bench_cf_put(void *Opt, void *Mod) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  return kova_bs_put(in.S, in.K(), in.T, in.r, in.q, in.sigma);
}
inline double bench_cf_call(void *Opt, void *Mod) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  return kova_bs_call(in.S, in.K(), in.T, in.r, in.q, in.sigma);
}

#endif
