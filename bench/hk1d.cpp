// The HK1D Markov-functional trees at the model's and options' defaults
// (flat 5%, speed 0.1, volatility 0.01; 140 steps, forms of 1000 points),
// each method called through its record as the framework calls it. Checked
// once after the loop: the European bond options and swaptions against the
// Hull-White closed forms of the same curve, speed and volatility (the
// model reproduces them), the American put and the Bermudan swaption
// against runs on a four times finer tree and grid.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

constexpr double HW_ZBCALL = 0.1414771, HW_PAYER = 0.0061021;
constexpr double HK_AMPUT = 0.121199, HK_BERMUDAN_PAYER = 0.011372;

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  bench_default_records(HK1D_model, opt, met);
  const int status = bench_compute(state, HK1D_model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_HK1DZBCallEuro(benchmark::State &s) {
  price(s, HK1D_STDi_TR_ZBO, STDi_ZeroCouponCallBondEuro, HW_ZBCALL, 1e-4);
}
void BM_HK1DZBPutAmer(benchmark::State &s) {
  price(s, HK1D_STDi_TR_ZBO, STDi_ZeroCouponPutBondAmer, HK_AMPUT, 1e-4);
}
void BM_HK1DPayerSwaption(benchmark::State &s) {
  price(s, HK1D_STDi_TR_SWAPTION, STDi_PayerSwaption, HW_PAYER, 1e-4);
}
void BM_HK1DPayerBermudanSwaption(benchmark::State &s) {
  price(s, HK1D_STDi_TR_BERMUDANSWAPTION, STDi_PayerBermudanSwaption, HK_BERMUDAN_PAYER, 1e-4);
}

}  // namespace

BENCHMARK(BM_HK1DZBCallEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HK1DZBPutAmer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HK1DPayerSwaption)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HK1DPayerBermudanSwaption)->Unit(benchmark::kMillisecond);
