// The parameters of the methods priced on the damped log-price grid of the
// Wiener-Hopf and backward-Fourier pricers, in this order: the scale of the
// log-price range (the grid reaches scale ln 2 from the level it is centred
// on), the space step and the number of time steps.
#ifndef QUORVEL_COMMON_MATH_WIENER_HOPF_GRID_PARAMS_H
#define QUORVEL_COMMON_MATH_WIENER_HOPF_GRID_PARAMS_H

#include "common/record_builder.h"

constexpr QuorvelVarList wh_grid_params(double scale, double step, int time_steps) {
  return quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, scale),
                       quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, step),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, time_steps)});
}

#endif
