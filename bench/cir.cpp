// The one- and two-factor CIR methods at the options' and models' defaults,
// each called through its record as the framework calls it. The closed-form
// bond and call are checked against their published and parity values, the
// lattices against the closed form within their discretisation error, the
// swaption approximation and Monte Carlo against each other's figures.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// Reference values of the defaults: the closed forms; the American put and
// the cap as the lattices give them at their default sizes (the cap's
// caplets in closed form sum to 0.0256846).
constexpr double CIR_BENCH_ZCB = 0.9513002393, CIR_BENCH_CALL = 0.1461484684,
                 CIR_BENCH_AMPUT = 0.1165542936, CIR_BENCH_CAP = 0.02568561151,
                 CIR_BENCH_SWAPTION = 0.0001855071707;

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

// One-year call on the 5-year bond, strike 0.67.
constexpr double kCall = CIR_BENCH_CALL;

void BM_Cir1dCFZCBond(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_CF_ZCBond, STDi_ZeroCouponBond, CIR_BENCH_ZCB, 1e-9);
}
void BM_Cir1dCFCall(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_CF_ZCCallBondEuro, STDi_ZeroCouponCallBondEuro, kCall, 1e-9);
}
// 500 steps.
void BM_Cir1dExplicitCall(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_FD_ZBO, STDi_ZeroCouponCallBondEuro, kCall, 2e-4);
}
void BM_Cir1dExplicitAmericanPut(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_FD_ZBO, STDi_ZeroCouponPutBondAmer, CIR_BENCH_AMPUT, 1e-6);
}
// 300 x 300, Crank-Nicolson.
void BM_Cir1dThetaCall(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_FD_GaussZBO, STDi_ZeroCouponCallBondEuro, kCall, 2e-4);
}
void BM_Cir1dThetaCap(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_FD_GaussCAPFLOOR, STDi_Cap, CIR_BENCH_CAP, 1e-6);
}
void BM_Cir1dCubatureCall(benchmark::State &s) {
  price(s, Cir1D_model, Cir1D_STDi_MC_TEICHMANNBAYER, STDi_ZeroCouponCallBondEuro, kCall, 0.02);
}
void BM_Cir2dApproxSwaption(benchmark::State &s) {
  price(s, Cir2D_model, Cir2D_STDi_AP_SWAPTION, STDi_ReceiverSwaption, CIR_BENCH_SWAPTION, 1e-9);
}
void BM_Cir2dMCSwaption(benchmark::State &s) {
  price(s, Cir2D_model, Cir2D_STDi_MC_SWAPTION, STDi_ReceiverSwaption, CIR_BENCH_SWAPTION, 1e-4);
}

}  // namespace

BENCHMARK(BM_Cir1dCFZCBond);
BENCHMARK(BM_Cir1dCFCall);
BENCHMARK(BM_Cir1dExplicitCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir1dExplicitAmericanPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir1dThetaCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir1dThetaCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir1dCubatureCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir2dApproxSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cir2dMCSwaption)->Unit(benchmark::kMillisecond);
