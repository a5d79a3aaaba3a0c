// Methods of the N-dimensional Black-Scholes model at their default sizes on
// the default model (3 assets at 100, 20 % volatility, no dividend, no
// correlation, 5 % annual rate) and one-year options struck at 100: the
// bundling method and its counterparty-risk variant, the dual bound, the
// chaos regression, the greedy integration, the spread approximation, the
// lower bound of the basket, the importance-sampling Monte Carlo, the
// stochastic grid on the maximum, the backward equation and the Malliavin
// method.
// Each checks its last result once, after the loop, against the value the
// method gives (Monte Carlo methods within a band of their sampling error).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDr/STDNDr.h"
#include "tests/catalogue_lookup.h"

namespace {

bool check(benchmark::State &state, int status, double value, double low, double high) {
  if (status == 0 && std::isfinite(value) && value >= low && value <= high) return true;
  char msg[200];
  std::snprintf(msg, sizeof msg, "wrong computation: status %d, value %.6g not in [%g, %g]", status,
                value, low, high);
  state.SkipWithError(msg);
  return false;
}

void run_method(benchmark::State &state, Model &model, Option &option, PricingMethod &met,
                const char *result, double low, double high) {
  InitErrorMsg();
  model.init = 0;
  model.Init(&model);
  option.init = 0;
  option.Init(&option, &model);
  met.init = 0;
  met.Init(&met, &option);
  int status = 0;
  for (auto _ : state) status = met.Compute(option.OptionParams, model.ModelParams, &met);
  check(state, status, res_value<double>(met, result), low, high);
  free_quorvel_method(&met);
  free_quorvel_model(&model);
}

void BM_JainOosterlee1ND_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketAmer_nd, BSND_STDND_MC_JainOosterlee1ND,
             "Path Estimator", 2.85, 3.0);
}
void BM_JainOosterlee1NDCVA_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_DEFAULT_model, STDNDr_CVA_PutBasketAmer_nd,
             BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA, "CVA Path Estimator", 0.03, 0.07);
}
void BM_Davure_dual_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketAmer_nd, BSND_STDND_MC_Davure_dual, "Price", 2.85,
             3.6);
}
void BM_LongstaffSchwartz_chaos_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketAmer_nd, BSND_STDND_MC_LongstaffSchwartz_chaos,
             "Price", 2.8, 3.0);
}
void BM_Greedy_PutBasketEuro(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketEuro_nd, BSND_STDND_FD_GreedySvd, "Price", 2.40,
             2.56);
}
void BM_MultiSpread_CallMultiSpreadEuro(benchmark::State &state) {
  run_method(state, BSND_model, STDND_CallMultiSpreadEuro_nd, BSND_STDND_AP_MultiSpread, "Price",
             0.0, 0.01);
}
void BM_CarmonaDurrleman_PutBasketEuro(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketEuro_nd, BSND_STDND_AP_CarmonaDurrleman,
             "Lower Price", 2.40, 2.56);
}
void BM_JourdainDavure_CallBasketEuro(benchmark::State &state) {
  run_method(state, BSND_model, STDND_CallBasketEuro_nd, BSND_STDND_MC_Jourdain_Davure, "Price",
             7.0, 7.6);
}

void BM_JainOosterleeND_CallMaximumAmer(benchmark::State &state) {
  run_method(state, BSND_model, STDND_CallMaximumAmer_nd, BSND_STDND_MC_JainOosterleeND, "Price",
             21.9, 22.9);
}
void BM_BSDE_Labart_CallBasketEuro(benchmark::State &state) {
  run_method(state, BSND_model, STDND_CallBasketEuro_nd, BSND_STDND_MC_BSDE_Labart, "Price", 7.0,
             7.9);
}
void BM_MalliavinAmer_PutBasketAmer(benchmark::State &state) {
  run_method(state, BSND_model, STDND_PutBasketAmer_nd, BSND_STDND_MC_MalliavinAmer, "Price", 2.3,
             3.1);
}

BENCHMARK(BM_JainOosterlee1ND_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JainOosterlee1NDCVA_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Davure_dual_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LongstaffSchwartz_chaos_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Greedy_PutBasketEuro)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MultiSpread_CallMultiSpreadEuro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarmonaDurrleman_PutBasketEuro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JourdainDavure_CallBasketEuro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JainOosterleeND_CallMaximumAmer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BSDE_Labart_CallBasketEuro)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MalliavinAmer_PutBasketAmer)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
