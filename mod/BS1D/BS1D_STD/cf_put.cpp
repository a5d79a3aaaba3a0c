// European put: Black-Scholes closed form.
#include <cmath>
#include <cstring>

#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"

namespace {

// Only marks the method as initialised; there are no parameters to fill with defaults.
int BS1D_STD_Init(PricingMethod *met, Option *) {
  met->init = 1;
  return 0;
}

}  // namespace

int CALC_BS1D_STD_CF_Put(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  return kova_cf_put_bs(in.S, in.K(), in.T, in.r, in.q, in.sigma, &met->Res[0].Vvalue.V_DOUBLE,
                        &met->Res[1].Vvalue.V_DOUBLE);
}

// strcmp gives 0 on an exact match, so 0 means accepted and any other name yields a nonzero code.
int CHK_OPT_BS1D_STD_CF_Put(Option *opt, Model *) { return std::strcmp(opt->Name, "PutEuro"); }

// Positional initialisation: the entries must stay in the order of PricingMethod's fields.
PricingMethod BS1D_STD_CF_Put = {"CF_Put", {{}}, CALC_BS1D_STD_CF_Put, BS1D_PRICE_DELTA,
                                 CHK_OPT_BS1D_STD_CF_Put, CHK_ok, BS1D_STD_Init, 0, nullptr};
