// The results of the truncated-Levy Monte Carlo methods for lookback and
// Asian options: price, delta and the half-widths of their 95 % intervals.
#ifndef QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_MC_RESULTS_H
#define QUORVEL_MOD_JUMP_PATH_METHODS_LEVY_PAD_MC_RESULTS_H

#include "common/math/levy/truncated_jump_mc.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Binds the four positions of a method's result record to labelled slots of type double and copies
// a finished LevyPadMcResult into them. The positions, the label list and the accessors follow one
// order and have to change together.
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
// A label added without its position, or the reverse, stops compilation here; swapping two labels
// keeps the count at 4 and passes this line.
static_assert(kLevyPadMcResults.n == LEVY_PAD_MC_NRES);
inline constexpr auto kLevyPadMcPrice =
    quorvel_param<double>(kLevyPadMcResults, LEVY_PAD_MC_PRICE, "Price");
inline constexpr auto kLevyPadMcDelta =
    quorvel_param<double>(kLevyPadMcResults, LEVY_PAD_MC_DELTA, "Delta");
inline constexpr auto kLevyPadMcPriceError =
    quorvel_param<double>(kLevyPadMcResults, LEVY_PAD_MC_PRICE_ERROR, "Price Error");
inline constexpr auto kLevyPadMcDeltaError =
    quorvel_param<double>(kLevyPadMcResults, LEVY_PAD_MC_DELTA_ERROR, "Delta Error");

// Overwrites the four slots unconditionally, so a caller decides beforehand whether the result is
// fit to store.
inline void levy_pad_mc_write(const LevyPadMcResult &res, PricingMethod *met) {
  kLevyPadMcPrice(met->Res) = res.price;
  kLevyPadMcDelta(met->Res) = res.delta;
  kLevyPadMcPriceError(met->Res) = res.price_error;
  kLevyPadMcDeltaError(met->Res) = res.delta_error;
}

#endif
