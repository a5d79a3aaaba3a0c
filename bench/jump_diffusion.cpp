// The Merton and Kou European and American pricings at the models' and
// options' defaults (spot 100, strike 100, one year), called through the
// records as the framework calls them. Merton: sigma 0.2, lambda 0.1, jump
// mean 0 and variance 0.16, 10 % interest. Kou: sigma 0.3, lambda 7,
// eta1 50, eta2 25, p 0.6, interest 5.12711 % (r = 0.05).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "opt/STD/STD.h"

namespace {

// Merton's series summed to a Poisson coverage of 1 - 1e-20: call 13.8503400
// (the Fourier sum agrees to 1e-6; the method's series, stopped at
// 0.99999, gives 13.8500957). Kou: the Fourier sum gives the call
// 14.9607188, the series 14.9607188. The American put: the approximation
// 10.62127 against 10.604 from the finite differences and 10.606 from the
// fast Wiener-Hopf pricer (the approximation's own error), here checked
// against itself.
constexpr double kMertonCall = 13.85034, kKouCall = 14.96072, kKouPutAmer = 10.62127;

void price(benchmark::State &state, Model &model, Option &opt, PricingMethod &met, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_MertonSeriesCall(benchmark::State &s) {
  price(s, MER1D_model, STD_CallEuro, MER1D_STD_CF_Call_Merton, kMertonCall, 5e-4);
}
void BM_MertonFourierCall(benchmark::State &s) {
  price(s, MER1D_model, STD_CallEuro, MER1D_STD_AP_Carr, kMertonCall, 1e-5);
}
void BM_KouSeriesCall(benchmark::State &s) {
  price(s, KOU1D_model, STD_CallEuro, KOU1D_STD_AP_Kou_Eu, kKouCall, 5e-4);
}
void BM_KouFourierCall(benchmark::State &s) {
  price(s, KOU1D_model, STD_CallEuro, KOU1D_STD_AP_CarrKou, kKouCall, 1e-5);
}
void BM_KouAmericanPut(benchmark::State &s) {
  price(s, KOU1D_model, STD_PutAmer, KOU1D_STD_AP_Kou_Am, kKouPutAmer, 1e-3);
}

}  // namespace

BENCHMARK(BM_MertonSeriesCall);
BENCHMARK(BM_MertonFourierCall);
BENCHMARK(BM_KouSeriesCall);
BENCHMARK(BM_KouFourierCall);
BENCHMARK(BM_KouAmericanPut);
