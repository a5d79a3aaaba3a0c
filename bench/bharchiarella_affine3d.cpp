// The Bhar-Chiarella and affine three-factor methods, each called through
// its record as the framework calls it. Bonds at the defaults are checked
// against the closed form; the default bond call against a Monte Carlo of
// the model's pair (short rate, accumulated variance), 400000 antithetic
// pairs, 50 to 400 Euler steps: 0.16123 (standard error 1.2e-5); the
// coupon-bearing call against a Monte Carlo of the factors' exact Gaussian
// transition (0.181202).
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/AFFINE3D/AFFINE3D_STDi/affine3d_stdi.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

// The initial curve's bond maturing in one year.
constexpr double BC_BENCH_ZCB = 0.9598449292486923;
constexpr double BC_BENCH_CALL = 0.16123;
constexpr double AFFINE_BENCH_CALL = 0.181202;

void price(benchmark::State &state, Model &model, PricingMethod &met, Option &opt, double expected,
           double tol) {
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

void BM_BharChiarellaCFZCBond(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_CF_ZCBond, STDi_ZeroCouponBond, BC_BENCH_ZCB,
        1e-12);
}
// 100 x 100 points, 100 steps.
void BM_BharChiarellaAdiZCBond(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_FD_ADI_ZCBond, STDi_ZeroCouponBond,
        BC_BENCH_ZCB, 1e-3);
}
void BM_BharChiarellaImplicitZCBond(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_FD_IMPLICIT_ZCBond, STDi_ZeroCouponBond,
        BC_BENCH_ZCB, 1e-3);
}
void BM_BharChiarellaAdiCall(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_FD_ADI_ZBO, STDi_ZeroCouponCallBondEuro,
        BC_BENCH_CALL, 0.01 * BC_BENCH_CALL);
}
void BM_BharChiarellaImplicitCall(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_FD_IMPLICIT_ZBO, STDi_ZeroCouponCallBondEuro,
        BC_BENCH_CALL, 0.01 * BC_BENCH_CALL);
}
// 20 paths of 400 steps.
void BM_BharChiarellaCubatureCall(benchmark::State &s) {
  price(s, BharChiarella1D_model, BharChiarella1D_STDi_MC_BC_TEICHMANNBAYER,
        STDi_ZeroCouponCallBondEuro, BC_BENCH_CALL, 0.02);
}
// 21 x 21 x 21 points.
void BM_Affine3dCouponBearingCall(benchmark::State &s) {
  price(s, Affine3D_model, Affine3D_STDi_FD_NataliniBrianiAFFINE3D, STDi_CouponBearingCallEuro,
        AFFINE_BENCH_CALL, 1e-3);
}

}  // namespace

BENCHMARK(BM_BharChiarellaCFZCBond);
BENCHMARK(BM_BharChiarellaAdiZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BharChiarellaImplicitZCBond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BharChiarellaAdiCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BharChiarellaImplicitCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BharChiarellaCubatureCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Affine3dCouponBearingCall)->Unit(benchmark::kMillisecond);
