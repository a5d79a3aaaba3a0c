// Barrier Monte Carlo at the methods' default sizes, each checked once
// against an independent value: the Baldi knock-outs against the closed
// forms, the Parisian methods against the Laplace-inversion values.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D/bs1d_barrier_mc.h"

namespace {

constexpr int kMersenne = 6;

// Times the method on the option at its defaults (generator MERSENNE) and
// checks the price against expected within 4 errors plus bias.
void time_method(benchmark::State &state, PricingMethod &m, Option *opt, double expected,
                 double bias) {
  BS1D_Init(&BS1D_model);
  opt->Init(opt, &BS1D_model);
  m.Init(&m, opt);
  m.Par[BMC_GENERATOR].Vvalue.V_INT = kMersenne;
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(opt->OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = m.Res[RES_PRICE].Vvalue.V_DOUBLE;
  bench_check_price(state, status, price, expected,
                    4 * m.Res[RES_ERROR_PRICE].Vvalue.V_DOUBLE + bias);
}

double closed_form(PricingMethod &cf, Option *opt) {
  BS1D_Init(&BS1D_model);
  opt->Init(opt, &BS1D_model);
  cf.Init(&cf, opt);
  cf.Compute(opt->OptionParams, BS1D_model.ModelParams, &cf);
  return cf.Res[RES_PRICE].Vvalue.V_DOUBLE;
}

void BM_LimBaldiOut(benchmark::State &state) {
  time_method(state, BS1D_LIM_MC_OutBaldi, &LIM_CallDownOutEuro,
              closed_form(BS1D_LIM_CF_CallDownOut, &LIM_CallDownOutEuro), 0);
}
BENCHMARK(BM_LimBaldiOut)->Unit(benchmark::kMillisecond);

void BM_LimParisianOut(benchmark::State &state) {
  time_method(state, BS1D_LIM_MC_ParisianOut, &LIM_ParisianCallDownOutEuro, 11.8245, 0);
}
BENCHMARK(BM_LimParisianOut)->Unit(benchmark::kMillisecond);

void BM_DoublimBaldiOut(benchmark::State &state) {
  time_method(state, BS1D_DOUBLIM_MC_OutBaldi, &DOUBLIM_DoublePutOutEuro,
              closed_form(BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, &DOUBLIM_DoublePutOutEuro), 0);
}
BENCHMARK(BM_DoublimBaldiOut)->Unit(benchmark::kMillisecond);

void BM_DoublimParisianOut(benchmark::State &state) {
  time_method(state, BS1D_DOUBLIM_MC_ParisianOut, &DOUBLIM_ParisianDoubleCallOutEuro, 0.115528, 0);
}
BENCHMARK(BM_DoublimParisianOut)->Unit(benchmark::kMillisecond);

void BM_DoublimParisianIn(benchmark::State &state) {
  time_method(state, BS1D_DOUBLIM_MC_ParisianIn, &DOUBLIM_ParisianDoubleCallInEuro, 12.8772, 0);
}
BENCHMARK(BM_DoublimParisianIn)->Unit(benchmark::kMillisecond);

}  // namespace
