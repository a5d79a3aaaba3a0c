// The methods of Heston with two Hull-White rates at the model's and
// options' defaults (spot 100, strike 100, one year, flat yields 0.04
// domestic and 0.03 foreign, speeds (2, 1, 1), V0 = theta = 0.1, sigmas
// (0.3, 0.2, 0.2), rho_SV = rho_Sd = rho_Sf = -0.5), each called through its
// record as the framework calls it, the Riccati characteristic function
// alone and the three trees alone.
// Checks after the loop: the Fourier-cosine put against the value it gives
// at its defaults, 11.780213 (a simulation of the model's equations with
// 10^6 paths of 500 steps gives 11.8020 +- 0.0157); the two tree methods
// against the Monte Carlo value with 10^6 paths of 300 steps, 11.7756 +-
// 0.031 (the finite differences give 11.613 at 30 x 50, 11.709 at the
// default 30 x 100, 11.764 at 45 x 75, 11.718 at 60 x 100): to 0.2 for the
// finite differences at their defaults and to 0.15 (1.5 half-widths) for
// the Monte Carlo at its defaults. All three price the model's foreign rate
// with the same dynamics.
#include <benchmark/benchmark.h>

#include <complex>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/math/stochastic_vol/heston_hw_riccati.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCosinePut = 11.780213;
constexpr double kTreePut = 11.7756;

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HESHW2D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_Heshw2dFourierCosinePut(benchmark::State &s) {
  price(s, HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D, STD_PutEuro, kCosinePut, 1e-5);
}
void BM_Heshw2dFdHybridTreePut(benchmark::State &s) {
  price(s, HESHW2D_STD_FD_HybridTree, STD_PutEuro, kTreePut, 0.2);
}
void BM_Heshw2dMcHybridTreePut(benchmark::State &s) {
  price(s, HESHW2D_STD_MC_HybridTree, STD_PutEuro, kTreePut, 0.15);
}

// One value of the characteristic function (seven Simpson integrals of 101
// points in one pass).
void BM_Heshw2dRiccatiChf(benchmark::State &state) {
  HestonHwRiccatiParams p;
  p.V0 = p.theta = 0.1;
  p.kappa = 2.0;
  p.gamma = 0.3;
  p.eta_d = p.eta_f = 0.2;
  p.lambda_d = p.lambda_f = 1.0;
  p.rho12 = p.rho13 = p.rho14 = -0.5;
  p.T = 1.0;
  const SqrtVarianceCurve E = heston_sqrt_variance_curve(p.V0, p.kappa, p.theta, p.gamma);
  double u = 0.0;
  for (auto _ : state) {
    u += 0.01;
    const std::complex<double> phi = heston_hw_chf(p, E, u);
    benchmark::DoNotOptimize(phi);
  }
}

// The three trees of N steps, the rate lattices fitted to the flat curves.
void BM_Heshw2dBuildTrees(benchmark::State &state) {
  const int N = static_cast<int>(state.range(0));
  const double k[] = {2.0, 1.0, 1.0}, sg[] = {0.3, 0.2, 0.2}, r[] = {-0.5, -0.5, -0.5, 0, 0, 0};
  KovaVect *speeds = kova_vect_create_from_ptr(3, k), *sigmas = kova_vect_create_from_ptr(3, sg),
           *rho = kova_vect_create_from_ptr(6, r);
  int status = 0;
  for (auto _ : state) {
    Heshw2dFactors f;
    Heshw2dTrees t;
    status = heshw2d_hybrid_trees("bench",
                                  {.rd_choice = 0,
                                   .rd_path = nullptr,
                                   .rf_choice = 0,
                                   .rf_path = nullptr,
                                   .S0 = 100.0,
                                   .T = 1.0,
                                   .V0 = 0.1,
                                   .y_d = 0.04,
                                   .y_f = 0.03,
                                   .theta = 0.1,
                                   .speeds = speeds,
                                   .sigmas = sigmas,
                                   .correlations = rho},
                                  N, 0, &f, &t);
    benchmark::DoNotOptimize(t.var.V.data());
    benchmark::ClobberMemory();
  }
  kova_vect_free(&speeds);
  kova_vect_free(&sigmas);
  kova_vect_free(&rho);
  if (status != 0) state.SkipWithError("the trees were not built");
}

}  // namespace

BENCHMARK(BM_Heshw2dFourierCosinePut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw2dFdHybridTreePut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw2dMcHybridTreePut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heshw2dRiccatiChf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Heshw2dBuildTrees)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
