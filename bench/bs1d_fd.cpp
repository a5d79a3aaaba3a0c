/*
 * Times five finite-difference schemes on the same American put and compares their prices with one
 * reference value. Each benchmark passes its method record to a shared routine, which initialises
 * the global model, option and method in that order, then times only the pricing call.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

// An American put on a grid of n space and n time steps; at n = 1000 every
// scheme is within 2e-3 of the reference price.
void run(benchmark::State &state, PricingMethod &m) {
  BS1D_Init(&BS1D_model);
  STD_PutAmer.Init(&STD_PutAmer, &BS1D_model);
  m.Init(&m, &STD_PutAmer);
  // Written after Init so that these sizes are the ones Compute sees; one argument sets both, so
  // 1000 gives 1000 space and 1000 time steps.
  par_value<int>(m, "SpaceStepNumber") = static_cast<int>(state.range(0));
  par_value<int>(m, "TimeStepNumber") = static_cast<int>(state.range(0));
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &m);
  }
  // Read from the record after the timed loop, so it is the last iteration's price.
  const double price = res_value<double>(m, "Price");
  bench_check_price(state, status, price, BENCH_PUT_AMER, 2e-3);
}

void BM_FdPsorPutAmer(benchmark::State &state) { run(state, BS1D_STD_FD_Psor); }
void BM_FdGaussPutAmer(benchmark::State &state) { run(state, BS1D_STD_FD_Gauss); }
void BM_FdBrennanSchwartzPutAmer(benchmark::State &state) {
  run(state, BS1D_STD_FD_BrennanSchwartz);
}
void BM_FdCryerPutAmer(benchmark::State &state) { run(state, BS1D_STD_FD_Cryer); }
void BM_FdHowardPutAmer(benchmark::State &state) { run(state, BS1D_STD_FD_Howard_amer1); }
// The tolerance in run does not scale with the argument, so a coarser grid may fail the check.
BENCHMARK(BM_FdPsorPutAmer)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdGaussPutAmer)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdBrennanSchwartzPutAmer)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdCryerPutAmer)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdHowardPutAmer)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
