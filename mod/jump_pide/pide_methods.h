// What the explicit-implicit PIDE methods of the jump models share: their
// three parameters, the option checks of the knock-out members, and the
// reading of the method's and the barrier option's inputs into one solver
// request (common/math/levy_pide/pide_family.h).
#ifndef QUORVEL_MOD_JUMP_PIDE_PIDE_METHODS_H
#define QUORVEL_MOD_JUMP_PIDE_PIDE_METHODS_H

#include "common/catalogue.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"

// Positions of the method parameters.
enum PideMethodParam { PIDE_SPACE_STEP = 0, PIDE_TIME_STEPS = 1, PIDE_EXPLICIT_PART = 2 };

// "Space Discretization Step" (space_step), "TimeStepNumber" (time_steps),
// "Explicit Part" (1, "Decentered"; 2 is "Centered").
constexpr QuorvelVarList pide_method_params(int time_steps, double space_step = 0.001) {
  return quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, space_step),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, time_steps),
                       quorvel_enum_var("Explicit Part", &QuorvelEnumExpPart, 1)});
}

// Slots of the method parameters (the labels do not depend on the defaults).
inline constexpr QuorvelVarList kPideMethodLabels = pide_method_params(2);
inline constexpr auto kPideSpaceStep =
    quorvel_param<double>(kPideMethodLabels, PIDE_SPACE_STEP, "Space Discretization Step");
inline constexpr auto kPideTimeSteps =
    quorvel_param<int>(kPideMethodLabels, PIDE_TIME_STEPS, "TimeStepNumber");
inline constexpr auto kPideExplicitPart =
    quorvel_param<int>(kPideMethodLabels, PIDE_EXPLICIT_PART, "Explicit Part");

// The market the solver sees: spot S, interest r and dividend d (continuous
// rates).
struct PideMarket {
  double S, r, d;
};

// The method's space step, time steps and explicit-part choice.
void pide_method_inputs(const PricingMethod *met, PideFamilyRequest *req);

// Option checks of the knock-out members: 0 for a European, non-Parisian
// knock-out option with a down (up_flag 0) or an up (up_flag 1) barrier.
int pide_lim_accepts(const Option *opt, int up_flag);
// The same check as a record's option check, the barrier side a flag.
template <bool Up>
int pide_knock_out_accepts(Option *opt, Model *) {
  return pide_lim_accepts(opt, Up ? 1 : 0);
}

// The barrier option's inputs at the current date t0: maturity T, strike,
// limit, rebate and product (1 call, 2 put). Returns false when the payoff is
// neither a call nor a put.
bool pide_lim_inputs(const VAR *opt, double t0, PideFamilyRequest *req);

// A knock-out call or put of the barrier option Opt, its barrier above the
// spot when up (else below), seen at t0 in the market mk, by the explicit-implicit solver on a
// barrier-aligned grid with the measure of the model's jumps: reads the method's and the option's
// inputs and writes "Price" and "Delta" of met. Returns 0 or an error index.
int pide_knock_out_price(void *Opt, PricingMethod *met, bool up, double t0, const PideMarket &mk,
                         const PideMeasureFactory &measure);

// A European or American call or put of the standard option Opt (payoff,
// strike K, maturity T from now) in the market mk, by
// the explicit-implicit solver on a log-price grid sized from the mean and
// variance of the log-return, with the measure of the model's jumps; writes
// "Price" and "Delta" of met. Returns 0 or an error index.
int pide_std_price(void *Opt, PricingMethod *met, const NumFunc_1 *payoff, double K, double T,
                   const PideMarket &mk, const PideMeasureFactory &measure);

// The product of a standard option's payoff: Put for a put, Call otherwise.
PideProduct pide_std_product(const NumFunc_1 *payoff);

#endif
