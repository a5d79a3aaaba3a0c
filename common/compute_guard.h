// The guard around a computation: what escapes it or what it produces is
// mapped to its error index, once for every method.
#ifndef QUORVEL_COMPUTE_GUARD_H
#define QUORVEL_COMPUTE_GUARD_H

#include <cmath>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "common/error_msg.h"
#include "common/memory_budget.h"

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
    if (!std::isfinite(v)) return COMPUTATION_FAILED;
  return QUORVEL_OK;
}

#endif
