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

int rs_model_init(Model *m, const char *file) {
  if (!quorvel_model_defaults(m, kRsModelParams)) return 0;
  return quorvel_data_file_default(&m->ModelParams[RS_TRANSITIONS], file) != 0
             ? MEMORY_ALLOCATION_FAILURE
             : 0;
}

int rs_model_check(int user, Planning *p, Model *m, WhExponent model) {
  int bad = 0;
  for (int i = 0; i < m->nvar; i++) bad += ChkVar(p, &m->ModelParams[i]);
  // A file that cannot be read is already reported by its own rule.
  if (bad == 0) bad += rs_regime_file_bad(model, m->ModelParams[RS_TRANSITIONS].Vvalue.V_FILENAME);
  return quorvel_model_check_result(user, m, bad);
}

int rs_method_check(int mode, Planning *p, PricingMethod *met) {
  int bad = CHK_split(mode, p, met);
  for (int k : {RS_SCALE, RS_STEP}) {
    const double v = met->Par[k].Vvalue.V_DOUBLE;
    if (!(v > 0) || !std::isfinite(v)) {
      quorvel_domain_refuse(met->Par[k].Vname, v, "positive");
      ++bad;
    }
  }
  return bad;
}

namespace {

void method_inputs(const VAR *mod, const PricingMethod *met, WhExponent model, RsRequest *req) {
  req->model = model;
  req->method = met->Name;
  req->path = mod[RS_TRANSITIONS].Vvalue.V_FILENAME;
  req->S0 = mod[RS_SPOT].Vvalue.V_DOUBLE;
  req->scale = met->Par[RS_SCALE].Vvalue.V_DOUBLE;
  req->h = met->Par[RS_STEP].Vvalue.V_DOUBLE;
  req->steps = met->Par[RS_STEPS].Vvalue.V_INT;
  req->state = met->Par[RS_STATE].Vvalue.V_INT;
}

int price(const RsRequest &req, PricingMethod *met) {
  if (!(req.T > 0.0) || !std::isfinite(req.T) || !(req.S0 > 0.0) || !std::isfinite(req.S0) ||
      !std::isfinite(req.K) || !std::isfinite(req.L) || !std::isfinite(req.rebate)) {
    Fprintf(2, "Maturity after the current date, a positive spot and finite values are needed\n");
    return UNTREATED_CASE;
  }
  double *p = &met->Res[RES_PRICE].Vvalue.V_DOUBLE, *d = &met->Res[RES_DELTA].Vvalue.V_DOUBLE;
  return quorvel_guard([&] { return rs_levy_price(req, p, d); });
}

}  // namespace

int rs_compute_lim(void *Opt, void *Mod, PricingMethod *met, WhExponent model) {
  const VAR *opt = static_cast<const VAR *>(Opt), *mod = static_cast<const VAR *>(Mod);
  RsRequest req;
  method_inputs(mod, met, model, &req);
  const double t0 = mod[RS_CURRENT_DATE].Vvalue.V_DOUBLE;
  NumFunc_1 *payoff = kLimPayoff(opt);
  NumFunc_1 *limit = kLimLimit(opt);
  NumFunc_1 *rebate = kLimRebate(opt);
  req.product = RsProduct::KnockOut;
  req.T = kLimMaturity(opt) - t0;
  req.K = kLimPayoffStrike(payoff->Par);
  req.call = payoff->Compute == Call;
  req.up = kLimUp(opt) != 0;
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
  req.T = kStdMaturity(opt) - mod[RS_CURRENT_DATE].Vvalue.V_DOUBLE;
  req.K = kStdPayoffStrike(payoff->Par);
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
  const bool ok = kLimIn(o) == 0 && kLimParisian(o) == 0 && kLimExercise(o) == 0;
  return ok ? 0 : 1;
}

int rs_lim_chkmix(Option *opt, Model *mod) {
  const VAR *m = mod->ModelParams;
  return lim_date_barrier_chkmix(opt->OptionParams, m[RS_CURRENT_DATE].Vvalue.V_DOUBLE,
                                 m[RS_SPOT].Vvalue.V_DOUBLE);
}

int rs_std_chkmix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[RS_CURRENT_DATE].Vvalue.V_DOUBLE;
  if (date_past_maturity(now, kStdMaturity(opt->OptionParams)))
    return 1;  // reason printed by the callee
  return 0;
}
