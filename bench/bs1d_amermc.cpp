#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_check.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"

namespace {

// "MC_LongstaffSchwartz" at its defaults (35000 paths, 600 dates, payoff
// basis of dimension 5), price and bumped price. The Bermudan price with 600
// dates lies a little below the American one.
void BM_LongstaffSchwartzDefault(benchmark::State &state) {
  BS1D_Init(&BS1D_model);
  STD_PutAmer.Init(&STD_PutAmer, &BS1D_model);
  PricingMethod &m = BS1D_STD_MC_LongstaffSchwartz;
  m.Init(&m, &STD_PutAmer);
  int status = 0;
  for (auto _ : state) {
    status = m.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &m);
  }
  const double price = res_value<double>(m, "Price");
  bench_check_price(state, status, price, BENCH_PUT_AMER, 0.1);
}
BENCHMARK(BM_LongstaffSchwartzDefault)->Unit(benchmark::kMillisecond);

// A plain least-squares Monte Carlo of the same size for comparison: full
// forward paths in memory, regression of in-the-money cash flows on the
// payoff, 1, x, x^2 through the 4x4 normal equations (Gaussian
// elimination), run twice as the method runs twice for its delta.
double plain_lsm(long N, int M, double S0, double K, double r, double sigma, double T,
                 std::mt19937_64 &rng) {
  std::normal_distribution<double> nd;
  const double dt = T / (M - 1), disc = std::exp(-r * dt);
  const double drift = (r - 0.5 * sigma * sigma) * dt, vol = sigma * std::sqrt(dt);
  std::vector<double> S(static_cast<size_t>(N) * M);
  for (long i = 0; i < N; i++) {
    double s = S0;
    S[i * M] = s;
    for (int n = 1; n < M; n++) S[i * M + n] = s = s * std::exp(drift + vol * nd(rng));
  }
  std::vector<double> cf(N);
  for (long i = 0; i < N; i++) cf[i] = disc * std::fmax(K - S[i * M + M - 1], 0.0);
  for (int n = M - 2; n >= 1; n--) {
    double A[4][5] = {};
    for (long i = 0; i < N; i++) {
      const double x = S[i * M + n], p = K - x;
      if (p <= 0.0) continue;
      const double phi[4] = {p, 1.0, x, x * x};
      for (int a = 0; a < 4; a++) {
        for (int b = 0; b < 4; b++) A[a][b] += phi[a] * phi[b];
        A[a][4] += phi[a] * cf[i];
      }
    }
    for (int c = 0; c < 4; c++)
      for (int rr = c + 1; rr < 4; rr++) {
        const double f = A[rr][c] / A[c][c];
        for (int k = c; k < 5; k++) A[rr][k] -= f * A[c][k];
      }
    double coef[4];
    for (int c = 3; c >= 0; c--) {
      double v = A[c][4];
      for (int k = c + 1; k < 4; k++) v -= A[c][k] * coef[k];
      coef[c] = v / A[c][c];
    }
    for (long i = 0; i < N; i++) {
      const double x = S[i * M + n], p = K - x;
      if (p > 0.0 && coef[0] * p + coef[1] + coef[2] * x + coef[3] * x * x < p) cf[i] = p;
      cf[i] *= disc;
    }
  }
  double sum = 0.0;
  for (long i = 0; i < N; i++) sum += cf[i];
  return std::fmax(K - S0, sum / N);
}

void BM_PlainLsmSameSize(benchmark::State &state) {
  std::mt19937_64 rng(1);
  const double r = std::log(1.1);
  double price = 0.0;
  for (auto _ : state) {
    const double p = plain_lsm(50000, 20, 100.0, 100.0, r, 0.2, 1.0, rng);
    const double bumped = plain_lsm(50000, 20, 101.0, 100.0, r, 0.2, 1.0, rng);
    benchmark::DoNotOptimize(bumped);
    price = p;
  }
  bench_check_price(state, 0, price, BENCH_PUT_AMER, 0.1);
}
BENCHMARK(BM_PlainLsmSameSize)->Unit(benchmark::kMillisecond);

}  // namespace
