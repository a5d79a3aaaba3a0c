// Backward Fourier and Wiener-Hopf kits at their methods' default sizes:
// the Variance Gamma down-and-out call (100 steps, spacing 0.001, scale 2:
// 4096 points), the Kou lookback without jumps (14 factorisations on 4096
// points), the CGMY swing put with two rights (100 steps, spacing 0.001,
// scale 1: 2048 points) and the value at risk (65536 points).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/fourier/var_fft.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/lookback.h"
#include "common/math/wiener_hopf/swing.h"

namespace {

// Variance Gamma sigma 0.2, theta -0.1, kappa 0.2, r 5%, one year.
struct VgInputs {
  double A, B, mu, alpha, c2;
};
VgInputs vg_inputs() {
  const double sigma = 0.2, theta = -0.1, kappa = 0.2, r = 0.05;
  VgInputs v;
  v.A = std::sqrt(theta * theta + 2 * sigma * sigma / kappa) / (sigma * sigma);
  v.B = theta / (sigma * sigma);
  auto psi = [&](double z) {
    return -(1 / kappa) * std::log((v.A * v.A - (v.B + z) * (v.B + z)) / (v.A * v.A - v.B * v.B));
  };
  v.mu = r - psi(1.0);
  v.alpha = 2.0;
  v.c2 = r - psi(v.alpha) - v.alpha * v.mu;
  return v;
}

}  // namespace

static void BM_BackwardFourierDownOutCall(benchmark::State &state) {
  const VgInputs v = vg_inputs();
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::VarianceGamma,
                                     .drift = v.mu,
                                     .lambda_minus = v.B - v.A,
                                     .lambda_plus = v.B + v.A,
                                     .c_plus = 5,
                                     .c_minus = 5},
                            .grid = {.steps = 100, .h = 0.001, .scale = 2},
                            .payoff = WhPayoff::Call,
                            .side = WhBarrierSide::Down,
                            .killing = v.c2,
                            .omega = v.alpha,
                            .spot = 100,
                            .interest = 0.05,
                            .maturity = 1.0,
                            .strike = 100,
                            .barrier = 80};
  double price = 0, delta = 0;
  int status = 0;
  for (auto _ : state) {
    status = bi_barr(in, &price, &delta);
    benchmark::ClobberMemory();
  }
  // Below the European call of the same model (10.4445 by the Lewis
  // integral) by the small down-and-in part.
  bench_check_price(state, status, price, 10.39, 0.05);
}
BENCHMARK(BM_BackwardFourierDownOutCall)->Unit(benchmark::kMillisecond);

static void BM_LookbackFloatingCall(benchmark::State &state) {
  const double r = std::log(1.1), sigma = 0.2;
  double price = 0, delta = 0;
  long status = 0;
  for (auto _ : state) {
    status = lookback_fls({.levy = {.exponent = WhExponent::Kou,
                                    .drift = r - sigma * sigma / 2,
                                    .lambda_minus = -10,
                                    .lambda_plus = 10,
                                    .nu_plus = sigma,
                                    .nu_minus = sigma},
                           .grid = {.h = 0.001, .scale = 2.0},
                           .payoff = WhPayoff::Call,
                           .killing = r,
                           .spot = 100,
                           .interest = r,
                           .maturity = 1.0},
                          100, &price, &delta);
    benchmark::ClobberMemory();
  }
  // Continuous closed form of the lognormal model.
  bench_check_price(state, static_cast<int>(status), price, 19.410305, 1e-3);
}
BENCHMARK(BM_LookbackFloatingCall)->Unit(benchmark::kMillisecond);

static void BM_SwingPutTwoRights(benchmark::State &state) {
  const double C = 1, G = 5, M = 10, Y = 0.5, r = 0.05, c = C * std::tgamma(-Y);
  const double mu =
      r - c * (std::pow(M - 1, Y) - std::pow(M, Y) + std::pow(G + 1, Y) - std::pow(G, Y));
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::TemperedStable,
                                     .drift = mu,
                                     .lambda_minus = -M,
                                     .lambda_plus = G,
                                     .nu_plus = Y,
                                     .nu_minus = Y,
                                     .c_plus = c,
                                     .c_minus = c},
                            .grid = {.steps = 100, .h = 0.001, .scale = 1.0},
                            .payoff = WhPayoff::Put,
                            .killing = r,
                            .omega = 0,
                            .spot = 100,
                            .interest = r,
                            .maturity = 0.5,
                            .strike = 100};
  double price = 0, delta = 0;
  int status = 0;
  for (auto _ : state) {
    status = swing(in, 2, 0.1, &price, &delta);
    benchmark::ClobberMemory();
  }
  // Two rights are worth more than one and less than two.
  double one = 0;
  swing(in, 1, 0.1, &one, &delta);
  bench_check_price(state, status, price, 1.5 * one, 0.5 * one);
}
BENCHMARK(BM_SwingPutTwoRights)->Unit(benchmark::kMillisecond);

static void BM_ValueAtRisk(benchmark::State &state) {
  const double C = 1, G = 5, M = 10, Y = 0.5, c = C * std::tgamma(-Y);
  double var = 0, cte = 0;
  long status = 0;
  for (auto _ : state) {
    status = var_fft({.levy = {.drift = 0.05,
                               .lambda_minus = -M,
                               .lambda_plus = G,
                               .nu_plus = Y,
                               .nu_minus = Y,
                               .c_plus = c,
                               .c_minus = c},
                      .grid = {.h = 0.0001, .scale = 2},
                      .spot = 100,
                      .maturity = 0.1,
                      .strike = 100},
                     0.05, &var, &cte);
    benchmark::ClobberMemory();
  }
  // The 5% quantile of the price over 0.1 year is about 82.15.
  bench_check_price(state, static_cast<int>(status), var, -17.85, 0.05);
}
BENCHMARK(BM_ValueAtRisk)->Unit(benchmark::kMillisecond);
