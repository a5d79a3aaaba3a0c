// The European and the Bermudan payer or receiver swaption on the tree, one
// body with the exercise flag:
//  - European: the swap from the option maturity T to the last whole reset
//    period before the contract maturity, valued at T in units of the bond
//    of its last date from the functional forms; the positive part rolled
//    back on the tree;
//  - Bermudan, exercisable at T, T + delta, ..., the last reset date: at each
//    of these dates (all grid dates of the tree) the remaining swap is valued
//    from the functional forms and the tree takes the early-exercise maximum.
// The root value times the nominal and the price today of the bond of the
// last date.
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/rate_records.h"
#include "opt/STDi/STDi.h"

namespace {

enum Param { STEPS = 0, FORM_POINTS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 140),
                  quorvel_int_var("Parameter for the discretization of the functional forms",
                                  QUORVEL_INTEGERTYPE, 1000)});
constexpr auto kSteps = quorvel_param<long>(kParams, STEPS, "TimeStepNumber");
constexpr auto kFormPoints = quorvel_param<int>(
    kParams, FORM_POINTS, "Parameter for the discretization of the functional forms");

int swaption(void *Opt, void *Mod, PricingMethod *met, bool bermudan) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  return rate_price(met, [&](double *price) {
    // A European swaption's steps lie between today and its expiry.
    if (!bermudan)
      if (int err = rate_tree_expiry_steps_check(met->Name, kSteps.name, kSteps(met->Par)))
        return err;
    double unit = 0.0;
    if (int err =
            hk1d_swaption(Opt, Mod, kSteps(met->Par), kFormPoints(met->Par), bermudan, &unit))
      return err;
    *price = kStdiNominalValue(opt) * unit;
    return 0;
  });
}

}  // namespace

PricingMethod HK1D_STDi_TR_SWAPTION =
    rate_flag_method<swaption, false, RATE_OPT_SWAPTIONS, kParams>("TR_HK1d_SWAPTION");
PricingMethod HK1D_STDi_TR_BERMUDANSWAPTION =
    rate_flag_method<swaption, true, RATE_OPT_BERMUDANS, kParams>("TR_HK1d_BERMUDANSWAPTION");
