// Credit models with default intensities at their defaults: the contagion
// chain's CDS spread and CDO tranches (125 names, 20 matrix exponentials of
// a 126 x 126 generator), the self-exciting intensity's CDO tranches (71
// transform inversions of 5000 frequencies), and the zone-intensity CDS on
// both inversion paths. Each result is checked once after its loop against
// the model's independent reference (forward equation, simulation,
// finite differences).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BLACK_COX_EXTENDED/BLACK_COX_EXTENDED_STDc/black_cox_extended_stdc.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/DYNAMIC/DYNAMIC_STDc/dynamic_stdc.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "opt/STDNDc/STDNDc.h"
#include "opt/STDc/STDc.h"

namespace {

// Runs met on its defaults with the parameters of pars set and checks, after
// the loop, its result labelled result, or the entry of that index of the
// result when entry is not negative (a tranche of a vector result).
void run(benchmark::State &state, Model &mod, Option &opt, PricingMethod &met,
         std::initializer_list<NamedValue> pars, const char *result, int entry, double expected,
         double tol) {
  bench_default_records(mod, opt, met);
  set_pars(met, pars);
  const int status = bench_compute(state, mod, opt, met);
  const double price =
      entry < 0 ? res_value<double>(met, result) : res_value<KovaVect *>(met, result)->array[entry];
  bench_check_price(state, status, price, expected, tol);
}

void BM_DynamicCds(benchmark::State &state) {
  run(state, DYNAMIC_model, STDc_CreditDefaultSwap, DYNAMIC_STDc_Herbertsson, {}, "Price", -1,
      41.711284, 1e-4);
}
void BM_DynamicCdo(benchmark::State &state) {
  run(state, DYNAMIC_model, STDNDc_CDO, DYNAMIC_STDNDc_Herbertsson, {}, "Price(bp)", 1, 165.777362,
      1e-3);
}
void BM_DynamicCdoRogersDiGraziano(benchmark::State &state) {
  // The 3-6% tranche against the exact law's 209.491.
  run(state, DYNAMIC_model, STDNDc_CDO, DYNAMIC_STDNDc_RogersDiGraziano, {}, "Price(bp)", 1,
      209.491, 1.0);
}
void BM_DynamicCdoEberleinFreyVHammerstein(benchmark::State &state) {
  // The 3-6% tranche; its legs equal the forward equation's to 2e-3.
  run(state, DYNAMIC_model, STDNDc_CDO, DYNAMIC_STDNDc_EberleinFreyVHammerstein, {}, "Price(bp)", 1,
      89.703, 0.2);
}
void BM_DynamicHedgingCousinFermanianLaurent(benchmark::State &state) {
  // The 3-6% tranche; the continuous-time valuation of the same chain gives
  // 279.694, the daily lattice's step the rest.
  run(state, DYNAMIC_model, STDNDc_CDO_HEDGING, DYNAMIC_STDNDc_Hedging_CousinFermanianLaurent, {},
      "Delta(bp)", 1, 292.922, 0.01);
}
void BM_DynamicHedgingFreyBackhaus(benchmark::State &state) {
  run(state, DYNAMIC_model, STDNDc_CDO_HEDGING, DYNAMIC_STDNDc_Hedging_FreyBackhaus, {},
      "Delta(bp)", 1, 260.753, 0.01);
}
void BM_HawkesCdo(benchmark::State &state) {
  // The equity tranche against the simulation's 1143.85 +- 1.15.
  run(state, HAWKES_INTENSITY_model, STDNDc_CDO, HAWKES_INTENSITY_STDNDc_ErraisGieseckeGoldberg, {},
      "Price(bp)", 0, 1143.85, 12.0);
}
void BM_BlackCoxFft(benchmark::State &state) {
  run(state, BLACK_COX_EXTENDED_model, STDc_CreditDefaultSwap,
      BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure, {{"Inversion method", BLACK_COX_FFT}}, "Price", -1,
      0.08247333, 2e-5);
}
void BM_BlackCoxEuler(benchmark::State &state) {
  run(state, BLACK_COX_EXTENDED_model, STDc_CreditDefaultSwap,
      BLACK_COX_EXTENDED_STDc_AP_Alfonsi_Davure, {{"Inversion method", BLACK_COX_EULER}}, "Price",
      -1, 0.08247333, 2e-5);
}

}  // namespace

BENCHMARK(BM_DynamicCds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicCdo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicCdoRogersDiGraziano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicCdoEberleinFreyVHammerstein)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicHedgingCousinFermanianLaurent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicHedgingFreyBackhaus)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HawkesCdo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BlackCoxFft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlackCoxEuler)->Unit(benchmark::kMillisecond);
