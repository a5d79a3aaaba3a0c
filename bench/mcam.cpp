// Hot paths of the regression and dual Bermudan framework on a 1-asset
// Bermudan put (spot = strike = 100, 20 % volatility, 5 % rate, one year, 10
// exercise dates): the backward induction with the chaos and polynomial
// regressions, and one estimate of the dual cost with an order-2 chaos
// martingale. Each checks its last price once, after the loop, against the
// binomial Bermudan value 6.0334 (4000-step Cox-Ross-Rubinstein tree).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/math/mcam/mcam_optim.h"
#include "common/math/mcam/mcam_regression.h"

namespace {

constexpr double kBermudanPut = 6.0334;

Param store() {
  Param P;
  P.insert("model type", T_STRING, std::string("bs"));
  P.insert("model size", T_INT, 1);
  P.insert("spot", T_VECTOR, std::vector<double>{100.0});
  P.insert("maturity", T_DOUBLE, 1.0);
  P.insert("volatility", T_VECTOR, std::vector<double>{0.2});
  P.insert("interest rate", T_DOUBLE, 0.05);
  P.insert("dividend rate", T_VECTOR, std::vector<double>{0.0});
  P.insert("correlation", T_DOUBLE, 0.0);
  P.insert("option type", T_STRING, std::string("worstof"));
  P.insert("payoff coefficients", T_VECTOR, std::vector<double>{1.0});
  P.insert("strike", T_DOUBLE, 100.0);
  P.insert("sub ticks", T_INT, 1);
  P.insert("dates", T_INT, 10);
  P.insert("degree for chaos regression", T_INT, 3);
  P.insert("degree for polynomial regression", T_INT, 3);
  P.insert("martingale type", T_STRING, std::string("chaos"));
  P.insert("chaos order", T_INT, 2);
  return P;
}

bool check(benchmark::State &state, int status, double price, double se, double low, double high) {
  if (status == 0 && std::isfinite(price) && price >= low - 4 * se && price <= high + 4 * se)
    return true;
  char msg[200];
  std::snprintf(msg, sizeof msg, "wrong computation: status %d, price %.6g +- %.3g", status, price,
                se);
  state.SkipWithError(msg);
  return false;
}

void BM_BackwardInduction(benchmark::State &state, const char *regression) {
  Param P = store();
  P.insert("MC iterations", T_INT, static_cast<int>(state.range(0)));
  std::unique_ptr<mcam::Model> model(mcam::instantiate_model(P));
  std::unique_ptr<mcam::Option> option(mcam::instantiate_option(P));
  mcam::KovaRng_Workspace rng;
  mcam::MonteCarlo mc(model.get(), option.get(), nullptr, P, regression);
  double price = 0, variance = 0;
  int status = -1;
  for (auto _ : state) status = mc.backward_price_dpp(price, variance, nullptr, rng);
  // A lower price: at most the value, about 1 % below it.
  if (check(state, status, price, std::sqrt(variance), 0.98 * kBermudanPut, kBermudanPut))
    state.counters["price"] = price;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_BackwardInduction, chaos, "chaos")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BackwardInduction, pol, "pol")->Arg(20000)->Unit(benchmark::kMillisecond);

// The dual cost of theta = 0 (the mean pathwise maximum), which bounds the
// value from above.
void BM_DualCostEstimate(benchmark::State &state) {
  Param P = store();
  P.insert("MC iterations", T_INT, static_cast<int>(state.range(0)));
  std::unique_ptr<mcam::Model> model(mcam::instantiate_model(P));
  std::unique_ptr<mcam::Option> option(mcam::instantiate_option(P));
  std::unique_ptr<mcam::Martingale> m(mcam::instantiate_martingale(model.get(), P, false));
  std::unique_ptr<mcam::Optim> optim(
      mcam::instantiate_optim(model.get(), option.get(), m.get(), P));
  KovaVect *theta = kova_vect_create_from_zero(m->freedom);
  mcam::KovaRng_Workspace rng;
  double norm = 0, mean = 0, variance = 0;
  for (auto _ : state) optim->EGradCost(rng, theta, norm, mean, variance, true);
  if (check(state, 0, mean, std::sqrt(variance), kBermudanPut, 100.0))
    state.counters["price"] = mean;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  kova_vect_free(&theta);
}
BENCHMARK(BM_DualCostEstimate)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
