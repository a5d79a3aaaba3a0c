// The Merton local-volatility expansion at the model's and option's defaults
// (spot 100, strike 100, one year, 10% interest, lambda 0.1, jump mean 0,
// jump variance 0.16, vega 0.25, beta 1) and with beta 0.8, called through
// its record as the framework calls it. The prices are checked once after
// the loop: at beta 1 against Merton's series (15.511941), at beta 0.8
// against a refined finite-difference solution of the model's pricing
// equation (10.88523).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/MER1DLOCVOL/MER1DLOCVOL_STD/mer1dlocvol_std.h"
#include "opt/STD/STD.h"

namespace {

void expansion(benchmark::State &s, double beta, double expected, double tol) {
  PricingMethod &met = MER1DLOCVOL_STD_AP_BGM_MER;
  bench_default_records(MER1DLOCVOL_model, STD_CallEuro, met);
  MER1DLOCVOL_model.ModelParams[MER1DLOCVOL_BETA].Vvalue.V_DOUBLE = beta;
  const int status = bench_compute(s, MER1DLOCVOL_model, STD_CallEuro, met);
  bench_check_price(s, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_Mer1dLocVolDefaults(benchmark::State &s) { expansion(s, 1.0, 15.511941, 1e-6); }
void BM_Mer1dLocVolBeta08(benchmark::State &s) { expansion(s, 0.8, 10.88523, 1e-3); }

}  // namespace

BENCHMARK(BM_Mer1dLocVolDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mer1dLocVolBeta08)->Unit(benchmark::kMicrosecond);
