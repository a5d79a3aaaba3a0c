// Flat LIBOR market model at the defaults of the model (one factor, rates 5 %,
// volatility 0.2) and of the options (2 years into a 5-year swap, half-yearly,
// strike 5.78 %): the European payer swaption by the Glasserman-Zhao Monte
// Carlo and by Rebonato's approximation, and the Bermudan payer swaption by
// Longstaff-Schwartz regression, by Andersen's thresholds, by the bank-account
// regression and by the two primal-dual methods, each at its default sizes;
// and the callable capped floater by the structured-swap engine. The Monte Carlo is checked against
// the approximation, the Bermudan methods against each other's measured value.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "opt/EXOi/EXOi.h"
#include "opt/STDi/STDi.h"

namespace {

// The approximation at the defaults, and the Bermudan payer swaption by the
// regression method at 200000 paths and 4 sub-steps a period.
constexpr double kEuropean = 0.0116046, kBermudan = 0.01804;
// The callable capped floater at 400000 paths, 16 sub-steps a period and 28
// basis functions (mean of the two measures).
constexpr double kCappedFloater = 0.010264;

double price_of(PricingMethod &met, Option &opt, int *status) {
  InitErrorMsg();
  LMM1D_model.init = 0;
  LMM1D_Init(&LMM1D_model);
  opt.init = 0;
  opt.Init(&opt, &LMM1D_model);
  met.init = 0;
  met.Init(&met, &opt);
  *status = met.Compute(opt.OptionParams, LMM1D_model.ModelParams, &met);
  return res_value<double>(met, "Price");
}

void run(benchmark::State &state, PricingMethod &met, Option &opt, double ref, double tol) {
  int status = 0;
  for (auto _ : state) {
    price_of(met, opt, &status);
    benchmark::ClobberMemory();
  }
  const double price = res_value<double>(met, "Price");
  bench_check_price(state, status, price, ref, tol);
  state.counters["price"] = price;
}

void BM_LMM1D_MC_GlassermanZhao(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_GZ, STDi_PayerSwaption, kEuropean, 0.03 * kEuropean);
}
void BM_LMM1D_AP_Swaption_LMM(benchmark::State &state) {
  run(state, LMM1D_STDi_AP_Swaption_LMM, STDi_PayerSwaption, kEuropean, 1e-7);
}
void BM_LMM1D_MC_LongstaffSchwartz(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_LongstaffSchwartz_BermudanSwaption, STDi_PayerBermudanSwaption,
      kBermudan, 0.03 * kBermudan);
}
void BM_LMM1D_MC_Andersen(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_Andersen_BermudanSwaption, STDi_PayerBermudanSwaption, kBermudan,
      0.03 * kBermudan);
}
void BM_LMM1D_MC_Pedersen(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_PED, STDi_PayerBermudanSwaption, kBermudan, 0.05 * kBermudan);
}
void BM_LMM1D_MC_AndersenBroadie(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_AndersenBroadie_BermudanSwaption, STDi_PayerBermudanSwaption, kBermudan,
      0.03 * kBermudan);
}
void BM_LMM1D_MC_Schoenmakers(benchmark::State &state) {
  run(state, LMM1D_STDi_MC_Schoenmakers_BermudanSwaption, STDi_PayerBermudanSwaption, kBermudan,
      0.03 * kBermudan);
}
void BM_LMM1D_Callable_Capped_Floater(benchmark::State &state) {
  run(state, LMM1D_EXOi_MC_LongstaffSchwartz_CallableCappedFloater, EXOi_CallableCappedFloater,
      kCappedFloater, 0.03 * kCappedFloater);
}
BENCHMARK(BM_LMM1D_MC_GlassermanZhao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_AP_Swaption_LMM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LMM1D_MC_LongstaffSchwartz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_MC_Andersen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_MC_Pedersen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_MC_AndersenBroadie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_MC_Schoenmakers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM1D_Callable_Capped_Floater)->Unit(benchmark::kMillisecond);

}  // namespace
