// Floating-strike lookback put (payoff the running maximum minus S_T), European or American: Babbs'
// binomial method in units of the spot.
#include <cstring>

#include "mod/BS1D/BS1D_PAD/pad_babbs.h"

namespace {

enum Param { STEPS = 0 };

// The lattice sees the extremum only at its steps, which misses the
// continuous one by O(sqrt(dt)): 20000 steps keep that within 1% (0.3 s).
constexpr QuorvelVarList params =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 20000)});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, params);
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_TR_Babbs_Put(void *Opt, void *Mod, PricingMethod *met) {
  return pad_babbs_tree(bs1d_pad_inputs(Opt, Mod), false, met->Par[STEPS].Vvalue.V_INT,
                        &met->Res[RES_PRICE].Vvalue.V_DOUBLE, &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
}

int CHK_OPT_BS1D_PAD_TR_Babbs_Put(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "LookBackPutFloatingEuro") == 0 ||
          std::strcmp(opt->Name, "LookBackPutFloatingAmer") == 0)
             ? 0
             : 1;
}

PricingMethod BS1D_PAD_TR_Babbs_Put =
    quorvel_method("TR_Babbs_Put", params, CALC_BS1D_PAD_TR_Babbs_Put, quorvel_price_delta,
                   CHK_OPT_BS1D_PAD_TR_Babbs_Put, CHK_tree, Init);
