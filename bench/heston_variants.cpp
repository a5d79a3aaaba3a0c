// The double Heston, DPS, GARCH, FPS1D and FPS2D methods at their own and
// their models' defaults (strike 100, one year), called through their
// records. The Fourier prices are checked once after the loop against the
// values the methods give (the double Heston one against an independent
// trapezoidal Lewis integral to 1e-4), the double Heston Monte Carlo against
// the Fourier price within four of its standard errors, the GARCH and FPS1D
// Monte Carlo against runs of their own with 20 and 10 times the paths
// within four standard errors of the two, and the FPS2D grid against the
// value it gives (a simulation of the model gives 16.8779 +- 0.0135).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"
#include "mod/DPS/DPS_STD/dps_std.h"
#include "mod/DPS/dps.h"
#include "mod/FPS1D/FPS1D_STD/fps1d_std.h"
#include "mod/FPS1D/fps1d.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "mod/GARCH1D/GARCH1D_STD/garch1d_std.h"
#include "mod/GARCH1D/garch1d.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kDoubleHestonCall = 31.411933;  // trapezoidal Lewis integral: 31.4119326

void price(benchmark::State &state, Model &model, PricingMethod &met, double expected, double tol) {
  Option &opt = STD_CallEuro;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), expected, tol);
}

// A Monte Carlo price against a longer run of expected +- expected_se:
// within four standard errors of their difference.
void mc_price(benchmark::State &state, Model &model, PricingMethod &met, double expected,
              double expected_se) {
  Option &opt = STD_CallEuro;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double se = res_value<double>(met, "Error Price");
  bench_check_price(state, status, res_value<double>(met, "Price"), expected,
                    4 * std::hypot(se, expected_se));
}

void BM_DoubleHestonCf(benchmark::State &s) {
  price(s, DOUBLEHES1D_model, DOUBLEHES1D_STD_CF_Carr_DoubleHeston, kDoubleHestonCall, 1e-4);
}
// 100000 paths of 24 steps, "Exact Zhu"; the interval is 1.96 standard errors.
void BM_DoubleHestonMcZhu(benchmark::State &s) {
  Model &model = DOUBLEHES1D_model;
  PricingMethod &met = DOUBLEHES1D_STD_MC_DoubleHeston;
  bench_default_records(model, STD_CallEuro, met);
  const int status = bench_compute(s, model, STD_CallEuro, met);
  const double se = (res_value<double>(met, "Sup Price") - res_value<double>(met, "Price")) / 1.96;
  bench_check_price(s, status, res_value<double>(met, "Price"), kDoubleHestonCall, 4 * se);
}
void BM_DpsCarr(benchmark::State &s) { price(s, DPS_model, DPS_STD_CF_CarrDPS, 10.0862255, 1e-6); }
void BM_DpsAttari(benchmark::State &s) {
  price(s, DPS_model, DPS_STD_CF_AttariDPS, 10.0862258, 1e-6);
}
// 100000 paths of 252 daily steps with the martingale correction, against
// 2 million paths (11.607677 +- 0.009189).
void BM_GarchMcDuan(benchmark::State &s) {
  mc_price(s, GARCH1D_model, GARCH1D_STD_MC_Duan, 11.607677, 0.009189);
}
// 62000 paths per estimate, step doubling from 1 to at most 16 coarse steps,
// against 600000 paths (13.848182 +- 0.022425).
void BM_Fps1dMc(benchmark::State &s) {
  mc_price(s, FPS1D_model, FPS1D_STD_MC_FPS, 13.848182, 0.022425);
}
// The 161 x 41 x 7 grid.
void BM_Fps2dFd(benchmark::State &s) {
  price(s, FPS2D_model, FPS2D_STD_FD_NataliniBrianiFPS2D, 16.838840, 1e-4);
}

}  // namespace

BENCHMARK(BM_DoubleHestonCf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoubleHestonMcZhu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DpsCarr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DpsAttari)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarchMcDuan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fps1dMc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fps2dFd)->Unit(benchmark::kMillisecond)->Iterations(1);
