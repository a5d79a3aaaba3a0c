// Zero-coupon bond in closed form: exp(-(r0 B + y0 I1 + I2)).
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "cf_quadratic1d_zcbond";
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_SG1D_STDi_CF_ZCBondSG1D(void *Opt, void *Mod, PricingMethod *met) {
  const Sg1dInputs m = sg1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    Sg1dCurve curve;
    if (int err = sg1d_curve(Mod, in.S - m.t, &curve)) return err;
    // Must precede bond_coeffs, which takes the square root of 2 f - sigma^2 B at the same grid
    // points; a negative value there would make the price not a number.
    if (int err = sg1d_check_fit(&curve.zc, m.a, m.sigma, in.S - m.t)) return err;
    double r0, y0;
    // y0 enters the integrands of I1 and I2, so it is needed before bond_coeffs.
    initial_short_rate(&curve.zc, &r0, &y0);
    BondCoeffs bc;
    bond_coeffs(&curve.zc, &bc, in.S - m.t, m.a, m.sigma, y0);
    // With a = sigma = 0 and a flat 2% curve, y0 = 0.2, both integrands vanish and B = tau, so
    // five years give exp(-0.02 * 5) = 0.905.
    price = std::exp(-(r0 * bc.B + y0 * bc.I1 + bc.I2));
    return quorvel_finite({price});
  });
}

int CHK_OPT_SG1D_STDi_CF_ZCBondSG1D(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponBond");
}

PricingMethod SG1D_STDi_CF_ZCBondSG1D =
    quorvel_method("CF_SquareGaussian1d_ZCBond", quorvel_no_params, CALC_SG1D_STDi_CF_ZCBondSG1D,
                   kResults, CHK_OPT_SG1D_STDi_CF_ZCBondSG1D, CHK_ok, Init);
