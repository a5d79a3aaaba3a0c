// CDO library: the table of conditional default probabilities of a
// 100-name portfolio on a quarterly grid refined by 4 (Gaussian and NIG
// copulas), the construction of the NIG and double-t copulas, Monte Carlo
// scenarios of default times, and the expected tranche losses with both
// legs. Each result is checked once after the loop: the factor quadrature of
// a conditional probability gives back the unconditional one, the Monte
// Carlo default frequency lies within 4 standard errors of it, and the
// double-t table reaches 1 within its truncation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_check.h"
#include "common/math/cdo/cdo.h"
#include "common/math/cdo/copula.h"
#include "common/math/cdo/nig_copula.h"
#include "kova/kova_rand.h"

namespace {

constexpr int kNames = 100;
constexpr double kT = 5.0, kLambda = 0.01, kR = 0.4;

// 100 names of intensity 0.01 on [0, 5], quarterly dates, the catalogue's
// default tranches.
CDO *portfolio() {
  const double x[] = {0.0, kT}, lam[] = {kLambda, kLambda};
  company **cs = new company *[kNames];
  for (int i = 0; i < kNames; ++i) cs[i] = init_company_cov_cst(1, x, lam, 1.0 / kNames, kR);
  std::vector<double> dates(20);
  for (int k = 0; k < 20; ++k) dates[k] = 0.25 * (k + 1);
  const double K[] = {0.0, 0.03, 0.06, 0.1, 1.0};
  return init_CDO(kNames, cs, 20, dates.data(), 5, K);
}

// Quadrature of the last name's conditional probabilities at the last date.
double last_unconditional(const copula *c, const cond_prob *cp) {
  const double *p = cp->p[cp->n_companies - 1][cp->n_dates - 1];
  double s = 0.0;
  for (int i = 0; i < c->size; ++i) s += c->weights[i] * p[i];
  return s;
}

void cond_prob_bench(benchmark::State &state, copula *c, double tol) {
  CDO *cdo = portfolio();
  loss_grid *t = init_fine_grid(cdo->dates, 4);
  double q = 0.0;
  int status = 0;
  for (auto _ : state) {
    cond_prob *cp = init_cond_prob(cdo, c, t);
    status = cp == nullptr;
    if (cp != nullptr) q = last_unconditional(c, cp);
    free_cond_prob(cp);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, status, q, 1 - std::exp(-kLambda * kT), tol);
  free_grid(t);
  free_cdo(&cdo);
  free_copula(&c);
}

void BM_CondProbGaussian(benchmark::State &state) {
  cond_prob_bench(state, init_gaussian_copula(0.3), 1e-10);
}
BENCHMARK(BM_CondProbGaussian)->Unit(benchmark::kMillisecond);

void BM_CondProbNig(benchmark::State &state) {
  cond_prob_bench(state, init_nig_copula(0.06, 1.2558, 0.2231), 1e-6);
}
BENCHMARK(BM_CondProbNig)->Unit(benchmark::kMillisecond);

void BM_NigCopulaBuild(benchmark::State &state) {
  double F = 0.0;
  for (auto _ : state) {
    copula *c = init_nig_copula(0.06, 1.2558, 0.2231);
    F = nig_cdf(0.0, static_cast<nig_copula_params *>(c->parameters)->law_X);
    free_copula(&c);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, 0, F, 0.50170529202220645, 1e-9);  // high-precision value
}
BENCHMARK(BM_NigCopulaBuild)->Unit(benchmark::kMillisecond);

void BM_DoubleTCopulaBuild(benchmark::State &state) {
  double F = 0.0;
  for (auto _ : state) {
    copula *c = init_double_t_copula(0.3, 5.0, 7.0);
    F = static_cast<double_t_copula_params *>(c->parameters)->F[DOUBLE_T_TABLE_SIZE - 1];
    free_copula(&c);
    benchmark::ClobberMemory();
  }
  bench_check_price(state, 0, F, 1.0, 5e-3);
}
BENCHMARK(BM_DoubleTCopulaBuild)->Unit(benchmark::kMillisecond);

// 1000 scenarios of the 100 default times under the Gaussian and NIG
// copulas.
void mc_bench(benchmark::State &state, copula *c) {
  CDO *cdo = portfolio();
  const int scenarios = 1000;
  long defaults = 0;
  for (auto _ : state) {
    kova_rand_init(0, 1, 1);
    defaults = 0;
    for (int s = 0; s < scenarios; ++s) {
      c->generate(c);
      for (int i = 0; i < kNames; ++i) {
        double tau;
        defaults += c->compute_dt(c, cdo->companies[i]->int_intensity, &tau) == 1;
      }
    }
    benchmark::ClobberMemory();
  }
  const double n = static_cast<double>(scenarios) * kNames;
  const double p = 1 - std::exp(-kLambda * kT);
  // Correlated names: the standard error of the frequency is at most that of
  // the scenario count alone.
  bench_check_price(state, 0, defaults / n, p, 4 * std::sqrt(p * (1 - p) / scenarios));
  free_cdo(&cdo);
  free_copula(&c);
}

void BM_MonteCarloGaussian(benchmark::State &state) { mc_bench(state, init_gaussian_copula(0.3)); }
BENCHMARK(BM_MonteCarloGaussian)->Unit(benchmark::kMillisecond);

void BM_MonteCarloNig(benchmark::State &state) {
  mc_bench(state, init_nig_copula(0.3, 1.2558, 0.2231));
}
BENCHMARK(BM_MonteCarloNig)->Unit(benchmark::kMillisecond);

// Expected tranche losses of a 101-level loss grid on the refined grid and
// both legs.
void BM_TrancheLegs(benchmark::State &state) {
  CDO *cdo = portfolio();
  loss_grid *t = init_fine_grid(cdo->dates, 4);
  loss_grid *L = init_hom_grid(0.0, 1 - kR, (1 - kR) / 100);
  std::vector<std::vector<double>> dist(t->size, std::vector<double>(L->size, 0.0));
  for (int j = 0; j < t->size; ++j) {
    // A binomial-like spread of the mass that grows with time.
    double s = 0.0;
    for (int l = 0; l < L->size; ++l) s += dist[j][l] = std::exp(-l / (1.0 + t->data[j]));
    for (int l = 0; l < L->size; ++l) dist[j][l] /= s;
  }
  std::vector<const double *> rows;
  for (auto &r : dist) rows.push_back(r.data());
  const double cx[] = {0.0, kT}, cy[] = {0.0, 0.04 * kT};
  step_fun *R = init_cont_linear_sf(1, cx, cy);
  double spread = 0.0;
  for (auto _ : state) {
    loss_grid **EL = mean_losses(cdo, t, L, rows.data());
    double *P = payment_leg(cdo, R, t, EL);
    double *D = default_leg(cdo, R, t, EL);
    spread = D[0] / P[0];
    delete[] P;
    delete[] D;
    free_mean_losses(cdo, EL);
    benchmark::ClobberMemory();
  }
  // The first tranche's spread from the value this kit gave when the
  // benchmark was written (a regression check).
  bench_check_price(state, 0, spread, 0.2219232452, 1e-9);
  free_step_fun(&R);
  free_grid(L);
  free_grid(t);
  free_cdo(&cdo);
}
BENCHMARK(BM_TrancheLegs)->Unit(benchmark::kMicrosecond);

}  // namespace
