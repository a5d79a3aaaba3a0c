// The caps and floors, and the payer and receiver swaptions, by Fourier
// inversion in the Gamma-OU factor.
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"
#include "mod/rate_methods/libor_affine_records.h"

PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor =
    rate_flag_method<libaff_fourier_method<libaffgou1d_setup>, true, RATE_OPT_CAPFLOOR>(
        "CF_LibAffGou1d_Fourier_CapFloor", "cf_libor_affine_gou1d_capfloor_fourier");
PricingMethod LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption =
    rate_flag_method<libaff_fourier_method<libaffgou1d_setup>, false, RATE_OPT_SWAPTIONS>(
        "CF_LibAffGou1d_Fourier_Swaption", "cf_libor_affine_gou1d_swaption_fourier");
