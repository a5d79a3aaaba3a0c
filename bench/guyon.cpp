// The particle methods of GUYON1D and GUYON2D at their defaults (10,001
// particles; GUYON1D: the call spread 95/105 over one year of 12 monitoring
// periods, 120 steps; GUYON2D: the put on the minimum, strike 100, spots
// 100, one year of 12 steps), called through their records. One sort of the
// particles per step dominates. The results of the last run are checked
// once after the loop against the figures of runs of 40,001 particles
// (tools/references/guyon_figures.cpp), within four standard errors of the default size.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"

namespace {

// Figures of 40,001 particles, and four standard errors of 10,001 particles
// plus those of the figure: the spread payoff lies in [0, 0.1] (standard
// deviation at most 0.05), the put's has a standard deviation near 15.
constexpr double kSpread1d = 0.054453, kSpread1dTol = 0.0025;
constexpr double kPutMin2d = 17.51786, kPutMin2dTol = 0.9;

void BM_Guyon1dParticles(benchmark::State &state) {
  bench_default_records(GUYON1D_model, STD_CallSpreadEuro, GUYON1D_STD_MC_Guyon);
  const int status = bench_compute(state, GUYON1D_model, STD_CallSpreadEuro, GUYON1D_STD_MC_Guyon);
  bench_check_price(state, status, res_value<double>(GUYON1D_STD_MC_Guyon, "Price"), kSpread1d,
                    kSpread1dTol);
}

void BM_Guyon2dParticles(benchmark::State &state) {
  bench_default_records(GUYON2D_model, STD2D_PutMinimumEuro, GUYON2D_STD2D_MC_Guyon2D);
  const int status =
      bench_compute(state, GUYON2D_model, STD2D_PutMinimumEuro, GUYON2D_STD2D_MC_Guyon2D);
  bench_check_price(state, status, res_value<double>(GUYON2D_STD2D_MC_Guyon2D, "Price"), kPutMin2d,
                    kPutMin2dTol);
}

}  // namespace

BENCHMARK(BM_Guyon1dParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Guyon2dParticles)->Unit(benchmark::kMillisecond);
