// European double knock-out put: Kunitomo-Ikeda series, delta by a central difference
// of the series over relative spot shifts of 1e-5.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"

namespace {

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

// Series value at spot s.
double value_at(const Bs1dDoublimInputs &in, double s) {
  double price = 0, delta = 0;
  BS1D_DOUBLIM_PutOut_KunitomoIkeda_91_lib(in.lower, in.upper, in.rebate, in.payoff, s, in.T, in.r,
                                           in.q, in.sigma, &price, &delta);
  return price;
}

}  // namespace

int CALC_BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const double h = 1e-5 * in.S;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = value_at(in, in.S);
  met->Res[RES_DELTA].Vvalue.V_DOUBLE =
      (value_at(in, 1.00001 * in.S) - value_at(in, 0.99999 * in.S)) / (2 * h);
  return 0;
}

int CHK_OPT_BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda(Option *opt, Model *) {
  return bs1d_doublim_check_closed_form(opt, "DoublePutOutEuro");
}

PricingMethod BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda = quorvel_method(
    "CF_PutOut_KunitomoIkeda", quorvel_no_params, CALC_BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda,
    quorvel_price_delta, CHK_OPT_BS1D_DOUBLIM_CF_PutOut_KunitomoIkeda, CHK_ok, BS1D_DOUBLIM_Init);
