// Floating-strike lookback call (payoff S_T minus the running minimum) and put
// (payoff the running maximum minus S_T), European or American: Babbs'
// binomial method in units of the spot. One body serves both records.
#include <climits>
#include <cstring>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_PAD/pad_babbs.h"

namespace {

enum Param { STEPS = 0 };

// The lattice sees the extremum only at its steps, which misses the
// continuous one by O(sqrt(dt)): 20000 steps keep that within 1% (0.3 s).
constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 20000)});
constexpr auto kSteps = quorvel_param<int>(params, STEPS, "StepNumber");

template <bool Call>
int CALC_BS1D_PAD_TR_Babbs(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  const int N = kSteps(met->Par);
  if (in.sigma > 0 && in.tau > 0)
    if (const int e = quorvel_count_range_check(
            met->Name, "StepNumber", N, pad_babbs_min_steps(in, Call), INT_MAX - 1,
            "(the lattice misses the continuous extremum by about 0.5826 sigma sqrt(T / N) of "
            "the spot: fewer leave over 5% of the price)"))
      return e;
  return pad_babbs_tree(in, Call, N, &kResPrice(met->Res), &kResDelta(met->Res));
}

template <bool Call>
constexpr QuorvelAccepts BS1D_PAD_TR_Babbs_accepts =
    quorvel_accepts({Call ? "LookBackCallFloatingEuro" : "LookBackPutFloatingEuro",
                     Call ? "LookBackCallFloatingAmer" : "LookBackPutFloatingAmer"});

}  // namespace

PricingMethod BS1D_PAD_TR_Babbs_Call = quorvel_method(
    "TR_Babbs_Call", params, CALC_BS1D_PAD_TR_Babbs<true>, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_PAD_TR_Babbs_accepts<true>>, CHK_tree, quorvel_method_init<params>);
PricingMethod BS1D_PAD_TR_Babbs_Put = quorvel_method(
    "TR_Babbs_Put", params, CALC_BS1D_PAD_TR_Babbs<false>, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_PAD_TR_Babbs_accepts<false>>, CHK_tree, quorvel_method_init<params>);
