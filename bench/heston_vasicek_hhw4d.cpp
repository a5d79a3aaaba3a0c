// The Fourier-cosine prices of the Heston models with Gaussian rates, at
// the models' and options' defaults, called through their records as the
// framework calls them: the Vasicek-rate call (one closed-form
// characteristic function per term), the two-rate call and the FX call
// (seven Simpson integrals of 101 points per term) and the six-caplet
// inflation cap (1024 terms per caplet).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "common/var.h"
#include "mod/HESVASICEK1D/HESVASICEK1D_STD/hesvasicek1d_std.h"
#include "mod/HESVASICEK2D/HESVASICEK2D_STD/hesvasicek2d_std.h"
#include "mod/HHW4D/HHW4D_STDf/hhw4d_stdf.h"
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"
#include "opt/STD/STD.h"
#include "opt/STDf/STDf.h"
#include "opt/STDx/STDx.h"

namespace {

// The methods' own values at the defaults (128 terms for the two
// equity calls; the two-rate call agrees with its 1024-term value to 1e-9).
constexpr double kHes1 = 19.60112302, kHes2 = 18.72051645, kFx = 0.1265157055, kCap = 0.3813145088;

void price(benchmark::State &state, Model &model, Option &opt, PricingMethod &met,
           double expected) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, 1e-6);
}

void BM_HesVasicekCall(benchmark::State &s) {
  price(s, HESVASICEK1D_model, STD_CallEuro, HESVASICEK1D_STD_AP_FOURIERCOSINE_HESVAS, kHes1);
}
void BM_HesVasicek2dCall(benchmark::State &s) {
  price(s, HESVASICEK2D_model, STD_CallEuro, HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D, kHes2);
}
void BM_Hhw4dFxCall(benchmark::State &s) {
  price(s, HHW4D_model, STDx_CallFX, HHW4D_STDx_AP_HHW4D, kFx);
}
void BM_Hhw4dInflationCap(benchmark::State &s) {
  price(s, HHW4D_model, STDf_InflationIndexedCap, HHW4D_STDf_AP_HHW4D_INF, kCap);
}

}  // namespace

BENCHMARK(BM_HesVasicekCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HesVasicek2dCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hhw4dFxCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hhw4dInflationCap)->Unit(benchmark::kMillisecond);
