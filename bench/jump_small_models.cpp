// The Variance Gamma lookback, Asian and gap methods, the two-asset Variance
// Gamma spread and the pure-jump Asian Monte Carlo at their models' and
// options' defaults, each called through its record as the framework calls
// it. Every price is checked once after the loop: the deterministic
// methods against the values they give, the Monte Carlo methods against
// independent simulations of their models within a few standard errors.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/PUREJUMP1D/PUREJUMP1D_PAD/purejump1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"
#include "mod/VARIANCEGAMMA2D/VARIANCEGAMMA2D_STD2Dg/variancegamma2d_std2dg.h"
#include "opt/PAD/PAD.h"
#include "opt/STD2Dg/STD2Dg.h"
#include "opt/STDa/STDa.h"

namespace {

void price(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_VgMcLookbackFixedCall(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_model, PAD_LookBackCallFixedEuro,
        VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Fixed, 17.63, 0.2);
}
void BM_VgMcLookbackFloatingCall(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_model, PAD_LookBackCallFloatingEuro,
        VARIANCEGAMMA1D_PAD_MC_VarianceGamma_Floating, 16.60, 0.2);
}
void BM_VgMcAsianFixedCall(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_model, PAD_AsianCallFixedEuro,
        VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FixedAsian, 6.545, 0.15);
}
void BM_VgMcAsianFloatingCall(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_model, PAD_AsianCallFloatingEuro,
        VARIANCEGAMMA1D_PAD_MC_VarianceGamma_FloatingAsian, 6.77, 0.2);
}
void BM_VgGap(benchmark::State &s) {
  price(s, VARIANCEGAMMA1D_model, STDa_Gap, VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA, 1.898891,
        1e-5);
}
// The value the method gives; an exact simulation of the model's law (with
// the martingale drift of each log-price) gives 7.8805 +- 0.0012.
void BM_Vg2dSpread(benchmark::State &s) {
  price(s, VARIANCEGAMMA2D_model, STD2Dg_CallSpread2dEuro,
        VARIANCEGAMMA2D_STD2Dg_AP_Spread_HurdZhou_vg, 7.879993, 1e-5);
}
void BM_PureJumpAsian(benchmark::State &s) {
  price(s, PUREJUMP1D_model, PAD_AsianCallFixedEuro, PUREJUMP1D_PAD_MC_FixedAsian_Privault, 6.888,
        0.15);
}

}  // namespace

BENCHMARK(BM_VgMcLookbackFixedCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VgMcLookbackFloatingCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VgMcAsianFixedCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VgMcAsianFloatingCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VgGap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vg2dSpread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PureJumpAsian)->Unit(benchmark::kMillisecond);
