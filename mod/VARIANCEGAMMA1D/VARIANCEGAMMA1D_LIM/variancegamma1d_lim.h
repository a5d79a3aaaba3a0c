// The pricing VARIANCEGAMMA1D_LIM: European knock-out options with one
// barrier under the Variance Gamma model, and what its methods share.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_LIM_VARIANCEGAMMA1D_LIM_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_LIM_VARIANCEGAMMA1D_LIM_H

#include "common/catalogue.h"
#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/LIM/LIM.h"

extern Pricing VARIANCEGAMMA1D_LIM_pricing;
extern PricingMethod *VARIANCEGAMMA1D_LIM_methods[];
extern DynamicTest *VARIANCEGAMMA1D_LIM_tests[];

// The number of failed checks, each with its message: the current date not
// before maturity; a down barrier above the spot; an up barrier below it
// (the barrier taken where it stands at the current date).
int VARIANCEGAMMA1D_LIM_ChkMix(Option *opt, Model *mod);

// What the methods read: the model's inputs, the time to maturity, the
// payoff, the barrier L and the rebate R at the current date (held constant
// to maturity) and the option's flags.
struct Vg1dLimInputs {
  double S, r, d, sigma, theta, kappa, T;
  NumFunc_1 *payoff;
  double L, R;
  int in, parisian, up, american;

  double K() const { return kLimPayoffStrike(payoff->Par); }
  bool is_call() const { return payoff->Compute == Call; }
  bool is_put() const { return payoff->Compute == Put; }
};

inline Vg1dLimInputs vg1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Vg1dModelInputs mi = vg1d_model_inputs(Mod);
  Vg1dLimInputs in;
  in.S = mi.S;
  in.r = mi.r;
  in.d = mi.d;
  in.sigma = mi.sigma;
  in.theta = mi.theta;
  in.kappa = mi.kappa;
  in.T = kLimMaturity(opt) - mi.t0;
  in.payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.L = limit->Compute(limit->Par, mi.t0);
  in.R = rebate->Compute(rebate->Par, mi.t0);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  in.american = kLimExercise(opt);
  return in;
}

// Refuses a time to maturity that is not positive and finite, a barrier
// that is not positive and finite, and a model vg1d_check_model refuses.
// 0 or COMPUTATION_FAILED after a message.
int vg1d_lim_check_inputs(const Vg1dLimInputs &in);

// Option checks (0 accepts), by the option's flags: European knock-out,
// not Parisian, either side; the same on the down side only; on the up
// side only.
int vg1d_lim_knock_out_euro(const Option *opt);
int vg1d_lim_down_out_euro(const Option *opt);
int vg1d_lim_up_out_euro(const Option *opt);

// The parameters of the Wiener-Hopf and backward-Fourier methods.
enum Vg1dLimWhParam { VG_LIM_WH_SCALE = 0, VG_LIM_WH_STEP = 1, VG_LIM_WH_STEPS = 2 };
// The parameters of the finite-difference methods.
enum Vg1dLimFdParam { VG_LIM_FD_STEP = 0, VG_LIM_FD_STEPS = 1, VG_LIM_FD_EXPLICIT = 2 };
constexpr int VG_LIM_FD_DECENTERED = 1;

// The finite-difference step for a barrier at log-distance ell = ln(L/S):
// |ell|/nb with nb = ceil(|ell|/min(|ell|/2, h)), so that the barrier is a
// node and at least two steps separate it from the spot.
double vg1d_lim_fd_step(double ell, double h);

// The method records, in menu order.
extern PricingMethod VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg;
extern PricingMethod VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg;
extern PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut;
extern PricingMethod VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut;

#endif
