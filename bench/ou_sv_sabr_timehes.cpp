// The Stein-Stein, Scott, time-dependent Heston, SABR and two-hypergeometric
// methods at their defaults (call, strike 100, maturity of the default
// option), called through their records; the time-dependent Heston
// expansion reads its parameter file at every call. The prices are checked
// once after the loop against earlier runs (their independent checks are in
// tests/mod/STEIN1D, SCOTT1D, TIMEHES1D, SABR1D and TWOHYPERGEOMETRIC1D;
// the time-dependent Heston expansion lies 0.33% below the model's exact
// Fourier price 10.3691095); the Monte Carlo methods are seeded, so their
// runs repeat.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"
#include "mod/SABR1D/sabr1d.h"
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"
#include "mod/SCOTT1D/scott1d.h"
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"
#include "mod/STEIN1D/stein1d.h"
#include "mod/TIMEHES1D/TIMEHES1D_STD/timehes1d_std.h"
#include "mod/TIMEHES1D/timehes1d.h"
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kSteinAlos = 9.502876507, kSteinAs = 9.319137739, kTwoHyper = 80.84006513;
constexpr double kTimeHes = 10.33492948, kScottMlmc = 42.11893945;
constexpr double kSabrOosterlee = 1.036351938, kSabrEuler = 1.029527003;

void run(benchmark::State &state, Model &model, PricingMethod &met, double expected, double tol,
         void (*prepare)(Model &) = nullptr) {
  bench_default_records(model, STD_CallEuro, met);
  if (prepare != nullptr) prepare(model);
  const int status = bench_compute(state, model, STD_CallEuro, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_SteinAlos(benchmark::State &state) {
  run(state, STEIN1D_model, STEIN1D_STD_AP_Alos_Stein, kSteinAlos, 1e-7);
}
void BM_SteinAntonelliScarlatti(benchmark::State &state) {
  run(state, STEIN1D_model, STEIN1D_STD_AP_AntonelliScarlatti_Stein, kSteinAs, 1e-7);
}
void BM_TwoHypergeometricCall(benchmark::State &state) {
  run(state, TWOHYPERGEOMETRIC1D_model, TWOHYPERGEOMETRIC1D_STD_AP_CALLPRIVAULTSHE, kTwoHyper,
      1e-7);
}
void BM_TimeHestonExpansion(benchmark::State &state) {
  run(state, TIMEHES1D_model, TIMEHES1D_STD_AP_BGM_TimeHeston, kTimeHes, 1e-7, [](Model &m) {
    bench_build_data_file(m.ModelParams[TIMEHES1D_PARAMETER_FILE].Vvalue.V_FILENAME,
                          "Heston_TimeDepParameters.dat");
  });
}
void BM_ScottMultilevel(benchmark::State &state) {
  run(state, SCOTT1D_model, SCOTT1D_STD_MC_MultiLevel_Scott, kScottMlmc, 1e-7);
}
void BM_SabrOosterlee(benchmark::State &state) {
  run(state, SABR1D_model, SABR1D_STD_MC_Oosterlee_Sabr, kSabrOosterlee, 1e-7);
}
void BM_SabrTruncatedEuler(benchmark::State &state) {
  run(state, SABR1D_model, SABR1D_STD_MC_TruncatedEuler_Sabr, kSabrEuler, 1e-7);
}

}  // namespace

BENCHMARK(BM_SteinAlos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteinAntonelliScarlatti)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoHypergeometricCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeHestonExpansion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScottMultilevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SabrOosterlee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SabrTruncatedEuler)->Unit(benchmark::kMillisecond);
