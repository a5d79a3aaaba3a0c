// Refusals of a method's parameters: a count below its minimum, or beyond
// what the method resolves within its memory budget and in about a minute,
// or any value outside what the method takes, is refused with a line that
// names the parameter and states the values it takes.
#ifndef QUORVEL_COMMON_SIZE_LIMITS_H
#define QUORVEL_COMMON_SIZE_LIMITS_H

#include <cmath>
#include <cstdio>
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

// The one check of a confidence level, for every kit and method that reads
// one: quorvel_confidence_level_check gives 0 when the level lies strictly
// between 0 and 1, otherwise the refusal of "Confidence Value" naming the
// method and COMPUTATION_FAILED: no confidence interval comes from another
// level (1 gives an infinite one, a level outside [0, 1] none).
// quorvel_confidence_check reads the method's real parameter "Confidence
// Value" and checks it so; a method without one passes.
//
inline int quorvel_confidence_level_check(const char *method, double level) {
  if (level > 0.0 && level < 1.0) return QUORVEL_OK;
  return quorvel_refuse_param(method, "Confidence Value", level,
                              "it must lie strictly between 0 and 1");
}

inline int quorvel_confidence_check(const PricingMethod *met) {
  const double *level = quorvel_named_value<double>(const_cast<VAR *>(met->Par),
                                                    QUORVEL_METHOD_NPAR, "Confidence Value");
  if (level == nullptr) return QUORVEL_OK;
  return quorvel_confidence_level_check(met->Name, *level);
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

// The work a grid method (finite differences, trees, lattices, Fourier
// time stepping) may do in about a minute, counted in updates of one node
// at one time step (some tens of nanoseconds each).
constexpr double QUORVEL_GRID_MAX_WORK = 1e9;

// 0 when a grid method's time step count `steps` (parameter `param`) lies
// from `lo` to the most whose work, `nodes` node updates of work_per_node
// each a step, stays within QUORVEL_GRID_MAX_WORK; otherwise the refusal
// naming the range, and COMPUTATION_FAILED.
inline int quorvel_grid_steps_check(const char *method, const char *param, long long steps,
                                    long long lo, double nodes, double work_per_node = 1.0) {
  char why[128];
  std::snprintf(why, sizeof why, "(with %.0f nodes, more would take over a minute)", nodes);
  return quorvel_count_range_check(
      method, param, steps, lo, quorvel_count_within(QUORVEL_GRID_MAX_WORK, nodes * work_per_node),
      why);
}

// The work a Monte Carlo pricing may do in about a minute, counted in steps
// of one factor along one path (a draw and an update, some tens of
// nanoseconds each): a method's paths times its steps times its factors.
constexpr double QUORVEL_MC_MAX_WORK = 1e9;

// The most steps one path of a Monte Carlo method may take, work_per_step
// each: the square root of the budget's, so that as many paths remain (a
// step count or a maturity that asks for more is refused, not the paths).
inline long long quorvel_mc_most_steps(double work_per_step) {
  return static_cast<long long>(std::sqrt(QUORVEL_MC_MAX_WORK / work_per_step));
}

// 0 when a Monte Carlo method's path count `paths` (its parameter `param`)
// lies from `lo` to the most whose work, work_per_path each (the path's steps
// times its factors), stays within QUORVEL_MC_MAX_WORK; otherwise the
// refusal naming the range, and COMPUTATION_FAILED.
inline int quorvel_mc_paths_check(const char *method, const char *param, long long paths,
                                  double work_per_path, long long lo = 1) {
  return quorvel_count_range_check(method, param, paths, lo,
                                   quorvel_count_within(QUORVEL_MC_MAX_WORK, work_per_path),
                                   "(more paths would take over a minute)");
}

// 0 when a Monte Carlo method's `paths` paths (parameter paths_param, at
// least paths_lo) of `steps` steps (parameter steps_param, at least 1),
// work_per_step each, stay within QUORVEL_MC_MAX_WORK; otherwise the refusal
// of one of them with its range given the other, and COMPUTATION_FAILED. Of
// a product too large, the step count is refused when it exceeds
// quorvel_mc_most_steps (paths outnumber steps in any sound run), the path
// count otherwise.
inline int quorvel_mc_work_check(const char *method, const char *paths_param, long long paths,
                                 long long paths_lo, const char *steps_param, long long steps,
                                 double work_per_step) {
  if (steps < 1) {
    char why[128];
    std::snprintf(why, sizeof why, "(with %lld paths, more would take over a minute)", paths);
    const double per_step = work_per_step * static_cast<double>(paths < 1 ? 1 : paths);
    return quorvel_count_range_check(method, steps_param, steps, 1,
                                     quorvel_count_within(QUORVEL_MC_MAX_WORK, per_step), why);
  }
  const double per_path = work_per_step * static_cast<double>(steps);
  const long long most_paths = quorvel_count_within(QUORVEL_MC_MAX_WORK, per_path);
  const bool steps_too_many = steps > quorvel_mc_most_steps(work_per_step);
  if (paths >= paths_lo && paths > most_paths && steps_too_many) {
    char why[128];
    std::snprintf(why, sizeof why, "(with %lld paths, more would take over a minute)", paths);
    const double per_step = work_per_step * static_cast<double>(paths);
    return quorvel_count_range_check(method, steps_param, steps, 1,
                                     quorvel_count_within(QUORVEL_MC_MAX_WORK, per_step), why);
  }
  char why[128];
  std::snprintf(why, sizeof why, "(with %lld steps, more would take over a minute)", steps);
  return quorvel_count_range_check(method, paths_param, paths, paths_lo, most_paths, why);
}

#endif
