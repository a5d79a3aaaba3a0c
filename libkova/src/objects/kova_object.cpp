/*
 * Provides the groundwork the other objects build on: filling object headers, reporting errors,
 * and small floating point helpers. Soft and unknown-type errors return 1 and print only while the
 * message switch is on, whereas a fatal error prints regardless and aborts, so code after it may
 * assume the tested condition held. The three tolerant comparisons settle NaN and infinity through
 * isequal_special first and apply their tolerance only when it returns -1.
 */
#include "kova/kova_object.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Process-wide message switch; only kova_message_on/off change it.
static int MessageIsOn = 0;

void kova_object_set_header(KovaObject *obj, int type, const char *label, int parent_type,
                            KovaDestroyFunc destroy, KovaNewFunc constructor, KovaCopyFunc copy,
                            KovaCloneFunc clone) {
  obj->type = type;
  obj->label = label;
  obj->parent_type = parent_type;
  obj->destroy = destroy;
  obj->constructor = constructor;
  obj->copy = copy;
  obj->clone = clone;
}

void kova_message_on(void) { MessageIsOn = 1; }
void kova_message_off(void) { MessageIsOn = 0; }
int kova_message_is_on(void) { return MessageIsOn; }

int kova_error_soft(const char *msg, const char *func) {
  if (MessageIsOn) std::fprintf(stderr, "%s in function %s \n", msg, func);
  return 1;
}

void kova_error_fatal(const char *msg, const char *func) {
  std::fprintf(stderr, "%s in function %s \n", msg, func);
  std::fflush(stderr);
  std::abort();
}

int kova_error_unknown_type(const char *func) {
  if (MessageIsOn) std::printf("Unknown type in %s.\n", func);
  return 1;
}

int kova_itrunc(double x) { return static_cast<int>(kova_trunc(x)); }
long kova_ltrunc(double x) { return static_cast<long>(kova_trunc(x)); }
double kova_trunc(double x) { return x < 0 ? std::ceil(x) : std::floor(x); }

double kova_pow_i(double x, int n) {
  // Zero to the power zero does not stop here and ends as 1.0 below.
  if (x == 0.0 && n > 0) return 0.0;
  if (n < 0) {
    x = 1.0 / x;
    n = -n;
  }
  if (n == 0) return 1.0;
  double result = 1.0;
  // Square and multiply: bit j of k selects the factor x^(2^j). For n = 5, binary 101, result
  // takes x, skips x^2 and takes x^4.
  unsigned int k = static_cast<unsigned int>(n);
  while (k != 0) {
    if (k & 1u) result *= x;
    k >>= 1;
    x *= x;
  }
  return result;
}

// Special cases shared by the three tolerant comparisons; returns -1 when
// both values are finite and the tolerance test decides.
static int isequal_special(double x, double y) {
  const bool xn = std::isnan(x), yn = std::isnan(y);
  if (xn != yn) return 0;
  // The product of two infinities is positive only when their signs agree, so opposite infinities
  // are unequal.
  if (std::isinf(x)) return (std::isinf(y) && x * y > 0) ? 1 : 0;
  if (std::isinf(y)) return 0;
  if (xn && yn) return 1;
  return -1;
}

int kova_isequal(double x, double y, double err) {
  const int s = isequal_special(x, y);
  if (s >= 0) return s;
  // The scale is at least 1, so err acts as an absolute bound for small y and a relative one for
  // large y. With err = 0.001, 1000.5 equals 1000 because 0.5 <= 1.
  return std::fabs(x - y) <= err * std::fmax(1.0, std::fabs(y)) ? 1 : 0;
}

int kova_isequal_abs(double x, double y, double abserr) {
  const int s = isequal_special(x, y);
  if (s >= 0) return s;
  return std::fabs(x - y) <= abserr ? 1 : 0;
}

int kova_isequal_rel(double x, double y, double relerr) {
  const int s = isequal_special(x, y);
  if (s >= 0) return s;
  if (y == 0.0) return x == 0.0 ? 1 : 0;
  return std::fabs(x - y) <= relerr * std::fabs(y) ? 1 : 0;
}

double kova_nan(void) {
  const std::uint64_t bits = 0x7FF8000000000000ULL;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

double kova_posinf(void) { return std::numeric_limits<double>::infinity(); }
double kova_neginf(void) { return -std::numeric_limits<double>::infinity(); }
int kova_isfinite(double x) { return std::isfinite(x) ? 1 : 0; }
int kova_isnan(double x) { return std::isnan(x) ? 1 : 0; }
int kova_isinf(double x) {
  if (std::isinf(x)) return x > 0 ? 1 : -1;
  return 0;
}
