// The Wishart Monte Carlo methods and the thirty-stock basket Monte Carlo at
// their defaults, called through their records: "MC_Wishart2D" (35,000
// paths, 10 steps, weak scheme) and "MC_BaldiPisani_Wishart" (100,000
// paths) on the call on the maximum of strike 100, "MC_WishartVol2D" (35,000
// paths) on the correlation swap of strike 0.5, and "MC_BASKET30D" (15,000
// paths of 10 steps, two 30 x 30 Cholesky factors per step) on the basket
// put of strike 100 with the shipped data files. The results of the last run
// are checked once after the loop: the splitting scheme's call against an
// exact simulation of the model's covariance (14.70335 +- 0.00085) and the
// correlation swap against a run of its own with 300,000 paths of 40 steps
// (0.287686 +- 0.000077), both within four standard errors of the two; the
// factor method and the basket against runs of the same methods with
// 400,000 paths (150,000 for the basket), within four standard errors of
// the default size.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"

namespace {

constexpr double kCallMax = 14.70335, kCallMaxError = 0.00085;
constexpr double kCallMaxFactor = 14.7209, kCallMaxFactorTol = 0.2;
constexpr double kCorrelationSwap = 0.287686, kCorrelationSwapError = 0.000077;
constexpr double kBasketPut = 0.4386, kBasketPutTol = 0.07;

// The price against expected +- expected_error within four standard errors
// of their difference.
void check_against(benchmark::State &state, int status, PricingMethod &met, double expected,
                   double expected_error) {
  const double se = res_value<double>(met, "Error Price");
  bench_check_price(state, status, res_value<double>(met, "Price"), expected,
                    4 * std::hypot(se, expected_error));
}

void BM_Wishart2dSplitting(benchmark::State &state) {
  bench_default_records(WISHART2D_model, STD2D_CallMaximumEuro, WISHART2D_STD2D_MC_WISHART);
  const int status =
      bench_compute(state, WISHART2D_model, STD2D_CallMaximumEuro, WISHART2D_STD2D_MC_WISHART);
  check_against(state, status, WISHART2D_STD2D_MC_WISHART, kCallMax, kCallMaxError);
}

void BM_Wishart2dFactor(benchmark::State &state) {
  PricingMethod &met = WISHART2D_STD2D_MC_BaldiPisani_Wishart;
  bench_default_records(WISHART2D_model, STD2D_CallMaximumEuro, met);
  const int status = bench_compute(state, WISHART2D_model, STD2D_CallMaximumEuro, met);
  bench_check_price(state, status, res_value<double>(met, "Price"), kCallMaxFactor,
                    kCallMaxFactorTol);
}

void BM_Wishart2dCorrelationSwap(benchmark::State &state) {
  bench_default_records(WISHART2D_model, VOL_CorrelationSwap, WISHART2D_VOL_MC_WISHARTVOL);
  const int status =
      bench_compute(state, WISHART2D_model, VOL_CorrelationSwap, WISHART2D_VOL_MC_WISHARTVOL);
  check_against(state, status, WISHART2D_VOL_MC_WISHARTVOL, kCorrelationSwap,
                kCorrelationSwapError);
}

void BM_Basket30d(benchmark::State &state) {
  bench_default_records(MRC30D_model, STDND_PutBasketEuro_nd, MRC30D_STDND_MC_BASKET30D);
  VAR *p = MRC30D_model.ModelParams;
  bench_build_data_file(p[MRC30D_INITIAL_WEIGHTS].Vvalue.V_FILENAME, "InitialStocksWeights.dat");
  bench_build_data_file(p[MRC30D_LOCAL_VOLATILITIES].Vvalue.V_FILENAME, "LocalVolatilities.dat");
  bench_build_data_file(p[MRC30D_BASKET_CORRELATION].Vvalue.V_FILENAME, "Basket_Correlation.dat");
  bench_build_data_file(p[MRC30D_BASKET_LOCAL_VOLATILITY].Vvalue.V_FILENAME,
                        "BasketLocalVolatility.dat");
  const int status =
      bench_compute(state, MRC30D_model, STDND_PutBasketEuro_nd, MRC30D_STDND_MC_BASKET30D);
  bench_check_price(state, status, res_value<double>(MRC30D_STDND_MC_BASKET30D, "Price"),
                    kBasketPut, kBasketPutTol);
}

}  // namespace

BENCHMARK(BM_Wishart2dSplitting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wishart2dFactor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wishart2dCorrelationSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Basket30d)->Unit(benchmark::kMillisecond)->Iterations(1);
