// The uncertain-volatility and Ornstein-Uhlenbeck methods at their model's,
// option's and method's defaults, each called through its record as the
// framework calls it, and one region transform of the cosine recursions.
// The butterfly (90/110, a quarter, band 0.2-0.3, rate 10 %) and the
// five-year cliquet are the values the methods give; with one volatility
// the butterfly is the Black-Scholes value and the cliquet without global
// floor the closed form (tests/mod/UVM1D). The American put of OU1D (100
// dates) is the value the method gives; one date gives the European put in
// closed form (tests/mod/OU1D).
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/math/fourier/cosine_regions.h"
#include "mod/OU1D/OU1D_STD/ou1d_std.h"
#include "mod/UVM1D/UVM1D_PAD/uvm1d_pad.h"
#include "mod/UVM1D/UVM1D_STD/uvm1d_std.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"

namespace {

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_Uvm1dApUvmFourierCosineButterfly(benchmark::State &s) {
  price(s, UVM1D_model, UVM1D_STD_AP_UVMFOURIERCOSINE, STD_ButterflyEuro, 1.940252773, 1e-6);
}
void BM_Uvm1dFdUvmCliquet(benchmark::State &s) {
  price(s, UVM1D_model, UVM1D_PAD_FD_UVM, PAD_Cliquet, 0.1272163637, 1e-6);
}
void BM_Ou1dApFourierCosinePutAmer(benchmark::State &s) {
  price(s, OU1D_model, OU1D_STD_AP_FOURIERCOSINE_OU, STD_PutAmer, 10.4436338, 1e-6);
}

// One region of 800 terms (transforms of 1600 points), checked on the first
// coefficient against the direct sum.
void BM_CosineRegionTransform(benchmark::State &state) {
  using cplx = std::complex<double>;
  const int N = 800;
  std::vector<cplx> m(2 * N + 1), u(N);
  mbasic(N, 0.0, 1.0, 0.3, 0.8, m.data());
  for (int j = 0; j < N; j++) u[j] = std::polar(1.0 / (1.0 + j), 0.1 * j);
  std::vector<double> C(N);
  CosineRegionFft fft(N);
  for (auto _ : state) {
    fft.c_fft(m.data(), u.data(), 1.0, C.data());
    benchmark::DoNotOptimize(C.data());
  }
  cplx s = 0.0;
  for (int j = 0; j < N; j++) s += (m[j] + m[j]) * (j == 0 ? 0.5 * u[j] : u[j]);
  bench_check_price(state, 0, C[0], s.imag() / M_PI, 1e-10);
}

}  // namespace

BENCHMARK(BM_Uvm1dApUvmFourierCosineButterfly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uvm1dFdUvmCliquet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ou1dApFourierCosinePutAmer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CosineRegionTransform)->Unit(benchmark::kMicrosecond);
