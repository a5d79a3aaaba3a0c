// Zero-coupon bond in closed form: the curve's price at time 0, the CIR++
// bond at the short rate of the current date otherwise.
#include <cstring>

#include "common/compute_guard.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_CirPP1D_STDi_CF_ZCBond(void *Opt, void *Mod, PricingMethod *met) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    if (int err = cirpp1d_check_bond_date(m, in.S)) return err;
    if (int err = cirpp1d_curve(Mod, in.S, &curve)) return err;
    price = zcbond(&curve.zc, m, m.r, m.t, in.S);
    return quorvel_finite({price});
  });
}

int CHK_OPT_CirPP1D_STDi_CF_ZCBond(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod CirPP1D_STDi_CF_ZCBond =
    quorvel_method("CF_Cirpp1d_ZCBond", quorvel_no_params, CALC_CirPP1D_STDi_CF_ZCBond, kResults,
                   CHK_OPT_CirPP1D_STDi_CF_ZCBond, CHK_ok, CirPP1D_STDi_Init);
