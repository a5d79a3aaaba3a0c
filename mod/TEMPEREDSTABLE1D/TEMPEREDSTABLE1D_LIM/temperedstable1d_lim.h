// The pricing TEMPEREDSTABLE1D_LIM: European knock-out options with one
// barrier under the tempered stable model, and what its methods share.
#ifndef QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_LIM_TEMPEREDSTABLE1D_LIM_H
#define QUORVEL_MOD_TEMPEREDSTABLE1D_TEMPEREDSTABLE1D_LIM_TEMPEREDSTABLE1D_LIM_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "opt/LIM/LIM.h"

extern Pricing TEMPEREDSTABLE1D_LIM_pricing;
extern PricingMethod *TEMPEREDSTABLE1D_LIM_methods[];
extern DynamicTest *TEMPEREDSTABLE1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it.
int TEMPEREDSTABLE1D_LIM_ChkMix(Option *opt, Model *mod);

// What the methods read: the model's inputs, the time to maturity, the
// payoff, the barrier L and the rebate R at the current date (held constant
// to maturity) and the option's flags.
struct Ts1dLimInputs {
  Ts1dModelInputs m;
  double T;
  NumFunc_1 *payoff;
  double L, R;
  int in, parisian, up, american;

  double K() const { return kLimPayoffStrike(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
};

Ts1dLimInputs ts1d_lim_inputs(const void *Opt, const void *Mod);

// Refuses a time to maturity that is not positive and finite, a barrier
// that is not positive and finite, a rebate or strike that is not finite,
// and a model ts1d_check_exponent refuses. 0 or COMPUTATION_FAILED after a
// message.
int ts1d_lim_check_inputs(const Ts1dLimInputs &in);

// Option check (0 accepts): European knock-out, not Parisian, either side.
int ts1d_lim_knock_out_euro(const Option *opt);

// The explicit-implicit finite-difference price of a down-and-out
// (barrier_kind DownOut) or up-and-out (UpOut) call or put, with the
// parameters of the method record (space step, time steps, explicit part):
// writes "Price" and "Delta". 0 or an error index after a message.
int ts1d_lim_fd_price(void *Opt, void *Mod, PricingMethod *met, PideBarrier barrier_kind);

// The method records, in menu order.
extern PricingMethod TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut;
extern PricingMethod TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut;
extern PricingMethod TEMPEREDSTABLE1D_LIM_AP_fastwhdownout;
extern PricingMethod TEMPEREDSTABLE1D_LIM_MC_whout_ts;

#endif
