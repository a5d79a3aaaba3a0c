// Fast Wiener-Hopf pricers in the lognormal case of the Kou exponent
// (volatility 0.2, no jumps), spot 100, strike 100, one year, interest
// ln 1.1: the down-and-out call with barrier 90 at 1000 time steps on the
// grid of spacing 0.001 and scale 2 (4096 points), the American put at 1000
// steps and spacing 0.002, and the factorisation of the one-step symbol on
// the 4096-point grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "kova/kova_vector.h"

namespace {

const double r = std::log(1.1), sigma = 0.2, mu = r - sigma * sigma / 2;

// Continuously monitored down-and-out call (closed form of the lognormal
// model, evaluated with mpmath at 20 digits by
// tools/references/wiener_hopf_reference.py).
constexpr double DOWN_OUT_CALL = 10.977657304403334;

}  // namespace

static void BM_FastWienerHopfDownOutCall(benchmark::State &state) {
  const double omega = 2.0, killing = r - mu * omega - sigma * sigma * omega * omega / 2;
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::Kou,
                                     .drift = mu,
                                     .lambda_minus = -10.0,
                                     .lambda_plus = 10.0,
                                     .nu_plus = 2.0,
                                     .nu_minus = sigma},
                            .grid = {.steps = 1000, .h = 0.001, .scale = 2.0},
                            .payoff = WhPayoff::Call,
                            .side = WhBarrierSide::Down,
                            .killing = killing,
                            .omega = omega,
                            .spot = 100.0,
                            .interest = r,
                            .maturity = 1.0,
                            .strike = 100.0,
                            .barrier = 90.0};
  double price = 0, delta = 0;
  int status = 0;
  for (auto _ : state) {
    status = fastwienerhopf(in, &price, &delta);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, price, DOWN_OUT_CALL, 1e-2);
}
BENCHMARK(BM_FastWienerHopfDownOutCall)->Unit(benchmark::kMillisecond);

static void BM_FastWienerHopfAmericanPut(benchmark::State &state) {
  const double omega = 2.0, killing = r - mu * omega - sigma * sigma * omega * omega / 2;
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::Kou,
                                     .drift = mu,
                                     .lambda_minus = -10.0,
                                     .lambda_plus = 10.0,
                                     .nu_plus = 2.0,
                                     .nu_minus = sigma},
                            .grid = {.steps = 1000, .h = 0.002, .scale = 2.0},
                            .payoff = WhPayoff::Put,
                            .killing = killing,
                            .omega = omega,
                            .spot = 100.0,
                            .interest = r,
                            .maturity = 1.0,
                            .strike = 100.0};
  double price = 0, delta = 0;
  int status = 0;
  for (auto _ : state) {
    status = fastwienerhopfamerican(in, &price, &delta);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, price, BENCH_PUT_AMER, 3e-3);
}
BENCHMARK(BM_FastWienerHopfAmericanPut)->Unit(benchmark::kMillisecond);

static void BM_FindFactor(benchmark::State &state) {
  const int n = 2048, N = 2 * n;
  const double h = 0.001, q = 1000.0;
  KovaVect *out = kova_vect_create_from_zero(N + 2);
  KovaVect *phi = kova_vect_create_from_zero(N + 2);
  KovaVect *pm = kova_vect_create_from_zero(N + 2);
  KovaVect *pp = kova_vect_create_from_zero(N + 2);
  findcoef({.exponent = WhExponent::Kou,
            .drift = mu,
            .diffusion = sigma,
            .lambda_minus = -10.0,
            .lambda_plus = 10.0,
            .nu_plus = 2.0,
            .nu_minus = 2.0,
            .q = q,
            .h = h},
           n, out);
  for (auto _ : state) {
    for (int j = 0; j < N; ++j) phi->array[j] = out->array[j + 1];
    findfactor(n, phi, pm, pp, 2.0, 2.0, h, 10.0, -10.0);
    benchmark::ClobberMemory();
  }
  // The two factors multiply back to the symbol at the first frequency.
  const double re = pm->array[2] * pp->array[2] - pm->array[3] * pp->array[3];
  bench_check_price(state, 0, re, out->array[3], 1e-10);
  kova_vect_free(&out);
  kova_vect_free(&phi);
  kova_vect_free(&pm);
  kova_vect_free(&pp);
}
BENCHMARK(BM_FindFactor)->Unit(benchmark::kMicrosecond);
