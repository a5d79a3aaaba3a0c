// Refusals of a method's parameters: a count below its minimum, or beyond
// what the method resolves within its memory budget and in about a minute,
// or any value outside what the method takes, is refused with a line that
// names the parameter and states the values it takes.
#ifndef QUORVEL_COMMON_SIZE_LIMITS_H
#define QUORVEL_COMMON_SIZE_LIMITS_H

#include <cmath>
#include <limits>

#include "common/catalogue.h"
#include "common/error_msg.h"

// 0 when the count lies within [lo, hi]; otherwise a message naming the
// method, the parameter, its value and the range it takes, followed by why
// (what bounds the range), and COMPUTATION_FAILED. hi < lo states that no
// count resolves the inputs.
inline int quorvel_count_range_check(const char *method, const char *param, long long count,
                                     long long lo, long long hi, const char *why) {
  if (count >= lo && count <= hi) return QUORVEL_OK;
  if (hi < lo)
    Fprintf(0, "%s: no \"%s\" resolves these inputs %s\n", method, param, why);
  else
    Fprintf(0, "%s: \"%s\" is %lld; it takes from %lld to %lld %s\n", method, param, count, lo, hi,
            why);
  return COMPUTATION_FAILED;
}

// A method's parameter refused: a line "<method>: \"<param>\" is <value>;
// <rule>" (the rule states the values the parameter takes), and
// COMPUTATION_FAILED.
inline int quorvel_refuse_param(const char *method, const char *param, double value,
                                const char *rule) {
  Fprintf(0, "%s: \"%s\" is %g; %s\n", method, param, value, rule);
  return COMPUTATION_FAILED;
}

// 0 when the method has no real parameter "Confidence Value" or its level
// lies strictly between 0 and 1; otherwise the refusal of that parameter
// and COMPUTATION_FAILED: no confidence interval comes from another level
// (1 gives an infinite one, a level outside [0, 1] none).
inline int quorvel_confidence_check(const PricingMethod *met) {
  const double *level = quorvel_named_value<double>(const_cast<VAR *>(met->Par),
                                                    QUORVEL_METHOD_NPAR, "Confidence Value");
  if (level == nullptr || (*level > 0.0 && *level < 1.0)) return QUORVEL_OK;
  return quorvel_refuse_param(met->Name, "Confidence Value", *level,
                              "it must lie strictly between 0 and 1");
}

// A quasi-random generator chosen for a method that draws its numbers
// from one pseudo-random stream: a line naming the method, and
// COMPUTATION_FAILED.
inline int quorvel_refuse_quasi_random(const char *method) {
  Fprintf(0, "%s: draws pseudo-random numbers; choose a pseudo-random RandomGenerator\n", method);
  return COMPUTATION_FAILED;
}

// The largest count whose work, work_per_count each, stays within max_work
// (0 when not even one does): the upper end of a size range.
inline long long quorvel_count_within(double max_work, double work_per_count) {
  if (!(work_per_count > 0.0)) return std::numeric_limits<long long>::max();
  const double n = std::floor(max_work / work_per_count);
  if (!(n >= 0.0)) return 0;
  return n >= 9.2e18 ? std::numeric_limits<long long>::max() : static_cast<long long>(n);
}

#endif
