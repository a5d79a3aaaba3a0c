// European payer or receiver swaption: the swap from the option maturity T
// to the last whole reset period before the contract maturity, valued at T
// in units of the bond of its last date from the functional forms; the
// positive part rolled back on the tree, times the nominal and that bond's
// price today.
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

int CALC_HK1D_STDi_TR_SWAPTION(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    double unit = 0.0;
    if (int err = hk1d_swaption(Opt, Mod, met->Par[STEPS].Vvalue.V_LONG,
                                met->Par[FORM_POINTS].Vvalue.V_INT, false, &unit))
      return err;
    price = opt[STDI_NOMINAL_VALUE].Vvalue.V_DOUBLE * unit;
    return quorvel_finite({price});
  });
}

int CHK_OPT_HK1D_STDi_TR_SWAPTION(Option *opt, Model *) {
  for (const char *name : {"PayerSwaption", "ReceiverSwaption"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HK1D_STDi_TR_SWAPTION =
    quorvel_method("TR_HK1d_SWAPTION", kParams, CALC_HK1D_STDi_TR_SWAPTION, kResults,
                   CHK_OPT_HK1D_STDi_TR_SWAPTION, CHK_ok, Init);
