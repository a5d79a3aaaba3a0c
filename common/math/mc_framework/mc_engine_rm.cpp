// The Gaussian importance-sampling helper: construction, printing, the
// weighted pricing sample and the Robbins-Monro drift searches.
//
// A search step from drift theta_k, after a path simulated with theta_k and
// its payoff p: theta_{k+1} = theta_k - gamma_k·p²·grad, grad the mode's
// weight gradient at the raw draws of that path; gamma_k = c/(k + 100) in the
// plain routines, c/(k + 100)^0.95 in the averaged ones. The iterate is reset
// to zero (a truncation) unless its norm is below log(truncations + 1), so
// the first step always resets it.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_engine.h"
#include "common/memory_budget.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector_ops.h"

template <class Mode>
MonteCarloHelper<Mode>::MonteCarloHelper(KovaRng *rng_, const Param &P)
    : MonteCarloCrude<Mode>(rng_, P) {
  samplesSAA = this->samples;
  P.extract("sample number SAA", samplesSAA, true);
  if (samplesSAA > MC_SAA_SAMPLES_CAP) samplesSAA = MC_SAA_SAMPLES_CAP;
}

template <class Mode>
void MonteCarloHelper<Mode>::print(bool withModel) const {
  const std::string stars(37, '*');
  std::cout << std::endl << stars << std::endl;
  this->mode.print(withModel);
  std::cout << " Number of Samples : " << this->samples << std::endl;
  std::cout << " Number of Samples SAA : " << samplesSAA << std::endl;
  std::cout << " FD step : " << this->fdStep << std::endl;
  std::cout << " step : " << this->stepSize << std::endl;
  std::cout << stars << std::endl << std::endl;
}

template <class Mode>
double MonteCarloHelper<Mode>::weighted_sample(const KovaVect *theta, double &w) {
  this->mode.path(this->rng, theta);
  const double p = this->mode.payoff();
  w = this->mode.gaussianWeight(this->mode.model->G, theta, false);
  return p;
}

template <class Mode>
bool MonteCarloHelper<Mode>::reserve_samples(unsigned long count, long long dimension) {
  const long long c = static_cast<long long>(count);
  const int st = quorvel_check_budget(quorvel_size_product({c, dimension, 8LL}));
  if (st != 0) {
    this->status = st;
    return false;
  }
  return true;
}

namespace {

// Running sums of the pricing samples.
struct Sums {
  double sum = 0.0, sum2 = 0.0;
  unsigned long count = 0;
  void add(double x) {
    sum += x;
    sum2 += x * x;
    ++count;
  }
  // price = D·mean, error = sqrt((D²·mean(x²) - price²)/m); 0/0 without samples.
  void finish(double D, double &price, double &error) const {
    const double m = static_cast<double>(count);
    price = D * sum / m;
    error = std::sqrt((D * D * sum2 / m - price * price) / m);
  }
};

// A file the caller named, or null; one that cannot be opened is skipped.
FILE *open_optional(const char *name) { return name == nullptr ? nullptr : std::fopen(name, "w"); }
void close_optional(FILE *f) {
  if (f != nullptr) std::fclose(f);
}

// The moving window of the averaged routines over the stored iterates.
struct Window {
  double alpha;
  int b = 0;
  double w = 1.0;
  // avg: the caller's average; iterates row j is theta_j; next = theta_{k+1}.
  void update(int k, KovaVect *avg, const double *iterates, const double *next, int dim) {
    const double grow = alpha * std::pow(b + 1.0, 0.95);
    if (k - b > grow) {
      const double lead = alpha * std::pow(static_cast<double>(b), 0.95);
      const double *first = iterates + static_cast<long>(b) * dim;
      for (int j = 0; j < dim; ++j)
        avg->array[j] = (lead * avg->array[j] - first[j] + next[j]) / grow;
      w = grow;
      ++b;
    } else {
      for (int j = 0; j < dim; ++j) avg->array[j] += next[j] / w;
    }
  }
};

}  // namespace

// One search step on theta (in place): gradient at theta, step, truncation.
template <class Mode>
static void rm_step(Mode &mode, KovaVect *theta, KovaVect *grad, double p, double gamma,
                    int &truncations) {
  mode.gaussianGradWeight(grad, mode.model->G, theta);
  const double f = gamma * p * p;
  for (int j = 0; j < theta->size; ++j) theta->array[j] -= f * grad->array[j];
  if (!(std::log(truncations + 1.0) > kova_vect_norm_two(theta))) {
    ++truncations;
    kova_vect_set_all(theta, 0.0);
  }
}

template <class Mode>
void MonteCarloHelper<Mode>::RM_routine(const char *file, KovaVect *theta, double &price,
                                        double &error, int &truncations) {
  this->status = 0;
  Mode &mode = this->mode;
  kova_vect_resize(theta, mode.dimension);
  kova_vect_set_all(theta, 0.0);
  truncations = 0;
  KovaVect *grad = kova_vect_create(0);
  FILE *out = open_optional(file);
  const unsigned long half = this->samples / 2;
  const double c = this->stepSize;
  for (unsigned long k = 0; k < half; ++k) {
    mode.path(this->rng, theta);
    const double p = mode.payoff();
    rm_step(mode, theta, grad, p, c / (static_cast<double>(k) + 100), truncations);
    if (out != nullptr) kova_vect_fprint(out, theta);
  }
  close_optional(out);
  Sums s;
  for (unsigned long i = 0; i < half; ++i) {
    double w;
    const double p = weighted_sample(theta, w);
    s.add(p * w);
  }
  s.finish(this->discount(), price, error);
  kova_vect_free(&grad);
}

template <class Mode>
void MonteCarloHelper<Mode>::RM_routine_coupled(const char *file, KovaVect *theta, double &price,
                                                double &error, int &truncations) {
  this->status = 0;
  Mode &mode = this->mode;
  kova_vect_resize(theta, mode.dimension);
  kova_vect_set_all(theta, 0.0);
  truncations = 0;
  KovaVect *grad = kova_vect_create(0);
  FILE *out = open_optional(file);
  const double c = this->stepSize;
  Sums s;
  for (unsigned long k = 0; k < this->samples; ++k) {
    double w;
    const double p = weighted_sample(theta, w);
    s.add(p * w);
    rm_step(mode, theta, grad, p, c / (static_cast<double>(k) + 100), truncations);
    if (out != nullptr) kova_vect_fprint(out, theta);
  }
  close_optional(out);
  s.finish(this->discount(), price, error);
  kova_vect_free(&grad);
}

template <class Mode>
void MonteCarloHelper<Mode>::RM_routine_average(const char *thetaFile, const char *priceFile,
                                                KovaVect *theta, double &price, double &error,
                                                int &truncations, double windowFactor) {
  this->status = 0;
  Mode &mode = this->mode;
  const int dim = mode.dimension;
  kova_vect_resize(theta, dim);
  kova_vect_set_all(theta, 0.0);
  truncations = 0;
  const unsigned long half = this->samples / 2;
  // Every iterate is kept: the window's start can reach back to any of them.
  if (!reserve_samples(half + 1, dim)) return;
  std::vector<double> iterates((half + 1) * static_cast<std::size_t>(dim), 0.0);
  KovaVect *grad = kova_vect_create(0);
  FILE *thetaOut = open_optional(thetaFile);
  const double c = this->stepSize;
  Window window{windowFactor};
  for (unsigned long k = 0; k < half; ++k) {
    double *cur = iterates.data() + k * dim;
    double *next = cur + dim;
    KovaVect thetaK = kova_vect_wrap_array(cur, dim);
    mode.path(this->rng, &thetaK);
    const double p = mode.payoff();
    for (int j = 0; j < dim; ++j) next[j] = cur[j];
    KovaVect thetaNext = kova_vect_wrap_array(next, dim);
    rm_step(mode, &thetaNext, grad, p, c / std::pow(static_cast<double>(k) + 100, 0.95),
            truncations);
    window.update(static_cast<int>(k), theta, iterates.data(), next, dim);
    if (thetaOut != nullptr) kova_vect_fprint(thetaOut, theta);
  }
  close_optional(thetaOut);
  kova_vect_free(&grad);
  FILE *priceOut = open_optional(priceFile);
  Sums s;
  for (unsigned long i = 0; i < half; ++i) {
    double w;
    const double p = weighted_sample(theta, w);
    s.add(p * w);
    if (priceOut != nullptr) std::fprintf(priceOut, "%f\n", s.sum / static_cast<double>(s.count));
  }
  close_optional(priceOut);
  s.finish(this->discount(), price, error);
}

template <class Mode>
void MonteCarloHelper<Mode>::RM_routine_average_coupled(const char *thetaFile,
                                                        const char *priceFile, KovaVect *theta,
                                                        double &price, double &error,
                                                        int &truncations, double windowFactor) {
  this->status = 0;
  Mode &mode = this->mode;
  const int dim = mode.dimension;
  kova_vect_resize(theta, dim);
  kova_vect_set_all(theta, 0.0);
  truncations = 0;
  const unsigned long n = this->samples;
  if (!reserve_samples(n + 1, dim)) return;
  std::vector<double> iterates((n + 1) * static_cast<std::size_t>(dim), 0.0);
  KovaVect *grad = kova_vect_create(0);
  FILE *thetaOut = open_optional(thetaFile);
  FILE *priceOut = open_optional(priceFile);
  const double c = this->stepSize;
  Window window{windowFactor};
  Sums s;
  for (unsigned long k = 0; k < n; ++k) {
    // Pricing sample with the current average, fresh draws.
    double w;
    const double p = weighted_sample(theta, w);
    s.add(p * w);
    if (priceOut != nullptr) std::fprintf(priceOut, "%f\n", s.sum / static_cast<double>(s.count));
    // The same draws with the iterate's drift, then the search step.
    double *cur = iterates.data() + k * dim;
    double *next = cur + dim;
    KovaVect thetaK = kova_vect_wrap_array(cur, dim);
    mode.path(&thetaK);
    const double q = mode.payoff();
    for (int j = 0; j < dim; ++j) next[j] = cur[j];
    KovaVect thetaNext = kova_vect_wrap_array(next, dim);
    rm_step(mode, &thetaNext, grad, q, c / std::pow(static_cast<double>(k) + 100, 0.95),
            truncations);
    window.update(static_cast<int>(k), theta, iterates.data(), next, dim);
    if (thetaOut != nullptr) kova_vect_fprint(thetaOut, theta);
  }
  close_optional(thetaOut);
  close_optional(priceOut);
  kova_vect_free(&grad);
  s.finish(this->discount(), price, error);
}

// The sample-average members are instantiated with the Newton routines.
template class MonteCarloHelper<MonteCarloModeFull>;
template class MonteCarloHelper<MonteCarloModeReduced>;
template class MonteCarloHelper<MonteCarloModeReducedMultiLevel>;
template class MonteCarloHelper<MonteCarloJumpModeFull>;
template class MonteCarloHelper<MonteCarloJumpModeReduced>;
