// Dynamic hedging test of the standard options: one run of the generic test
// at its defaults (1000 paths, 250 hedging dates) with the closed-form call
// as the hedging method; the run's status and a finite mean P&L are checked
// once after the loop.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

void BM_Bs1dStdTest(benchmark::State &state) {
  InitErrorMsg();
  BS1D_Init(&BS1D_model);
  STD_CallEuro.Init(&STD_CallEuro, &BS1D_model);
  DynamicTest &t = *find_test(BS1D_STD_tests, "bs1d_std_test");
  t.Init(&t, &STD_CallEuro);
  PricingMethod &met = BS1D_STD_CF_Call;
  met.Init(&met, &STD_CallEuro);
  int status = 0;
  for (auto _ : state)
    status = t.Simulator(STD_CallEuro.OptionParams, BS1D_model.ModelParams, &met, &t);
  const double mean = res_value<double>(t, "Mean_P&l");
  bench_check_price(state, status, std::isfinite(mean) ? 0.0 : mean, 0.0, 1e-12);
  FreeTest(&t);
}
BENCHMARK(BM_Bs1dStdTest)->Unit(benchmark::kMillisecond);

}  // namespace
