// Entry points of the importance-sampling framework for the pricing methods:
// one estimator on the model and option a parameter store describes, the
// multilevel estimator, and the optimal constant drift of a European payoff
// under a multi-dimensional Black-Scholes model.
//
// The caller fills the store and owns the generator; every engine, model and
// option is built and deleted inside the call. The entry points return 0 or
// the error index of the first failure (the store's error flag for its
// construction errors, after their messages).
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_WRAPPER_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_WRAPPER_H

#include "common/math/mc_framework/mc_engine.h"
#include "common/math/mc_framework/mc_mode.h"
#include "common/math/mc_framework/param.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

// Largest number of path steps (samples times steps, over all levels) a
// multilevel run is allowed to plan.
constexpr double MC_MULTILEVEL_WORK_CAP = 1e10;

// Multilevel Monte Carlo: level l (0 <= l <= L) simulates M^l steps; level 0
// prices crudely, level l >= 1 the difference of the payoffs on M^l and
// M^(l-1) steps driven by the same Brownian increments. The price is the sum
// of the level prices, the error the square root of the sum of their
// squared errors.
//
// Level l uses n_l = floor(M^(2L-l)·(M - 1)·T·L) samples and, for the
// sample-average drift, floor(n_l·k/(k + 15)) of them with k = M^l (at most
// 500000).
template <class Mode, class MultiLevelMode>
class MultiLevelMonteCarlo {
 public:
  KovaRng *rng = nullptr;  // not owned
  Param params;            // the caller's store with the level-0 values
  int finest = 0;          // F, "timestep number finest level"
  int levels = -1;         // L = round(log F / log M)
  int optionSize = 0;      // "option size"
  int levelRatio = 0;      // M, "timestep number level one"
  double maturity = 0.0;   // T, "maturity"
  int status = 0;          // error index of the construction or of the last run

  // Reads the four keys (all required) and refuses, with a message and the
  // store's error flag, M < 2, F < 1, T <= 0, no level above the first
  // (L < 1), a finest level without samples (n_L < 1, a tiny T) and a plan
  // of more than MC_MULTILEVEL_WORK_CAP path steps.
  MultiLevelMonteCarlo(KovaRng *rng, const Param &P);

  unsigned long sampleNumber(int l) const;
  unsigned long sampleNumberSAA(int l) const;

  // The level-l engine (M^l fine steps, M^(l-1) coarse ones), owned by the
  // caller; null, with status set, when it cannot be built.
  MonteCarloHelper<MultiLevelMode> *InitLevel(int l);

  void Price(double &price, double &error);
  // Each level optimises its own drift from zero in theta (which holds the
  // last level's drift on return). verbose prints the Newton iterations and
  // one "Theta Level l: ..." line per level.
  void mc_sample_averaging(KovaVect *theta, double &price, double &error, bool verbose);
};

extern template class MultiLevelMonteCarlo<MonteCarloModeReduced, MonteCarloModeReducedMultiLevel>;

// One estimator on a Reduced-mode engine for the store's model and option,
// chosen by the flags in the order crude (then delta), averaged (then
// coupled), saa (then delta, poisson, gaussianPoisson), else the plain
// Robbins-Monro routines (coupled or not). Only price and error reach the
// caller. A Poisson row on a model without jumps is refused with
// UNTREATED_CASE.
int MonteCarloWrapper(KovaRng *rng, const Param &P, bool crude, bool delta, bool saa, bool coupled,
                      bool averaged, bool poisson, bool gaussianPoisson, double &price,
                      double &error);

// The multilevel estimator, with sample-average importance sampling on every
// level when saa is set.
int MultiLevelMonteCarloWrapper(KovaRng *rng, const Param &P, bool saa, double &price,
                                double &error);

// The optimal constant Gaussian drift per unit time (d entries, owned by the
// caller) of the European payoff record `payoff` on the final values of d
// Black-Scholes assets (d = the size of spot; volatility and dividend give
// at least d entries), common correlation `correlation`, by the
// sample-average Newton method on one time step over min(samples, 500000)
// plain paths. verbose prints the Newton iterations ("iteration i, norm of
// the gradient : ..."). Null after a message on bad input (sizes, samples
// below 1, a model or payoff that cannot be built).
KovaVect *ComputeEuropeanBSDrift(const KovaVect *spot, const KovaVect *volatility,
                                 const KovaVect *dividend, KovaRng *rng, int samples, void *payoff,
                                 double rate, double maturity, double correlation,
                                 bool verbose = false);

#endif
