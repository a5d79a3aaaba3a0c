// The caps and floors, and the payer and receiver swaptions, by Fourier
// inversion in the CIR factor.
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"
#include "mod/rate_methods/libor_affine_records.h"

PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor =
    rate_flag_method<libaff_fourier_method<libaffcir1d_setup>, true, RATE_OPT_CAPFLOOR>(
        "CF_LibAffCir1d_Fourier_CapFloor", "cf_libor_affine_cir1d_capfloor_fourier");
PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption =
    rate_flag_method<libaff_fourier_method<libaffcir1d_setup>, false, RATE_OPT_SWAPTIONS>(
        "CF_LibAffCir1d_Fourier_Swaption", "cf_libor_affine_cir1d_swaption_fourier");
