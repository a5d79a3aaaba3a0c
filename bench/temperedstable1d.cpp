// The tempered stable methods at their default sizes on the model's default
// parameters (spot 100, strike 100, one year): European puts, American puts
// and the Monte Carlo put at 10^6 draws. Each pricing is checked once after
// its loop against the Fourier price of the European put or a wide band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench_band.h"
#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"

namespace {

// European put at the defaults (Fourier inversion, D = 0).
constexpr double kEuroPut = 10.71577;

void price(benchmark::State &state, PricingMethod &met, Option *opt, double lo, double hi) {
  bench_band_setup(TEMPEREDSTABLE1D_model, opt);
  bench_band_price(state, TEMPEREDSTABLE1D_model, met, opt, lo, hi);
}

void BM_Carr_PutEuro(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_AP_CarrTS, &STD_PutEuro, kEuroPut - 1e-5, kEuroPut + 1e-5);
}
void BM_IAC_PutEuro(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_AP_IAC, &STD_PutEuro, kEuroPut - 1e-5, kEuroPut + 1e-5);
}
void BM_ITKIN_PutEuro(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_AP_ITKIN, &STD_PutEuro, kEuroPut - 0.3, kEuroPut + 0.3);
}
void BM_FD_PutEuro(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_FD_ImpExp, &STD_PutEuro, kEuroPut - 0.02, kEuroPut + 0.02);
}
void BM_KLZ_PutEuro(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_FD_KLZ_EPUT, &STD_PutEuro, kEuroPut - 0.03, kEuroPut + 0.03);
}
void BM_MC_PutEuro(benchmark::State &s) {
  TEMPEREDSTABLE1D_STD_MC_TankovPoirot.Init(&TEMPEREDSTABLE1D_STD_MC_TankovPoirot, nullptr);
  par_value<long>(TEMPEREDSTABLE1D_STD_MC_TankovPoirot, "N iterations") = 1000000;
  price(s, TEMPEREDSTABLE1D_STD_MC_TankovPoirot, &STD_PutEuro, kEuroPut - 3.0, kEuroPut + 3.0);
}
void BM_FastWH_PutAmer(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_AP_fastwhamer, &STD_PutAmer, kEuroPut, kEuroPut + 2.0);
}
void BM_FD_PutAmer(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_FD_ImpExp, &STD_PutAmer, kEuroPut, kEuroPut + 2.0);
}
void BM_KLZ_PutAmer(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_STD_FD_KLZ, &STD_PutAmer, kEuroPut, kEuroPut + 2.0);
}

}  // namespace

BENCHMARK(BM_Carr_PutEuro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IAC_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ITKIN_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLZ_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MC_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastWH_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KLZ_PutAmer)->Unit(benchmark::kMillisecond);
