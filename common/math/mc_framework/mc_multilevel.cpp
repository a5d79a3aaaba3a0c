// Multilevel Monte Carlo over the Reduced modes.
#include <cmath>
#include <iostream>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"
#include "kova/kova_text_io.h"

namespace {

// Raises the store's error flag and copies it into status, so the caller's P and this object
// report the same failure.
bool refuse(const Param &P, int &status) {
  P.fail(COMPUTATION_FAILED);
  status = P.error();
  return false;
}

}  // namespace

// Plans all levels up front: L is the base-M logarithm of the finest step number, rounded, and
// level l runs M^l time steps. With M = 4, finest 16 gives L = 2, and so does finest 10, whose
// last level then takes 16 steps. A refusal leaves status non-zero, which Price and
// mc_sample_averaging test before they start.
template <class Mode, class MultiLevelMode>
MultiLevelMonteCarlo<Mode, MultiLevelMode>::MultiLevelMonteCarlo(KovaRng *rng_, const Param &P)
    : rng(rng_), params(P) {
  P.extract("option size", optionSize);
  P.extract("timestep number finest level", finest);
  P.extract("timestep number level one", levelRatio);
  P.extract("maturity", maturity);
  if (P.error() != 0) {
    status = P.error();
    return;
  }
  // The level count divides by log M and the sample numbers grow as
  // M^(2L)·T·L: both are checked before anything is planned.
  if (levelRatio < 2) {
    std::cout << "timestep number level one out of range: " << levelRatio << " (at least 2)"
              << std::endl;
    refuse(P, status);
    return;
  }
  if (finest < 1) {
    std::cout << "timestep number finest level out of range: " << finest << std::endl;
    refuse(P, status);
    return;
  }
  // The negated comparison also refuses a NaN maturity.
  if (!(maturity > 0) || !std::isfinite(maturity)) {
    std::cout << "maturity out of range: " << maturity << std::endl;
    refuse(P, status);
    return;
  }
  levels = static_cast<int>(kova_round(std::log(static_cast<double>(finest)) /
                                       std::log(static_cast<double>(levelRatio))));
  if (levels < 1) {
    std::cout << "timestep number finest level " << finest << " gives no level above the first"
              << " with timestep number level one " << levelRatio << std::endl;
    refuse(P, status);
    return;
  }
  // Each level costs M^(2L)·(M-1)·T·L path steps, because the samples fall by M as the steps grow
  // by M. With M = 4, L = 2 and T = 1 that is 1536 per level and 4608 in total.
  double work = 0.0;
  for (int l = 0; l <= levels; ++l) {
    const double n = kova_pow_i(levelRatio, 2 * levels - l) * (levelRatio - 1) * maturity * levels;
    work += n * kova_pow_i(levelRatio, l);
  }
  // Written as a negation so that NaN is refused too. Passing it also bounds the sample numbers,
  // since no level has more samples than path steps.
  if (!(work <= MC_MULTILEVEL_WORK_CAP)) {
    std::cout << "multilevel Monte Carlo needs " << work << " path steps, more than the limit of "
              << MC_MULTILEVEL_WORK_CAP << std::endl;
    refuse(P, status);
    return;
  }
  // The finest level has the fewest samples; without any its estimate is 0/0.
  if (sampleNumber(levels) < 1) {
    std::cout << "multilevel Monte Carlo: level " << levels << " gets no sample at maturity "
              << maturity << std::endl;
    refuse(P, status);
    return;
  }
  const unsigned long n0 = sampleNumber(0);
  // Level 0 runs on params itself; InitLevel overwrites these three keys in a copy for the levels
  // above.
  params.insert("timestep number", T_INT, 1);
  params.insert("sample number", T_LONG, n0);
  params.insert("sample number SAA", T_LONG, n0 / 16);
  if (params.error() != 0) {
    P.fail(params.error());
    status = params.error();
  }
}

// Truncates to whole samples: M = 4, L = 2, T = 1 gives 1536, 384 and 96 for levels 0 to 2. M = 2,
// L = 1, T = 0.4 gives 0.8 at level 1, hence 0, which the constructor refuses.
template <class Mode, class MultiLevelMode>
unsigned long MultiLevelMonteCarlo<Mode, MultiLevelMode>::sampleNumber(int l) const {
  return static_cast<unsigned long>(kova_pow_i(levelRatio, 2 * levels - l) * (levelRatio - 1) *
                                    maturity * levels);
}

// The share k/(k+15) grows with the step number k = M^l, from 1/16 at level 0, as in the
// constructor. Multiplying before dividing keeps the integer share from truncating to 0: 384
// samples with k = 4 give 1536/19 = 80.
template <class Mode, class MultiLevelMode>
unsigned long MultiLevelMonteCarlo<Mode, MultiLevelMode>::sampleNumberSAA(int l) const {
  const unsigned long k = static_cast<unsigned long>(static_cast<int>(kova_pow_i(levelRatio, l)));
  return sampleNumber(l) * k / (k + 15);
}

// The caller owns the returned engine and must delete it. On failure the result is null and status
// holds the reason.
template <class Mode, class MultiLevelMode>
MonteCarloHelper<MultiLevelMode> *MultiLevelMonteCarlo<Mode, MultiLevelMode>::InitLevel(int l) {
  Param level(params);
  level.set("sample number", sampleNumber(l));
  level.set("sample number SAA", sampleNumberSAA(l));
  level.set("timestep number", static_cast<int>(kova_pow_i(levelRatio, l)));
  auto *engine = new MonteCarloHelper<MultiLevelMode>(rng, level);
  if (level.error() != 0 || !engine->valid()) {
    status = level.error() != 0 ? level.error() : COMPUTATION_FAILED;
    delete engine;
    return nullptr;
  }
  return engine;
}

// Adds the level 0 estimate and the estimates of levels 1 to L. Errors combine as the root of
// their summed squares, so 0.03 and 0.04 give 0.05. When a level cannot be set up, price keeps the
// partial sum and error stays 0, so status must be read before the results are used.
template <class Mode, class MultiLevelMode>
void MultiLevelMonteCarlo<Mode, MultiLevelMode>::Price(double &price, double &error) {
  price = 0.0;
  error = 0.0;
  if (status != 0 || levels < 0) return;
  double V = 0.0;
  {
    MonteCarloCrude<Mode> crude(rng, params);
    if (params.error() != 0 || !crude.valid()) {
      status = params.error() != 0 ? params.error() : COMPUTATION_FAILED;
      return;
    }
    double p = 0.0, e = 0.0;
    crude.Price(p, e);
    price += p;
    V += e * e;
  }
  for (int l = 1; l <= levels; ++l) {
    MonteCarloHelper<MultiLevelMode> *engine = InitLevel(l);
    if (engine == nullptr) return;
    double p = 0.0, e = 0.0;
    engine->Price(p, e);
    delete engine;
    price += p;
    V += e * e;
  }
  error = std::sqrt(V);
}

// The same theta vector is handed to each level's engine in turn. A failing level ends the loop
// with its own estimate left out and error still 0.
template <class Mode, class MultiLevelMode>
void MultiLevelMonteCarlo<Mode, MultiLevelMode>::mc_sample_averaging(KovaVect *theta, double &price,
                                                                     double &error, bool verbose) {
  price = 0.0;
  error = 0.0;
  if (status != 0 || levels < 0) return;
  double V = 0.0;
  for (int l = 0; l <= levels; ++l) {
    MonteCarloHelper<Mode> *engine0 = nullptr;
    MonteCarloBase *engine = nullptr;
    if (l == 0) {
      engine0 = new MonteCarloHelper<Mode>(rng, params);
      if (params.error() != 0 || !engine0->valid()) {
        status = params.error() != 0 ? params.error() : COMPUTATION_FAILED;
        delete engine0;
        return;
      }
      engine = engine0;
    } else {
      engine = InitLevel(l);
      if (engine == nullptr) return;
    }
    double p = 0.0, e = 0.0;
    engine->mc_sample_averaging(theta, p, e, !verbose);
    const int st = engine->status;
    delete engine;
    if (st != 0) {
      status = st;
      return;
    }
    if (verbose) {
      std::cout << "Theta Level " << l << ": " << std::flush;
      kova_vect_print_asrow(theta);
      std::fflush(stdout);
    }
    price += p;
    V += e * e;
  }
  error = std::sqrt(V);
}

// The member definitions live in this source, so other sources can link only against the pair of
// modes instantiated here.
template class MultiLevelMonteCarlo<MonteCarloModeReduced, MonteCarloModeReducedMultiLevel>;
