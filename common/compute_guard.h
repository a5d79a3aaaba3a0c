// The guard around a computation: what escapes it or what it produces is
// mapped to its error index, once for every method.
#ifndef QUORVEL_COMMON_COMPUTE_GUARD_H
#define QUORVEL_COMMON_COMPUTE_GUARD_H

#include <cmath>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/size_limits.h"
#include "kova/kova_specfun.h"

// Runs body, which returns 0 or an error index, and returns what it returns;
// an allocation failure (std::bad_alloc, a container's std::length_error, or
// a refusal by quorvel_reserve) becomes MEMORY_ALLOCATION_FAILURE.
template <class Body>
int quorvel_guard(Body &&body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return MEMORY_ALLOCATION_FAILURE;
  } catch (const std::length_error &) {
    return MEMORY_ALLOCATION_FAILURE;
  }
}

// COMPUTATION_FAILED when any of the values is not finite, else 0.
inline int quorvel_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) {
      quorvel_mark_not_finite();
      return COMPUTATION_FAILED;
    }
  return QUORVEL_OK;
}

// Watches the numerical library's reports of failed evaluations (an
// overflow, a domain or singularity error, a total loss of precision, a
// series that did not converge, a result without its accurate digits) over
// one computation: a value built on such an evaluation is not the model's,
// so the computation fails even when the method returned a number.
struct QuorvelNumericsWatch {
  unsigned long before = kova_sf_failures_reported();
  // Whether the library reported a failed evaluation since the watch
  // started: a loop whose later steps would only repeat the report stops.
  bool reported() const { return kova_sf_failures_reported() != before; }
  // code when it is already an error index or nothing was reported since
  // the watch started; else COMPUTATION_FAILED, with a message naming the
  // method.
  int verdict(int code, const char *method) const {
    if (code != QUORVEL_OK || !reported()) return code;
    Fprintf(0,
            "%s: the numerical library reported a failed evaluation (above) with these inputs, "
            "so no price is given: bring the values this run changed back toward the method's "
            "range, or price with another method of the pricing\n",
            method != nullptr ? method : "The method");
    return COMPUTATION_FAILED;
  }
};

// The fewest samples of a Monte Carlo estimate: its error is the spread of
// the samples, which one sample does not have.
constexpr long kQuorvelMcMinSamples = 2;
// The most: each sample is at least one draw and one update, so more than
// the Monte Carlo work budget's count of them takes over a minute whatever
// the method (a method whose samples cost more refuses fewer itself).
constexpr long kQuorvelMcMaxSamples = static_cast<long>(QUORVEL_MC_MAX_WORK);
// The most of any count of a method (paths, steps, terms): each costs at
// least one update, and the work budgets are 1e9 updates.
constexpr long kQuorvelMaxCount = static_cast<long>(QUORVEL_GRID_MAX_WORK);

// 0 when a Monte Carlo method's sample count is at least 2 and its
// confidence level lies strictly between 0 and 1; otherwise a message that
// names the method and COMPUTATION_FAILED (no error comes from fewer than
// two samples, and no interval from such a level).
inline int quorvel_mc_sample_check(const char *method, long samples, double confidence) {
  if (samples < kQuorvelMcMinSamples) {
    Fprintf(0, "%s: the number of iterations must be at least %ld (an error needs two samples)\n",
            method, kQuorvelMcMinSamples);
    return COMPUTATION_FAILED;
  }
  return quorvel_confidence_level_check(method, confidence);
}

// 0 when n is a power of 2, as the label of the method's parameter asks;
// otherwise a message naming the method, the parameter and the value, and
// COMPUTATION_FAILED.
inline int quorvel_power_of_two_check(const char *method, const char *param, long long n) {
  if (n >= 1 && (n & (n - 1)) == 0) return QUORVEL_OK;
  Fprintf(0, "%s: \"%s\" must be a power of 2 (1024, 2048, 4096, ...); %lld is not\n", method,
          param, n);
  return COMPUTATION_FAILED;
}

#endif