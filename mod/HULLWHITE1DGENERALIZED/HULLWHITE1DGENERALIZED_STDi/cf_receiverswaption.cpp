// European receiver swaption in closed form by Jamshidian's decomposition
// into calls on zero-coupon bonds.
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

// The help document name is set only when quorvel_method_defaults returns true; otherwise the
// record keeps the name it has.
int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "cf_hullwhite1dgeneralized_receiverswaption";
  return 0;
}

}  // namespace

// Turns contract dates into times from the model date, counts the swap's periods, calibrates the
// model and scales a swaption of nominal 1.
int CALC_HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG(void *Opt, void *Mod,
                                                              PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // Cleared first, so that an early error return leaves 0 and not the result of an earlier run.
    price = 0.0;
    const double Tm = in.T - t0, T = in.S - t0;
    int n = 0;
    // Counted before the set-up, so a rejected reset period returns before the curve and caplet
    // data are read.
    if (int err = rate_period_count(T - Tm, in.delta, &n)) return err;
    Hw1dgSetup s;
    // The horizon is the swap's end T, not the expiry Tm, because the bonds in the decomposition
    // mature as late as the last payment.
    if (int err = hw1dg_setup(Mod, T, true, &s)) return err;
    double value = 0.0;
    // The false selects calls on the bonds: a receiver gains when rates fall and bond prices rise.
    // With no whole period (n = 0) the value stays 0.
    if (int err = hw1dg_swaption(&s, false, Tm, n, in.delta, in.X, &value)) return err;
    price = in.N * value;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG(Option *opt, Model *) {
  for (const char *name : {"ReceiverSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG =
    quorvel_method("CF_HullWhite1dG_ReceiverSwaption", kParams,
                   CALC_HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG, kResults,
                   CHK_OPT_HullWhite1DGeneralized_STDi_CF_ReceiverSwaptionHW1dG, CHK_ok, Init);
