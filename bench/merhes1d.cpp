// The Bates methods at the model's and options' defaults (spot 100, strike
// 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho 0.5, lambda 0.1,
// m 0, jump variance 0.16, 10% annual interest) and the methods' default
// sizes, each called through its record as the framework calls it. The
// prices are checked once after the loop: the closed forms against a
// 30-digit quadrature (tools/references/bates_reference.py) to 1e-8, the Fourier kits
// to 1e-5, the European Monte Carlo within four of its errors.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"
#include "opt/LIM/LIM.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 10.6100515543663;
constexpr double kPut = kCall - (100.0 - 100.0 / 1.1);

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = MERHES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double p = res_value<double>(met, "Price");
  // The error against the reference, shown beside the time.
  if (bench_check_price(state, status, p, expected, tol)) state.counters["error"] = p - expected;
}

// Monte Carlo: within four standard errors of the expected price, or (no
// reference) finite.
void simulate(benchmark::State &state, PricingMethod &met, Option &opt, double expected) {
  Model &model = MERHES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double p = met.Res[RES_PRICE].Vvalue.V_DOUBLE;
  const double tol = std::isnan(expected) ? 0.0 : 4.0 * met.Res[RES_ERROR_PRICE].Vvalue.V_DOUBLE;
  bench_check_price(state, status, p, std::isnan(expected) ? p : expected, tol);
}

void BM_BatesCFCall(benchmark::State &s) {
  price(s, MERHES1D_STD_CF_CallMertonHeston, STD_CallEuro, kCall, 1e-8);
}
void BM_BatesCFPut(benchmark::State &s) {
  price(s, MERHES1D_STD_CF_PutMertonHeston, STD_PutEuro, kPut, 1e-8);
}
void BM_BatesCarr(benchmark::State &s) {
  price(s, MERHES1D_STD_CF_CarrMertonHeston, STD_CallEuro, kCall, 1e-5);
}
void BM_BatesAttari(benchmark::State &s) {
  price(s, MERHES1D_STD_CF_AttariMertonHeston, STD_CallEuro, kCall, 1e-5);
}
void BM_BatesMCAlfonsi(benchmark::State &s) {
  simulate(s, MERHES1D_STD_MC_Alfonsi_Bates, STD_CallEuro, kCall);
}
void BM_BatesMCAlfonsiOut(benchmark::State &s) {
  simulate(s, MERHES1D_LIM_MC_Alfonsi_Bates_Out, LIM_CallDownOutEuro, NAN);
}
void BM_BatesMCAlfonsiAsian(benchmark::State &s) {
  simulate(s, MERHES1D_PAD_MC_AsianAlfonsi_Bates, PAD_AsianCallFixedEuro, NAN);
}

// The hybrid tree's Monte Carlo writes the price and the bounds of its 95 %
// interval: within twice the half-width of the expected price.
void BM_BatesMCHybridTree(benchmark::State &s) {
  PricingMethod &met = MERHES1D_STD_MC_HybridTree_Bates;
  bench_default_records(MERHES1D_model, STD_CallEuro, met);
  const int status = bench_compute(s, MERHES1D_model, STD_CallEuro, met);
  const double p = res_value<double>(met, "Price"), half = res_value<double>(met, "Sup Price") - p;
  bench_check_price(s, status, p, kCall, 2.0 * half);
}
// The grid at h = 0.01 and 50 steps: its first-order jump step leaves the
// call 0.023 above the closed form.
void BM_BatesFDHybridTree(benchmark::State &s) {
  price(s, MERHES1D_STD_FD_HybridTree_Bates, STD_CallEuro, kCall, 0.03);
}
void BM_BatesFDHybridTreeAmerPut(benchmark::State &s) {
  price(s, MERHES1D_STD_FD_HybridTree_Bates, STD_PutAmer, kPut, 1.0);
}

// The compactified-spot grid at its default 51 x 21 nodes: its xi step is
// 8 % of the spot at the money, which leaves the call 0.46 below the closed
// form (the error falls fourfold each time the xi points double: 0.117 at
// 101, 0.032 at 201, 0.007 at 401).
void BM_BatesFDNataliniBriani(benchmark::State &s) {
  price(s, MERHES1D_STD_FD_NataliniBriani_MERHES, STD_CallEuro, kCall, 0.5);
}
void BM_BatesFDNataliniBrianiPut(benchmark::State &s) {
  price(s, MERHES1D_STD_FD_NataliniBriani_MERHES, STD_PutEuro, kPut, 0.5);
}

}  // namespace

BENCHMARK(BM_BatesCFCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesCFPut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesCarr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesAttari)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatesMCAlfonsi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatesMCAlfonsiOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatesMCAlfonsiAsian)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatesMCHybridTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatesFDHybridTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesFDHybridTreeAmerPut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesFDNataliniBriani)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesFDNataliniBrianiPut)->Unit(benchmark::kMillisecond);
