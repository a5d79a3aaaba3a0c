// The regime-switching models' shared steps.
#include "mod/regime_switching/rs_methods.h"

#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/payoff.h"
#include "common/record_ops.h"
#include "mod/jump_path_methods/lim_chkmix.h"
#include "opt/LIM/LIM.h"
#include "opt/STD/STD.h"

// Carries a regime-switching record from its defaults through its checks to a price. rs_model_init
// fills the model on first use and returns at once afterwards, so a file the user chose is not
// replaced. Each compute function builds one RsRequest: method_inputs copies what does not depend
// on the option, the function adds the product's own terms, and price() tests the result before
// running the pricer under the guard. A maturity reaches the pricer as time left, counted from the
// model's current date.
int rs_model_init(Model *m, const char *file) {
  if (!quorvel_model_defaults(m, kRsModelParams)) return 0;
  return quorvel_data_file_default(&m->ModelParams[RS_TRANSITIONS], file) != 0
             ? MEMORY_ALLOCATION_FAILURE
             : 0;
}

// The regime file is examined only when each parameter has passed its own rule, so one bad path is
// not refused twice; bad counts the refusals.
int rs_model_check(int user, Planning *p, Model *m, WhExponent model) {
  int bad = 0;
  for (int i = 0; i < m->nvar; i++) bad += ChkVar(p, &m->ModelParams[i]);
  // A file that cannot be read is already reported by its own rule.
  if (bad == 0) bad += rs_regime_file_bad(model, kRsTransitions(m->ModelParams));
  return quorvel_model_check_result(user, m, bad);
}

int rs_method_check(int mode, Planning *p, PricingMethod *met) {
  int bad = CHK_split(mode, p, met);
  // Tests both values after CHK_split has applied the general rules. Writing !(v > 0) also catches
  // NaN, which v <= 0 would let through.
  for (const QuorvelParam<double> &slot : {kRsScale, kRsStep}) {
    const double v = slot(met->Par);
    if (!(v > 0) || !std::isfinite(v)) {
      quorvel_domain_refuse(met->Par[slot.pos].Vname, v, "positive");
      ++bad;
    }
  }
  return bad;
}

namespace {

void method_inputs(const VAR *mod, const PricingMethod *met, WhExponent model, RsRequest *req) {
  req->model = model;
  req->method = met->Name;
  req->path = kRsTransitions(mod);
  req->S0 = kRsSpot(mod);
  req->scale = kRsScale(met->Par);
  req->h = kRsStep(met->Par);
  req->steps = kRsSteps(met->Par);
  req->state = kRsState(met->Par);
}

int price(const RsRequest &req, PricingMethod *met) {
  // Reads L and rebate for every product, though rs_compute_std sets no L and sets rebate only for
  // a digital; a fresh RsRequest must therefore hold finite values in both.
  if (!(req.T > 0.0) || !std::isfinite(req.T) || !(req.S0 > 0.0) || !std::isfinite(req.S0) ||
      !std::isfinite(req.K) || !std::isfinite(req.L) || !std::isfinite(req.rebate)) {
    Fprintf(2, "Maturity after the current date, a positive spot and finite values are needed\n");
    return UNTREATED_CASE;
  }
  double *p = &kRsResPrice(met->Res), *d = &kRsResDelta(met->Res);
  return quorvel_guard([&] { return rs_levy_price(req, p, d); });
}

}  // namespace

int rs_compute_lim(void *Opt, void *Mod, PricingMethod *met, WhExponent model) {
  const VAR *opt = static_cast<const VAR *>(Opt), *mod = static_cast<const VAR *>(Mod);
  RsRequest req;
  method_inputs(mod, met, model, &req);
  const double t0 = kRsCurrentDate(mod);
  NumFunc_1 *payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  req.product = RsProduct::KnockOut;
  req.T = kLimMaturity(opt) - t0;
  req.K = kLimPayoffStrike(payoff->Par);
  req.call = payoff->Compute == Call;
  req.up = kLimUp(opt) != 0;
  // The barrier and the rebate are evaluated once, at the current date, and enter the request as
  // constants.
  req.L = limit->Compute(limit->Par, t0);
  req.rebate = rebate->Compute(rebate->Par, t0);
  if (!(req.L > 0.0)) {
    Fprintf(2, "The barrier must be positive\n");
    return UNTREATED_CASE;
  }
  return price(req, met);
}

int rs_compute_std(void *Opt, void *Mod, PricingMethod *met, WhExponent model, RsProduct product) {
  const VAR *opt = static_cast<const VAR *>(Opt), *mod = static_cast<const VAR *>(Mod);
  RsRequest req;
  method_inputs(mod, met, model, &req);
  NumFunc_1 *payoff = kStdPayoff(opt);
  req.product = product;
  req.T = kStdMaturity(opt) - kRsCurrentDate(mod);
  req.K = kStdPayoffStrike(payoff->Par);
  // The payoff's type is told by its function pointer: whatever is not Call is priced as a put.
  req.call = payoff->Compute == Call;
  if (product == RsProduct::Digital) req.rebate = kStdPayoffRebate(payoff->Par);
  if (!(req.K > 0.0)) {
    Fprintf(2, "The strike must be positive\n");
    return UNTREATED_CASE;
  }
  return price(req, met);
}

int rs_lim_accepts(const Option *opt) {
  const VAR *o = opt->OptionParams;
  // kLimUp is not tested, so up and down barriers both pass; one nonzero flag among the three is
  // enough to refuse.
  const bool ok = kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0;
  return ok ? 0 : 1;
}

int rs_lim_chkmix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, kRsCurrentDate(m), kRsSpot(m));
}

int rs_std_chkmix(Option *opt, Model *mod) {
  const double now = kRsCurrentDate(mod->ModelParams);
  if (date_past_maturity(now, kStdMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}
