#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

// The error-per-second frontier of "MC_LongstaffSchwartz" on the default
// American put: arguments (exercise dates, paths, basis, dimension). Each
// run reports its price, its error against the American value, its
// standard error and, as the timing, the cost of the price with its delta.
// The frontier is read off the counters: at a given time, the size with the
// smallest |error| + 2 standard errors.
void BM_LongstaffSchwartzFrontier(benchmark::State &state) {
  Model &model = BS1D_model;
  Option &opt = STD_PutAmer;
  PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
  bench_default_records(model, opt, m);
  par_value<int>(m, "Number of Exercise Dates (0->Geske Johnson Formulae") =
      static_cast<int>(state.range(0));
  par_value<long>(m, "N iterations") = static_cast<long>(state.range(1));
  par_value<int>(m, "Basis") = static_cast<int>(state.range(2));
  par_value<int>(m, "Dimension Approximation") = static_cast<int>(state.range(3));
  const int status = bench_compute(state, model, opt, m);
  const double price = res_value<double>(m, "Price");
  state.counters["price"] = price;
  state.counters["error_pct"] = 100.0 * (price - BENCH_PUT_AMER) / BENCH_PUT_AMER;
  state.counters["stderr"] = res_value<double>(m, "Error Price");
  bench_check_price(state, status, price, BENCH_PUT_AMER, 0.25);
}
BENCHMARK(BM_LongstaffSchwartzFrontier)
    ->ArgsProduct({{100, 200, 400, 600, 1200}, {35000, 70000, 140000}, {3}, {5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The bases and dimensions at the largest size (the payoff basis at
// dimension 4 spans only a quadratic for the put).
BENCHMARK(BM_LongstaffSchwartzFrontier)
    ->ArgsProduct({{200, 600}, {140000}, {1, 2, 3}, {3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The call spread of the same model (cap 110 crossed between dates): the
// dates it needs to stay within its band.
void BM_LongstaffSchwartzSpreadDates(benchmark::State &state) {
  Model &model = BS1D_model;
  Option &opt = STD_CallSpreadAmer;
  PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
  bench_default_records(model, opt, m);
  par_value<int>(m, "Number of Exercise Dates (0->Geske Johnson Formulae") =
      static_cast<int>(state.range(0));
  par_value<long>(m, "N iterations") = static_cast<long>(state.range(1));
  const int status = bench_compute(state, model, opt, m);
  const double price = res_value<double>(m, "Price");
  state.counters["price"] = price;
  state.counters["stderr"] = res_value<double>(m, "Error Price");
  if (status != 0 || !std::isfinite(price)) state.SkipWithError("pricing failed");
}
BENCHMARK(BM_LongstaffSchwartzSpreadDates)
    ->ArgsProduct({{200, 400, 600}, {35000, 70000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
