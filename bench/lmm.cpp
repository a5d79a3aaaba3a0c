// LIBOR market model simulation: a 2-year into 3-year payer swaption on a
// half-yearly tenor (10 rates) by 10000 Glasserman-Zhao paths with 2
// sub-steps per period, under the spot and the terminal measure, with one and
// two factors; and the full paths over every period (every state kept, draws
// at the period ends) as the Bermudan methods simulate them. Each price is
// checked once after the loop against Rebonato's approximation (Black's
// formula for one flat factor).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_check.h"
#include "common/math/lmm/libor_simulation.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"

namespace {

constexpr int kGen = KOVA_RNG_MERSENNE, kPaths = 10000, kSteps = 2, kRates = 10;
constexpr double kDelta = 0.5, kL0 = 0.05, kSigma = 0.2, kTo = 2.0, kTs = 5.0, kK = 0.05;

struct Setup {
  Libor *L = nullptr, *work = nullptr;
  Volatility *V = nullptr;
  Swaption *S = nullptr;
  NumFunc_1 put{};
  KovaMat *paths = kova_mat_new();
  KovaMat *draws = kova_mat_new();
  explicit Setup(int nf) {
    mallocLibor(&L, kRates, kDelta, kL0);
    mallocLibor(&work, kRates, kDelta, kL0);
    mallocVolatility(&V, nf, kSigma);
    mallocSwaption(&S, kTo, kTs, 0.0, kK, kDelta);
    put.Compute = Put;
    put.Par[PAYOFF_STRIKE].Vtype = QUORVEL_REALTYPE;
    put.Par[PAYOFF_STRIKE].Vvalue.V_DOUBLE = kK;
  }
  ~Setup() {
    freeLibor(&L);
    freeLibor(&work);
    freeVolatility(&V);
    freeSwaption(&S);
    kova_mat_free(&paths);
    kova_mat_free(&draws);
  }
  // Price and standard error of the swaption from the final states.
  int price(int spot, double *value, double *se) {
    kova_rand_init(kGen, V->nfactors, kPaths);
    const int m = static_cast<int>(kTo / kDelta);
    const int status = Sim_Libor_Glasserman(
        0, m, L, V,
        {.gen = kGen, .npaths = kPaths, .nsteps = kSteps, .save_all = 0, .draw_mode = 0}, paths,
        nullptr, spot);
    double sum = 0.0, sum2 = 0.0;
    for (int p = 0; p < kPaths; p++) {
      for (int k = 0; k < kRates; k++) work->rate->array[k] = kova_mat_get(paths, p, k);
      const double x = Swaption_Payoff_Discounted(work, S, &put, spot);
      sum += x;
      sum2 += x * x;
    }
    const double num0 = Numeraire(0, L, spot), mean = sum / kPaths;
    *value = num0 * mean;
    *se = num0 * std::sqrt((sum2 / kPaths - mean * mean) / kPaths);
    return status == 1 ? 0 : 1;
  }
};

// Arguments: measure (1 spot, 0 terminal), factor count.
void BM_Sim_Libor_Glasserman(benchmark::State &state) {
  const int spot = static_cast<int>(state.range(0)), nf = static_cast<int>(state.range(1));
  Setup s(nf);
  int status = 0;
  double price = 0.0, se = 0.0;
  for (auto _ : state) {
    status = s.price(spot, &price, &se);
    benchmark::ClobberMemory();
  }
  const double ref = european_swaption_ap_rebonato(&s.put, s.L, s.V, s.S, 0.0);
  bench_check_price(state, status, price, ref, 3 * se + 0.02 * ref);
  state.counters["price"] = price;
  state.counters["stderr"] = se;
  state.counters["reference"] = ref;
}
BENCHMARK(BM_Sim_Libor_Glasserman)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond);

// Every period of every path kept, with the draws at the period ends.
void BM_Sim_Libor_Glasserman_FullPaths(benchmark::State &state) {
  const int spot = static_cast<int>(state.range(0));
  Setup s(1);
  int status = 0;
  for (auto _ : state) {
    kova_rand_init(kGen, 1, kPaths);
    status = Sim_Libor_Glasserman(
        0, kRates - 1, s.L, s.V,
        {.gen = kGen, .npaths = kPaths, .nsteps = kSteps, .save_all = 1, .draw_mode = 1}, s.paths,
        s.draws, spot);
    benchmark::ClobberMemory();
  }
  // The mean of the last rate of the final states under the terminal
  // measure is its initial value (it is a martingale there); the check only
  // asks for finite rates of the right layout under the spot measure.
  double mean = 0.0;
  const int m = kRates - 1;
  for (int p = 0; p < kPaths; p++) mean += kova_mat_get(s.paths, p * m + m, kRates - 1);
  mean /= kPaths;
  const int layout = s.paths->m == kPaths * m + 1 && s.draws->m == kPaths * m ? 0 : 1;
  bench_check_price(state, status == 1 ? layout : 1, mean, kL0, spot ? 0.01 : 0.001);
}
BENCHMARK(BM_Sim_Libor_Glasserman_FullPaths)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
