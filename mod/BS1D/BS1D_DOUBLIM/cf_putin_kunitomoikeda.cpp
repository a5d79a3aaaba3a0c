// European double knock-in put: the vanilla price minus the Kunitomo-Ikeda knock-out
// series, delta by a central difference over relative spot shifts of 1e-5.
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

// In-out parity: the vanilla price minus the knock-out series, at spot s.
double value_at(const Bs1dDoublimInputs &in, double s) {
  double out = 0, delta = 0, vanilla = 0;
  BS1D_DOUBLIM_PutOut_KunitomoIkeda_91_lib(in.lower, in.upper, in.rebate, in.payoff, s, in.T, in.r,
                                           in.q, in.sigma, &out, &delta);
  kova_cf_put_bs(s, in.K(), in.T, in.r, in.q, in.sigma, &vanilla, &delta);
  return vanilla - out;
}

}  // namespace

int CALC_BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double h = 1e-5 * in.S;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = value_at(in, in.S);
  met->Res[RES_DELTA].Vvalue.V_DOUBLE =
      (value_at(in, 1.00001 * in.S) - value_at(in, 0.99999 * in.S)) / (2 * h);
  return 0;
}

int CHK_OPT_BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda(Option *opt, Model *) {
  return bs1d_doublim_check_closed_form(opt, "DoublePutInEuro");
}

PricingMethod BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda = quorvel_method(
    "CF_PutIn_KunitomoIkeda", quorvel_no_params, CALC_BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda,
    quorvel_price_delta, CHK_OPT_BS1D_DOUBLIM_CF_PutIn_KunitomoIkeda, CHK_ok, BS1D_DOUBLIM_Init);
