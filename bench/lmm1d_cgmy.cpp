// CGMY LIBOR market model at the defaults of the model (rates 5 %, loading
// 0.2, C 0.0244, G 0.0765, M 7.5515, Y 1.2945) and of the receiver swaption
// (2 years into a 5-year swap, half-yearly, strike 5.78 %): the moment-
// matching Monte Carlo with exact large jumps and the log-Levy Monte Carlo,
// each at its default 1000 paths. Both are checked against the receiver
// swap's value, which the option is worth up to its small time value.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// The receiver swap on the flat curve of 5 % (half-yearly compounding).
constexpr double kSwap = 0.0309229;

void run(benchmark::State &state, PricingMethod &met, double tol) {
  bench_default_records(LMM1D_CGMY_model, STDi_ReceiverSwaption, met);
  const int status = bench_compute(state, LMM1D_CGMY_model, STDi_ReceiverSwaption, met);
  const double price = met.Res[LMM1D_CGMY_PRICE].Vvalue.V_DOUBLE;
  bench_check_price(state, status, price, kSwap, tol);
  state.counters["price"] = price;
}

void BM_LMM1D_CGMY_MC_Lmm1d_CGMY_Swaption(benchmark::State &state) {
  run(state, LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION, 3e-4);
}
void BM_LMM1D_CGMY_MC_LogLevy_Swaption(benchmark::State &state) {
  run(state, LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION, 3e-3);
}
BENCHMARK(BM_LMM1D_CGMY_MC_Lmm1d_CGMY_Swaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_CGMY_MC_LogLevy_Swaption)->Unit(benchmark::kMillisecond);

}  // namespace
