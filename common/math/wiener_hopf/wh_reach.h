// The reach of the damped log-price grids of the Wiener-Hopf pricers.
//
// A grid centred on a level (a barrier or a strike) with the scale s of its
// log-price range resolves a spot only strictly between 1.2 level 2^-s and
// 0.8 level 2^s: nearer the edges the values are spoilt by the grid's
// periodic wrap-around. A spot outside that band has no price on the grid,
// so the pricing fails with one message that says how far the grid reaches
// and what to raise.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_WH_REACH_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_WH_REACH_H

#include <cmath>

#include "common/error_msg.h"

// The sides of the band a pricing needs: a knock-out needs only its live
// side (the spot below an up barrier cannot be too high), an American or a
// swing option both.
enum class WhReachSide { Below, Above, Both };

// The lowest and highest spots a grid centred on level with the given scale
// resolves (both excluded).
inline double wh_reach_low(double level, double scale) {
  return 1.2 * level / std::exp(scale * std::log(2.0));
}
inline double wh_reach_high(double level, double scale) {
  return 0.8 * level * std::exp(scale * std::log(2.0));
}

// 0 when the grid's space step and the scale of its log-price range are
// positive (and finite); otherwise a line naming the parameter and
// UNTREATED_CASE: no grid is built from a step or a range of 0.
inline int wh_grid_check(double h, double scale) {
  if (!(h > 0.0) || !std::isfinite(h)) {
    Fprintf(0, "\"Space Discretization Step\" is %g; it must be positive\n", h);
    return UNTREATED_CASE;
  }
  if (!(scale > 0.0) || !std::isfinite(scale)) {
    Fprintf(0, "\"Scale of logprice range\" is %g; it must be positive\n", scale);
    return UNTREATED_CASE;
  }
  return QUORVEL_OK;
}

// A spot the grid does not resolve: the line "Spot S lies outside the
// log-price grid, which reaches from lo to hi: raise the scale of the
// log-price range" on the screen, and COMPUTATION_FAILED.
inline int wh_spot_off_grid(double spot, double lo, double hi) {
  Fprintf(0,
          "Spot %g lies outside the log-price grid, which reaches from %g to %g: raise the scale "
          "of the log-price range\n",
          spot, lo, hi);
  return COMPUTATION_FAILED;
}

// 0 when the grid centred on level with this scale resolves spot on the
// sides asked for (spot strictly above 1.2 level 2^-scale for Below or Both,
// strictly below 0.8 level 2^scale for Above or Both); otherwise the line of
// wh_spot_off_grid and COMPUTATION_FAILED.
inline int wh_spot_reach(double spot, double level, double scale, WhReachSide sides) {
  const double lo = wh_reach_low(level, scale), hi = wh_reach_high(level, scale);
  const bool too_low = sides != WhReachSide::Above && spot <= lo;
  const bool too_high = sides != WhReachSide::Below && spot >= hi;
  return too_low || too_high ? wh_spot_off_grid(spot, lo, hi) : QUORVEL_OK;
}

#endif
