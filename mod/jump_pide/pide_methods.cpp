// The shared inputs of the explicit-implicit PIDE methods of the jump models.
#include "mod/jump_pide/pide_methods.h"

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"

// Gathers the method's parameters, the option and the market into one PideFamilyRequest, then lets
// pide_family_price write price and delta through pointers to the method's result slots, under
// quorvel_guard. The knock-out route takes strike and maturity from the option record, the
// standard route from its caller. Both fill the request before the solver call that reads it.
void pide_method_inputs(const PricingMethod *met, PideFamilyRequest *req) {
  req->h0 = kPideSpaceStep(met->Par);
  req->steps = kPideTimeSteps(met->Par);
  // Centred is any value but 1: 1 gives false, 2 gives true.
  req->centred = kPideExplicitPart(met->Par) != 1;
  req->method = met->Name;
}

int pide_lim_accepts(const Option *opt, int up_flag) {
  const VAR *o = opt->OptionParams;
  const bool ok =
      kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0 && kLimUp(o) == up_flag;
  return ok ? 0 : 1;
}

bool pide_lim_inputs(const VAR *o, double t0, PideFamilyRequest *req) {
  const NumFunc_1 *payoff = kLimPayoff(o);
  // The payoff is recognised by its function pointer, and on a mismatch the function returns
  // before the fields below are set.
  if (payoff->Compute == Put)
    req->product = PideProduct::Put;
  else if (payoff->Compute == Call)
    req->product = PideProduct::Call;
  else
    return false;
  NumFunc_1 *limit = kLimLimit(o);
  NumFunc_1 *rebate = kLimRebate(o);
  req->K = kLimPayoffStrike(payoff->Par);
  // The solver works with time remaining: a maturity of 2 seen at t0 = 0.5 gives T = 1.5.
  req->T = kLimMaturity(o) - t0;
  // Limit and rebate are functions of time, but the request holds one number for each, their value
  // at t0.
  req->limit = limit->Compute(limit->Par, t0);
  req->rebate = rebate->Compute(rebate->Par, t0);
  req->american = false;
  return true;
}

PideProduct pide_std_product(const NumFunc_1 *payoff) {
  return payoff->Compute == Put ? PideProduct::Put : PideProduct::Call;
}

int pide_knock_out_price(void *Opt, PricingMethod *met, bool up, double t0, const PideMarket &mk,
                         const PideMeasureFactory &measure) {
  PideFamilyRequest req;
  if (!pide_lim_inputs(static_cast<const VAR *>(Opt), t0, &req)) {
    Fprintf(2, "Only calls and puts are priced by this method\n");
    return UNTREATED_CASE;
  }
  pide_method_inputs(met, &req);
  req.barrier_kind = up ? PideBarrier::UpOut : PideBarrier::DownOut;
  req.r = mk.r;
  req.d = mk.d;
  req.S0 = mk.S;
  return quorvel_guard(
      [&] { return pide_family_price(req, measure, &kResPrice(met->Res), &kResDelta(met->Res)); });
}

int pide_std_price(void *Opt, PricingMethod *met, const NumFunc_1 *payoff, double K, double T,
                   const PideMarket &mk, const PideMeasureFactory &measure) {
  PideFamilyRequest req;
  pide_method_inputs(met, &req);
  // Any nonzero exercise value selects American, whereas the knock-out route fixes this flag to
  // false.
  req.american = kStdExercise(Opt) != 0;
  req.product = pide_std_product(payoff);
  req.barrier_kind = PideBarrier::None;
  req.r = mk.r;
  req.d = mk.d;
  req.S0 = mk.S;
  req.K = K;
  req.T = T;
  return quorvel_guard(
      [&] { return pide_family_price(req, measure, &kResPrice(met->Res), &kResDelta(met->Res)); });
}
