// Bermudan payer or receiver swaption exercisable at T, T + delta, ..., the
// last reset date: at each of these dates (all grid dates of the tree) the
// remaining swap is valued from the functional forms and the tree takes the
// early-exercise maximum; the root value times the nominal and the price
// today of the bond of the last date.
#include <cstring>

#include "common/compute_guard.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "opt/STDi/STDi.h"

namespace {

enum Param { STEPS = 0, FORM_POINTS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 140),
                  quorvel_int_var("Parameter for the discretization of the functional forms",
                                  QUORVEL_INTEGERTYPE, 1000)});
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HK1D_STDi_TR_BERMUDANSWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    double unit = 0.0;
    if (int err = hk1d_swaption(Opt, Mod, met->Par[STEPS].Vvalue.V_LONG,
                                met->Par[FORM_POINTS].Vvalue.V_INT, true, &unit))
      return err;
    price = opt[STDI_NOMINAL_VALUE].Vvalue.V_DOUBLE * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HK1D_STDi_TR_BERMUDANSWAPTION(Option *opt, Model *) {
  for (const char *name : {"PayerBermudanSwaption", "ReceiverBermudanSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HK1D_STDi_TR_BERMUDANSWAPTION =
    quorvel_method("TR_HK1d_BERMUDANSWAPTION", kParams, CALC_HK1D_STDi_TR_BERMUDANSWAPTION,
                   kResults, CHK_OPT_HK1D_STDi_TR_BERMUDANSWAPTION, CHK_ok, Init);
