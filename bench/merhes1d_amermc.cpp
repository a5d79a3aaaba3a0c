// The Bates American Monte Carlo methods at their own defaults and the
// model's (spot 100, one year, V0 = theta = 0.01, kappa 2, sigma 0.2, rho
// 0.5, lambda 0.1, m 0, jump variance 0.16, 10% annual interest), called
// through their records as the framework calls them: the American put at
// strike 100 and the American fixed-strike Asian put. The vanilla prices of
// the last run are checked once after the loop against a band around the
// hybrid grid's American put 2.24 (h = 0.01, 50 steps): ten exercise dates
// and the regression policy put the lower bound a little below it; the
// Asian prices are checked to be finite.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kPutAmer = 2.24;

void price(benchmark::State &state, PricingMethod &met, Option &opt, double expected, double tol) {
  Model &model = MERHES1D_model;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  const double p = res_value<double>(met, "Price");
  bench_check_price(state, status, p, std::isnan(expected) ? p : expected, tol);
}

// 100000 paths, 30 dates.
void BM_BatesAmLongstaffSchwartz(benchmark::State &s) {
  price(s, MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, STD_PutAmer, kPutAmer, 0.07);
}
// 100000 primal paths, 500 dual paths with 500 nested paths, 30 dates.
void BM_BatesAmAndersenBroadie(benchmark::State &s) {
  price(s, MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates, STD_PutAmer, kPutAmer, 0.05);
}
// 100000 paths, 10 dates.
void BM_BatesAmAsianLongstaffSchwartz(benchmark::State &s) {
  price(s, MERHES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_Bates, PAD_AsianPutFixedAmer, NAN,
        0.0);
}
// 50000 primal paths, 500 dual paths with 500 nested paths, 10 dates.
void BM_BatesAmAsianAndersenBroadie(benchmark::State &s) {
  price(s, MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates, PAD_AsianPutFixedAmer, NAN, 0.0);
}

}  // namespace

BENCHMARK(BM_BatesAmLongstaffSchwartz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesAmAndersenBroadie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesAmAsianLongstaffSchwartz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatesAmAsianAndersenBroadie)->Unit(benchmark::kMillisecond);
