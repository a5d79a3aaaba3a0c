// Importance sampling of the jump intensities of jump models, alone or with
// the Gaussian drift, by the sample-average Newton method.
//
// Poisson criterion over the new intensities mu, on S plain paths with jump
// counts N_k and payoffs p_k:
//   F(mu) = c·sum_i mu_i + log sum_k p_k² prod_i (lambda_i/mu_i)^N_ki,
// c = T in the Reduced mode (mu per unit time), 1 in the Full mode (mu per
// step). The joint criterion adds |theta|²/2 and the factor
// exp(-<theta, s_k>) of the Gaussian variables s_k.
//
// Newton steps keep mu positive: a component that the step would take below
// zero is halved instead. The joint Newton matrix is the Hessian of the joint
// criterion, the identity of |theta|²/2 included on the theta block: without
// it the step on theta is the inverse of the weighted covariance of s alone,
// and the theta iterates oscillate with a growing amplitude.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_engine.h"
#include "common/math/mc_framework/mc_newton.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_object.h"
#include "kova/kova_vector_ops.h"

namespace {

// Finds jump intensities, and optionally a Gaussian drift, that lower the variance of the weighted
// payoff, then prices with them. A Newton routine draws one fixed set of plain paths and keeps
// their payoffs and variables here; at each iteration the expectation routines reweight that set
// for the current parameters, and newton_matrix and a linear solve turn the sums into a step. The
// pricing routines reset the parameters, call the Newton routine, stop if it set status, and then
// draw new paths under the parameters found, undoing the change by weights.
struct JumpSampleSet {
  KovaVect *payoffs = nullptr;
  // Entry k of counts, of gauss and of payoffs must come from the same path. The set owns the
  // vectors pushed here and frees them on leaving the Newton routine; gauss stays empty when only
  // intensities are sought.
  std::vector<KovaVect *> counts;
  std::vector<KovaVect *> gauss;
  ~JumpSampleSet() {
    for (KovaVect *&v : counts) kova_vect_free(&v);
    for (KovaVect *&v : gauss) kova_vect_free(&v);
    kova_vect_free(&payoffs);
  }
};

// mu_i := mu_i - y_i, or mu_i/2 when that would be negative.
void positive_step(KovaVect *mu, const double *y) {
  // From mu = 0.4 a step of 0.1 gives 0.3, while a step of 1 would give -0.6 and gives 0.2
  // instead. The sign matters because mu is a divisor in the sums.
  for (int i = 0; i < mu->size; ++i) {
    const double next = mu->array[i] - y[i];
    mu->array[i] = next < 0 ? mu->array[i] / 2 : next;
  }
}

// mu := a copy of lambda.
void reset_intensities(KovaVect *mu, const KovaVect *lambda) {
  kova_vect_resize(mu, lambda->size);
  for (int i = 0; i < lambda->size; ++i) mu->array[i] = lambda->array[i];
}

// A = diag(e/E) + H/E - g·gᵀ/E² (+ the identity on the first `ident` entries).
void newton_matrix(KovaMat *A, const KovaMat *H, const KovaVect *g, const KovaVect *e, double E,
                   int ident) {
  // This is the second derivative of log E. Differentiating mu^-N twice gives (N/mu)², collected
  // in H, plus N/mu², collected in e, which is why e appears only on the diagonal.
  const int L = g->size;
  for (int a = 0; a < L; ++a)
    for (int b = 0; b < L; ++b) {
      double v = kova_mat_get(H, a, b) / E - g->array[a] * g->array[b] / (E * E);
      if (a == b) v += e->array[a] / E + (a < ident ? 1.0 : 0.0);
      kova_mat_set(A, a, b, v);
    }
}

}  // namespace

template <class Mode>
void MonteCarloJumpHelper<Mode>::expectation_order_n_poisson(KovaVect *const *counts,
                                                             const KovaVect *mu,
                                                             const KovaVect *lambda,
                                                             const KovaVect *payoffs, double &E,
                                                             KovaVect *g, KovaMat *H, KovaVect *e) {
  const int L = mu->size;
  kova_vect_resize(g, L);
  kova_vect_resize(e, L);
  kova_mat_resize(H, L, L);
  kova_vect_set_all(g, 0.0);
  kova_vect_set_all(e, 0.0);
  kova_mat_set_all(H, 0.0);
  E = 0.0;
  std::vector<double> a(L);
  for (int k = 0; k < payoffs->size; ++k) {
    const double *N = counts[k]->array;
    const double p = payoffs->array[k];
    // The squared payoff makes E a sample second moment. The exponential part of the Poisson
    // likelihood ratio is the same for every path, so it stays out of w and enters the criterion
    // through c·sum mu_i.
    double w = p * p;
    // With lambda = 1, mu = 2, N = 3 and p = 4, w = 16·(1/2)³ = 2; this path then adds 3 to g, 1.5
    // to e and 4.5 to H.
    for (int i = 0; i < L; ++i)
      w *= kova_pow_i(lambda->array[i] / mu->array[i], static_cast<int>(N[i]));
    E += w;
    for (int i = 0; i < L; ++i) {
      a[i] = N[i] / mu->array[i];
      g->array[i] += w * a[i];
      e->array[i] += w * N[i] / (mu->array[i] * mu->array[i]);
    }
    for (int i = 0; i < L; ++i)
      for (int j = 0; j < L; ++j) *kova_mat_lget(H, i, j) += w * a[i] * a[j];
  }
}

template <class Mode>
void MonteCarloJumpHelper<Mode>::expectation_order_n_gaussian_poisson(
    KovaVect *const *gauss, const KovaVect *theta, KovaVect *const *counts, const KovaVect *mu,
    const KovaVect *lambda, const KovaVect *payoffs, double &E, KovaVect *g, KovaMat *H,
    KovaVect *e) {
  const int dt = theta->size, dm = mu->size, L = dt + dm;
  kova_vect_resize(g, L);
  kova_vect_resize(e, L);
  kova_mat_resize(H, L, L);
  kova_vect_set_all(g, 0.0);
  kova_vect_set_all(e, 0.0);
  kova_mat_set_all(H, 0.0);
  E = 0.0;
  std::vector<double> v(L);
  for (int k = 0; k < payoffs->size; ++k) {
    const double *s = gauss[k]->array;
    const double *N = counts[k]->array;
    const double p = payoffs->array[k];
    double w = p * p * std::exp(-kova_vect_scalar_prod(theta, gauss[k]));
    for (int j = 0; j < dm; ++j) w *= std::pow(lambda->array[j] / mu->array[j], N[j]);
    // The Gaussian variables fill the first dt entries and the scaled counts the remaining dm. The
    // Newton routine relies on this layout when it splits the step between theta and mu.
    for (int j = 0; j < dt; ++j) v[j] = s[j];
    for (int j = 0; j < dm; ++j) v[dt + j] = N[j] / mu->array[j];
    E += w;
    for (int a = 0; a < L; ++a) {
      g->array[a] += w * v[a];
      for (int b = 0; b < L; ++b) *kova_mat_lget(H, a, b) += w * v[a] * v[b];
    }
    // Only the mu block gets this term: exp(-<theta, s>) differentiated twice leaves just the
    // product of the variables, already in H.
    for (int j = 0; j < dm; ++j) e->array[dt + j] += w * N[j] / (mu->array[j] * mu->array[j]);
  }
}

template <class Mode>
void MonteCarloJumpHelper<Mode>::sample_averaging_newton_poisson(KovaVect *mu, bool quiet) {
  Mode &mode = this->mode;
  const KovaVect *lambda = mode.intensities();
  // A mu that already has the right size is kept as the starting point, so its entries must be
  // positive; otherwise the search starts from the model's own intensities.
  if (mu->size != lambda->size) reset_intensities(mu, lambda);
  const int L = mu->size;
  const unsigned long S = this->samplesSAA;
  // On refusal status is set and mu keeps its starting value. The extra one in the dimension
  // accounts for the payoff stored beside the L counts.
  if (!this->reserve_samples(S, L + 1LL)) return;

  JumpSampleSet set;
  set.payoffs = kova_vect_create(static_cast<int>(S));
  set.counts.reserve(S);
  // The paths are drawn once under the model's own intensities and reused at every iteration, so
  // the criterion is a fixed function of mu and Newton steps on it are consistent.
  for (unsigned long k = 0; k < S; ++k) {
    mode.path(this->rng);
    set.counts.push_back(mode.getPoissonIsVariable(mode.jumpModel->jumpCounts));
    set.payoffs->array[k] = mode.payoff();
  }

  const double c = mode.newtonScale();
  const double tolerance = 1e-5 * mode.model->nFactors;
  KovaVect *g = kova_vect_create(L), *e = kova_vect_create(L), *z = kova_vect_create(L);
  KovaMat *H = kova_mat_create(L, L), *A = kova_mat_create(L, L);
  for (int i = 0; i < 30; ++i) {
    double E = 0.0;
    expectation_order_n_poisson(set.counts.data(), mu, lambda, set.payoffs, E, g, H, e);
    // Leaving here or at a failed solve sets no status: mu keeps its last value and the caller
    // goes on to price with it.
    if (!mc_usable_sum(E)) break;
    // Continuing the one-path example with c = 1: E = 2 and g = 3 give a gradient of 1 - 1.5 =
    // -0.5, and the matrix is 2.25 + 0.75 - 2.25 = 0.75. The step is -0.667, so mu moves from 2 to
    // 2.667, towards the minimum at mu = N = 3.
    for (int j = 0; j < L; ++j) z->array[j] = c - g->array[j] / E;
    newton_matrix(A, H, g, e, E, 0);
    // Taken before the solve, which replaces the gradient in z by the step.
    const double nu = kova_vect_norm_two(z);
    if (!mc_newton_solve(A, z)) break;
    positive_step(mu, z->array);
    if (!quiet) std::printf("iteration %d, norm of the gradient : %f\n", i, nu);
    // The norm belongs to the point before the step, so the step of the converged iteration is
    // still applied.
    if (tolerance > nu) break;
  }
  kova_vect_free(&g);
  kova_vect_free(&e);
  kova_vect_free(&z);
  kova_mat_free(&H);
  kova_mat_free(&A);
}

template <class Mode>
void MonteCarloJumpHelper<Mode>::mc_sample_averaging_poisson(KovaVect *mu, double &price,
                                                             double &error, bool quiet) {
  this->status = 0;
  price = error = 0.0;
  Mode &mode = this->mode;
  const KovaVect *lambda = mode.intensities();
  // Unlike the Newton routine called alone, pricing discards whatever mu the caller passed in.
  reset_intensities(mu, lambda);
  this->sample_averaging_newton_poisson(mu, quiet);
  if (this->status != 0) return;
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < this->samples; ++i) {
    // These are new paths, not the stored set. The weight must use the counts of the same path as
    // the payoff, so both are read before the next draw.
    mode.pathMu(this->rng, mu);
    const double x = mode.payoff() * mode.poissonWeight(lambda, mu, mode.jumpModel->jumpCounts);
    sum += x;
    sum2 += x * x;
  }
  const double D = this->discount(), n = static_cast<double>(this->samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
}

template <class Mode>
void MonteCarloJumpHelper<Mode>::sample_averaging_newton_gaussian_poisson(KovaVect *theta,
                                                                          KovaVect *mu,
                                                                          bool quiet) {
  Mode &mode = this->mode;
  const KovaVect *lambda = mode.intensities();
  // The sizes of theta and mu are tested separately, so one may keep the caller's start while the
  // other is reset.
  if (theta->size != mode.dimension) {
    kova_vect_resize(theta, mode.dimension);
    kova_vect_set_all(theta, 0.0);
  }
  if (mu->size != lambda->size) reset_intensities(mu, lambda);
  const int dt = theta->size, dm = mu->size, L = dt + dm;
  const unsigned long S = this->samplesSAA;
  if (!this->reserve_samples(S, L + 1LL)) return;

  JumpSampleSet set;
  set.payoffs = kova_vect_create(static_cast<int>(S));
  set.counts.reserve(S);
  set.gauss.reserve(S);
  for (unsigned long k = 0; k < S; ++k) {
    mode.path(this->rng);
    // The payoff, Gaussian variables and counts are all taken before the next path replaces the
    // model's state.
    set.payoffs->array[k] = mode.payoff();
    set.gauss.push_back(mode.getGaussianIsVariable(mode.model->G));
    set.counts.push_back(mode.getPoissonIsVariable(mode.jumpModel->jumpCounts));
  }

  const double c = mode.newtonScale();
  const double tolerance = 1e-5 * L;
  KovaVect *g = kova_vect_create(L), *e = kova_vect_create(L), *z = kova_vect_create(L);
  KovaMat *H = kova_mat_create(L, L), *A = kova_mat_create(L, L);
  for (int i = 0; i < 30; ++i) {
    double E = 0.0;
    expectation_order_n_gaussian_poisson(set.gauss.data(), theta, set.counts.data(), mu, lambda,
                                         set.payoffs, E, g, H, e);
    if (!mc_usable_sum(E)) break;
    // The theta part carries theta itself, from |theta|²/2, where the mu part carries the constant
    // c; passing dt to newton_matrix adds the matching identity.
    for (int j = 0; j < dt; ++j) z->array[j] = theta->array[j] - g->array[j] / E;
    for (int j = 0; j < dm; ++j) z->array[dt + j] = c - g->array[dt + j] / E;
    newton_matrix(A, H, g, e, E, dt);
    const double nu = kova_vect_norm_two(z);
    if (!mc_newton_solve(A, z)) break;
    // The drift may take either sign and gets the full step; only the intensities, whose steps
    // start at offset dt, are guarded.
    for (int j = 0; j < dt; ++j) theta->array[j] -= z->array[j];
    positive_step(mu, z->array + dt);
    if (!quiet) std::printf("iteration %d, norm of the gradient : %f\n", i, nu);
    if (tolerance > nu) break;
  }
  kova_vect_free(&g);
  kova_vect_free(&e);
  kova_vect_free(&z);
  kova_mat_free(&H);
  kova_mat_free(&A);
}

template <class Mode>
void MonteCarloJumpHelper<Mode>::mc_sample_averaging_gaussian_poisson(KovaVect *theta, KovaVect *mu,
                                                                      double &price, double &error,
                                                                      bool quiet) {
  this->status = 0;
  price = error = 0.0;
  Mode &mode = this->mode;
  const KovaVect *lambda = mode.intensities();
  kova_vect_resize(theta, mode.dimension);
  kova_vect_set_all(theta, 0.0);
  reset_intensities(mu, lambda);
  this->sample_averaging_newton_gaussian_poisson(theta, mu, quiet);
  if (this->status != 0) return;
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < this->samples; ++i) {
    mode.pathMuTheta(this->rng, theta, mu);
    // Drift and intensities were changed together, so the payoff needs both weights; leaving one
    // out would bias the price.
    const double x = mode.payoff() * mode.poissonWeight(lambda, mu, mode.jumpModel->jumpCounts) *
                     mode.gaussianWeight(mode.model->G, theta, false);
    sum += x;
    sum2 += x * x;
  }
  const double D = this->discount(), n = static_cast<double>(this->samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
}

// Only the jump modes are instantiated, since the code uses their jumpModel, intensities and
// Poisson weights.
template class MonteCarloJumpHelper<MonteCarloJumpModeFull>;
template class MonteCarloJumpHelper<MonteCarloJumpModeReduced>;
