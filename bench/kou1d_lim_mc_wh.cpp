// The Kou barrier, Monte Carlo, fast Wiener-Hopf and insurance methods at
// the model's and options' defaults (spot 100, one year, sigma 0.3, lambda
// 7, jump rates 50 and 25, p 0.6, r = 0.05; barrier options of strike 100,
// barrier 90 and rebate 10), each called through its record as the
// framework calls it. Every price is checked once after the loop: the
// deterministic methods against the values they give, the Monte Carlo
// methods against the closed forms within a few standard errors.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"
#include "opt/STDa/STDa.h"

namespace {

// "AP_Kou_Barrier_Out" (the explicit-implicit grid refined to a 0.0002 step
// and 1000 steps gives 7.309092).
constexpr double kDownOutPut = 7.319089;

void price(benchmark::State &state, Option &opt, PricingMethod &met, double expected, double tol) {
  Model &model = KOU1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_KouBarrierOut(benchmark::State &s) {
  price(s, LIM_PutDownOutEuro, KOU1D_LIM_AP_Kou_Out, kDownOutPut, 1e-5);
}
void BM_KouBarrierIn(benchmark::State &s) {
  price(s, LIM_PutDownInEuro, KOU1D_LIM_AP_Kou_In, 12.526302, 1e-5);
}
void BM_KouFastWHBar(benchmark::State &s) {
  price(s, LIM_PutDownOutEuro, KOU1D_LIM_AP_fastwhdownout_kou, kDownOutPut, 0.03);
}
void BM_KouMcOutLrm(benchmark::State &s) {
  price(s, LIM_PutDownOutEuro, KOU1D_LIM_MC_Kou_Out_LRM, kDownOutPut, 0.12);
}
void BM_KouMcInLrm(benchmark::State &s) {
  price(s, LIM_PutDownInEuro, KOU1D_LIM_MC_Kou_In_LRM, 12.526302, 0.15);
}
void BM_KouMcWHBar(benchmark::State &s) {
  price(s, LIM_PutDownOutEuro, KOU1D_LIM_MC_mcwhout_kou, kDownOutPut, 0.12);
}
void BM_KouMcEuro(benchmark::State &s) {
  price(s, STD_CallEuro, KOU1D_STD_MC_Kou, 14.960477, 0.15);
}
void BM_KouMcDigital(benchmark::State &s) {
  price(s, STD_DigitEuro, KOU1D_STD_MC_Kou_Digital_LRM, 0.475996, 0.006);
}
void BM_KouFastWHAmerPut(benchmark::State &s) {
  price(s, STD_PutAmer, KOU1D_STD_AP_fastwhamer_kou, 10.606466, 1e-5);
}
// Its one-period put and crossing probability computed directly give
// 0.6833280.
void BM_KouGap(benchmark::State &s) { price(s, STDa_Gap, KOU1D_STDa_AP_GAP_KOU, 0.683328, 1e-5); }

}  // namespace

BENCHMARK(BM_KouBarrierOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouBarrierIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouFastWHBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouMcOutLrm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouMcInLrm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouMcWHBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouMcEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouMcDigital)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouFastWHAmerPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KouGap)->Unit(benchmark::kMillisecond);
