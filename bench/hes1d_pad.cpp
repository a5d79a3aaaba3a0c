// The Heston Asian methods at their defaults and the model's (spot 100,
// strike 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10%
// annual interest) on the fixed-strike Asian call, called through their
// records. The price of the last run is checked once after the loop against
// a reference of 10^6 Euler paths with the geometric control
// (tools/hes1d_pad_figures.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/paths.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

namespace {

constexpr double kAsianCall = 4.93347;  // +- 0.0017

// The tolerance: rel of the reference, plus four reported standard errors
// when error_index is a result position.
void price(benchmark::State &state, PricingMethod &met, double rel, int error_index) {
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  bench_default_records(HES1D_model, PAD_AsianCallFixedEuro, met);
  const int status = bench_compute(state, HES1D_model, PAD_AsianCallFixedEuro, met);
  const double error = error_index >= 0 ? met.Res[error_index].Vvalue.V_DOUBLE : 0.0;
  bench_check_price(state, status, met.Res[0].Vvalue.V_DOUBLE, kAsianCall,
                    rel * kAsianCall + 4 * error);
}

// Sobol splitting: 10000 points of 100 steps, two states each.
void BM_HestonAsianKnn(benchmark::State &s) { price(s, HES1D_PAD_MC_AsianKNN_Heston, 0.01, -1); }
// Functional quantization: 400^2 and 100^2 path pairs of 16 steps.
void BM_HestonAsianFc(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianFunctionalQuantization_Heston, 0.01, -1);
}
// Euler: 10000 paths of 100 steps.
void BM_HestonAsianEuler(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianKusuokaEuler_Heston, 0.0, RES_ERROR_PRICE);
}

}  // namespace

BENCHMARK(BM_HestonAsianKnn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianFc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianEuler)->Unit(benchmark::kMillisecond);
