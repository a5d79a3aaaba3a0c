// The Heston tree, grid, quantization, Wiener-Hopf and Bermudan cosine
// methods at the model's and options' defaults (spot 100, strike 100, one
// year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, 10% annual
// interest) and their default sizes, each called through its record. The
// European prices are checked against Heston's formula within each method's
// accuracy at these sizes; the American and Bermudan puts against the
// converged American value of the two tree grids (about 1.477) and the
// European put (0.5675).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 9.658413;  // Heston's formula at the defaults
constexpr double kPutAmer = 1.477;  // tree grids, refined

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_HestonHybridTreeFD(benchmark::State &s) {
  price(s, HES1D_STD_FD_HYBRIDTREE_Heston, STD_CallEuro, kCall, 0.01);
}
void BM_HestonHybridTreeFDAmerican(benchmark::State &s) {
  price(s, HES1D_STD_FD_HYBRIDTREE_Heston, STD_PutAmer, kPutAmer, 0.03);
}
void BM_HestonHybridTreeMC(benchmark::State &s) {
  price(s, HES1D_STD_MC_HybridTree_Heston, STD_CallEuro, kCall, 0.2);
}
void BM_HestonVellekoopNieuwenhuis(benchmark::State &s) {
  price(s, HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston, STD_CallEuro, kCall, 0.05);
}
void BM_HestonVellekoopNieuwenhuisAmerican(benchmark::State &s) {
  price(s, HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston, STD_PutAmer, kPutAmer, 0.01);
}
void BM_HestonQuantization(benchmark::State &s) {
  price(s, HES1D_STD_TR_QUANTIZATION_CFG, STD_CallEuro, kCall, 0.05);
}
void BM_HestonFastWienerHopfAmerican(benchmark::State &s) {
  price(s, HES1D_STD_AP_fastwhamer_hes, STD_PutAmer, kPutAmer, 0.04);
}
void BM_HestonCosineBermudan(benchmark::State &s) {
  price(s, HES1D_STD_AP_CosineBermudan, STD_PutEuro, 1.45, 0.04);
}

}  // namespace

BENCHMARK(BM_HestonHybridTreeFD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHybridTreeFDAmerican)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHybridTreeMC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonVellekoopNieuwenhuis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonVellekoopNieuwenhuisAmerican)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonQuantization)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonFastWienerHopfAmerican)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonCosineBermudan)->Unit(benchmark::kMillisecond);
