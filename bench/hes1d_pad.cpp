// The Heston Asian methods at their defaults and the model's (spot 100,
// strike 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10%
// annual interest) on the fixed-strike Asian call, called through their
// records. The price of the last run is checked once after the loop against
// a reference of 10^6 Euler paths with the geometric control
// (tools/references/hes1d_pad_figures.cpp); the American call against the
// Longstaff-Schwartz value of 10^5 paths of the same tool.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/paths.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

namespace {

constexpr double kAsianCall = 4.93347;  // +- 0.0017
constexpr double kAmAsianCall = 5.022;  // +- 0.016

// The tolerance: rel of the reference, plus four reported standard errors
// (the result labelled error, none when error is null).
void price(benchmark::State &state, PricingMethod &met, double rel, const char *error,
           Option &opt = PAD_AsianCallFixedEuro, double expected = kAsianCall) {
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  bench_default_records(HES1D_model, opt, met);
  const int status = bench_compute(state, HES1D_model, opt, met);
  const double se = error != nullptr ? res_value<double>(met, error) : 0.0;
  bench_check_price(state, status, res_value<double>(met, "Price"), expected,
                    rel * expected + 4 * se);
}

// Sobol splitting: 10000 points of 100 steps, two states each.
void BM_HestonAsianKnn(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianKNN_Heston, 0.01, nullptr);
}
// Functional quantization: 400^2 and 100^2 path pairs of 16 steps.
void BM_HestonAsianFc(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianFunctionalQuantization_Heston, 0.01, nullptr);
}
// Euler: 10000 paths of 100 steps.
void BM_HestonAsianEuler(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianKusuokaEuler_Heston, 0.0, "Error Price");
}

// Alfonsi's third-order scheme: 15000 paths of 100 steps.
void BM_HestonAsianAlfonsi(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianAlfonsi_Heston, 0.0, "Error Price");
}
// Exact-flow splitting on Sobol points: 10000 points of 100 steps.
void BM_HestonAsianNv(benchmark::State &s) {
  price(s, HES1D_PAD_MC_AsianKusuoka_Heston, 0.01, nullptr);
}
// Moment matching: 10^4-step double sum; 4.4 % above the reference at these
// inputs (the law of the average is far from lognormal).
void BM_HestonAsianFjm(benchmark::State &s) {
  price(s, HES1D_PAD_AP_FJM_ASIAN_HESTON, 0.05, nullptr);
}
// American call: Longstaff-Schwartz on 70000 paths and 100 dates.
void BM_HestonAmAsianLs(benchmark::State &s) {
  price(s, HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d, 0.0, "Error Price",
        PAD_AsianCallFixedAmer, kAmAsianCall);
}
// American call: 40000 primal paths, 250 dual paths of 250 inner paths,
// 100 dates.
void BM_HestonAmAsianAb(benchmark::State &s) {
  price(s, HES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_hes1d, 0.02, nullptr,
        PAD_AsianCallFixedAmer, kAmAsianCall);
}

}  // namespace

BENCHMARK(BM_HestonAsianKnn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianFc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianEuler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianAlfonsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianNv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAsianFjm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmAsianLs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonAmAsianAb)->Unit(benchmark::kMillisecond);
