// The parameter list that the single- and double-barrier Parisian Laplace
// methods share, and its slots.
#ifndef QUORVEL_MOD_BS1D_BS1D_LIM_PARISIAN_LAPLACE_PARAMS_H
#define QUORVEL_MOD_BS1D_BS1D_LIM_PARISIAN_LAPLACE_PARAMS_H

#include "common/param_binder.h"
#include "common/record_builder.h"

// The values are positions in the list below, so a reordering must be made in both places.
enum Bs1dParisianLaplaceParam {
  PAR_DELTA_INCREMENT = 0,
  PAR_SUM_TRUNCATION = 1,
  PAR_WINDOW_AVERAGE = 2
};

// Being inline, the list is one object shared by every source file that includes this header.
inline constexpr QuorvelVarList bs1d_parisian_laplace_params =
    quorvel_list({quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_int_var("sum truncation", QUORVEL_POSINTTYPE, 15),
                  quorvel_int_var("window average", QUORVEL_POSINTTYPE, 15)});
// Each accessor names its slot, label and value type together. The type has to agree with the
// entry: double for a real variable, int for the two counts.
inline constexpr auto kParDeltaIncrement =
    quorvel_param<double>(bs1d_parisian_laplace_params, PAR_DELTA_INCREMENT, "Delta Increment Rel");
inline constexpr auto kParSumTruncation =
    quorvel_param<int>(bs1d_parisian_laplace_params, PAR_SUM_TRUNCATION, "sum truncation");
inline constexpr auto kParWindowAverage =
    quorvel_param<int>(bs1d_parisian_laplace_params, PAR_WINDOW_AVERAGE, "window average");

#endif
