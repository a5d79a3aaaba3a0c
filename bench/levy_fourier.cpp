// Heston European call by the Carr-Madan and Attari Fourier pricers, one
// strike (spot 100, strike 100, one year, 5% annual rate; long-run variance
// 0.04, mean reversion 2, correlation -0.5, volatility of variance 0.3,
// initial volatility 0.2), as the model methods call them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/bench_check.h"
#include "common/math/fourier/attari.h"
#include "common/math/fourier/carr.h"

namespace {

// Gil-Pelaez integral of the same characteristic function to 1e-12.
constexpr double kHestonCall = 10.2992312;

struct HestonSetup {
  Heston_diffusion *heston;
  Levy_diffusion *model;
  option_eqd *option;
  HestonSetup() {
    std::int64_t st;
    heston = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2);
    model = Levy_diffusion_create(heston, Heston_diffusion_characteristic_exponent,
                                  Heston_diffusion_ln_characteristic_function);
    option = option_eqd_create(0, 1, 1, 100.0, 100.0, 1.0, 0.0, 0.0);
    option_eqd_set_rate(option, std::log(1.05), 0.0);
  }
  ~HestonSetup() {
    std::free(option);
    std::free(model);
    std::free(heston);
  }
};

void BM_HestonCallCarrMadan(benchmark::State &state) {
  HestonSetup s;
  int status = 0;
  for (auto _ : state) status = CarrMethod_Vanilla_option_LD(s.option, s.model, 0.1);
  bench_check_price(state, status, s.option->price, kHestonCall, 1e-6);
}
BENCHMARK(BM_HestonCallCarrMadan)->Unit(benchmark::kMicrosecond);

void BM_HestonCallAttari(benchmark::State &state) {
  HestonSetup s;
  int status = 0;
  for (auto _ : state) status = AttariMethod_Vanilla_option_LD(s.option, s.model, 0.1);
  bench_check_price(state, status, s.option->price, kHestonCall, 1e-6);
}
BENCHMARK(BM_HestonCallAttari)->Unit(benchmark::kMicrosecond);

void BM_HestonLogCharacteristicFunction(benchmark::State &state) {
  HestonSetup s;
  double v = 0.0;
  for (auto _ : state) {
    v += 0.01;
    const dcomplex l = Levy_diffusion_ln_characteristic_function(s.model, dcomplex{v, -1.75}, 1.0);
    benchmark::DoNotOptimize(l.r);
  }
}
BENCHMARK(BM_HestonLogCharacteristicFunction)->Unit(benchmark::kNanosecond);

}  // namespace
