// The tempered stable volatility products at their defaults on the model's
// default parameters (one year): the options on realised variance at the
// strike 10 and 40, the replicated variance swaps and the volatility swap.
// Each pricing is checked once after its loop against a band around its
// reference.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_band.h"
#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"

namespace {

void price(benchmark::State &state, PricingMethod &met, Option *opt, double K, const char *result,
           double lo, double hi) {
  bench_band_setup(TEMPEREDSTABLE1D_model, opt);
  opt->OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  bench_band_price(state, TEMPEREDSTABLE1D_model, met, opt, lo, hi, result);
}

void BM_RealVar_Call40(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_CGMY_REALVAR, &VOL_CallRealVarEuro, 40.0,
        "Price, in annual volatility points", 23.1, 23.3);
}
void BM_KellerRessel_Call40(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_KELLERRESSEL, &VOL_CallRealVarEuro, 40.0,
        "Price in 10000 variance points", 23.1, 23.4);
}
void BM_TslFft_Call40(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_TSL_FFT, &VOL_CallRealVarEuro, 40.0,
        "Price in 10000 variance points", 23.1, 23.9);
}
void BM_Repl1_VarianceSwap(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_REPL1_VARIANCESWAP, &VOL_VarianceSwap, 10.0,
        "Fair strike in annual volatility points", 40.3, 40.9);
}
void BM_Repl2_VarianceSwap(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_REPL2_VARIANCESWAP, &VOL_VarianceSwap, 10.0,
        "Fair strike in annual volatility points", 40.3, 40.9);
}
void BM_VolatilitySwap(benchmark::State &s) {
  price(s, TEMPEREDSTABLE1D_VOL_AP_CGMY_VOLATILITYSWAP, &VOL_VolatilitySwap, 10.0,
        "Fair strike value in annual volatility points", 37.5, 38.3);
}

}  // namespace

BENCHMARK(BM_RealVar_Call40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KellerRessel_Call40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TslFft_Call40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repl1_VarianceSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repl2_VarianceSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolatilitySwap)->Unit(benchmark::kMillisecond);
