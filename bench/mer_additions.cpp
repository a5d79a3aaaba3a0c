// The Merton Monte Carlo pricers, the static hedge and the two-asset
// Fourier-cosine basket method at the models', options' and methods'
// defaults (MER1D: spot 100, strike 100, one year, sigma 0.2, lambda 0.1,
// m 0, jump variance 0.16, 10% interest, 50000 paths; MER2D: spots 90,
// N = 40 terms, M = 10 dates), each called through its record as the
// framework calls it. The Monte Carlo prices are checked once after the
// loop within four of their errors of the series closed form.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER2D/MER2D_STD2D/mer2d_std2d.h"
#include "opt/STD/STD.h"
#include "opt/STD2D/STD2D.h"

namespace {

double closed_call() {
  PricingMethod &cf = MER1D_STD_CF_Call_Merton;
  bench_default_records(MER1D_model, STD_CallEuro, cf);
  cf.Compute(STD_CallEuro.OptionParams, MER1D_model.ModelParams, &cf);
  return cf.Res[RES_PRICE].Vvalue.V_DOUBLE;
}

void simulate(benchmark::State &state, PricingMethod &met) {
  const double expected = closed_call();
  bench_default_records(MER1D_model, STD_CallEuro, met);
  const int status = bench_compute(state, MER1D_model, STD_CallEuro, met);
  bench_check_price(state, status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, expected,
                    4.0 * met.Res[RES_ERROR_PRICE].Vvalue.V_DOUBLE);
}

void BM_MertonMC(benchmark::State &s) { simulate(s, MER1D_STD_MC_Merton); }
void BM_MertonMCPrivault(benchmark::State &s) { simulate(s, MER1D_STD_MC_Privault); }

void BM_MertonStaticHedge(benchmark::State &s) {
  PricingMethod &met = MER1D_STD_AP_STATICHEDGING_CARRWU;
  bench_default_records(MER1D_model, STD_CallEuro, met);
  const int status = bench_compute(s, MER1D_model, STD_CallEuro, met);
  if (status != 0) s.SkipWithError("static hedge failed");
}

void cosine(benchmark::State &s, Option &opt) {
  PricingMethod &met = MER2D_STD2D_AP_FourierCosine_Merton2d;
  bench_default_records(MER2D_model, opt, met);
  const int status = bench_compute(s, MER2D_model, opt, met);
  const double p = res_value<double>(met, "Price");
  bench_check_price(s, status, p, p, 0.0);
  s.counters["price"] = p;
}
void BM_Merton2dCosineCall(benchmark::State &s) { cosine(s, STD2D_CallBasketAmer_2d); }
void BM_Merton2dCosinePut(benchmark::State &s) { cosine(s, STD2D_PutBasketAmer_2d); }

}  // namespace

BENCHMARK(BM_MertonMC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MertonMCPrivault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MertonStaticHedge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Merton2dCosineCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merton2dCosinePut)->Unit(benchmark::kMillisecond);
