// The parameters and the option check of the jump models' Monte Carlo
// records for Asian options on the continuous average, fixed or floating
// strike.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_ASIAN_MC_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_ASIAN_MC_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/jump_path_methods/pad_option.h"

enum JumpAsianMcParam { JUMP_ASIAN_MC_GENERATOR = 0, JUMP_ASIAN_MC_ITERATIONS = 1 };

inline constexpr QuorvelVarList kJumpAsianMcParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
inline constexpr auto kJumpAsianMcGenerator =
    quorvel_param<int>(kJumpAsianMcParams, JUMP_ASIAN_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kJumpAsianMcIterations =
    quorvel_param<long>(kJumpAsianMcParams, JUMP_ASIAN_MC_ITERATIONS, "N iterations");

// 0 for the Asian call and put of the record's strike kind, else 1.
template <bool Floating>
int jump_asian_accepts(Option *opt, Model *) {
  return Floating ? jump_pad_accepts(opt, {"AsianCallFloatingEuro", "AsianPutFloatingEuro"})
                  : jump_pad_accepts(opt, {"AsianCallFixedEuro", "AsianPutFixedEuro"});
}

#endif
