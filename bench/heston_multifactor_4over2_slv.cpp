// The multifactor Heston Fourier price, the 4/2 Monte Carlo and the two
// stochastic-local-volatility particle methods at their own and their
// models' defaults (call of strike 100, one year), called through their
// records. Each price is checked once after the loop against the value the
// method gives (the particle methods with their fixed seeds), the 4/2 Monte
// Carlo against a run of its own with four times the paths and twice the
// steps within four standard errors of the two; the tests check the methods
// against independent references.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D_MULTIFACTOR/HES1D_MULTIFACTOR_STD/hes1d_multifactor_std.h"
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"
#include "mod/HES1D_SLV/hes1d_slv.h"
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"
#include "mod/HES4over2/hes4over2.h"
#include "opt/STD/STD.h"

namespace {

void price(benchmark::State &state, Model &model, PricingMethod &met, double expected, double tol) {
  Option &opt = STD_CallEuro;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

// 4096 characteristic-function samples, each a 4 x 4 complex matrix
// exponential, inverse and logarithm (two factors).
void BM_MultifactorFft(benchmark::State &s) {
  price(s, HES1D_MULTIFACTOR_model, HES1D_MULTIFACTOR_STD_AP_FFT_Wishart, 14.31999351, 1e-6);
}
// 75000 paths of 100 steps, against 300000 paths of 200 steps (10.436268 +-
// 0.01764).
void BM_4over2McAlfonsi(benchmark::State &s) {
  PricingMethod &met = HES4over2_STD_MC_Alfonsi_Heston4over2;
  bench_default_records(HES4over2_model, STD_CallEuro, met);
  const int status = bench_compute(s, HES4over2_model, STD_CallEuro, met);
  const double se = res_value<double>(met, "Error Price");
  bench_check_price(s, status, res_value<double>(met, "Price"), 10.436268,
                    4 * std::hypot(se, 0.01764));
}
// Three runs of 5001 particles and 100 steps, 20 bins.
void BM_SlvGuyonLabordere(benchmark::State &s) {
  price(s, HES1D_SLV_model, HES1D_SLV_STD_MC_GuyonLabordere, 9.074085667, 1e-6);
}
// Three runs of 15001 particles and 100 steps, 20 bins.
void BM_SlvVDStoep(benchmark::State &s) {
  price(s, HES1D_SLV_model, HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee, 9.135637114, 1e-6);
}

}  // namespace

BENCHMARK(BM_MultifactorFft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_4over2McAlfonsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlvGuyonLabordere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlvVDStoep)->Unit(benchmark::kMillisecond);
