// The CGMY and NIG methods that hand their work to the Monte Carlo,
// Wiener-Hopf and PIDE kits, each at its default parameters and the
// model's and option's defaults (S = K = 100, T = 1, R = 10 %), the price
// checked against the value the method gives there (or, for Monte Carlo,
// against the cosine price within the method's interval).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "opt/STDg/STDg.h"
#include "opt/STDr/STDr.h"

// The methods' own values at the defaults (Release build). The Wiener-Hopf
// fixed lookback call: the continuously monitored value is about 17.69
// (the Fourier extremum recursion at 1000 and 4000 dates, extrapolated).
#define BENCH_CGMY_LOOKBACK 17.72424
#define BENCH_CGMY_SWING 8.79709
#define BENCH_CGMY_VAR 15.66416
#define BENCH_NIG_AMER 4.51707
// The default digital's strike is reached at once: the rebate.
#define BENCH_NIG_DIG 10.0
#define BENCH_NIG_FD_PUT 3.25503
#define BENCH_NIG_WHBAR 14.75635
#define BENCH_NIG_FDBAR 14.77332

namespace {

// Cosine price of the default CGMY call (put 4.3231572 by the Lewis
// integral, plus parity 100 - 100/1.1).
constexpr double kCgmyCall = 4.3231572 + 100.0 - 100.0 / 1.1;

// Checks the method's result labelled result.
void run_method(benchmark::State &state, Model &model, int (*init)(Model *), Option &opt,
                PricingMethod &met, double expected, double tol, const char *result = "Price") {
  InitErrorMsg();
  init(&model);
  opt.Init(&opt, &model);
  met.Init(&met, &opt);
  if (&opt == &STDr_VaRisk) opt.OptionParams[STDR_ALPHA].Vvalue.V_DOUBLE = 0.95;
  int status = 0;
  for (auto _ : state) status = met.Compute(opt.OptionParams, model.ModelParams, &met);
  bench_check_price(state, status, res_value<double>(met, result), expected, tol);
}

}  // namespace

static void BM_CgmyTankovPoirotCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_CallEuro, CGMY1D_STD_MC_TankovPoirot_CGMY,
             kCgmyCall, 0.5);
}
BENCHMARK(BM_CgmyTankovPoirotCall)->Unit(benchmark::kMillisecond);

static void BM_CgmyMadanYorCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_CallEuro, CGMY1D_STD_MC_MadanYor_CGMY, kCgmyCall,
             0.5);
}
BENCHMARK(BM_CgmyMadanYorCall)->Unit(benchmark::kMillisecond);

static void BM_CgmyTwoLevelCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_CallEuro, CGMY1D_STD_MC_TwoLevel_CGMY, kCgmyCall,
             0.5);
}
BENCHMARK(BM_CgmyTwoLevelCall)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CgmyWhLookbackFixedCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_LookBackCallFixedEuro, CGMY1D_PAD_AP_WH_Lookback,
             BENCH_CGMY_LOOKBACK, 1e-3);
}
BENCHMARK(BM_CgmyWhLookbackFixedCall)->Unit(benchmark::kMillisecond);

static void BM_CgmyWhSwing(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STDg_Swing, CGMY1D_STDg_AP_CGMY_SWING_WIENERHOPF,
             BENCH_CGMY_SWING, 1e-3);
}
BENCHMARK(BM_CgmyWhSwing)->Unit(benchmark::kMillisecond);

static void BM_CgmyVarFft(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STDr_VaRisk, CGMY1D_STDr_AP_VAR_FFT, BENCH_CGMY_VAR,
             1e-3, "Value At Risk");
}
BENCHMARK(BM_CgmyVarFft)->Unit(benchmark::kMillisecond);

static void BM_NigWhAmericanPut(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, STD_PutAmer, NIG1D_STD_AP_fastwhamer_nig,
             BENCH_NIG_AMER, 1e-3);
}
BENCHMARK(BM_NigWhAmericanPut)->Unit(benchmark::kMillisecond);

static void BM_NigWhDigital(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, STD_DigitAmer, NIG1D_STD_AP_fastwhamerdig_nig,
             BENCH_NIG_DIG, 1e-3);
}
BENCHMARK(BM_NigWhDigital)->Unit(benchmark::kMillisecond);

static void BM_NigPideEuropeanPut(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, STD_PutEuro, NIG1D_STD_FD_ImpExp, BENCH_NIG_FD_PUT,
             1e-3);
}
BENCHMARK(BM_NigPideEuropeanPut)->Unit(benchmark::kMillisecond);

static void BM_NigWhDownOutCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, LIM_CallDownOutEuro, NIG1D_LIM_AP_fastwhdownout_nig,
             BENCH_NIG_WHBAR, 1e-3);
}
BENCHMARK(BM_NigWhDownOutCall)->Unit(benchmark::kMillisecond);

static void BM_NigPideDownOutCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, LIM_CallDownOutEuro, NIG1D_LIM_FD_ImpExpDownOut,
             BENCH_NIG_FDBAR, 1e-3);
}
BENCHMARK(BM_NigPideDownOutCall)->Unit(benchmark::kMillisecond);
