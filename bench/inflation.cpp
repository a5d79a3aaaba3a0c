// The inflation models at their and their options' defaults on the shipped
// market files, called through their records as the framework calls them
// (each call reads both market files): the Jarrow-Yildirim year-on-year
// swap (14 periods) and caplet in closed form, and the inflation LIBOR
// market model's Fourier caplet (a Simpson sum over about 33,000 points of
// the characteristic function, each two chained Riccati solutions).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_check.h"
#include "common/paths.h"
#include "mod/INFLATION_LMM_HESTON1D/INFLATION_LMM_HESTON1D_STDf/inflation_lmm_heston1d_stdf.h"
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"
#include "opt/STDf/STDf.h"

namespace {

// The methods' own values at the defaults.
constexpr double kSwap = 0.03188681549, kCaplet = 0.006469, kLmm = 0.0013160745;

void price(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double expected,
           double tol) {
  std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_JarrowYildirimSwap(benchmark::State &s) {
  price(s, JarrowYildirim1D_model, STDf_YearOnYearInflationIndexedSwap,
        JarrowYildirim1D_STDf_CF_YI_YYIIS, kSwap, 1e-7);
}
void BM_JarrowYildirimCaplet(benchmark::State &s) {
  price(s, JarrowYildirim1D_model, STDf_InflationIndexedCaplet,
        JarrowYildirim1D_STDf_CF_YI_IICAPLET, kCaplet, 1e-6);
}
void BM_InflationLmmHestonCaplet(benchmark::State &s) {
  price(s, INFLATION_LMM_HESTON1D_model, STDf_InflationIndexedCap,
        INFLATION_LMM_HESTON1D_STDf_AP_MM, kLmm, 1e-9);
}

}  // namespace

BENCHMARK(BM_JarrowYildirimSwap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JarrowYildirimCaplet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflationLmmHestonCaplet)->Unit(benchmark::kMillisecond);
