// The pricing record TEMPEREDSTABLE1D_LIM: its method table in menu order,
// its consistency check and what the methods share.
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "common/param_binder.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "mod/jump_path_methods/lim_chkmix.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

// Connects barrier options under the tempered stable model to their pricing methods through one
// record. The methods share a path: model and option are read into one struct, the numbers are
// checked, and only then does a pricer run. The finite-difference routine follows that path for
// either barrier side, adding the method's own parameters to the request before it writes price
// and delta into the method's results.
int TEMPEREDSTABLE1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kTs1dCurrentDate(m), kTs1dSpot(m));
}

Ts1dLimInputs ts1d_lim_inputs(const void *Opt, const void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Ts1dLimInputs in;
  in.m = ts1d_model_inputs(Mod);
  // T is a duration, not a date: maturity 1.5 with current date 0.5 gives 1.0.
  in.T = kLimMaturity(opt) - in.m.t0;
  in.payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  in.L = limit->Compute(limit->Par, in.m.t0);
  in.R = rebate->Compute(rebate->Par, in.m.t0);
  in.in = kLimIn(opt);
  in.parisian = kLimParisian(opt);
  in.up = kLimUp(opt);
  in.american = kLimExercise(opt);
  return in;
}

int ts1d_lim_check_inputs(const Ts1dLimInputs &in) {
  // A time to maturity that is not positive, or infinite, is refused.
  if (date_past_maturity(0.0, in.T) || date_past_maturity(in.T, HUGE_VAL))
    return COMPUTATION_FAILED;  // reason printed by the callee
  // The negated comparisons also catch NaN, which L <= 0.0 would let through. The rebate may be
  // zero or negative.
  if (!(in.L > 0.0) || !std::isfinite(in.L) || !std::isfinite(in.R) || !std::isfinite(in.K()) ||
      !(in.m.S > 0.0)) {
    Fprintf(2,
            "The spot and the barrier must be positive and finite, the rebate and strike finite\n");
    return COMPUTATION_FAILED;
  }
  return ts1d_check_exponent(in.m);
}

int ts1d_lim_knock_out_euro(const Option *opt) {
  const VAR *o = opt->OptionParams;
  // The barrier side is not tested, so up and down options both pass.
  const bool ok = kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0;
  return ok ? 0 : 1;
}

int ts1d_lim_fd_price(void *Opt, void *Mod, PricingMethod *met, PideBarrier barrier_kind) {
  const Ts1dLimInputs in = ts1d_lim_inputs(Opt, Mod);
  if (const int err = ts1d_lim_check_inputs(in)) return err;
  PideFamilyRequest req;
  // Fails with a different code from the numeric checks, since the payoff kind is at issue, not a
  // value.
  if (!pide_lim_inputs(static_cast<const VAR *>(Opt), in.m.t0, &req)) {
    Fprintf(2, "Only calls and puts are priced by this method\n");
    return UNTREATED_CASE;
  }
  pide_method_inputs(met, &req);
  // The side comes from the caller; in.up is not consulted here, so the two must already agree.
  req.barrier_kind = barrier_kind;
  req.r = in.m.r;
  req.d = in.m.d;
  req.S0 = in.m.S;
  const Ts1dModelInputs &m = in.m;
  // The lambda captures locals by reference, so it must run before this function returns.
  return quorvel_guard([&] {
    return pide_family_price(req,
                             ts_measure_factory(m.alpha_plus, m.alpha_minus, m.lambda_plus,
                                                m.lambda_minus, m.c_plus, m.c_minus),
                             &kResPrice(met->Res), &kResDelta(met->Res));
  });
}

// Menu order.
PricingMethod *TEMPEREDSTABLE1D_LIM_methods[] = {
    &TEMPEREDSTABLE1D_LIM_FD_ImpExpDownOut, &TEMPEREDSTABLE1D_LIM_FD_ImpExpUpOut,
    &TEMPEREDSTABLE1D_LIM_AP_fastwhdownout, &TEMPEREDSTABLE1D_LIM_MC_whout_ts, nullptr};

// The null entry marks the end, leaving the list empty.
DynamicTest *TEMPEREDSTABLE1D_LIM_tests[] = {nullptr};

Pricing TEMPEREDSTABLE1D_LIM_pricing = {"TEMPEREDSTABLE1D_LIM", TEMPEREDSTABLE1D_LIM_methods,
                                        TEMPEREDSTABLE1D_LIM_tests, TEMPEREDSTABLE1D_LIM_ChkMix};
