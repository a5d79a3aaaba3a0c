// The variance-swap model's two methods and the non-parametric model's five
// volatility-product methods at their model's, option's and method's
// defaults, each called through its record as the framework calls it.
// VARSWAP3D (sigma0 0.2, nu (0.8, 0.5, 0.3), kappa (2, 1.5, 0.8), rho 0, at
// the money, one year): the sparse grid of level 8 (100 implicit steps) and
// the simulation of 10,000 paths of 100 steps give the values below, against
// 8.809 +- 0.006 for the conditional Black-Scholes price on exactly
// simulated factors (tools/references/varswap3d_reference.cpp); the grid converges as
// the level grows (8.916 at level 7, 8.832 at 8, 8.821 at 9). NONPAR1D reads the shipped quote
// tables; its values are the ones the methods give on them (tests/mod/NONPAR1D checks flat smiles).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"
#include "opt/STD/STD.h"
#include "opt/VOL/VOL.h"

namespace {

// The result of the Carr-Lee and Fukasawa swap methods.
constexpr const char *kFairStrike = "Fair strike, in annual volatility points";

// Checks the method's result labelled result.
void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol, const char *result = "Price") {
  bench_default_records(model, opt, met);
  if (&model == &NONPAR1D_model) {
    bench_build_data_file(model.ModelParams[NONPAR1D_IMPLIED_VOL].Vvalue.V_FILENAME,
                          "implied_volatility.dat");
    bench_build_data_file(model.ModelParams[NONPAR1D_OPTION_PRICES].Vvalue.V_FILENAME,
                          "option_prices.dat");
  }
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

void BM_Varswap3dFdAchdouPommierCall(benchmark::State &s) {
  price(s, VARSWAP3D_model, VARSWAP3D_STD_FD_AchdouPommier, STD_CallEuro, 8.832005, 1e-5);
}
void BM_Varswap3dMcCall(benchmark::State &s) {
  price(s, VARSWAP3D_model, VARSWAP3D_STD_MC_VARSWAP3D, STD_CallEuro, 8.827772, 1e-5);
}
void BM_Nonpar1dVarianceSwapCarrLee(benchmark::State &s) {
  price(s, NONPAR1D_model, NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP, VOL_VarianceSwap, 21.615073, 1e-5,
        kFairStrike);
}
void BM_Nonpar1dVolatilitySwapCarrLee(benchmark::State &s) {
  price(s, NONPAR1D_model, NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP, VOL_VolatilitySwap, 20.037461,
        1e-5, kFairStrike);
}
void BM_Nonpar1dVolatilitySwapFukasawa(benchmark::State &s) {
  price(s, NONPAR1D_model, NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1, VOL_VolatilitySwap, 20.462080,
        1e-5, kFairStrike);
}
void BM_Nonpar1dVolatilityIndexFukasawa(benchmark::State &s) {
  price(s, NONPAR1D_model, NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX, VOL_VolatilityIndex, 25.105181,
        1e-5, "VolatilityIndex");
}
void BM_Nonpar1dVolatilityIndexLevy(benchmark::State &s) {
  price(s, NONPAR1D_model, NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, VOL_VolatilityIndex,
        25.160983, 1e-5, "VolatilityIndex");
}

}  // namespace

BENCHMARK(BM_Varswap3dFdAchdouPommierCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Varswap3dMcCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nonpar1dVarianceSwapCarrLee)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nonpar1dVolatilitySwapCarrLee)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nonpar1dVolatilitySwapFukasawa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nonpar1dVolatilityIndexFukasawa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nonpar1dVolatilityIndexLevy)->Unit(benchmark::kMicrosecond);
