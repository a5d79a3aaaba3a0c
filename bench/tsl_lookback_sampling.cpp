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
    status = TSL_lookbackfixed_WHMC({.payoff = WhPayoff::Call,
                                     .generator = KOVA_RNG_MERSENNE,
                                     .samples = samples,
                                     .spot = 100,
                                     .strike = 100,
                                     .extremum = 100,
                                     .maturity = T,
                                     .interest = r,
                                     .lambda_minus = -M,
                                     .lambda_plus = G,
                                     .nu_plus = Y,
                                     .nu_minus = Y,
                                     .intensity_plus = C,
                                     .intensity_minus = C,
                                     .h = 0.002,
                                     .scale = 2.0},
                                    &price, &error);
    benchmark::ClobberMemory();
  }
  // Against the Wiener-Hopf lookback pricer of the same exponent.
  const double c = C * std::tgamma(-Y);
  const double mu =
      r + c * (std::pow(G, Y) - std::pow(G + 1, Y) + std::pow(M, Y) - std::pow(M - 1, Y));
  double reference = 0, delta = 0;
  lookback_fxs({.levy = {.exponent = WhExponent::TemperedStable,
                         .drift = mu,
                         .lambda_minus = -M,
                         .lambda_plus = G,
                         .nu_plus = Y,
                         .nu_minus = Y,
                         .c_plus = c,
                         .c_minus = c},
                .grid = {.h = 0.002, .scale = 2.0},
                .payoff = WhPayoff::Call,
                .killing = r,
                .spot = 100,
                .interest = r,
                .maturity = T,
                .strike = 100},
               100, &reference, &delta);
  // Both are first order in the spacing, from opposite sides on the
  // maximum: 14.74 (sampling, 1e6 draws) against 14.98 at h = 0.002.
  bench_check_price(state, status, price, reference, 0.3 + 4 * error);
}
BENCHMARK(BM_TslLookbackFixedCall)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
