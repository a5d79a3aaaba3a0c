// The two-factor Hull-White closed forms, the swaption by integration and
// the trees at the options' and the model's defaults (flat 3%, a = 1,
// sigma = 0.01, b = 0.1, eta = 0.0145, rho = 0.6), each method called
// through its record as the framework calls it. The bond is the curve's
// price; the closed forms are checked against the values they give; the
// trees against the closed forms of the same option (bond option, swaption,
// cap, floor) within their discretisation error at the default step counts;
// the American put against exercising it today; the Bermudan trees at the
// default 100 steps within 0.1% of the value the tree converges to (first
// order in 1 / N from 800 to 6400 steps, extrapolated; the tree agrees to
// 1e-5 with an independent integration on two and three exercise dates).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = HullWhite2D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_HW2DZCBond(benchmark::State &s) {
  price(s, HullWhite2D_STDi_CF_ZCBONDHW2D, STDi_ZeroCouponBond, std::exp(-0.03), 1e-15);
}
void BM_HW2DZBCall(benchmark::State &s) {
  price(s, HullWhite2D_STDi_CF_ZBCALLHW2D, STDi_ZeroCouponCallBondEuro, 0.2105094689, 1e-9);
}
void BM_HW2DCap(benchmark::State &s) {
  price(s, HullWhite2D_STDi_CF_CAPHW2D, STDi_Cap, 0.00195228839, 1e-11);
}
void BM_HW2DPayerSwaption(benchmark::State &s) {
  price(s, HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, STDi_PayerSwaption, 0.001007295528, 1e-9);
}
void BM_HW2DReceiverSwaption(benchmark::State &s) {
  price(s, HullWhite2D_STDi_CF_EuropeanSwaption_HW2D, STDi_ReceiverSwaption, 0.1206768819, 1e-8);
}
// 50 steps.
void BM_HW2DTreeZCBond(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_ZCBONDHW2D, STDi_ZeroCouponBond, std::exp(-0.03), 1e-9);
}
// 100 steps.
void BM_HW2DTreeZBCall(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_ZBOHW2D, STDi_ZeroCouponCallBondEuro, 0.2105094689, 1e-5);
}
// Strike 0.9 on the five-year bond: exercised today.
void BM_HW2DTreeZBPutAmer(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_ZBOHW2D, STDi_ZeroCouponPutBondAmer, 0.9 - std::exp(-0.15), 1e-15);
}
// 100 steps to the expiry.
void BM_HW2DTreeReceiverSwaption(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_SWAPTIONHW2D, STDi_ReceiverSwaption, 0.1206768819, 1e-4);
}
void BM_HW2DTreePayerSwaption(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_SWAPTIONHW2D, STDi_PayerSwaption, 0.001007295528,
        1e-3 * 0.001007295528);
}
// About 100 steps over the swap's life, the ten exercise dates on the grid.
void BM_HW2DTreeBermudanPayer(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, STDi_PayerBermudanSwaption, 0.0046983,
        1e-3 * 0.0046983);
}
void BM_HW2DTreeBermudanReceiver(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_BERMUDIANSWAPTIONHW2D, STDi_ReceiverBermudanSwaption, 0.1221546,
        1e-3 * 0.1221546);
}
// 10 steps a period, 13 periods.
void BM_HW2DTreeCap(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_CAPFLOORHW2D, STDi_Cap, 0.00195228839, 5e-4 * 0.00195228839);
}
void BM_HW2DTreeFloor(benchmark::State &s) {
  price(s, HullWhite2D_STDi_TR_CAPFLOORHW2D, STDi_Floor, 0.2316092808, 5e-4 * 0.2316092808);
}

}  // namespace

BENCHMARK(BM_HW2DZCBond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW2DZBCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW2DCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW2DPayerSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW2DReceiverSwaption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HW2DTreeZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeZBCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeZBPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeReceiverSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreePayerSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeBermudanPayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeBermudanReceiver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HW2DTreeFloor)->Unit(benchmark::kMillisecond);
