// Base-correlation calibration of a 125-name index on five years (the
// factor integrals behind every tranche price) and the CIR++ trinomial
// tree on a flat curve.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/credit/base_correlation.h"
#include "common/math/credit/cirpp_tree.h"

namespace {

contrat index_contract() { return contrat{125, 0.4, 1.0 / 125, 5, 0.0, 1.0, 0.03}; }

// Quotes of the type 1 tranche set at the flat correlation 0.08.
void flat_quotes(const contrat &c, double lambda, double quotes[5]) {
  const double K[6] = {0.0, 0.03, 0.06, 0.09, 0.12, 0.22};
  for (int k = 0; k < 5; ++k) {
    contrat t = c;
    t.attach = K[k];
    t.detach = K[k + 1];
    quotes[k] = spread_CDO(&t, std::sqrt(0.08), lambda);
  }
}

}  // namespace

static void BM_TrancheSpread(benchmark::State &state) {
  contrat mezz = index_contract();
  mezz.attach = 0.03;
  mezz.detach = 0.06;
  double spread = 0;
  for (auto _ : state) {
    spread = spread_CDO(&mezz, 0.3, 0.01);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, 0, spread, spread_CDO(&mezz, 0.3, 0.01), 0.0);
}
BENCHMARK(BM_TrancheSpread)->Unit(benchmark::kMicrosecond);

static void BM_BaseCorrelationCurve(benchmark::State &state) {
  const contrat c = index_contract();
  const double s = 60.0;
  double quotes[5], base[5] = {0};
  flat_quotes(c, intens2(&c, s), quotes);
  for (auto _ : state) {
    Base_correl(&c, quotes, 1, s, base);
    benchmark::ClobberMemory();
  }
  // The flat correlation comes back at every base point.
  bench_check_price(state, 0, base[4], 0.08, 1e-6);
}
BENCHMARK(BM_BaseCorrelationCurve)->Unit(benchmark::kMillisecond);

static void BM_CirppTree(benchmark::State &state) {
  const int N = static_cast<int>(state.range(0));
  ZCMarketData flat;
  SetInitYieldCurve(0, &flat, 0.04);
  const double params[4] = {0.5, 0.15, 0.04, 2 * std::sqrt(0.03) / 0.15};
  TreeCIRpp1D tree{};
  SetTimegridCIRpp1D(&tree, N, 0.0, 10.0);
  int status = 0;
  for (auto _ : state) {
    status = SetTreeCIRpp1D(&tree, params, &flat);
    benchmark::ClobberMemory();
  }
  // The first shift takes the curve's first rate from the factor's rate.
  const double dt = 10.0 / N;
  bench_check_price(state, status, tree.alpha->array[0],
                    -std::log(BondPrice(&flat, dt)) / dt - 0.03, 1e-12);
  DeleteTreeCIRpp1D(&tree);
}
BENCHMARK(BM_CirppTree)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
