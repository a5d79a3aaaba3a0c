// The results of the truncated-Levy Monte Carlo methods for lookback and
// Asian options: price, delta and the half-widths of their 95 % intervals.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_MC_RESULTS_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_MC_RESULTS_H

#include "common/math/levy/truncated_jump_mc.h"
#include "common/record_builder.h"

enum LevyPadMcResultPos {
  LEVY_PAD_MC_PRICE = 0,
  LEVY_PAD_MC_DELTA = 1,
  LEVY_PAD_MC_PRICE_ERROR = 2,
  LEVY_PAD_MC_DELTA_ERROR = 3,
  LEVY_PAD_MC_NRES = 4
};
inline constexpr QuorvelVarList kLevyPadMcResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Price Error"),
                  quorvel_result("Delta Error")});
static_assert(kLevyPadMcResults.n == LEVY_PAD_MC_NRES);

inline void levy_pad_mc_write(const LevyPadMcResult &res, PricingMethod *met) {
  met->Res[LEVY_PAD_MC_PRICE].Vvalue.V_DOUBLE = res.price;
  met->Res[LEVY_PAD_MC_DELTA].Vvalue.V_DOUBLE = res.delta;
  met->Res[LEVY_PAD_MC_PRICE_ERROR].Vvalue.V_DOUBLE = res.price_error;
  met->Res[LEVY_PAD_MC_DELTA_ERROR].Vvalue.V_DOUBLE = res.delta_error;
}

#endif
