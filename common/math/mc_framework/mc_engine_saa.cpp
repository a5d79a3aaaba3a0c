// Sample-average Newton importance sampling of the Gaussian drift.
//
// The variance criterion is replaced by its average over S plain paths drawn
// once, F(theta) = (c/2)|theta|² + log sum_k p_k² exp(-<theta, v_k>), v_k the
// mode's variables of path k (all draws in the Full modes, the column sums
// over sqrt(N) in the Reduced ones; c = 1 and T respectively), and F is
// minimised by Newton's method; the price is then estimated on n fresh paths
// with the optimal drift and the likelihood weight.
#include <cmath>
#include <iostream>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_engine.h"
#include "common/math/mc_framework/mc_newton.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_vector_ops.h"

namespace {

// The sample set of an optimisation: payoffs and owned variable vectors.
struct SampleSet {
  // Both members own their vectors, and the destructor releases them on each way out of the Newton
  // routine, an exception included. Copying a SampleSet would free the same vectors twice, so keep
  // it a single local.
  KovaVect *payoffs = nullptr;
  std::vector<KovaVect *> vars;
  ~SampleSet() {
    for (KovaVect *&v : vars) kova_vect_free(&v);
    kova_vect_free(&payoffs);
  }
};

}  // namespace

// Evaluates the sums behind the log term at theta: sum = sum_k w_k, gradient = sum_k w_k v_k and
// hessian = sum_k w_k v_k v_kᵀ, with w_k = p_k² exp(-<theta, v_k>). The gradient is stored without
// the minus sign of the derivative, which the Newton loop supplies. For one path with p = 2, v =
// (1, 3) and theta = 0: w = 4, sum = 4, gradient = (4, 12), hessian rows (4, 12) and (12, 36).
template <class Mode>
void MonteCarloHelper<Mode>::expectation_order_n(KovaVect *const *variables, const KovaVect *theta,
                                                 const KovaVect *payoffs, double &sum,
                                                 KovaVect *gradient, KovaMat *hessian) {
  const int dim = theta->size;
  kova_vect_resize(gradient, dim);
  kova_mat_resize(hessian, dim, dim);
  kova_vect_set_all(gradient, 0.0);
  kova_mat_set_all(hessian, 0.0);
  sum = 0.0;
  for (int k = 0; k < payoffs->size; ++k) {
    const KovaVect *v = variables[k];
    const double p = payoffs->array[k];
    const double w = p * p * std::exp(-kova_vect_scalar_prod(theta, v));
    sum += w;
    for (int j = 0; j < dim; ++j) gradient->array[j] += w * v->array[j];
    kova_mat_dger(w, v, v, hessian);
  }
}

// Draws the fixed sample set once, then runs at most 30 Newton steps from theta = 0 on it. The
// random generator is used only while sampling, so each iteration sees the same deterministic
// function. If the memory budget refuses the samples, status is set and theta stays zero.
template <class Mode>
void MonteCarloHelper<Mode>::sample_averaging_newton(KovaVect *theta, bool quiet) {
  Mode &mode = this->mode;
  const int dim = mode.dimension;
  kova_vect_resize(theta, dim);
  kova_vect_set_all(theta, 0.0);
  const unsigned long S = samplesSAA;
  // Each path stores dim variables plus one payoff, hence dim + 1 doubles per sample.
  if (!this->reserve_samples(S, dim + 1LL)) return;

  SampleSet set;
  set.payoffs = kova_vect_create(static_cast<int>(S));
  set.vars.reserve(S);
  for (unsigned long k = 0; k < S; ++k) {
    // The payoff and the variables must be taken before the next path replaces the draws;
    // getGaussianIsVariable hands over a new vector that the set then owns.
    mode.path(this->rng);
    set.payoffs->array[k] = mode.payoff();
    set.vars.push_back(mode.getGaussianIsVariable(mode.model->G));
  }

  const double c = mode.newtonScale();
  // The bound grows with the dimension: 250 drift entries give 2.5e-6.
  const double tolerance = dim * 1e-8;
  KovaVect *g = kova_vect_create(dim);
  KovaVect *z = kova_vect_create(dim);
  KovaMat *H = kova_mat_create(dim, dim);
  KovaMat *A = kova_mat_create(dim, dim);
  for (int i = 0; i < 30; ++i) {
    double E = 0.0;
    this->expectation_order_n(set.vars.data(), theta, set.payoffs, E, g, H);
    // Every sampled payoff 0: the criterion carries no information and the
    // drift stays where it is.
    if (!mc_usable_sum(E)) break;
    const double cE = c * E;
    // z is the gradient of F divided by c: theta - g/(cE). A below is the Hessian divided by the
    // same c, I + H/(cE) - g gᵀ/(cE²), so the common factor cancels and the Newton step is
    // unchanged.
    for (int j = 0; j < dim; ++j) z->array[j] = theta->array[j] - g->array[j] / cE;
    for (int a = 0; a < dim; ++a)
      for (int b = 0; b < dim; ++b)
        kova_mat_set(A, a, b,
                     (a == b ? 1.0 : 0.0) + kova_mat_get(H, a, b) / cE -
                         g->array[a] * g->array[b] / (cE * E));
    // The norm has to be taken before the solve, which replaces the gradient in z by the step. It
    // therefore belongs to the theta before this update, and is the gradient norm divided by c.
    const double nu = kova_vect_norm_two(z);
    // A failed solve ends the search with the last theta reached, and pricing goes on with that
    // drift.
    if (!mc_newton_solve(A, z)) break;
    for (int j = 0; j < dim; ++j) theta->array[j] -= z->array[j];
    if (!quiet) {
      if (this->progress)
        std::cout << "iteration " << i << ", norm of the gradient : " << nu << std::endl;
      if (tolerance > nu) {
        if (this->progress) std::cout << "iteration : " << i << std::endl;
        break;
      }
    }
  }
  kova_vect_free(&g);
  kova_vect_free(&z);
  kova_mat_free(&H);
  kova_mat_free(&A);
}

// Prices in two stages: the optimisation fixes theta, then independent paths from the same
// generator estimate the price under it.
template <class Mode>
void MonteCarloHelper<Mode>::mc_sample_averaging(KovaVect *theta, double &price, double &error,
                                                 bool quiet) {
  // Cleared first because the budget check writes status only when it fails; a stale code would
  // otherwise stop the pricing below.
  this->status = 0;
  price = error = 0.0;
  this->sample_averaging_newton(theta, quiet);
  if (this->status != 0) return;
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < this->samples; ++i) {
    double w;
    const double x = this->weighted_sample(theta, w) * w;
    sum += x;
    sum2 += x * x;
  }
  const double D = this->discount(), n = static_cast<double>(this->samples);
  price = D * sum / n;
  // Standard error from the population variance of the discounted samples. With D = 1 and samples
  // 1 and 3: price = 2, mean square = 5, error = sqrt((5 - 4)/2), about 0.71.
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
}

// Adds central-difference sensitivities to the pricing loop, reusing each simulated path for both
// bumps. On a budget failure it returns before delta and deltaError are resized or cleared.
template <class Mode>
void MonteCarloHelper<Mode>::mc_sample_averaging_delta(KovaVect *theta, double &price,
                                                       double &error, KovaVect *delta,
                                                       KovaVect *deltaError, bool quiet) {
  this->status = 0;
  price = error = 0.0;
  this->sample_averaging_newton(theta, quiet);
  if (this->status != 0) return;
  Mode &mode = this->mode;
  BaseModel *model = mode.model;
  const int m = model->size;
  const double h = this->fdStep;
  kova_vect_resize(delta, m);
  kova_vect_resize(deltaError, m);
  kova_vect_set_all(delta, 0.0);
  kova_vect_set_all(deltaError, 0.0);
  double sum = 0.0, sum2 = 0.0;
  for (unsigned long i = 0; i < this->samples; ++i) {
    double w;
    const double x = this->weighted_sample(theta, w) * w;
    sum += x;
    sum2 += x * x;
    for (int j = 0; j < m; ++j) {
      // Each shift is undone with the same j and signed h before the next one, so both bumps and
      // the next component start from the unshifted path.
      model->shiftPath(j, h);
      const double up = mode.payoff();
      model->unshiftPath(j, h);
      model->shiftPath(j, -h);
      const double down = mode.payoff();
      model->unshiftPath(j, -h);
      // One weight serves both bumps since the draws do not change. The sums stay raw differences,
      // neither discounted nor divided by the step or the sample count, when they reach
      // finalize_delta.
      const double d = w * (up - down);
      delta->array[j] += d;
      deltaError->array[j] += d * d;
    }
  }
  const double D = this->discount(), n = static_cast<double>(this->samples);
  price = D * sum / n;
  error = std::sqrt((D * D * sum2 / n - price * price) / n);
  this->finalize_delta(delta, deltaError);
}

// Member-by-member instantiation, because the class instantiations made beside the Robbins-Monro
// routines cannot see these bodies. A changed signature must be repeated here, and a new mode
// needs a line in both places.
#define MC_SAA_INSTANCES(Mode)                                                                     \
  template void MonteCarloHelper<Mode>::expectation_order_n(                                       \
      KovaVect *const *, const KovaVect *, const KovaVect *, double &, KovaVect *, KovaMat *);     \
  template void MonteCarloHelper<Mode>::sample_averaging_newton(KovaVect *, bool);                 \
  template void MonteCarloHelper<Mode>::mc_sample_averaging(KovaVect *, double &, double &, bool); \
  template void MonteCarloHelper<Mode>::mc_sample_averaging_delta(KovaVect *, double &, double &,  \
                                                                  KovaVect *, KovaVect *, bool);

MC_SAA_INSTANCES(MonteCarloModeFull)
MC_SAA_INSTANCES(MonteCarloModeReduced)
MC_SAA_INSTANCES(MonteCarloModeReducedMultiLevel)
MC_SAA_INSTANCES(MonteCarloJumpModeFull)
MC_SAA_INSTANCES(MonteCarloJumpModeReduced)
