// European put on a zero-coupon bond in closed form, strike the payoff's own;
// the nominal is not applied.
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

// Sets the help document name only if quorvel_method_defaults reports true, and always returns 0.
int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "cf_hullwhite1dgeneralized_zbputeuro";
  return 0;
}

}  // namespace

// Needs no period count, unlike the swaptions: a single bond underlies the option, so two times
// from the model date are enough.
int CALC_HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG(void *Opt, void *Mod,
                                                           PricingMethod *met) {
  const double t0 = hw1dg_current_date(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    price = 0.0;
    // Tm is the option's expiry and T the maturity of the bond it is written on; with t0 = 1, T =
    // 3 and S = 8 they become 2 and 7.
    const double Tm = in.T - t0, T = in.S - t0;
    Hw1dgSetup s;
    // The curve is tested up to the bond's maturity, the later of the two dates the formula uses.
    if (int err = hw1dg_setup(Mod, T, true, &s)) return err;
    // The strike K is compared with a bond that pays 1, so it is a price per unit such as 0.9, not
    // an amount scaled by the nominal.
    price = hw1dg_zc_put_price(&s.curve.zc, &s.model, in.K, Tm, T);
    return quorvel_finite({price});
  });
}

int CHK_OPT_HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG(Option *opt, Model *) {
  for (const char *name : {"ZeroCouponPutBondEuro"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG = quorvel_method(
    "CF_HullWhite1dG_ZBPutEuro", kParams, CALC_HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG,
    kResults, CHK_OPT_HullWhite1DGeneralized_STDi_CF_ZCPutBondEuroHW1DG, CHK_ok, Init);
