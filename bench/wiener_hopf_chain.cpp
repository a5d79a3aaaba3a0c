// Regime-switching and variance-chain Wiener-Hopf pricers, each on inputs
// whose price is known independently: two identical lognormal regimes
// (volatility 0.2, interest ln 1.1) that switch at rates 0.5 and 1.2, so
// that each regime prices as the lognormal model (down-and-out call with
// barrier 90 on spacing 0.005, 100 base steps; American put on spacing 0.005,
// 400 steps); and the variance chain with the Heston methods' defaults
// (scale 2, spacing 0.01, 400 base steps, 20 states) for a volatility of
// variance of 1e-4, no correlation and the long-run variance equal to the
// current 0.04, whose middle state prices as the lognormal model (the same
// down-and-out call; the American put at scale 2 and spacing 0.01). Last,
// the Heston knock-out method at the defaults of its model, option
// (down-and-out call) and sizes, against the Heston barrier equation of
// tools/references/hes1d_barrier_pde.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/wiener_hopf/heston_chain.h"
#include "common/math/wiener_hopf/regime_switching.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"
#include "mod/HES1D/hes1d.h"
#include "opt/LIM/LIM.h"
#include "tests/catalogue_lookup.h"

namespace {

const double r = std::log(1.1), sigma = 0.2, mu = r - sigma * sigma / 2;

// The Heston down-and-out call at the defaults (spot 100, strike 100,
// barrier 90, rebate 10, one year): the barrier equation refined to
// 801 x 81 nodes.
constexpr double HESTON_DOWN_OUT_CALL = 9.9857;

// Continuously monitored down-and-out call, strike 100, barrier 90, spot
// 100, one year (closed form of the lognormal model, evaluated with mpmath
// at 20 digits by tools/references/wiener_hopf_reference.py).
constexpr double DOWN_OUT_CALL = 10.977657304403334;

// The regime inputs are changed by the pricers: a fresh set per pricing.
struct RegimeInputs {
  std::vector<KovaVect *> v;
  KovaMat *G;
  RegimeInputs(double omega) {
    const double killing = r - mu * omega - sigma * sigma * omega * omega / 2;
    const double values[] = {mu, killing, -10.0, 10.0, sigma, sigma, 0.0, 0.0, r, 0.0, 100.0, 0.0};
    for (double x : values) v.push_back(kova_vect_create_from_scalar(2, x));
    const double Q[] = {0.0, 0.5, 1.2, 0.0};
    G = kova_mat_create_from_ptr(2, 2, Q);
  }
  // Both pricers on two Kou regimes at spot 100, damping 2, one year, space
  // step 0.005, scale 2; a down barrier at 90 for the barrier pricer.
  WhRegimeInputs inputs(WhPayoff payoff, long steps) const {
    return {.exponent = WhExponent::Kou,
            .payoff = payoff,
            .side = WhBarrierSide::Down,
            .regimes = 2,
            .drift = v[0],
            .killing = v[1],
            .lambda_minus = v[2],
            .lambda_plus = v[3],
            .nu_plus = v[4],
            .nu_minus = v[5],
            .c_plus = v[6],
            .c_minus = v[7],
            .interest = v[8],
            .dividend = v[9],
            .strike = v[10],
            .rebate = v[11],
            .generator = G,
            .steps = steps,
            .omega = 2.0,
            .spot = 100.0,
            .maturity = 1.0,
            .h = 0.005,
            .scale = 2.0,
            .tolerance = 1e-7,
            .barrier = 90.0};
  }
  ~RegimeInputs() {
    for (KovaVect *&x : v) kova_vect_free(&x);
    kova_mat_free(&G);
  }
};

// The variance chain of the Heston methods for sigma_v 1e-4, rho 0,
// theta = V0 = 0.04, kappa 2, 20 states, volatility range 1.
struct ChainInputs {
  int n = 20, m = 0;
  KovaVect *drift, *killing, *variance, *jd, *ju;
  KovaMat *Q;
  explicit ChainInputs(double omega) {
    const double V0 = 0.04, kappa = 2.0, sv = 1e-4, s0 = std::sqrt(V0), low = 0.125 * s0;
    const double g = std::pow(6 * s0 / low, 1.0 / (n - 1));
    m = static_cast<int>(std::ceil(std::log(s0 / low) / std::log(g)));
    std::vector<double> s(n), q(n * n, 0.0), b(n), k(n), w(n), zero(n, 0.0);
    for (int l = 0; l < n; ++l) s[l] = s0 * std::pow(g, l + 1 - m);
    const double a = sv * sv / 4, thp = V0 - sv * sv / (4 * kappa);
    auto vdrift = [&](double x) { return kappa / 2 * (thp - x * x) / x; };
    for (int l = 1; l < n - 1; ++l) {
      const double hm = s[l] - s[l - 1], hp = s[l + 1] - s[l], u = vdrift(s[l]);
      // Upward drift below theta', downward above; the rate that would turn
      // negative takes the diffusion alone.
      if (u > 0) {
        q[l * n + l - 1] = a / ((hm + hp) * hm);
        q[l * n + l + 1] = (a + u * hm) / ((hm + hp) * hp);
        if (a - u * hp >= 0)
          q[l * n + l - 1] = (a - u * hp) / ((hm + hp) * hm);
        else
          q[l * n + l + 1] = (u + a / (hm + hp)) / hp;
      } else {
        q[l * n + l - 1] = (a - u * hp) / ((hm + hp) * hm);
        q[l * n + l + 1] = a / ((hm + hp) * hp);
        if (a + u * hm >= 0)
          q[l * n + l + 1] = (a + u * hm) / ((hm + hp) * hp);
        else
          q[l * n + l - 1] = (a / (hm + hp) - u) / hm;
      }
    }
    const double h0 = s[1] - s[0], hl = s[n - 1] - s[n - 2];
    q[1] = (std::max(vdrift(s[0]), 0.0) + a / h0) / h0;
    q[(n - 1) * n + n - 2] = (std::max(-vdrift(s[n - 1]), 0.0) + a / hl) / hl;
    for (int l = 0; l < n; ++l) {
      const double bl = r - 0.5 * s[l] * s[l];
      w[l] = s[l] * s[l];
      k[l] = r - omega * bl - omega * omega * w[l] / 2;
      b[l] = bl + omega * w[l];
    }
    drift = kova_vect_create_from_ptr(n, b.data());
    killing = kova_vect_create_from_ptr(n, k.data());
    variance = kova_vect_create_from_ptr(n, w.data());
    jd = kova_vect_create_from_ptr(n, zero.data());
    ju = kova_vect_create_from_ptr(n, zero.data());
    Q = kova_mat_create_from_ptr(n, n, q.data());
  }
  // Both pricers at spot 100, strike 100, damping 2, one year, space step
  // 0.01, scale 2 and 400 steps; barrier 0 for the American pricer.
  WhVarianceChainInputs inputs(WhPayoff payoff, double barrier) const {
    return {.states = n,
            .drift = drift,
            .killing = killing,
            .variance = variance,
            .jump_down = jd,
            .jump_up = ju,
            .generator = Q,
            .payoff = payoff,
            .side = WhBarrierSide::Down,
            .steps = 400,
            .omega = 2.0,
            .spot = 100.0,
            .interest = r,
            .maturity = 1.0,
            .h = 0.01,
            .scale = 2.0,
            .strike = 100.0,
            .barrier = barrier};
  }
  ~ChainInputs() {
    for (KovaVect **x : {&drift, &killing, &variance, &jd, &ju}) kova_vect_free(x);
    kova_mat_free(&Q);
  }
};

}  // namespace

static void BM_RegimeSwitchingDownOutCall(benchmark::State &state) {
  KovaVect *price = kova_vect_create(3), *delta = kova_vect_create(3);
  int status = 0;
  for (auto _ : state) {
    RegimeInputs in(2.0);
    status = fastwienerhopf_rs(in.inputs(WhPayoff::Call, 100), price, delta);
    benchmark::ClobberMemory();
  }
  if (bench_check_price(state, status, price->array[0], DOWN_OUT_CALL, 2e-3))
    bench_check_price(state, status, price->array[1], DOWN_OUT_CALL, 2e-3);
  kova_vect_free(&price);
  kova_vect_free(&delta);
}
BENCHMARK(BM_RegimeSwitchingDownOutCall)->Unit(benchmark::kMillisecond);

static void BM_RegimeSwitchingAmericanPut(benchmark::State &state) {
  KovaVect *price = kova_vect_create(3), *delta = kova_vect_create(3);
  int status = 0;
  for (auto _ : state) {
    RegimeInputs in(2.0);
    status = fastwienerhopfamerican_rs(in.inputs(WhPayoff::Put, 400), price, delta);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, price->array[1], BENCH_PUT_AMER, 5e-3);
  kova_vect_free(&price);
  kova_vect_free(&delta);
}
BENCHMARK(BM_RegimeSwitchingAmericanPut)->Unit(benchmark::kMillisecond);

static void BM_HestonChainDownOutCall(benchmark::State &state) {
  KovaVect *price = kova_vect_create(21), *delta = kova_vect_create(21);
  int status = 0, m = 0;
  for (auto _ : state) {
    ChainInputs in(2.0);
    m = in.m;
    status = fastwienerhopf_hs(in.inputs(WhPayoff::Call, 90.0), price, delta);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, price->array[m - 1], DOWN_OUT_CALL, 1e-2);
  kova_vect_free(&price);
  kova_vect_free(&delta);
}
BENCHMARK(BM_HestonChainDownOutCall)->Unit(benchmark::kMillisecond);

static void BM_HestonChainAmericanPut(benchmark::State &state) {
  KovaVect *price = kova_vect_create(21), *delta = kova_vect_create(21);
  int status = 0, m = 0;
  for (auto _ : state) {
    ChainInputs in(2.0);
    m = in.m;
    status = fastwienerhopfamer_hs(in.inputs(WhPayoff::Put, 0.0), price, delta);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, price->array[m - 1], BENCH_PUT_AMER, 5e-3);
  kova_vect_free(&price);
  kova_vect_free(&delta);
}
BENCHMARK(BM_HestonChainAmericanPut)->Unit(benchmark::kMillisecond);

static void BM_HestonBarrierDefaults(benchmark::State &state) {
  bench_default_records(HES1D_model, LIM_CallDownOutEuro, HES1D_LIM_AP_fastwhbar_hes);
  const int status =
      bench_compute(state, HES1D_model, LIM_CallDownOutEuro, HES1D_LIM_AP_fastwhbar_hes);
  bench_check_price(state, status, res_value<double>(HES1D_LIM_AP_fastwhbar_hes, "Price"),
                    HESTON_DOWN_OUT_CALL, 0.01 * HESTON_DOWN_OUT_CALL);
}
BENCHMARK(BM_HestonBarrierDefaults)->Unit(benchmark::kMillisecond);
