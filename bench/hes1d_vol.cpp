// The Heston volatility products at their defaults and the model's (V0 =
// theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10% annual interest, one year,
// strike 10 volatility points; the timer call of strike 100 and budget
// 0.0265), called through their records. The result of the last run is
// checked once after the loop against an independent reference
// (tools/references/hes1d_vol_figures.cpp), within the method's own approximation.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"

namespace {

// Checks the method's result labelled result.
void run(benchmark::State &state, PricingMethod &met, Option &opt, const char *result,
         double expected, double tol) {
  bench_default_records(HES1D_model, opt, met);
  const int status = bench_compute(state, HES1D_model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

// Fair strike of 252 simple returns: 100 + (mu^2 + 2 mu theta)/252 10^4 to
// first order.
void BM_VarianceSwapZhou(benchmark::State &s) {
  run(s, HES1D_VOL_AP_HES_VS_ZHOU, VOL_VarianceSwap, "Fair strike for variance swap", 100.436, 0.1);
}
// At its default sampling the expansion prices the continuous swap, worth
// 0 at the fair strike 10.
void BM_VarianceSwapCosine(benchmark::State &s) {
  run(s, HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, VOL_VarianceSwap, "Price in 10000 variance points",
      0.0, 0.01);
}
// 34 Heston closed forms; the strike step of 5% of the spot overstates the
// fair strike 100 by about 4% at a 10% volatility.
void BM_VarianceSwapStrip(benchmark::State &s) {
  run(s, HES1D_VOL_AP_HES_VARIANCESWAP, VOL_VarianceSwap, "Fair strike for variance swap", 100.0,
      4.5);
}
// 10^6 simulated integrated variances: 9.5808 +- 0.0029.
void BM_VolatilitySwapLaplace(benchmark::State &s) {
  run(s, HES1D_VOL_AP_HES_VOLATILITYSWAP, VOL_VolatilitySwap,
      "Fair strike in annual volatility points", 9.5808, 0.012);
}
// The same simulation: the put's value 0.0021291 +- 0.0000023, 4.6142
// volatility points.
void BM_RealisedVariancePut(benchmark::State &s) {
  run(s, HES1D_VOL_AP_HES_REALVAR, VOL_PutRealVarEuro, "Price, in annual volatility points", 4.6142,
      0.012);
}
// A calendar-time simulation gives 25.02 +- 0.07; the variance-time Euler
// steps of the method overstate it by about 3 at 100 steps (the variance
// reaches zero at the default parameters, where the drift theta/V is
// stiff).
void BM_TimerCall(benchmark::State &s) {
  run(s, HES1D_VOL_MC_Timer, VOL_Timer, "Price", 25.02, 3.2);
}
// The swap on its default 252 sampled log returns is worth about 0.28
// (the continuous swap 0); the 15000 paths leave a noise of about 0.3.
void BM_VarianceSwapStratifiedMc(benchmark::State &s) {
  run(s, HES1D_VOL_MC_HES_VARIANCESWAP, VOL_VarianceSwap, "Price in 10000 variance points", 0.28,
      1.0);
}

}  // namespace

BENCHMARK(BM_VarianceSwapZhou)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarianceSwapCosine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VarianceSwapStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolatilitySwapLaplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisedVariancePut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VarianceSwapStratifiedMc)->Unit(benchmark::kMillisecond);
