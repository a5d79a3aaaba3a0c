// The Heston European methods at the model's and options' defaults (spot
// 100, strike 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5,
// 10% annual interest), each called through its record as the framework
// calls it. Every price is checked once after the loop: the Fourier methods
// against Heston's formula to 1e-4, the expansions against the values they
// give.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 9.658413;  // Heston's formula at the defaults
constexpr double kPut = 0.567504;   // and its put

void price(benchmark::State &state, PricingMethod &met, double expected, double tol,
           Option &opt = STD_CallEuro) {
  Model &model = HES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double p = res_value<double>(met, "Price");
  // The error against the reference, shown beside the time.
  if (bench_check_price(state, status, p, expected, tol)) state.counters["error"] = p - expected;
}

void BM_HestonCFCall(benchmark::State &s) { price(s, HES1D_STD_CF_CallHeston, kCall, 1e-6); }
void BM_HestonCFPut(benchmark::State &s) {
  price(s, HES1D_STD_CF_PutHeston, kPut, 1e-6, STD_PutEuro);
}
void BM_HestonCarr(benchmark::State &s) { price(s, HES1D_STD_CF_CarrHeston, kCall, 1e-4); }
void BM_HestonAttari(benchmark::State &s) { price(s, HES1D_STD_CF_AttariHeston, kCall, 1e-4); }
void BM_HestonCosine(benchmark::State &s) { price(s, HES1D_STD_AP_Cosine_Euro, kCall, 1e-4); }
void BM_HestonAlos(benchmark::State &s) { price(s, HES1D_STD_AP_Alos_Heston, 9.648973, 1e-5); }
void BM_HestonBGM(benchmark::State &s) { price(s, HES1D_STD_AP_BGM_Heston, 9.588489, 1e-5); }
void BM_HestonAntonelliScarlatti(benchmark::State &s) {
  price(s, HES1D_STD_AP_AntonelliScarlatti_Heston, 9.638170, 1e-5);
}
void BM_HestonLarsson(benchmark::State &s) { price(s, HES1D_STD_AP_Larsson, 9.588489, 1e-5); }
void BM_HestonSaddlePoint(benchmark::State &s) {
  price(s, HES1D_STD_AP_SPM_Heston, 9.646447, 1e-5);
}

}  // namespace

BENCHMARK(BM_HestonCFCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonCFPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonCarr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonAttari)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonCosine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonAlos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonBGM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonAntonelliScarlatti)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonLarsson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HestonSaddlePoint)->Unit(benchmark::kMicrosecond);
