// The BNS and Hull-White stochastic-variance methods at their defaults
// (strike 100, maturity of the default option), called through their
// records: the two Fourier pricers of the BNS call, its importance-sampled
// Monte Carlo (Gaussian shift, 40000 samples of 50 steps), the Robbins-
// Monro Monte Carlo of the Hull-White call (5000 learning paths, 10000
// priced paths of 100 steps) and its timer call (15000 paths of 100
// steps). The prices are checked once after the loop: the Fourier prices
// against each other's agreement (tests/mod/BNS), the BNS Monte Carlo
// against the Fourier price within four of its standard errors, the
// Hull-White ones against earlier runs of the same seeded sample.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/BNS/BNS_STD/bns_std.h"
#include "mod/BNS/bns.h"
#include "mod/HWSV1D/HWSV1D_STD/hwsv1d_std.h"
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "opt/STD/STD.h"
#include "opt/VOL/VOL.h"

namespace {

constexpr double kBnsCall = 14.80183126;
constexpr double kHwCall = 9.899695087, kHwTimer = 23.46538074;

void BM_BnsCarrCall(benchmark::State &state) {
  bench_default_records(BNS_model, STD_CallEuro, BNS_STD_CF_CarrBNS);
  const int status = bench_compute(state, BNS_model, STD_CallEuro, BNS_STD_CF_CarrBNS);
  bench_check_price(state, status, res_value<double>(BNS_STD_CF_CarrBNS, "Price"), kBnsCall, 1e-4);
}

void BM_BnsAttariCall(benchmark::State &state) {
  bench_default_records(BNS_model, STD_CallEuro, BNS_STD_CF_AttariBNS);
  const int status = bench_compute(state, BNS_model, STD_CallEuro, BNS_STD_CF_AttariBNS);
  bench_check_price(state, status, res_value<double>(BNS_STD_CF_AttariBNS, "Price"), kBnsCall,
                    1e-4);
}

void BM_BnsMcIsCall(benchmark::State &state) {
  bench_default_records(BNS_model, STD_CallEuro, BNS_STD_MC_Davure_IS);
  const int status = bench_compute(state, BNS_model, STD_CallEuro, BNS_STD_MC_Davure_IS);
  bench_check_price(state, status, res_value<double>(BNS_STD_MC_Davure_IS, "Price"), kBnsCall,
                    4 * res_value<double>(BNS_STD_MC_Davure_IS, "Std_dev"));
}

void BM_Hw1dRobbinsMonroCall(benchmark::State &state) {
  bench_default_records(HWSV1D_model, STD_CallEuro, HWSV1D_STD_MC_RobbinsMonro_HullWhite);
  const int status =
      bench_compute(state, HWSV1D_model, STD_CallEuro, HWSV1D_STD_MC_RobbinsMonro_HullWhite);
  bench_check_price(state, status, res_value<double>(HWSV1D_STD_MC_RobbinsMonro_HullWhite, "Price"),
                    kHwCall, 1e-8);
}

void BM_Hw1dTimer(benchmark::State &state) {
  bench_default_records(HWSV1D_model, VOL_Timer, HWSV1D_VOL_MC_Timer_HW);
  const int status = bench_compute(state, HWSV1D_model, VOL_Timer, HWSV1D_VOL_MC_Timer_HW);
  bench_check_price(state, status, res_value<double>(HWSV1D_VOL_MC_Timer_HW, "Price"), kHwTimer,
                    1e-8);
}

}  // namespace

BENCHMARK(BM_BnsCarrCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BnsAttariCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BnsMcIsCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hw1dRobbinsMonroCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hw1dTimer)->Unit(benchmark::kMillisecond);
