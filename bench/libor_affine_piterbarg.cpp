// Caps and swaptions of the affine LIBOR models and of the LIBOR market model
// with skew and stochastic volatility, at the defaults of the models and of
// the options (cap from 0.5 to 7 years at 7 %, swaption 2 years into 5 at
// 5.78 %, half-yearly), through the catalogue methods; each price is checked
// once after the loop against the reference of the accuracy table.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

void run(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double ref,
         double tol, int averaging = -1) {
  InitErrorMsg();
  model.init = 0;
  model.Init(&model);
  opt.init = 0;
  opt.Init(&opt, &model);
  met.init = 0;
  met.Init(&met, &opt);
  if (averaging >= 0) met.Par[LMMPIT_AVERAGING].Vvalue.V_INT = averaging;
  int status = 0;
  for (auto _ : state) {
    status = met.Compute(opt.OptionParams, model.ModelParams, &met);
    benchmark::ClobberMemory();
  }
  const double price = res_value<double>(met, "Price");
  bench_check_price(state, status, price, ref, tol);
  state.counters["price"] = price;
}

// The CIR closed forms at the defaults (flat 5 %).
constexpr double kCirCap = 0.144499, kCirPayer = 0.107975;

void BM_LibAffCir1d_Direct_CapFloor(benchmark::State &state) {
  run(state, LIBOR_AFFINE_CIR1D_model, LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor,
      STDi_Cap, kCirCap, 1e-6);
}
void BM_LibAffCir1d_Fourier_CapFloor(benchmark::State &state) {
  run(state, LIBOR_AFFINE_CIR1D_model, LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor,
      STDi_Cap, kCirCap, 1e-6);
}
void BM_LibAffCir1d_Direct_Swaption(benchmark::State &state) {
  run(state, LIBOR_AFFINE_CIR1D_model, LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption,
      STDi_PayerSwaption, kCirPayer, 1e-6);
}
void BM_LibAffCir1d_Fourier_Swaption(benchmark::State &state) {
  run(state, LIBOR_AFFINE_CIR1D_model, LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption,
      STDi_PayerSwaption, kCirPayer, 1e-6);
}
// Gamma OU (flat 3 %): Jamshidian's decomposition with Gil-Pelaez tails.
void BM_LibAffGou1d_Fourier_CapFloor(benchmark::State &state) {
  run(state, LIBOR_AFFINE_GOU1D_model, LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor,
      STDi_Cap, 0.0001093401375, 1e-8);
}
void BM_LibAffGou1d_Fourier_Swaption(benchmark::State &state) {
  run(state, LIBOR_AFFINE_GOU1D_model, LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption,
      STDi_PayerSwaption, 0.0001203738768, 1e-8);
}
// Skew and stochastic volatility (flat 5 %): simulation of the model, the
// averaging's own error included in the tolerance.
void BM_AP_CapFloor_LmmPit(benchmark::State &state) {
  run(state, LMM_STOCHVOL_PITERBARG_model, LMM_STOCHVOL_PITERBARG_STDi_AP_CaplFloor_LmmPit,
      STDi_Cap, 0.03014291, 0.01 * 0.03014291, static_cast<int>(state.range(0)));
}
void BM_AP_Swaption_LmmPit(benchmark::State &state) {
  run(state, LMM_STOCHVOL_PITERBARG_model, LMM_STOCHVOL_PITERBARG_STDi_AP_Swaption_LmmPit,
      STDi_PayerSwaption, 0.03250997, 0.01 * 0.03250997, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_LibAffCir1d_Direct_CapFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibAffCir1d_Fourier_CapFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibAffCir1d_Direct_Swaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibAffCir1d_Fourier_Swaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibAffGou1d_Fourier_CapFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibAffGou1d_Fourier_Swaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AP_CapFloor_LmmPit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AP_Swaption_LmmPit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
