// Tempered stable lookback by sampling the extremum: the distribution
// table (14 factorisations on 2048 points at spacing 0.002, scale 2) and
// the draws, for the fixed-strike call of the CGMY parameters C 1, G 5,
// M 10, Y 0.5 over half a year.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/levy/tsl_lookback_sampling.h"
#include "common/math/wiener_hopf/lookback.h"
#include "kova/kova_rng.h"

static void BM_TslLookbackFixedCall(benchmark::State &state) {
  const int samples = static_cast<int>(state.range(0));
  const double r = 0.05, T = 0.5, G = 5, M = 10, Y = 0.5, C = 1;
  double price = 0, error = 0;
  int status = 0;
  for (auto _ : state) {
    status = TSL_lookbackfixed_WHMC(1, KOVA_RNG_MERSENNE, samples, &price, &error, 100, 100, 100, T,
                                    r, 0.0, -M, G, Y, Y, C, C, 0.002, 2.0);
    benchmark::ClobberMemory();
  }
  // Against the Wiener-Hopf lookback pricer of the same exponent.
  const double c = C * std::tgamma(-Y);
  const double mu =
      r + c * (std::pow(G, Y) - std::pow(G + 1, Y) + std::pow(M, Y) - std::pow(M - 1, Y));
  double reference = 0, delta = 0;
  lookback_fxs(1, 1, &reference, &delta, mu, r, 0.0, 100, 100, -M, G, Y, Y, c, c, r, 0.0, 100, T,
               0.002, 2.0);
  // Both are first order in the spacing, from opposite sides on the
  // maximum: 14.74 (sampling, 1e6 draws) against 14.98 at h = 0.002.
  bench_check_price(state, status, price, reference, 0.3 + 4 * error);
}
BENCHMARK(BM_TslLookbackFixedCall)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
