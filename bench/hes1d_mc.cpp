// One Heston Monte Carlo method of each kind at its own defaults and the
// model's (spot 100, strike 100, one year, V0 = theta = 0.01, kappa 2, sigma
// 0.2, rho 0.5, 10% annual interest), called through its record. The price
// of the last run is checked once after the loop against Heston's formula,
// within four of its reported standard errors.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "common/error_msg.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"
#include "opt/STD/STD.h"

namespace {

constexpr double kCall = 9.658413;  // Heston's formula at the defaults

// Within four times the method's result labelled error, the price's
// standard error.
void price(benchmark::State &state, PricingMethod &met, const char *error = "Error Price") {
  Model &model = HES1D_model;
  Option &opt = STD_CallEuro;
  bench_default_records(model, opt, met);
  const int status = bench_compute(state, model, opt, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), kCall,
                    4 * res_value<double>(met, error));
}

// Quadratic-exponential scheme: 15000 paths of 100 steps.
void BM_HestonMcAndersen(benchmark::State &s) { price(s, HES1D_STD_MC_Andersen_Heston); }
// The same at 10^5 paths of 100 steps.
void BM_HestonMcAndersen100k(benchmark::State &s) {
  Model &model = HES1D_model;
  Option &opt = STD_CallEuro;
  PricingMethod &met = HES1D_STD_MC_Andersen_Heston;
  bench_default_records(model, opt, met);
  met.Par[HES1D_MC_ITERATIONS].Vvalue.V_LONG = 100000;
  const int status = bench_compute(s, model, opt, met);
  bench_check_price(s, status, res_value<double>(met, "Price"), kCall,
                    4 * met.Res[RES_ERROR_PRICE].Vvalue.V_DOUBLE);
}
// Exact variance by tabulated Poisson mixtures: 10000 paths of 4 steps.
void BM_HestonMcPelsser(benchmark::State &s) { price(s, HES1D_STD_MC_Pelsser_Heston); }
// Adaptive importance sampling: 5000 learning and 15000 pricing paths of 100
// steps.
void BM_HestonMcRobbinsMonro(benchmark::State &s) { price(s, HES1D_STD_MC_RobbinsMonro_Heston); }
// Antithetic multilevel Ninomiya-Victoir, "Error" 0.01.
void BM_HestonMcAlGerbiJourdain(benchmark::State &s) {
  price(s, HES1D_STD_MC_AlgerbiJourdain, "Std_dev");
}
// Gamma expansion with conditional Black-Scholes prices: 50000 paths.
void BM_HestonMcGlassermanKim(benchmark::State &s) { price(s, HES1D_STD_MC_GlassermanKim_Heston); }

}  // namespace

BENCHMARK(BM_HestonMcAndersen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonMcAndersen100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonMcPelsser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonMcRobbinsMonro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonMcAlGerbiJourdain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HestonMcGlassermanKim)->Unit(benchmark::kMillisecond);
