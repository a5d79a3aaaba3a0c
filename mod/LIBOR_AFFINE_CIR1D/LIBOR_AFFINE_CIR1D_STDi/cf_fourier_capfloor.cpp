// Cap and floor by Fourier inversion: each caplet a one-period payer
// swaption, each floorlet a one-period receiver swaption.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"

namespace {

int Init(PricingMethod *met, Option *) {
  // The help name is set only when quorvel_method_defaults returns nonzero; Init reports 0 either
  // way.
  if (quorvel_method_defaults(met, quorvel_no_params))
    met->HelpDocName = "cf_libor_affine_cir1d_capfloor_fourier";
  return 0;
}

// The calculation below writes to Res[RES_PRICE] by position, so the order of this list must keep
// matching that index.
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor(void *Opt, void *Mod,
                                                                 PricingMethod *met) {
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // A nonzero code from the pricer leaves here at once, so the finiteness check judges the price
    // only after a run that reported success.
    if (int err = libaff_fourier_capfloor(libaffcir1d_setup(Mod), Opt, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor(Option *opt, Model *) {
  // The match is exact and case-sensitive: "Floor" gives 0, accepted, while "floor" gives 1.
  return (std::strcmp(opt->Name, "Cap") == 0 || std::strcmp(opt->Name, "Floor") == 0) ? 0 : 1;
}

PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor =
    quorvel_method("CF_LibAffCir1d_Fourier_CapFloor", quorvel_no_params,
                   CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor, kResults,
                   CHK_OPT_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor, CHK_ok, Init);
