// The tempered stable methods at their default sizes on the model's default
// parameters (spot 100, strike 100, one year): European puts, American puts
// and the Monte Carlo put at 10^6 draws. Each pricing is checked once after
// its loop against the Fourier price of the European put or a wide band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"

namespace {

// European put at the defaults (Fourier inversion, D = 0).
constexpr double kEuroPut = 10.71577;

void setup(Option *opt) {
  static bool once = false;
  if (!once) {
    InitErrorMsg();
    TEMPEREDSTABLE1D_Init(&TEMPEREDSTABLE1D_model);
    once = true;
  }
  opt->Init(opt, &TEMPEREDSTABLE1D_model);
}

void price(benchmark::State &state, PricingMethod &met, Option *opt, double lo, double hi) {
  setup(opt);
  met.Init(&met, opt);
  int status = 0;
  std::FILE *null = std::freopen("/dev/null", "w", stderr);
  (void)null;
  for (auto _ : state) {
    status = met.Compute(opt->OptionParams, TEMPEREDSTABLE1D_model.ModelParams, &met);
    benchmark::DoNotOptimize(met.Res[0].Vvalue.V_DOUBLE);
  }
  const double p = met.Res[0].Vvalue.V_DOUBLE;
  state.counters["price"] = p;
  if (status != 0 || !(p >= lo && p <= hi)) {
    char msg[120];
    std::snprintf(msg, sizeof msg, "wrong computation: status %d, price %.8g", status, p);
    state.SkipWithError(msg);
  }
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
  TEMPEREDSTABLE1D_STD_MC_TankovPoirot.Par[0].Vvalue.V_LONG = 1000000;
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
