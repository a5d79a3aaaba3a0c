// Floor: a sum of floorlets, each a call on a zero-coupon bond in closed form.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"

namespace {

// Prices a floor with one call to the Vasicek closed form shared by caps and floors, storing the
// result in the method's price slot.
int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, quorvel_no_params);
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_Vasicek1D_STDi_CF_Floor(void *Opt, void *Mod, PricingMethod *met) {
  const Vasicek1d m = vasicek1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // The flag true selects the floor. A nonzero code leaves at once, so the finiteness test sees
    // only a price from a successful call.
    if (int err = vasicek1d_capfloor(m, in, true, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_Vasicek1D_STDi_CF_Floor(Option *opt, Model *) {
  // strcmp gives 0 on a match, which is also the accepting answer; any other option name yields
  // nonzero.
  return std::strcmp(opt->Name, "Floor");
}

PricingMethod Vasicek1D_STDi_CF_Floor =
    quorvel_method("CF_Vasicek1d_Floor", quorvel_no_params, CALC_Vasicek1D_STDi_CF_Floor, kResults,
                   CHK_OPT_Vasicek1D_STDi_CF_Floor, CHK_ok, Init);
