// The Zhang methods' shared compute body.
#ifndef QUORVEL_MOD_HES1D_HES1D_STD_HES1D_ZHANG_H
#define QUORVEL_MOD_HES1D_HES1D_STD_HES1D_ZHANG_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// The results of the Zhang methods.
enum ZhangResult { ZHANG_PRICE = 0, ZHANG_IMPLIED_VOL = 1, ZHANG_DELTA = 2 };
inline constexpr QuorvelVarList kHes1dZhangResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Implied Volatility"), quorvel_result("Delta")});
inline constexpr auto kZhangPrice = quorvel_param<double>(kHes1dZhangResults, ZHANG_PRICE, "Price");
inline constexpr auto kZhangImpliedVol =
    quorvel_param<double>(kHes1dZhangResults, ZHANG_IMPLIED_VOL, "Implied Volatility");
inline constexpr auto kZhangDelta = quorvel_param<double>(kHes1dZhangResults, ZHANG_DELTA, "Delta");

// Runs the call (is_call true) or put expansion and writes the three
// results; refuses, with a message, rates that are not zero.
int hes1d_std_zhang(void *Opt, void *Mod, PricingMethod *met, bool is_call);

#endif
