// Monte Carlo CDS of the credit kit: the control-variate entry point (pilot,
// coefficient and final runs) on a 5-year CDS with quarterly premiums and
// 10% volatilities of both CIR++ factors. The spread is checked once after
// the loop against the Gaussian-mapping spread of the same CDS (0.0120597),
// within four standard errors of the final run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/credit/cds_entry.h"
#include "kova/kova_rand.h"
#include "tests/common/math/credit/credit_reference.h"

namespace {

void BM_CdsMonteCarloControlVariate(benchmark::State &state) {
  const int nSim = static_cast<int>(state.range(0));
  std::vector<double> zd, zp;
  flat_zero_curve(0.04, 10, zd, zp);
  const std::vector<double> id = {0, 10}, iv = {0.02, 0.02};
  const CdsInputs cds{.T = 5.0,
                      .n = 4,
                      .R = 0.4,
                      .kR = 0.5,
                      .thetaR = 0.04,
                      .sigmaR = 0.1,
                      .r0 = 0.04,
                      .kI = 0.5,
                      .thetaI = 0.02,
                      .sigmaI = 0.1,
                      .lambda0 = 0.02,
                      .rho = 0.0};
  const CdsMonteCarlo mc{.precision = 0.01, .nSim = nSim, .barrier = 1.0, .generator = 0};
  double s = 0;
  CdsMcLegs legs;
  int status = 0;
  for (auto _ : state) {
    kova_rand_init(0, 1, 1);
    status = cds_spread_CIRPPMC_CV(cds, {zd, zp, id, iv}, mc, legs, s);
    benchmark::ClobberMemory();
  }
  const double se =
      s * (legs.sDL / legs.DL + legs.sPL / legs.PL) / std::sqrt(static_cast<double>(nSim));
  bench_check_price(state, status, s, 0.0120597, 4 * se);
  state.counters["spread"] = s;
  state.counters["stderr"] = se;
}
BENCHMARK(BM_CdsMonteCarloControlVariate)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
