// The pricing LMM_JUMP1D_STDi: caplets under the jump LIBOR market model,
// priced per unit nominal.
#ifndef QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_STDI_LMM_JUMP1D_STDI_H
#define QUORVEL_MOD_LMM_JUMP1D_LMM_JUMP1D_STDI_LMM_JUMP1D_STDI_H

#include "common/catalogue.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/LMM_JUMP1D/lmm_jump1d.h"

extern Pricing LMM_JUMP1D_STDi_pricing;
extern PricingMethod *LMM_JUMP1D_STDi_methods[];
extern DynamicTest *LMM_JUMP1D_STDi_tests[];
int LMM_JUMP1D_STDi_ChkMix(Option *opt, Model *mod);

// The one result of every method: "Price".
enum LmmJump1dResult { LMM_JUMP1D_PRICE = 0, LMM_JUMP1D_NRES };
inline constexpr QuorvelVarList lmm_jump1d_results = quorvel_list({quorvel_result("Price")});
inline constexpr auto kLmmJump1dPrice =
    quorvel_param<double>(lmm_jump1d_results, LMM_JUMP1D_PRICE, "Price");

// The inputs of a caplet: the tenor ("Reset Period"), the fixing date T
// ("Contract Maturity" from the current date), the "Caplet Rate" K and the
// model's flat rate and volatility.
struct LmmJump1dInputs {
  double delta, T, K, L0, sigma;
};
// Reads the inputs and checks that the grid can be built: a positive tenor,
// at least one whole period to the fixing date and the object within the
// memory budget. Returns 0, or COMPUTATION_FAILED after a message,
// MEMORY_ALLOCATION_FAILURE over the budget.
int lmm_jump1d_inputs(const void *Opt, const void *Mod, LmmJump1dInputs *in);

// 0 for the caplet, 1 for any other option.
inline constexpr QuorvelAccepts lmm_jump1d_chk_caplet = quorvel_accepts({"Caplet"});

// The method records, in menu order.
extern PricingMethod LMM_JUMP1D_STDi_AP_GM;
extern PricingMethod LMM_JUMP1D_STDi_MC_GM;

#endif
