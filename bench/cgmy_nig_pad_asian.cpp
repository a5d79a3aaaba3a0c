// The CGMY and NIG discrete Asian pricers at their defaults and the models'
// (spot 100, strike 100, one year, 10 % annual interest; 52 dates and 5000
// points), fixed-strike calls called through their records. Each price is
// checked once after the loop: CGMY against the recursive Fourier-cosine
// scheme at its defaults (6.881926; the recursion gives 6.882021, the
// quadrature 6.882309), NIG against the value the two schemes give at their
// defaults (6.457762 and 6.457122; the continuously averaged call the
// option's defaults define is 6.470710, extrapolated over the dates).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"

namespace {

constexpr double kCgmyAsianCall = 6.881926;
constexpr double kNigAsianCall = 6.45744;

void price(benchmark::State &state, Model &model, PricingMethod &met, double expected, double tol) {
  bench_default_records(model, PAD_AsianCallFixedEuro, met);
  const int status = bench_compute(state, model, PAD_AsianCallFixedEuro, met);
  bench_check_price(state, status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, tol);
}

void BM_CgmyAsianFourierMatrix(benchmark::State &s) {
  price(s, CGMY1D_model, CGMY1D_PAD_AP_Asian_FMMCGMY, kCgmyAsianCall, 1e-3);
}
void BM_CgmyAsianFusaiMeucci(benchmark::State &s) {
  price(s, CGMY1D_model, CGMY1D_PAD_AP_FixedAsian_FusaiMeucciCGMY, kCgmyAsianCall, 1e-3);
}
void BM_NigAsianFourierMatrix(benchmark::State &s) {
  price(s, NIG1D_model, NIG1D_PAD_AP_Asian_FMMNIG, kNigAsianCall, 1e-3);
}
void BM_NigAsianFusaiMeucci(benchmark::State &s) {
  price(s, NIG1D_model, NIG1D_PAD_AP_FixedAsian_FusaiMeucciNIG, kNigAsianCall, 1e-3);
}

}  // namespace

BENCHMARK(BM_CgmyAsianFourierMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgmyAsianFusaiMeucci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NigAsianFourierMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NigAsianFusaiMeucci)->Unit(benchmark::kMillisecond);
