// Fourier pricing of the CGMY and NIG models at their default parameters
// and options (S = K = 100, T = 1, R = 10 %): the CGMY European put by the
// cosine sum and the American put by the extrapolated Bermudan cosine sums
// (the methods, whose terms are doubled until the sums settle, and the
// fixed starting sums of 128 and 256 terms for comparison), and the NIG
// call by the Fourier integral with its Black-Scholes control.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"

namespace {

// Lewis integral of the default CGMY put (1e-9), and the settled American
// put (8192 terms: 5.32442).
constexpr double kCgmyPut = 4.3231572;
constexpr double kCgmyAmer = 5.3244;
// Lewis integral of the default NIG call.
constexpr double kNigCall = 12.330064;

void run_method(benchmark::State &state, Model &model, int (*init)(Model *), Option &opt,
                PricingMethod &met, double expected, double tol) {
  InitErrorMsg();
  init(&model);
  opt.Init(&opt, &model);
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) status = met.Compute(opt.OptionParams, model.ModelParams, &met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

const CgmyLaw kLaw(0.0244, 0.0765, 7.5515, 1.2945, std::log(1.1), 0.0);

}  // namespace

static void BM_CgmyCosineEuroPut(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_PutEuro, CGMY1D_STD_AP_Cosine_Euro, kCgmyPut,
             1e-4);
}
BENCHMARK(BM_CgmyCosineEuroPut)->Unit(benchmark::kMicrosecond);

static void BM_CgmyCosineEuroPut128Terms(benchmark::State &state) {
  double put = 0;
  for (auto _ : state) {
    put = cgmy_cosine_european_put(kLaw, 100, 100, 1, 128, 10);
    benchmark::DoNotOptimize(static_cast<const double>(put));
  }
  // The starting sum alone is 1.9 % high.
  bench_check_price(state, 0, put, 4.4056, 1e-3);
}
BENCHMARK(BM_CgmyCosineEuroPut128Terms)->Unit(benchmark::kMicrosecond);

static void BM_CgmyCosineAmerPut(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_PutAmer, CGMY1D_STD_AP_Cosine_Amer, kCgmyAmer,
             1e-3);
}
BENCHMARK(BM_CgmyCosineAmerPut)->Unit(benchmark::kMillisecond);

static void BM_CgmyCosineAmerPut256Terms(benchmark::State &state) {
  double put = 0;
  for (auto _ : state) {
    put = cgmy_cosine_american_put(kLaw, 100, 100, 1, 256, 8, nullptr);
    benchmark::DoNotOptimize(static_cast<const double>(put));
  }
  // The starting sums alone are 7 % low.
  bench_check_price(state, 0, put, 4.9567, 1e-3);
}
BENCHMARK(BM_CgmyCosineAmerPut256Terms)->Unit(benchmark::kMillisecond);

static void BM_NigCarrCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, STD_CallEuro, NIG1D_STD_AP_CarrNIG, kNigCall, 1e-5);
}
BENCHMARK(BM_NigCarrCall)->Unit(benchmark::kMicrosecond);
