// LIBOR market models with Heston volatility and with jumps at the defaults
// of the models and options: the payer swaption (2 years into a 5-year swap,
// half-yearly) by the frozen-weight Fourier approximation, and the 3-year
// caplet by the Fourier approximation and by Monte Carlo at its default
// 10000 paths and at 100. Each price is checked once after the loop.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/LMM_HESTON1D/LMM_HESTON1D_STDi/lmm_heston1d_stdi.h"
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// The approximations at the defaults (the caplet's simulation with 280000
// paths gives 0.004347 +- 0.00001); the caplet's Monte Carlo is checked
// against the Fourier price within its sampling error.
constexpr double kSwaption = 0.0122170, kCaplet = 0.0043323;

void run(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double ref,
         double tol, long paths = 0) {
  bench_default_records(model, opt, met);
  if (paths > 0) par_value<long>(met, "N Simulation") = paths;
  const int status = bench_compute(state, model, opt, met);
  const double price = res_value<double>(met, "Price");
  bench_check_price(state, status, price, ref, tol);
  state.counters["price"] = price;
}

void BM_LMM_HESTON1D_AP_WuZhang(benchmark::State &state) {
  run(state, LMM_HESTON1D_model, STDi_PayerSwaption, LMM_HESTON1D_STDi_AP_WZ, kSwaption, 1e-6);
}
void BM_LMM_JUMP1D_AP_GlassermanMerener(benchmark::State &state) {
  run(state, LMM_JUMP1D_model, STDi_Caplet, LMM_JUMP1D_STDi_AP_GM, kCaplet, 1e-6);
}
void BM_LMM_JUMP1D_MC_GlassermanMerener(benchmark::State &state) {
  const long paths = state.range(0);
  run(state, LMM_JUMP1D_model, STDi_Caplet, LMM_JUMP1D_STDi_MC_GM, kCaplet,
      paths >= 10000 ? 0.05 * kCaplet : 0.5 * kCaplet, paths);
}
BENCHMARK(BM_LMM_HESTON1D_AP_WuZhang)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM_JUMP1D_AP_GlassermanMerener)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LMM_JUMP1D_MC_GlassermanMerener)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
