// The closed forms of ALSABR11D, ALSABR21D and BERGOMI2D and the VIX option
// of BERGOMIREV2D at their defaults (put, strike 100, maturity of the
// default option; the VIX call of the default VIX option), called through
// their records. The adaptive quadratures over the factor's law dominate
// the first two. The prices are checked once after the loop: the ALSABR
// puts against the gamma-mixture integration of tests/mod/ALSABR (within
// its agreement), the Bergomi put against an earlier run (its independent
// checks are in tests/mod/BERGOMI). The default VIX call matures at
// 0.22177, before the first forward-variance time 0.25: no vol of vol has
// acted yet, the VIX is sqrt(0.03) = 0.1732 for sure, below the strike 0.25,
// and the call is worth 0 (the method's early branch is what is timed).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "mod/BERGOMI2D/BERGOMI2D_STD/bergomi2d_std.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_VOL/bergomirev2d_vol.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/STD/STD.h"
#include "opt/VOL/VOL.h"

namespace {

constexpr double kAlsabr1Put = 9.182396693, kAlsabr2Put = 0.8783102235;
constexpr double kBergomiPut = 10.4928415, kVixCall = 0.0;

void BM_Alsabr11dPut(benchmark::State &state) {
  bench_default_records(ALSABR11D_model, STD_PutEuro, ALSABR11D_STD_CF_RogersVeraart1);
  const int status =
      bench_compute(state, ALSABR11D_model, STD_PutEuro, ALSABR11D_STD_CF_RogersVeraart1);
  bench_check_price(state, status, res_value<double>(ALSABR11D_STD_CF_RogersVeraart1, "Price"),
                    kAlsabr1Put, 1e-6);
}

void BM_Alsabr21dPut(benchmark::State &state) {
  bench_default_records(ALSABR21D_model, STD_PutEuro, ALSABR21D_STD_CF_RogersVeraart2);
  const int status =
      bench_compute(state, ALSABR21D_model, STD_PutEuro, ALSABR21D_STD_CF_RogersVeraart2);
  bench_check_price(state, status, res_value<double>(ALSABR21D_STD_CF_RogersVeraart2, "Price"),
                    kAlsabr2Put, 1e-6);
}

void BM_Bergomi2dPut(benchmark::State &state) {
  bench_default_records(BERGOMI2D_model, STD_PutEuro, BERGOMI2D_STD_AP_EXPANSION_OA);
  const int status =
      bench_compute(state, BERGOMI2D_model, STD_PutEuro, BERGOMI2D_STD_AP_EXPANSION_OA);
  bench_check_price(state, status, res_value<double>(BERGOMI2D_STD_AP_EXPANSION_OA, "Price"),
                    kBergomiPut, 1e-6);
}

void BM_BergomiRev2dVixCall(benchmark::State &state) {
  bench_default_records(BERGOMIREV2D_model, VOL_CallVixEuro,
                        BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV);
  bench_build_data_file(BERGOMIREV2D_model.ModelParams[BERGOMIREV2D_DATA].Vvalue.V_FILENAME,
                        "ForwardVarianceData.dat");
  const int status = bench_compute(state, BERGOMIREV2D_model, VOL_CallVixEuro,
                                   BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV);
  bench_check_price(state, status,
                    res_value<double>(BERGOMIREV2D_VOL_AP_OPTIONVIX_BERGOMIREV, "Price"), kVixCall,
                    1e-8);
}

}  // namespace

BENCHMARK(BM_Alsabr11dPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Alsabr21dPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bergomi2dPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BergomiRev2dVixCall)->Unit(benchmark::kMicrosecond);
