// Cap in closed form: the caplets of the whole periods from the first reset
// date, each a put on its period's bond at the average forward-bond
// volatility of the calibrated model.
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/rate_checks/rate_chkmix.h"

namespace {

enum Param { STEPS = 0 };

constexpr QuorvelVarList kParams = quorvel_no_params;
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "cf_hullwhite1dgeneralized_cap";
  return 0;
}

}  // namespace

int CALC_HullWhite1DGeneralized_STDi_CF_CapHW1dG(void *Opt, void *Mod, PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    const double T = in.S - t0, T1 = in.F - t0;
    int n = 0;
    if (int err = rate_period_count(T - T1, in.delta, &n)) return err;
    Hw1dgSetup s;
    if (int err = hw1dg_setup(Mod, T, true, &s)) return err;
    price = in.N * hw1dg_capfloor(&s, false, T1, n, in.delta, in.X);
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_CF_CapHW1dG(Option *opt, Model *) {
  for (const char *name : {"Cap"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_CF_CapHW1dG =
    quorvel_method("CF_HullWhite1dG_Cap", kParams, CALC_HullWhite1DGeneralized_STDi_CF_CapHW1dG,
                   kResults, CHK_OPT_HullWhite1DGeneralized_STDi_CF_CapHW1dG, CHK_ok, Init);
