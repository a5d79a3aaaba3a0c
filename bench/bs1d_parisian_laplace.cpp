// Parisian options by Laplace inversion at the methods' defaults (15 + 15
// terms, price and forward-difference delta), each checked once against its
// published value, and one value of each transform.
#include <benchmark/benchmark.h>

#include <complex>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_parisian_laplace.h"

namespace {

void time_method(benchmark::State &state, PricingMethod &m, Option *opt, double expected) {
  BS1D_Init(&BS1D_model);
  opt->Init(opt, &BS1D_model);
  m.Init(&m, opt);
  int status = 0;
  for (auto _ : state) status = m.Compute(opt->OptionParams, BS1D_model.ModelParams, &m);
  bench_check_price(state, status, m.Res[RES_PRICE].Vvalue.V_DOUBLE, expected, 5e-5);
}

void BM_ParisianCallDownIn(benchmark::State &state) {
  time_method(state, BS1D_LIM_AP_LaplaceParisian, &LIM_ParisianCallDownInEuro, 1.1682);
}
BENCHMARK(BM_ParisianCallDownIn)->Unit(benchmark::kMicrosecond);

void BM_ParisianPutUpOut(benchmark::State &state) {
  time_method(state, BS1D_LIM_AP_LaplaceParisian, &LIM_ParisianPutUpOutEuro, 3.2551);
}
BENCHMARK(BM_ParisianPutUpOut)->Unit(benchmark::kMicrosecond);

void BM_ParisianDoubleCallIn(benchmark::State &state) {
  time_method(state, BS1D_DOUBLIM_AP_LaplaceDoubleParisian, &DOUBLIM_ParisianDoubleCallInEuro,
              12.8772);
}
BENCHMARK(BM_ParisianDoubleCallIn)->Unit(benchmark::kMicrosecond);

// One transform value of the down-and-in call with the spot above and below
// the barrier (the second also needs the first-passage terms).
void BM_TransformDownIn(benchmark::State &state) {
  const double L = state.range(0) == 0 ? 90 : 110;
  const parisian_t p{100, 1, 0, 0.01, 0, L, 0.2, 0.0953, 0, 100};
  const std::complex<double> lambda(6.9, 40);
  for (auto _ : state) {
    const std::complex<double> v = Ltransform(lambda, PARISIAN_CALL_DOWN_IN, &p);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TransformDownIn)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
