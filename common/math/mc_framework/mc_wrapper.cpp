// Entry points of the importance-sampling framework.
#include "common/math/mc_framework/mc_wrapper.h"

#include <iostream>
#include <memory>
#include <vector>

#include "common/error_msg.h"

namespace {

// unique_ptr passes the deleter its own copy of the pointer, and never a null one, so
// kova_vect_free gets the address of a local variable.
struct VectFree {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
typedef std::unique_ptr<KovaVect, VectFree> VectPtr;

// Vectors start with zero entries because they only receive results. The engine methods take the
// raw pointer and ownership stays with the VectPtr, which frees the vector on each return path.
VectPtr empty_vect() { return VectPtr(kova_vect_create(0)); }

// Copies the first d entries without checking the length, so v must hold at least d of them.
// ComputeEuropeanBSDrift tests this before calling.
std::vector<double> first_entries(const KovaVect *v, int d) {
  return std::vector<double>(v->array, v->array + d);
}

}  // namespace

int MonteCarloWrapper(KovaRng *rng, const Param &P, bool crude, bool delta, bool saa, bool coupled,
                      bool averaged, bool poisson, bool gaussianPoisson, double &price,
                      double &error) {
  VectPtr theta = empty_vect(), deltaV = empty_vect(), deltaError = empty_vect();
  std::unique_ptr<MonteCarloBase> engine(CreateMonteCarlo(rng, P, true));
  // A null engine must not be reported as success, so COMPUTATION_FAILED stands in when the
  // store's flag is still 0.
  if (!engine) return P.error() != 0 ? P.error() : COMPUTATION_FAILED;
  // True just when the dispatch below would reach one of the two Poisson calls. With saa, delta
  // and poisson all set, for example, the delta branch runs, so a model without jumps is not
  // refused.
  const bool jumpRow = !crude && !averaged && saa && !delta && (poisson || gaussianPoisson);
  if (jumpRow &&
      dynamic_cast<MonteCarloJumpHelper<MonteCarloJumpModeReduced> *>(engine.get()) == nullptr) {
    // The Poisson estimators are empty slots on other engines: nothing would
    // be priced.
    std::cout << "Poisson importance sampling needs a jump model" << std::endl;
    // Returns before any estimator runs, so price and error keep the caller's values.
    return UNTREATED_CASE;
  }
  int truncations = 0;
  if (crude) {
    if (delta)
      engine->PriceDelta(price, error, deltaV.get(), deltaError.get());
    else
      engine->Price(price, error);
  } else if (averaged) {
    if (coupled)
      engine->RM_routine_average_coupled(nullptr, nullptr, theta.get(), price, error, truncations,
                                         2.0);
    else
      engine->RM_routine_average(nullptr, nullptr, theta.get(), price, error, truncations, 2.0);
  } else if (saa) {
    if (delta) {
      engine->mc_sample_averaging_delta(theta.get(), price, error, deltaV.get(), deltaError.get(),
                                        false);
    } else if (poisson) {
      // The vector mu lives only for this call and its result is dropped, as are theta and the
      // truncation count.
      VectPtr mu = empty_vect();
      engine->mc_sample_averaging_poisson(mu.get(), price, error, true);
    } else if (gaussianPoisson) {
      VectPtr mu = empty_vect();
      engine->mc_sample_averaging_gaussian_poisson(theta.get(), mu.get(), price, error, true);
    } else {
      engine->mc_sample_averaging(theta.get(), price, error, true);
    }
  } else if (coupled) {
    engine->RM_routine_coupled(nullptr, theta.get(), price, error, truncations);
  } else {
    engine->RM_routine(nullptr, theta.get(), price, error, truncations);
  }
  return engine->status;
}

int MultiLevelMonteCarloWrapper(KovaRng *rng, const Param &P, bool saa, double &price,
                                double &error) {
  MultiLevelMonteCarlo<MonteCarloModeReduced, MonteCarloModeReducedMultiLevel> ml(rng, P);
  // A refused construction leaves its error index here, and running an estimator on it would work
  // with an unusable plan of levels.
  if (ml.status != 0) return ml.status;
  if (saa) {
    VectPtr theta = empty_vect();
    ml.mc_sample_averaging(theta.get(), price, error, false);
  } else {
    ml.Price(price, error);
  }
  return ml.status;
}

KovaVect *ComputeEuropeanBSDrift(const KovaVect *spot, const KovaVect *volatility,
                                 const KovaVect *dividend, KovaRng *rng, int samples, void *payoff,
                                 double rate, double maturity, double correlation, bool verbose) {
  if (spot == nullptr || volatility == nullptr || dividend == nullptr || rng == nullptr) {
    std::cout << "ComputeEuropeanBSDrift: missing spot, volatility, dividend or generator"
              << std::endl;
    return nullptr;
  }
  const int d = spot->size;
  // Longer vectors are accepted and cut to d entries below, because the sized vector extract takes
  // only one element or exactly the requested size. With d = 3, a stored vector of 5 would be a
  // size mismatch.
  if (volatility->size < d || dividend->size < d) {
    std::cout << "ComputeEuropeanBSDrift: volatility and dividend rate need " << d << " entries"
              << std::endl;
    return nullptr;
  }
  if (samples < 1) {
    std::cout << "ComputeEuropeanBSDrift: sample number out of range: " << samples << std::endl;
    return nullptr;
  }
  // The store is local, so its error flag ends with the call. The caller learns of a failure only
  // from the printed messages and the null result.
  Param P;
  P.insert("option type", T_STRING, "QuorvelOption");
  P.insert("model type", T_STRING, "bs");
  P.insert("option size", T_INT, d);
  P.insert("spot", T_VECTOR, first_entries(spot, d));
  P.insert("maturity", T_DOUBLE, maturity);
  P.insert("volatility", T_VECTOR, first_entries(volatility, d));
  P.insert("interest rate", T_DOUBLE, rate);
  P.insert("dividend rate", T_VECTOR, first_entries(dividend, d));
  P.insert("correlation", T_DOUBLE, correlation);
  // One step gives a path of two rows, the spot and the values at maturity, which is enough for a
  // payoff that reads the final row.
  P.insert("timestep number", T_INT, 1);
  // The cast selects the unsigned long alternative that T_LONG names. A plain int would be stored
  // as T_INT whatever tag is given. The test for samples below 1 keeps a negative count from
  // wrapping to a huge one.
  P.insert("sample number", T_LONG, static_cast<unsigned long>(samples));
  P.insert("payoff numfunc", T_PTR, payoff);
  std::unique_ptr<MonteCarloBase> engine(CreateMonteCarlo(rng, P, true));
  if (!engine) return nullptr;
  engine->progress = verbose;
  KovaVect *theta = kova_vect_create(0);
  engine->sample_averaging_newton(theta, false);
  // The null result after a failed run relies on kova_vect_free clearing the pointer it is given.
  if (engine->status != 0) kova_vect_free(&theta);
  return theta;
}
