// The European methods of DUP1D at their defaults (call, strike 100, spot
// 100, one year, 10% interest, surface 15/S), called through their records:
// the Crank-Nicolson sweep (1000 nodes, 100 steps), the adaptive finite
// elements (32 coarse intervals and slabs, five passes), the Euler Monte Carlo
// (10,000 paths of 1000 steps) and the unbiased estimator (1,000,000
// samples). Below the clamp the surface 15/S makes the spot Gaussian
// (dS = mu S dt + 15 dW), so each price is checked once after the loop
// against that closed form: the grid within 0.02, the adaptive elements
// within 0.005, the Monte Carlo prices within four of their own standard
// errors.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "kova/kova_normal.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"

namespace {

double gaussian_call() {
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1);
  const double mean = S0 * std::exp(r * T);
  const double s = std::sqrt(225 * (std::exp(2 * r * T) - 1) / (2 * r)), d = (mean - K) / s;
  return std::exp(-r * T) *
         ((mean - K) * kova_cdfnor(d) + s * std::exp(-0.5 * d * d) / std::sqrt(2 * M_PI));
}

// Within tol_abs plus tol_errors times the result labelled error (none when
// error is null).
void run(benchmark::State &state, PricingMethod &met, const char *error, double tol_errors,
         double tol_abs) {
  bench_default_records(DUP1D_model, STD_CallEuro, met);
  const int status = bench_compute(state, DUP1D_model, STD_CallEuro, met);
  const double err = error != nullptr ? res_value<double>(met, error) : 0.0;
  bench_check_price(state, status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, gaussian_call(),
                    tol_errors * err + tol_abs);
}

void BM_Dup1dFdDupire(benchmark::State &state) {
  run(state, DUP1D_STD_FD_Implicit, nullptr, 0, 0.02);
}
void BM_Dup1dFdAdaptive(benchmark::State &state) {
  run(state, DUP1D_STD_FD_Adaptive, nullptr, 0, 0.005);
}
void BM_Dup1dMcDupire(benchmark::State &state) {
  run(state, DUP1D_STD_MC_Dupire, "Error Price", 4, 0.01);
}
void BM_Dup1dMcUnbiased(benchmark::State &state) {
  run(state, DUP1D_STD_MC_UnbiasedDupire, "Error Price", 4, 0);
}

}  // namespace

BENCHMARK(BM_Dup1dFdDupire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dup1dFdAdaptive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dup1dMcDupire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dup1dMcUnbiased)->Unit(benchmark::kMillisecond);
