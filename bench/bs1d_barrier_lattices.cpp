// Single-barrier lattice and grid methods at their default sizes: one
// pricing through the method record, checked once after the loop against
// the Reiner-Rubinstein closed form (the defaults' discretisation error is
// below the tolerance).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d.h"

namespace {

void run(benchmark::State &state, PricingMethod &m, Option &o, Bs1dLimBarrierKind kind,
         double tol) {
  BS1D_Init(&BS1D_model);
  o.Init(&o, &BS1D_model);
  m.Init(&m, &o);
  double price = 0, delta = 0;
  bs1d_lim_reiner_rubinstein(kind, 100, 100, 90, 10, 1, std::log(1.1), 0, 0.2, &price, &delta);
  int status = 0;
  for (auto _ : state) status = m.Compute(o.OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, price, tol);
}

// Down-and-out call (limit 90, rebate 10), 100 steps.
void BM_TrRitchkenDownOut(benchmark::State &state) {
  run(state, BS1D_LIM_TR_Ritchken_DownOut, LIM_CallDownOutEuro, BS1D_LIM_CALL_DOWN_OUT, 2e-2);
}
BENCHMARK(BM_TrRitchkenDownOut);

// Down-and-in call, 100 steps, the vanilla value on the limit at every layer.
void BM_TrRitchkenDownIn(benchmark::State &state) {
  run(state, BS1D_LIM_TR_Ritchken_DownIn, LIM_CallDownInEuro, BS1D_LIM_CALL_DOWN_IN, 2e-2);
}
BENCHMARK(BM_TrRitchkenDownIn);

// Down-and-out call, 100 x 100 grid, elimination.
void BM_FdGaussDownOut(benchmark::State &state) {
  run(state, BS1D_LIM_FD_Gauss_DownOut, LIM_CallDownOutEuro, BS1D_LIM_CALL_DOWN_OUT, 2e-3);
}
BENCHMARK(BM_FdGaussDownOut);

// American down-and-out put, 100 x 100 grid, projected over-relaxation
// (American value above the European closed form, within 2e-2 of it).
void BM_FdPsorDownOut(benchmark::State &state) {
  run(state, BS1D_LIM_FD_Psor_DownOut, LIM_PutDownOutAmer, BS1D_LIM_PUT_DOWN_OUT, 2e-2);
}
BENCHMARK(BM_FdPsorDownOut);

// Down-and-out call, 100 elements and steps.
void BM_FdFemOut(benchmark::State &state) {
  run(state, BS1D_LIM_FD_Fem_Out, LIM_CallDownOutEuro, BS1D_LIM_CALL_DOWN_OUT, 2e-3);
}
BENCHMARK(BM_FdFemOut);

}  // namespace
