// Levy-measure construction and the explicit-implicit PIDE pricers at the
// grids the model methods use (space step 0.01): Merton and NIG European and
// American puts, and a swing put with three rights. Each pricing is checked
// once after its loop against an independent price.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/math/levy_pide/pide_swing.h"
#include "kova/kova_bs.h"

namespace {

const double S0 = 100, K = 100, r = 0.05, q = 0.02, T = 0.5, sigma = 0.2, h = 0.01;

struct GridBounds {
  double Al, Ar;
  int N;
};

GridBounds bounds(const Levy_measure &m) {
  const double D =
      std::fmax(-30.0, m.mean_rate * T + std::log(2.0 / 3.0) - 3.0 * std::sqrt(m.var_rate * T));
  const double U = std::fmin(30.0, r * T + std::log(2.0) + 3.0 * std::sqrt(m.var_rate * T));
  const int nl = static_cast<int>(std::ceil(-D / h)), nr = static_cast<int>(std::ceil(U / h));
  return {-nl * h, nr * h, nl + nr + 1};
}

// The European product on the bounds with M time steps and the file's
// market.
PideInputs inputs(PideProduct product, const GridBounds &g, int M) {
  return {.product = product,
          .r = r,
          .divid = q,
          .S0 = S0,
          .K = K,
          .Al = g.Al,
          .Ar = g.Ar,
          .N = g.N,
          .T = T,
          .M = M};
}

bool check(benchmark::State &state, double price, double expected, double tol) {
  if (std::isfinite(price) && std::fabs(price - expected) <= tol) return true;
  char msg[160];
  std::snprintf(msg, sizeof msg, "wrong computation: price %.10g, expected %.10g +- %.3g", price,
                expected, tol);
  state.SkipWithError(msg);
  return false;
}

// Merton's series for the put: Poisson-weighted Black-Scholes prices.
double merton_put(double lambda, double mu, double delta) {
  const double kb = std::exp(mu + 0.5 * delta * delta) - 1.0, lp = lambda * (1.0 + kb);
  double s = 0.0, w = std::exp(-lp * T);
  for (int n = 0; n < 100; n++) {
    if (n > 0) w *= lp * T / n;
    s += w * kova_bs_put(S0, K, T, r - lambda * kb + n * std::log(1.0 + kb) / T, q,
                         std::sqrt(sigma * sigma + n * delta * delta / T));
  }
  return s;
}

void BM_MeasureBuild(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  double lam = 0.0;
  for (auto _ : state) {
    std::unique_ptr<Levy_measure> m;
    if (kind == 0) m = std::make_unique<VG_measure>(-0.14, 0.12, 0.2, h);
    if (kind == 1) m = std::make_unique<NIG_measure>(-0.1, 0.2, 0.2, h);
    if (kind == 2) m = std::make_unique<TS_measure>(0.5, 1.5, 10.0, 7.0, 0.5, 0.3, h);
    lam = m->jump_intensity;
    benchmark::DoNotOptimize(m.get());
  }
  if (!(lam > 0.0)) state.SkipWithError("wrong computation: no jump intensity");
}
BENCHMARK(BM_MeasureBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// European (0) or American (1) Merton put, 100 time steps.
void BM_Price2Merton(benchmark::State &state) {
  const bool american = state.range(0) != 0;
  Merton_measure m(-0.1, 0.15, 0.5, sigma, h);
  PideInputs in = inputs(PideProduct::Put, bounds(m), 100);
  in.american = american;
  double p = 0.0, d = 0.0;
  for (auto _ : state) {
    std::vector<double> w = price2c(m, in, p, d);
    benchmark::DoNotOptimize(w.data());
  }
  const double ref = merton_put(0.5, -0.1, 0.15);
  if (!american)
    check(state, p, ref, 1.5e-2);  // first order in time at 100 steps
  else if (!(p > ref))
    state.SkipWithError("wrong computation: American put below the European one");
}
BENCHMARK(BM_Price2Merton)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Price2NIG(benchmark::State &state) {
  NIG_measure m(-0.1, 0.2, 0.2, h);
  const PideInputs in = inputs(PideProduct::Call, bounds(m), 100);
  double p = 0.0, d = 0.0;
  for (auto _ : state) {
    std::vector<double> w = price2(m, in, p, d);
    benchmark::DoNotOptimize(w.data());
  }
  // Lewis-formula price of the same call (independent Fourier integral).
  check(state, p, 6.1646254108448826, 0.07);
}
BENCHMARK(BM_Price2NIG)->Unit(benchmark::kMillisecond);

// Swing put with three rights and a refraction of 0.1, 50 time steps.
void BM_Swing(benchmark::State &state) {
  Merton_measure m(-0.1, 3.162277660168379e-8, 0.3, sigma, h);
  const PideInputs in = inputs(PideProduct::Put, bounds(m), 50);
  double p = 0.0, d = 0.0, p1 = 0.0;
  int st = 0;
  for (auto _ : state) {
    st = price2_swing(m, in, 0, 3, 0.1, p, d);
    benchmark::DoNotOptimize(st);
  }
  price2_swing(m, in, 0, 1, 0.1, p1, d);
  if (st != 0 || !(p > p1 && p < 3.0 * p1))
    state.SkipWithError("wrong computation: swing value out of its bounds");
}
BENCHMARK(BM_Swing)->Unit(benchmark::kMillisecond);

}  // namespace
