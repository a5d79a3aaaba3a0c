// The Variance Gamma methods at their default sizes on the model's default
// parameters (spot 100, strike 100, one year): European and American puts,
// the American call,
// the American digital at strike 110 and the down-and-out call with barrier
// 90. Each pricing is checked once after its loop against the Fourier
// price of the same European option or against a wide band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench_band.h"
#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"

namespace {

// European put at the defaults by conditioning on the gamma clock.
constexpr double kEuroPut = 3.2862255;

void price(benchmark::State &state, PricingMethod &met, Option *opt, double lo, double hi) {
  bench_band_setup(VARIANCEGAMMA1D_model, opt);
  bench_band_price(state, VARIANCEGAMMA1D_model, met, opt, lo, hi);
}

void BM_Carr_PutEuro(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro, kEuroPut - 1e-5, kEuroPut + 1e-5);
}
void BM_Cosine_PutEuro(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_PutEuro, kEuroPut - 1e-4, kEuroPut + 1e-4);
}
void BM_FD_PutEuro(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_PutEuro, kEuroPut - 0.03, kEuroPut + 0.03);
}
void BM_Tree_PutEuro(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutEuro, kEuroPut - 0.03, kEuroPut + 0.03);
}
// The American put lies within 5e-3 of 4.6145 (backward Fourier on a fine
// grid: 4.6136);
// without dividends the American call is the European call 12.377135.
void BM_FastWH_PutAmer(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_PutAmer, 4.6095, 4.6195);
}
void BM_FastWH_CallAmer(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_CallAmer, 12.373, 12.381);
}
void BM_BackwardFourier_PutAmer(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_PutAmer, 4.5, 4.7);
}
void BM_FD_PutAmer(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_PutAmer, 4.5, 4.7);
}
void BM_Tree_PutAmer(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutAmer, 4.5, 4.7);
}
void BM_FastWH_DigitAmer(benchmark::State &s) {
  bench_band_setup(VARIANCEGAMMA1D_model, &STD_DigitAmer);
  STD_DigitAmer.OptionParams[STD_PAYOFF]
      .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
      .Vvalue.V_DOUBLE = 110;
  price(s, VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg, &STD_DigitAmer, 6.5, 7.5);
}
void BM_BackwardFourier_DigitAmer(benchmark::State &s) {
  bench_band_setup(VARIANCEGAMMA1D_model, &STD_DigitAmer);
  STD_DigitAmer.OptionParams[STD_PAYOFF]
      .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
      .Vvalue.V_DOUBLE = 110;
  price(s, VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg, &STD_DigitAmer, 6.5, 7.5);
}
void down_out(benchmark::State &s, PricingMethod &met) {
  bench_band_setup(VARIANCEGAMMA1D_model, &LIM_CallDownOutEuro);
  VAR *o = LIM_CallDownOutEuro.OptionParams;
  o[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE = 90;
  o[LIM_REBATE].Vvalue.V_NUMFUNC_1->Par[LIM_REBATE_AMOUNT].Vvalue.V_DOUBLE = 0;
  price(s, met, &LIM_CallDownOutEuro, 11.5, 12.0);
}
void BM_FastWH_CallDownOut(benchmark::State &s) {
  down_out(s, VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg);
}
void BM_BackwardFourier_CallDownOut(benchmark::State &s) {
  down_out(s, VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg);
}
void BM_FD_CallDownOut(benchmark::State &s) { down_out(s, VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut); }

}  // namespace

BENCHMARK(BM_Carr_PutEuro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cosine_PutEuro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FD_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_PutEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastWH_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastWH_CallAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardFourier_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_PutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastWH_DigitAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardFourier_DigitAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastWH_CallDownOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardFourier_CallDownOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FD_CallDownOut)->Unit(benchmark::kMillisecond);
