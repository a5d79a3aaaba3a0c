// The reach of the damped log-price grid of the Wiener-Hopf pricers: the
// grid is centred on a level (the strike or the barrier) and resolves
// spots from 1.2 level / 2^scale to 0.8 level 2^scale. Beyond that the
// pricer leaves 0, which is no price; the methods refuse such a spot with a
// line that says how far the scale must go.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_GRID_REACH_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_GRID_REACH_H

#include <cmath>

#include "common/error_msg.h"

// COMPUTATION_FAILED, after a line naming the method, when the spot lies at
// or beyond the grid's reach on a side that is checked (check_above: spots
// above the level, check_below: spots below it); otherwise 0. level_name
// says what the grid is centred on ("strike", "barrier").
inline int wh_grid_reach_check(const char *method, double spot, double level,
                               const char *level_name, double scale, bool check_above,
                               bool check_below) {
  const double range = std::exp2(scale);
  const bool above = check_above && spot >= 0.8 * level * range;
  const bool below = check_below && spot <= 1.2 * level / range;
  if (!above && !below) return QUORVEL_OK;
  const double needed = above ? std::log2(spot / (0.8 * level)) : std::log2(1.2 * level / spot);
  Fprintf(0,
          "%s: the spot %g lies beyond the log-price grid about the %s %g (\"Scale of logprice "
          "range\" %g reaches spots from %g to %g); raise \"Scale of logprice range\" above %.4g\n",
          method, spot, level_name, level, scale, 1.2 * level / range, 0.8 * level * range, needed);
  return COMPUTATION_FAILED;
}

#endif
