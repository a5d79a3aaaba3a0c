// The closed forms of the CIR model: the zero-coupon bond A(tau) e^{-B(tau) r0},
// and the European call and put on it (non-central chi-square laws) with their
// sensitivities to the bond price; the nominal is not applied.
#include "common/param_binder.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/rate_methods/rate_records.h"

namespace {

int zcbond(void *Opt, void *Mod, PricingMethod *met) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const double price = m.bond(stdi_inputs(Opt).S - m.t, m.r0);
  kResPrice(met->Res) = price;
  return quorvel_finite({price});
}

int bond_option(void *Opt, void *Mod, PricingMethod *met, bool call) {
  const Cir1dInputs m = cir1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const Cir1dBondOption o = call ? cir1d_zbc(m, in.T, in.S, in.K) : cir1d_zbp(m, in.T, in.S, in.K);
  kResPrice(met->Res) = o.price;
  kResDelta(met->Res) = o.delta;
  return quorvel_finite({o.price, o.delta});
}

}  // namespace

PricingMethod Cir1D_STDi_CF_ZCBond = rate_method<zcbond, RATE_OPT_ZC_BOND>("CF_Cir1d_ZCBond");
PricingMethod Cir1D_STDi_CF_ZCCallBondEuro =
    rate_flag_method<bond_option, true, RATE_OPT_ZB_CALL_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Cir1d_ZBCallEuro");
PricingMethod Cir1D_STDi_CF_ZCPutBondEuro =
    rate_flag_method<bond_option, false, RATE_OPT_ZB_PUT_EURO, quorvel_no_params,
                     quorvel_price_delta>("CF_Cir1d_ZBPutEuro");
