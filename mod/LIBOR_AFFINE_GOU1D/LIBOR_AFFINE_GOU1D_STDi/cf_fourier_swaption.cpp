// Payer and receiver swaptions by Fourier inversion in the factor, over the
// tenor dates from the option maturity to the contract maturity.
#include <cstring>

#include "common/compute_guard.h"
#include "common/record_builder.h"
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"

namespace {

// Defines the swaption method record and the functions behind it. The option check admits the two
// swaption names, and the compute function turns the model's parameter list into a setup, passes
// it with the option to the Fourier routine and stores the price in the result slot. The method
// has no parameters of its own, so Init sets the help name only when the defaults call returns
// true, and returns 0 either way.
int Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params))
    met->HelpDocName = "cf_libor_affine_gou1d_swaption_fourier";
  return 0;
}

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});

}  // namespace

int CALC_LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption(void *Opt, void *Mod,
                                                                 PricingMethod *met) {
  double &price = met->Res[RES_PRICE].Vvalue.V_DOUBLE;
  return quorvel_guard([&] {
    // An error code leaves here at once, so the finiteness test sees only a price whose routine
    // returned 0.
    if (int err = libaff_fourier_swaption(libaffgou1d_setup(Mod), Opt, &price)) return err;
    return quorvel_finite({price});
  });
}

int CHK_OPT_LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "PayerSwaption") == 0 ||
          std::strcmp(opt->Name, "ReceiverSwaption") == 0)
             ? 0
             : 1;
}

PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption =
    quorvel_method("CF_LibAffGou1d_Fourier_Swaption", quorvel_no_params,
                   CALC_LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption, kResults,
                   CHK_OPT_LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption, CHK_ok, Init);
