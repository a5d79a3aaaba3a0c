// The Vasicek finite-difference methods and the squared-Gaussian tree
// methods at the options' and models' defaults, each called through its
// record as the framework calls it. Each price is checked against the
// model's closed form (within the method's discretisation error) or, for the
// American and Bermudan options, against the method's own default figure.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// Closed forms of the defaults (Vasicek call, cap, payer swaption;
// squared-Gaussian call, cap, payer swaption) and the default figures of the
// American put and the Bermudan swaption.
constexpr double VAS_CALL = 0.255517, VAS_CAP = 0.166365, VAS_PAYER = 0.060589,
                 VAS_AMPUT_EXPLICIT = 0.104926, SG_CALL = 0.141480, SG_CAP = 0.016739,
                 SG_PAYER = 0.014233, SG_AMPUT = 0.121199, SG_BERMUDAN = 0.023449;

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

// 500 levels to the bond maturity, about 670 rates.
void BM_Vasicek1dExplicitCall(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_ZBO, STDi_ZeroCouponCallBondEuro, VAS_CALL, 1e-3);
}
void BM_Vasicek1dExplicitAmericanPut(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_ZBO, STDi_ZeroCouponPutBondAmer, VAS_AMPUT_EXPLICIT,
        1e-5);
}
void BM_Vasicek1dExplicitCap(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_CAPFLOOR, STDi_Cap, VAS_CAP, 5e-3);
}
void BM_Vasicek1dExplicitSwaption(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_SWAPTION, STDi_PayerSwaption, VAS_PAYER, 1e-3);
}
// 300 x 300, Crank-Nicolson.
void BM_Vasicek1dThetaCall(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_GaussZBO, STDi_ZeroCouponCallBondEuro, VAS_CALL,
        1e-3);
}
void BM_Vasicek1dThetaCap(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_GaussCAPFLOOR, STDi_Cap, VAS_CAP, 1e-3);
}
void BM_Vasicek1dThetaSwaption(benchmark::State &s) {
  price(s, Vasicek1D_model, Vasicek1D_STDi_FD_GaussSWAPTION, STDi_PayerSwaption, VAS_PAYER, 1e-3);
}
// 500 steps.
void BM_Sg1dTreeCall(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_TR_ZBOSG1D, STDi_ZeroCouponCallBondEuro, SG_CALL, 1e-4);
}
void BM_Sg1dTreeAmericanPut(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_TR_ZBOSG1D, STDi_ZeroCouponPutBondAmer, SG_AMPUT, 1e-5);
}
// 50 steps a period.
void BM_Sg1dTreeCap(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_TR_CapFloorSG1D, STDi_Cap, SG_CAP, 1e-4);
}
void BM_Sg1dTreeSwaption(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_TR_SwaptionSG1D, STDi_PayerSwaption, SG_PAYER, 1e-4);
}
void BM_Sg1dTreeBermudan(benchmark::State &s) {
  price(s, SG1D_model, SG1D_STDi_TR_BermudianSwaptionSG1D, STDi_PayerBermudanSwaption, SG_BERMUDAN,
        1e-5);
}

}  // namespace

BENCHMARK(BM_Vasicek1dExplicitCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dExplicitAmericanPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dExplicitCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dExplicitSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dThetaCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dThetaCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vasicek1dThetaSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sg1dTreeCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sg1dTreeAmericanPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sg1dTreeCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sg1dTreeSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sg1dTreeBermudan)->Unit(benchmark::kMillisecond);
