// UpOut European calls and puts by the explicit-implicit PIDE solver on a
// barrier-aligned log-price grid.
#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/jump_pide/pide_measures.h"
#include "mod/jump_pide/pide_methods.h"

namespace {

// The calculation gathers one request from the option, the method's parameters and the model, then
// has the shared PIDE solver write price and delta straight into the result slots. The Merton part
// is the jump measure built from the model's m, v, lambda and sigma.
constexpr QuorvelVarList kParams = pide_method_params(400);

int MER1D_LIM_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "FD_ImpExpUpOut_mer";
  return 0;
}

}  // namespace

int CALC_MER1D_LIM_FD_ImpExpUpOut(void *Opt, void *Mod, PricingMethod *met) {
  const Mer1dModelInputs in = mer1d_model_inputs(Mod);
  PideFamilyRequest req;
  // An option that cannot be read into the request ends here, before either result slot is
  // written.
  if (!pide_lim_inputs(static_cast<const VAR *>(Opt), in.t0, &req)) {
    Fprintf(2, "Only calls and puts are priced by this method\n");
    return UNTREATED_CASE;
  }
  pide_method_inputs(met, &req);
  // Set after the option is read, so the up-and-out kind holds whatever the request contained.
  req.barrier_kind = 2;
  req.r = in.r;
  req.d = in.d;
  req.S0 = in.S;
  return quorvel_guard([&] {
    return pide_family_price(req, merton_measure_factory(in.m, in.v, in.lambda, in.sigma),
                             &met->Res[RES_PRICE].Vvalue.V_DOUBLE,
                             &met->Res[RES_DELTA].Vvalue.V_DOUBLE);
  });
}

int CHK_OPT_MER1D_LIM_FD_ImpExpUpOut(Option *opt, Model *) { return pide_lim_accepts(opt, 1); }

PricingMethod MER1D_LIM_FD_ImpExpUpOut =
    quorvel_method("FD_ImpExpUpOut", kParams, CALC_MER1D_LIM_FD_ImpExpUpOut, quorvel_price_delta,
                   CHK_OPT_MER1D_LIM_FD_ImpExpUpOut, CHK_split, MER1D_LIM_Init);
