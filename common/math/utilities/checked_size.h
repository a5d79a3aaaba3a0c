// Size arithmetic for working storage sized from user counts: a product
// that does not fit in a size_t is reported (or saturated) rather than
// wrapped around.
#ifndef QUORVEL_COMMON_MATH_UTILITIES_CHECKED_SIZE_H
#define QUORVEL_COMMON_MATH_UTILITIES_CHECKED_SIZE_H

#include <cstddef>
#include <initializer_list>
#include <limits>

// a * b into out; false when the product does not fit in a size_t.
inline bool quorvel_mul_size(std::size_t a, std::size_t b, std::size_t *out) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return false;
  *out = a * b;
  return true;
}

// The product of the factors, or SIZE_MAX when it does not fit (a saturated
// size is always over any memory budget). Negative factors count as 0.
inline std::size_t quorvel_size_product(std::initializer_list<long long> factors) {
  std::size_t p = 1;
  for (long long f : factors) {
    const std::size_t u = f > 0 ? static_cast<std::size_t>(f) : 0;
    if (!quorvel_mul_size(p, u, &p)) return std::numeric_limits<std::size_t>::max();
  }
  return p;
}

// count * elem_size, or SIZE_MAX when it does not fit.
inline std::size_t quorvel_size_bytes(std::size_t count, std::size_t elem_size) {
  std::size_t out;
  return quorvel_mul_size(count, elem_size, &out) ? out : std::numeric_limits<std::size_t>::max();
}

// a + b, or SIZE_MAX when the sum does not fit.
inline std::size_t quorvel_size_sum(std::size_t a, std::size_t b) {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

#endif
