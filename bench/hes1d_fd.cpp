// The Heston finite-difference methods at the model's, options' and
// methods' defaults (spot 100, strike 100, one year, V0 = theta = 0.01,
// kappa 2, sigma 0.2, rho 0.5, 10% annual interest), each called through its
// record as the framework calls it. Each price is checked once after the
// loop against the value the method gives there (the default grids are
// coarse: Heston's formula gives a call of 9.658413 and a put of 0.567504).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "opt/STD/STD.h"

namespace {

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected) {
  Model &model = HES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, met.Res[0].Vvalue.V_DOUBLE, expected, 1e-5);
}

void BM_HestonHoutCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_Hout_Heston, STD_CallEuro, 9.649054);
}
void BM_HestonHoutPutAmer(benchmark::State &s) {
  price(s, HES1D_STD_FD_Hout_Heston, STD_PutAmer, 1.467030);
}
void BM_HestonIkonenToivanenCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_IkonenToivanen_Heston, STD_CallEuro, 10.036744);
}
void BM_HestonIkonenToivanenPutAmer(benchmark::State &s) {
  price(s, HES1D_STD_FD_IkonenToivanen_Heston, STD_PutAmer, 1.648677);
}
void BM_HestonNataliniBrianiCall(benchmark::State &s) {
  price(s, HES1D_STD_FD_NataliniBriani_Heston1, STD_CallEuro, 9.457746);
}

}  // namespace

BENCHMARK(BM_HestonHoutCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonHoutPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonIkonenToivanenCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonIkonenToivanenPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonNataliniBrianiCall)->Unit(benchmark::kMillisecond);
