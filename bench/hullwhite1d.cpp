// The one-factor Hull-White closed forms and two of its trees at the options'
// defaults (flat 3%, a = 0.1, sigma = 0.01), each method called through its
// record as the framework calls it. The closed forms are checked once after
// the loop against the high-precision values of tools/references/hw1d_reference.py, the
// bond-option tree against the closed form (its shift is fitted to 1e-5 in
// rate, which leaves a few 1e-5), the Bermudan tree against the value it
// gives.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HullWhite1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_HW1DZCBond(benchmark::State &s) {
  price(s, HullWhite1D_STDi_CF_ZCBondHW1D, STDi_ZeroCouponBond, 0.9704455335485082, 1e-10);
}
void BM_HW1DZBCall(benchmark::State &s) {
  price(s, HullWhite1D_STDi_CF_ZCCallBondEuroHW1D, STDi_ZeroCouponCallBondEuro, 0.2105094689475573,
        1e-11);
}
void BM_HW1DCap(benchmark::State &s) {
  price(s, HullWhite1D_STDi_CF_CapHW1D, STDi_Cap, 0.0002454496435313775, 1e-11);
}
void BM_HW1DPayerSwaption(benchmark::State &s) {
  price(s, HullWhite1D_STDi_CF_PayerSwaptionHW1D, STDi_PayerSwaption, 0.00005840719629216898, 1e-9);
}
void BM_HW1DReceiverSwaption(benchmark::State &s) {
  price(s, HullWhite1D_STDi_CF_ReceiverSwaptionHW1D, STDi_ReceiverSwaption, 0.1197279907660854,
        1e-9);
}
// 200 steps.
void BM_HW1DTreeZBCall(benchmark::State &s) {
  price(s, HullWhite1D_STDi_TR_ZBOHW1D, STDi_ZeroCouponCallBondEuro, 0.2105094689475573, 1e-4);
}
// 50 steps a period, 10 periods.
void BM_HW1DTreeBermudanPayer(benchmark::State &s) {
  price(s, HullWhite1D_STDi_TR_BermudianSwaptionHW1D, STDi_PayerBermudanSwaption, 0.001029, 1e-6);
}

}  // namespace

BENCHMARK(BM_HW1DZCBond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DZBCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DPayerSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DReceiverSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW1DTreeZBCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW1DTreeBermudanPayer)->Unit(benchmark::kMillisecond);
