// Dual upper-bound cost, its gradient and their Monte Carlo estimates.
#include "common/math/mcam/mcam_optim.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector_ops.h"

namespace mcam {

namespace {
const char *const RULE = "*******************************";
}

Optim::Optim(Model *m, Option *o, Martingale *mart, const Param &P)
    : model(m), option(o), martingale(mart) {
  P.extract("gamma step", gamma_step, true);
  P.extract("SA iterations", sa_iterations, true);
  if (P.error() != 0) return;
  if (!P.extract("MC iterations", mc_iterations)) return;
  // Set before the optional read, so that the MC count serves as the default.
  saa_iterations = mc_iterations;
  P.extract("SAA iterations", saa_iterations, true);
  P.extract("SA block size", sa_block_size, true);
  if (P.error() != 0) return;
  // The path counts divide sums later and must be at least 1, while zero SA iterations are
  // allowed.
  if (mc_iterations < 1 || saa_iterations < 1 || sa_block_size < 1 || sa_iterations < 0 ||
      !std::isfinite(gamma_step)) {
    std::cout << "optimiser settings out of range: MC iterations " << mc_iterations
              << ", SAA iterations " << saa_iterations << ", SA iterations " << sa_iterations
              << ", SA block size " << sa_block_size << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  ok_ = true;
}

void Optim::print() const {
  std::cout << std::endl << RULE << std::endl;
  std::cout << "**** Optim Characteristics ****" << std::endl;
  std::cout << " gamma step " << gamma_step << std::endl;
  std::cout << " SA iterations " << sa_iterations << std::endl;
  std::cout << " MC iterations " << mc_iterations << std::endl;
  std::cout << " SA block size " << sa_block_size << std::endl;
}

void Optim::truncate(KovaVect *, double &, int &) {}

// The caller owns the returned matrix. Its shape comes from the martingale, and model->path reads
// the same matrix, so the two must agree on steps and factors.
KovaMat *Optim::new_draws(KovaRng_Workspace &rng) const {
  KovaMat *G = kova_mat_create(martingale->nb_steps, martingale->dimension);
  kova_mat_rng_normal(G, martingale->nb_steps, martingale->dimension, rng[0]);
  return G;
}

// Looks at the path last simulated, so model->path must have run. Only exercise dates count, time
// 0 included: with 3 dates of 4 sub ticks, steps 0, 4, 8 and 12.
bool Optim::in_the_money() const {
  const KovaMat *S = model->getPath();
  for (int j = 0; j <= model->nb_dates; ++j)
    if (option->payoff(S, j * model->nb_sub_ticks) > 0.0) return true;
  return false;
}

void Optim::EGradCost(KovaRng_Workspace &rng, const KovaVect *theta, double &gradient_norm,
                      double &mean, double &variance, bool with_gradient) {
  gradient_norm = 0.0;
  const int n = mc_iterations;
  KovaVect *acc = with_gradient ? kova_vect_create_from_zero(martingale->freedom) : nullptr;
  KovaMat *G = kova_mat_create(martingale->nb_steps, martingale->dimension);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < n; ++i) {
    kova_mat_rng_normal(G, martingale->nb_steps, martingale->dimension, rng[0]);
    // The order matters: a martingale may read the model's current path, and dfcost reads both.
    model->path(G);
    martingale->computePath(G, theta);
    const double c = dfcost(false);
    if (with_gradient) {
      dfcost(true);
      kova_vect_plus_vect(acc, gradient());
    }
    sum += c;
    sum2 += c * c;
  }
  mean = sum / n;
  // Variance of the mean, not of one cost. Costs 1 and 3 give mean 2, mean square 5 and the result
  // (5 - 4) / 2 = 0.5.
  variance = (sum2 / n - mean * mean) / n;
  if (with_gradient) {
    // The norm is taken on the averaged gradient, so opposite contributions of different paths
    // cancel first.
    kova_vect_div_scalar(acc, n);
    gradient_norm = kova_vect_norm_infty(acc);
  }
  kova_mat_free(&G);
  kova_vect_free(&acc);
}

// Replays stored draws, so repeated calls with different theta are compared on the same paths. The
// caller must have sized grad to the number of coefficients.
void Optim::computeFullGradient(KovaVect *grad, double &mean, double &variance,
                                const KovaVect *theta, KovaMat **draws, int n, double w) {
  kova_vect_set_zero(grad);
  KovaVect *acc = kova_vect_create_from_zero(grad->size);
  double sum = 0.0, sum2 = 0.0;
  for (int i = 0; i < n; ++i) {
    model->path(draws[i]);
    martingale->computePath(draws[i], theta);
    const double c = dfcost(true);
    kova_vect_plus_vect(acc, gradient());
    sum += c;
    sum2 += c * c;
  }
  // The weight w lets paths left out of the sample count as zero. With 40 paths kept out of 100
  // and w = 0.4, the scale is 0.01, as if all 100 had been summed. An empty sample gives zeros.
  const double scale = n > 0 ? w / n : 0.0;
  kova_vect_clone(grad, acc);
  kova_vect_mult_scalar(grad, scale);
  mean = sum * scale;
  // Unlike in EGradCost, this is the spread of a single cost, without division by the number of
  // paths.
  variance = sum2 * scale - mean * mean;
  kova_vect_free(&acc);
}

void Optim::computeFullGradientMPI(KovaVect *, double &, double &, const KovaVect *, KovaMat **,
                                   int, double) {}

// Keeps the draws of paths with a positive payoff at some exercise date. The array has room for n
// matrices but only the first kept entries are set, so it must be released by free_sample with
// that same count.
KovaMat **Optim::sampleBrownianIncrementsInTheMoney(int n, KovaRng_Workspace &rng, double &european,
                                                    double &moneyness, int &kept) {
  KovaMat **sample = new KovaMat *[std::max(n, 1)];
  european = moneyness = 0.0;
  kept = 0;
  const int N = model->nb_steps;
  for (int i = 0; i < n; ++i) {
    KovaMat *G = new_draws(rng);
    model->path(G);
    if (!in_the_money()) {
      kova_mat_free(&G);
      continue;
    }
    sample[kept++] = G;
    european += option->payoff(model->getPath(), N);
  }
  moneyness = n > 0 ? static_cast<double>(kept) / n : 0.0;
  // Divides by all n draws, not by kept: a rejected path has no positive payoff at the last date,
  // so it would add nothing for a non-negative payoff.
  european = n > 0 ? model->discount(N) / n * european : 0.0;
  return sample;
}

void Optim::free_sample(KovaMat **sample, int kept) {
  for (int i = 0; i < kept; ++i) kova_mat_free(&sample[i]);
  delete[] sample;
}

// Plain average over 5000 fresh paths of the discounted final payoff. It advances the generator,
// so it shifts the draws of whatever runs next.
double Optim::computeEuropenPrice(KovaRng_Workspace &rng) {
  const int n = 5000, N = model->nb_steps;
  KovaMat *G = kova_mat_create(martingale->nb_steps, martingale->dimension);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    kova_mat_rng_normal(G, martingale->nb_steps, martingale->dimension, rng[0]);
    model->path(G);
    sum += option->payoff(model->getPath(), N);
  }
  kova_mat_free(&G);
  return sum * model->discount(N) / n;
}

// With 500 paths the result moves in steps of 0.002, and its standard error is at most about
// 0.022.
double Optim::computeMoneyness(KovaRng_Workspace &rng) {
  const int n = 500;
  KovaMat *G = kova_mat_create(martingale->nb_steps, martingale->dimension);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    kova_mat_rng_normal(G, martingale->nb_steps, martingale->dimension, rng[0]);
    model->path(G);
    if (in_the_money()) ++count;
  }
  kova_mat_free(&G);
  return static_cast<double>(count) / n;
}

// ---- MaxCost -------------------------------------------------------------------------------

double MaxCost::dfcost(bool with_gradient) {
  // Needs model->path and then computePath to have run on the same draws. The result is the
  // largest, over the exercise dates, of the discounted payoff less a martingale correction.
  KovaVect *g = gradient_ws[0];
  const int K = martingale->freedom;
  if (with_gradient) {
    kova_vect_resize(g, K);
    kova_vect_set_zero(g);
  }
  const KovaMat *S = model->getPath();
  double v = model->discount(0) * option->payoff(S, 0);
  const int D = model->nb_dates, t = model->nb_sub_ticks, N = model->nb_steps;
  // Without later dates the immediate payoff is the answer, and the martingale is not read.
  if (D < 1) return v;
  const double *M = martingale->values()->array;
  const KovaMat *X = martingale->terms();
  bool started = v > 0.0;
  int ref = N;
  for (int j = 1; j <= D; ++j) {
    const int k = j * t;
    const double Z = model->discount(k) * option->payoff(S, k);
    const double corr = started ? M[k] - M[ref] : 0.0;
    const double y = Z - corr;
    // Comes after corr, so the date that switches the correction on is itself uncorrected. If the
    // payoff is zero until a date with Z = 5 and M = 1, and the next date has Z = 6 and M = 3, the
    // second candidate is 6 - 2 = 4 and the maximum stays 5.
    if (!started && Z > 0.0) {
      ref = k;
      started = true;
    }
    // Only a strictly larger candidate replaces g, which is overwritten and not summed, so on a
    // tie the earlier date is kept.
    if (with_gradient && y > v) {
      const double *xk = X->array + static_cast<long>(k) * K;
      const double *xr = X->array + static_cast<long>(ref) * K;
      for (int a = 0; a < K; ++a) g->array[a] = xk[a] - xr[a];
      v = y;
    } else {
      v = std::max(v, y);
    }
  }
  return v;
}

void MaxCost::print() const {
  Optim::print();
  std::cout << RULE << std::endl;
}

Optim *instantiate_optim(Model *model, Option *option, Martingale *martingale, const Param &P) {
  auto *optim = new MaxCost(model, option, martingale, P);
  if (!optim->ok() || P.error() != 0) {
    // As in the model factory, a null result must come with a non-zero error index.
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    delete optim;
    return nullptr;
  }
  return optim;
}

}  // namespace mcam
