// CGMY and NIG pricers at their models' default parameters and options:
// the CGMY European put by the deformed-contour Fourier integral
// (S = K = 100, T = 1, R = 10 %), the CGMY fixed-strike Asian call by the
// recursive Fourier-cosine scheme (52 dates), the NIG call by the
// saddle-point approximation, by the integral representation and on the
// multinomial tree (European call, American put), and the one-factor NIG
// call on the forward by Laplace inversion.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1FACT1D/NIG1FACT1D_STD/nig1fact1d_std.h"
#include "opt/PAD/PAD.h"

namespace {

// Lewis integral of the default CGMY put.
constexpr double kCgmyPut = 4.3231572;
// The default Asian call with 512 terms and 1600 subintervals.
constexpr double kCgmyAsian = 6.8819293;
// Lewis integral of the default NIG call.
constexpr double kNigCall = 12.330064;
// The default NIG American put by finite differences (FD_ImpExp, centred
// jump drift, step 0.001, 400 time steps).
constexpr double kNigAmerPut = 4.504733;
// The default one-factor NIG call by the inversion along Re z = 1.5.
constexpr double kGorCall = 36.888461;

void run_method(benchmark::State &state, Model &model, int (*init)(Model *), Option &opt,
                PricingMethod &met, double expected, double tol) {
  InitErrorMsg();
  init(&model);
  opt.Init(&opt, &model);
  met.Init(&met, &opt);
  int status = 0;
  for (auto _ : state) status = met.Compute(opt.OptionParams, model.ModelParams, &met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

}  // namespace

static void BM_CgmyParftPut(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, STD_PutEuro, CGMY1D_STD_AP_PARFT, kCgmyPut, 1e-6);
}
BENCHMARK(BM_CgmyParftPut)->Unit(benchmark::kMicrosecond);

static void BM_CgmyFourierCosineAsianCall(benchmark::State &state) {
  run_method(state, CGMY1D_model, CGMY1D_Init, PAD_AsianCallFixedEuro,
             CGMY1D_PAD_AP_FourierCosine_CGMY_FixedAsian, kCgmyAsian, 1e-4);
}
BENCHMARK(BM_CgmyFourierCosineAsianCall)->Unit(benchmark::kMillisecond);

static void BM_NigSaddlePointCall(benchmark::State &state) {
  // An approximation: 0.018 below the Lewis price at the defaults.
  run_method(state, NIG1D_model, NIG1D_Init, STD_CallEuro, NIG1D_STD_AP_spmNIG, kNigCall, 0.05);
}
BENCHMARK(BM_NigSaddlePointCall)->Unit(benchmark::kMicrosecond);

static void BM_NigIntegralRepresentationCall(benchmark::State &state) {
  run_method(state, NIG1D_model, NIG1D_Init, STD_CallEuro, NIG1D_STD_CF_spmNIG, kNigCall, 1e-4);
}
BENCHMARK(BM_NigIntegralRepresentationCall)->Unit(benchmark::kMicrosecond);

static void BM_NigTreeCall(benchmark::State &state) {
  // 100 steps: within 0.003 of the Lewis price.
  run_method(state, NIG1D_model, NIG1D_Init, STD_CallEuro, NIG1D_STD_TR_MSS_NIG, kNigCall, 5e-3);
}
BENCHMARK(BM_NigTreeCall)->Unit(benchmark::kMillisecond);

static void BM_NigTreeAmericanPut(benchmark::State &state) {
  // The finite-difference American put at the defaults.
  run_method(state, NIG1D_model, NIG1D_Init, STD_PutAmer, NIG1D_STD_TR_MSS_NIG, kNigAmerPut, 5e-3);
}
BENCHMARK(BM_NigTreeAmericanPut)->Unit(benchmark::kMillisecond);

static void BM_Nig1fact1dGorCall(benchmark::State &state) {
  run_method(state, NIG1FACT1D_model, NIG1FACT1D_Init, STD_CallEuro, NIG1FACT1D_STD_AP_GOR,
             kGorCall, 1e-5);
}
BENCHMARK(BM_Nig1fact1dGorCall)->Unit(benchmark::kMillisecond);
