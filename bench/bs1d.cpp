/*
 * Times three Black-Scholes pricers through their records: a binomial tree, the closed-form call
 * and a plain Monte Carlo. Each benchmark initialises the global records, times only Compute, then
 * reads the price by its label and checks it once against a reference.
 */
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

void prepare() {
  BS1D_Init(&BS1D_model);
  STD_PutAmer.Init(&STD_PutAmer, &BS1D_model);
  STD_CallEuro.Init(&STD_CallEuro, &BS1D_model);
}

// Cox-Ross-Rubinstein tree of 5000 steps on the American put.
void BM_CrrPutAmer5000(benchmark::State &state) {
  prepare();
  PricingMethod &m = BS1D_STD_TR_CoxRossRubinstein;
  m.Init(&m, &STD_PutAmer);
  // Written after Init so that the default step count does not replace it; the 5000 comes from Arg
  // below and matches the tree behind BENCH_PUT_AMER.
  par_value<int>(m, "StepNumber") = static_cast<int>(state.range(0));
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price");
  bench_check_price(state, status, price, BENCH_PUT_AMER, 1e-3);
}
BENCHMARK(BM_CrrPutAmer5000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CfCall(benchmark::State &state) {
  prepare();
  PricingMethod &m = BS1D_STD_CF_Call;
  m.Init(&m, &STD_CallEuro);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_CallEuro.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price");
  // The reference is computed from the same option and model records the method was given, so it
  // follows their values and the tolerance can be as tight as 1e-10.
  bench_check_price(state, status, price,
                    bench_cf_call(STD_CallEuro.OptionParams, BS1D_model.ModelParams), 1e-10);
}
BENCHMARK(BM_CfCall);

// Plain Monte Carlo with one million paths on the European put: within four
// of its standard errors of the closed form.
void BM_McStandard1e6(benchmark::State &state) {
  prepare();
  // prepare() does not initialise this option, so it is done here, once the model is ready.
  STD_PutEuro.Init(&STD_PutEuro, &BS1D_model);
  PricingMethod &m = BS1D_STD_MC_Standard;
  m.Init(&m, &STD_PutEuro);
  par_value<long>(m, "N iterations") = 1000000;
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_PutEuro.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price"), error = res_value<double>(m, "Error Price");
  bench_check_price(state, status, price,
                    bench_cf_put(STD_PutEuro.OptionParams, BS1D_model.ModelParams), 4 * error);
}
BENCHMARK(BM_McStandard1e6)->Unit(benchmark::kMillisecond);

}  // namespace
