// Drivers that choose the martingale coefficients of the dual upper price:
// the sample-average optimiser with its step rules, its repetition, and the
// stochastic approximation.
#include <cmath>
#include <iostream>
#include <limits>

#include "common/error_msg.h"
#include "common/math/mcam/mcam_optim.h"
#include "common/memory_budget.h"
#include "kova/kova_rand.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector_ops.h"

namespace mcam {

// An accepted move leaves the step as it is, so a halved step carries over to later iterations.
// Starting from 1, the trials use 1, 0.5, 0.25 and 0.125; a rejection at 0.125 stops the search.
int LineSearchStep::Step(double cost, double &step, double &best) {
  if (cost < best) {
    // saa starts best at the largest double, so a first cost of ordinary size gives a gain near 1
    // and is accepted. Later a fall from 10 to 9.995 is a gain of 0.0005 and stops.
    const double gain = (best - cost) / best;
    best = cost;
    return gain < 0.001 ? 2 : 0;
  }
  if (step < 0.25) return 2;
  step *= 0.5;
  std::cout << "Reject move" << std::endl;
  return 1;
}

int ExploreStep::Step(double cost, double &step, double &best) {
  if (cost < best) best = cost;
  step = 1.0;
  return 0;
}

// The offset 100 limits the first steps: at n = 0 the gain is gamma / 10 with averaging and gamma
// / 100 without.
double Optim::gain_sa(int n, double gamma, bool averaging) const {
  return averaging ? gamma / std::sqrt(n + 100.0) : gamma / (n + 100.0);
}

int Optim::saa(KovaRng_Workspace &rng, KovaVect *theta, double &cost, double &variance,
               StepMethod *rule, bool incremental) {
  const int K = theta->size;
  // The whole optimisation sample is kept in memory: size it first.
  const double bytes = static_cast<double>(saa_iterations) * martingale->nb_steps *
                       martingale->dimension * sizeof(double);
  // The negated comparison also catches NaN, and it bounds bytes before the cast to size_t.
  if (!(bytes < 1e18)) return MEMORY_ALLOCATION_FAILURE;
  if (const int status = quorvel_check_budget(static_cast<std::size_t>(bytes)); status != 0)
    return status;

  double e = 0.0, w = 0.0;
  int kept = 0;
  KovaMat **sample = sampleBrownianIncrementsInTheMoney(saa_iterations, rng, e, w, kept);
  // Progress lines, worded so that no reader takes them for the method's
  // results ("<label>: <number>").
  std::cout << "Dual optimisation: " << martingale->freedom << " degrees of freedom" << std::endl;
  std::cout << "Dual optimisation: moneyness " << w << std::endl;
  std::cout << "Dual optimisation: European price estimate " << e << std::endl;
  if (kept == 0) {
    // No path in the money: every cost is 0 and theta cannot be chosen.
    cost = 0.0;
    variance = 0.0;
    free_sample(sample, kept);
    return 0;
  }

  KovaVect *g = kova_vect_create_from_zero(K);
  KovaVect *u = kova_vect_create_from_zero(K);
  KovaVect *x = kova_vect_create_from_zero(K);
  int used = kept, step_increment = 0;
  // With 800 kept paths the optimiser starts on 400 and adds 10 per accepted move. Below 80 kept
  // paths the increment is 0 and the starting size stays.
  if (incremental) {
    used = std::max(kept / 2, 1);
    step_increment = kept / 80;
  }
  cost = std::numeric_limits<double>::max();
  variance = 0.0;
  // u is still zero in the first pass, so that pass evaluates the given theta itself; c and q only
  // have to make the factor finite.
  double step = 1.0, c = e + 1.0, q = 1.0, s2 = 0.0;
  for (int i = 0; i < 40; ++i) {
    if (q == 0.0) {
      // The last accepted point has a zero gradient: no direction is left.
      std::cout << "Stopping at iteration " << i << std::endl;
      break;
    }
    kova_vect_clone(x, theta);
    // The Polyak factor is the gap between the cost and the European price over the squared
    // gradient norm. u is the gradient of minus the cost, so adding it goes downhill. With c = 12,
    // e = 10, step = 0.5 and q = 4 the factor is 0.25.
    kova_vect_axpby((c - e) * step / q, u, 1.0, x);
    if (!gradient_off) computeFullGradient(g, c, s2, x, sample, used, w);
    const int r = rule->Step(c, step, cost);
    if (r == 0) {
      kova_vect_clone(theta, x);
      kova_vect_clone(u, g);
      const double norm = kova_vect_norm_two(u);
      q = norm * norm;
      // The used paths are in the money and stand for used / w simulated ones: 400 paths at
      // moneyness 0.8 count as 500.
      variance = s2 / (used / w);
      std::cout << "cost " << c << " -- stdev " << std::sqrt(variance) << std::endl;
      used = std::min(used + step_increment, kept);
    } else if (r == 2) {
      std::cout << "Stopping at iteration " << i << std::endl;
      break;
    }
  }
  kova_vect_free(&g);
  kova_vect_free(&u);
  kova_vect_free(&x);
  free_sample(sample, kept);
  return 0;
}

int Optim::saa_average(KovaRng_Workspace &rng, KovaVect *theta, StepMethod *rule, int runs,
                       bool incremental) {
  kova_vect_set_zero(theta);
  if (runs < 1) return 0;
  KovaVect *x = kova_vect_create(theta->size);
  for (int r = 0; r < runs; ++r) {
    // saa starts from the vector it receives, so x must be cleared before each run.
    kova_vect_set_zero(x);
    double p = 0.0, v = 0.0;
    const int status = saa(rng, x, p, v, rule, incremental);
    if (status != 0) {
      kova_vect_free(&x);
      return status;
    }
    std::cout << "Price (SAA): " << p << std::endl;
    std::cout << "Standard deviation (SAA): " << std::sqrt(v) << std::endl;
    kova_vect_plus_vect(theta, x);
  }
  kova_vect_div_scalar(theta, runs);
  kova_vect_free(&x);
  return 0;
}

int Optim::sa(KovaRng_Workspace &rng, KovaVect *theta, FILE *trace, bool averaging) {
  // The integer division drops an incomplete block: 1000 iterations in blocks of 300 give 3 steps.
  // The block size must not be zero.
  const int B = sa_iterations / sa_block_size;
  double bound = 0.1 * theta->size;
  int count = 0;
  KovaVect *x = theta;
  // When averaging, x is a private copy that walks while theta collects the sum. Otherwise x is
  // theta itself, updated in place and not to be freed here.
  if (averaging) {
    x = kova_vect_copy(theta);
    kova_vect_set_zero(theta);
  }
  // B = 10 gives burn = 3 and seven averaged iterates.
  const int burn = B / 3;
  int averaged = 0;
  KovaVect *direction = kova_vect_create(theta->size);
  KovaMat *G = kova_mat_create(martingale->nb_steps, martingale->dimension);
  for (int n = 0; n < B; ++n) {
    const double step = gain_sa(n, gamma_step, averaging) / sa_block_size;
    kova_vect_set_zero(direction);
    for (int b = 0; b < sa_block_size; ++b) {
      kova_mat_rng_normal(G, martingale->nb_steps, martingale->dimension, rng[0]);
      // dfcost works on the path that the model and the martingale hold, so both must be computed
      // first, from the same G.
      model->path(G);
      martingale->computePath(G, x);
      dfcost(true);
      kova_vect_plus_vect(direction, gradient());
    }
    kova_vect_axpby(step, direction, 1.0, x);
    truncate(x, bound, count);
    // The iterates burn .. B-1 are averaged.
    if (averaging && n >= burn) {
      kova_vect_plus_vect(theta, x);
      ++averaged;
    }
    if (trace != nullptr) kova_vect_fprint_asrow(trace, x);
  }
  if (averaging) {
    if (averaged > 0)
      kova_vect_div_scalar(theta, averaged);
    else
      kova_vect_clone(theta, x);  // no iteration: theta keeps its value
    kova_vect_free(&x);
  }
  kova_vect_free(&direction);
  kova_mat_free(&G);
  return count;
}

}  // namespace mcam
