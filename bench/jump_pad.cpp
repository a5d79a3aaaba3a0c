// The Merton and Kou path-dependent methods at their defaults and the
// models' (Kou: spot 100, sigma 0.3, lambda 7, eta 50 and 25, p 0.6, r 5 %;
// Merton: spot 100, volatility 0.2, lambda 0.1, jump mean 0 and variance
// 0.16, 10 % annual interest), one-year options of strike 100 with the
// running extremum at the spot, called through their records. Each price
// is checked once after the loop: the lookbacks against the Laplace
// inversion (Kou fixed call 29.7630, the Wiener-Hopf pricer 29.7628), the
// Asian calls of 52 dates against the Fourier-matrix and quadrature methods
// (Kou 8.3297 and 8.3298, Merton 7.3399 and 7.3402) and the Merton lookback
// call against 200000 paths of its own (22.558 +- 0.031 at 95 %).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"

namespace {

constexpr double kKouLookbackCall = 29.7630;
constexpr double kKouAsianCall = 8.3297;
constexpr double kMertonAsianCall = 7.3399;
constexpr double kMertonLookbackCall = 22.558;

void price(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double expected,
           double tol, const char *error) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double se = error != nullptr ? res_value<double>(met, error) : 0.0;
  bench_check_price(state, status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol + 2 * se);
}

void BM_KouLookbackLaplace(benchmark::State &s) {
  price(s, KOU1D_model, PAD_LookBackCallFixedEuro, KOU1D_PAD_AP_Kou_Fixed, kKouLookbackCall, 1e-3,
        nullptr);
}
// h = 0.001, scale 2.
void BM_KouLookbackWienerHopf(benchmark::State &s) {
  price(s, KOU1D_model, PAD_LookBackCallFixedEuro, KOU1D_PAD_AP_WH_KOU_Lookback, kKouLookbackCall,
        0.01, nullptr);
}
// 100 dates, 2 x 512 + 1 frequencies.
void BM_KouLookbackFourierHilbert(benchmark::State &s) {
  price(s, KOU1D_model, PAD_LookBackCallFixedEuro, KOU1D_PAD_FFT_Kou_FixedLookback,
        kKouLookbackCall, 0.06, nullptr);
}
// 100000 paths of 25 steps.
void BM_KouLookbackMonteCarlo(benchmark::State &s) {
  price(s, KOU1D_model, PAD_LookBackCallFixedEuro, KOU1D_PAD_MC_Kou_Fixed, kKouLookbackCall, 0.05,
        "Price Error");
}
// 52 dates, 3000 points.
void BM_KouAsianFourierMatrix(benchmark::State &s) {
  price(s, KOU1D_model, PAD_AsianCallFixedEuro, KOU1D_PAD_AP_Asian_FMMKOU, kKouAsianCall, 1e-3,
        nullptr);
}
// 52 dates, 5000 points.
void BM_KouAsianFusaiMeucci(benchmark::State &s) {
  price(s, KOU1D_model, PAD_AsianCallFixedEuro, KOU1D_PAD_AP_FixedAsian_FusaiMeucciKOU,
        kKouAsianCall, 1e-3, nullptr);
}
// 30000 samples of 52 dates, Gaussian shift.
void BM_KouAsianImportanceSampling(benchmark::State &s) {
  price(s, KOU1D_model, PAD_AsianCallFixedEuro, KOU1D_PAD_MC_FixedAsian_IS, kKouAsianCall, 0.0,
        "Std_dev");
}
void BM_MertonAsianFourierMatrix(benchmark::State &s) {
  price(s, MER1D_model, PAD_AsianCallFixedEuro, MER1D_PAD_AP_Asian_FMMMER, kMertonAsianCall, 1e-3,
        nullptr);
}
void BM_MertonAsianFusaiMeucci(benchmark::State &s) {
  price(s, MER1D_model, PAD_AsianCallFixedEuro, MER1D_PAD_AP_FixedAsian_FusaiMeucciMER,
        kMertonAsianCall, 1e-3, nullptr);
}
// 10000 paths of 100 steps.
void BM_MertonLookbackMonteCarlo(benchmark::State &s) {
  price(s, MER1D_model, PAD_LookBackCallFixedEuro, MER1D_PAD_MC_Merton_FixedLookback,
        kMertonLookbackCall, 0.016, "Price Error");
}

}  // namespace

BENCHMARK(BM_KouLookbackLaplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouLookbackWienerHopf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouLookbackFourierHilbert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouLookbackMonteCarlo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouAsianFourierMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouAsianFusaiMeucci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouAsianImportanceSampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MertonAsianFourierMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MertonAsianFusaiMeucci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MertonLookbackMonteCarlo)->Unit(benchmark::kMillisecond);
