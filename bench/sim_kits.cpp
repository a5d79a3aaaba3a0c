// Hot paths of the simulation kits: the d-dimensional Black-Scholes path
// builder and the Alfonsi steps of the Heston model.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/math/mc_paths/bs_path.h"
#include "common/math/stochastic_vol/alfonsi_scheme.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"

namespace {

// One path of d assets over N steps (Gaussians drawn once outside the loop).
void BM_BsPath(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0)), N = static_cast<int>(state.range(1));
  KovaVect *spot = kova_vect_create_from_scalar(d, 100.0);
  KovaVect *sigma = kova_vect_create_from_scalar(d, 0.2);
  KovaVect *divid = kova_vect_create_from_zero(d);
  KovaMat *L = kova_mat_create_from_zero(d, d);
  for (int i = 0; i < d; i++) kova_mat_set(L, i, 0, i == 0 ? 1.0 : 0.5);
  for (int i = 1; i < d; i++) kova_mat_set(L, i, i, std::sqrt(0.75));
  BsPathModel model{spot, L, sigma, 0.03, divid, d, N};
  kova_rand_init(6, 1, 0);
  KovaMat *G = kova_mat_create(N, d);
  for (int k = 0; k < N * d; k++) G->array[k] = kova_rand_normal(6);
  KovaVect *theta = kova_vect_create_from_scalar(d, 0.1);
  KovaMat *path = kova_mat_new();
  for (auto _ : state) {
    quorvel_bs_path(path, &model, G, theta, 1.0);
    benchmark::DoNotOptimize(path->array);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(N) * d);
  kova_mat_free(&path);
  kova_vect_free(&theta);
  kova_mat_free(&G);
  kova_mat_free(&L);
  kova_vect_free(&spot);
  kova_vect_free(&sigma);
  kova_vect_free(&divid);
}
BENCHMARK(BM_BsPath)->Args({1, 1})->Args({5, 1})->Args({10, 250})->Args({40, 52});

// One step of fct_Heston with its draws (Y, G, order, and the variance
// law), second and third order (1, 2), Feller condition holding (sigma 0.3)
// and failing (sigma 1, where the two-point laws are taken near zero).
void BM_AlfonsiStep(benchmark::State &state) {
  const AlfonsiOrder type = static_cast<AlfonsiOrder>(state.range(0));
  const double sigma = state.range(1) / 10.0;
  const double kappa = 2.0, theta = 0.04, a = kappa * theta, h = 1.0 / 250;
  const AlfonsiStep step{.gen = 6,
                         .order = type,
                         .a = a,
                         .kappa = kappa,
                         .sigma = sigma,
                         .mu = 0.02,
                         .rho = -0.7,
                         .thr = alfonsi_threshold(kappa, a, sigma, h, type)};
  kova_rand_init(6, 1, 0);
  double V = 0.04, IV = 0, S = 100, IS = 0;
  const double sh = std::sqrt(h);
  for (auto _ : state) {
    const double Y = type == AlfonsiOrder::Second ? DiscLawMatch5(6) : DiscLawMatch7(6);
    const double z = kova_rand_normal(6) * sh;
    fct_Heston(&V, &IV, &S, &IS, step, h, Y * sh, z);
    benchmark::DoNotOptimize(V);
    if (S > 1e6 || S < 1e-6) S = 100;  // keep the spot in range over long runs
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlfonsiStep)->Args({1, 3})->Args({2, 3})->Args({1, 10})->Args({2, 10});

// Whole generator: 10000 paths, 12 dates, 20 steps per date.
void BM_HestonSimulation(benchmark::State &state) {
  const AlfonsiPaths paths{.S0 = 100,
                           .T = 1.0,
                           .r = 0.03,
                           .V0 = 0.04,
                           .kappa = 2.0,
                           .theta = 0.04,
                           .sigma = 0.5,
                           .rho = -0.7,
                           .N = 10000,
                           .M = 13,
                           .L = 20,
                           .gen = 6,
                           .order = static_cast<AlfonsiOrder>(state.range(0))};
  KovaMat *S = kova_mat_new(), *V = kova_mat_new(), *A = kova_mat_new();
  for (auto _ : state) {
    kova_rand_init(6, 1, 0);
    HestonSimulation_Alfonsi(paths, {.S = S, .V = V, .A = A});
    benchmark::DoNotOptimize(S->array);
  }
  state.SetItemsProcessed(state.iterations() * 10000L * 12 * 20);
  kova_mat_free(&S);
  kova_mat_free(&V);
  kova_mat_free(&A);
}
BENCHMARK(BM_HestonSimulation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
