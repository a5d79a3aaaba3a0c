// The pricing record LIBOR_AFFINE_GOU1D_STDi: its method table in menu order
// and its date check.
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"

#include "mod/rate_methods/rate_chkmix.h"

// Joins the Gamma-OU model to the shared affine LIBOR pricing code. The setup function copies the
// model's parameters and its three function pointers into one structure, so that the pricing
// routines need not know the parameter list, while the tables and the record below expose the
// methods and the date check.
int LIBOR_AFFINE_GOU1D_STDi_ChkMix(Option *opt, Model *mod) { return libaff_chkmix(opt, mod); }

LiborAffineSetup libaffgou1d_setup(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  LiborAffineSetup s;
  s.t0 = kLibAffGou1dCurrentDate(p);
  s.curve_key = kLibAffGou1dInitialYieldCurve(p);
  // The yield and the file are both read whatever the choice; curve_key tells them apart.
  s.flat = LIBOR_AFFINE_GOU1D_GetYield(p);
  s.file = LIBOR_AFFINE_GOU1D_GetCurve(p);
  // The factor slots are positional: x0, lambda, alpha, beta.
  s.factor[0] = kLibAffGou1dX0(p);
  s.factor[1] = kLibAffGou1dLambda(p);
  s.factor[2] = kLibAffGou1dAlpha(p);
  s.factor[3] = kLibAffGou1dBeta(p);
  s.phi_psi = phi_psi_gou1d;
  s.max_mgf_arg = MaxMgfArg_gou1d;
  s.atom = Atom_gou1d;
  return s;
}

PricingMethod *LIBOR_AFFINE_GOU1D_STDi_methods[] = {
    &LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_CapFloor,
    &LIBOR_AFFINE_GOU1D_STDi_CF_LibAffGou1d_Fourier_Swaption, nullptr};

DynamicTest *LIBOR_AFFINE_GOU1D_STDi_tests[] = {nullptr};

Pricing LIBOR_AFFINE_GOU1D_STDi_pricing = {
    "LIBOR_AFFINE_GOU1D_STDi", LIBOR_AFFINE_GOU1D_STDi_methods, LIBOR_AFFINE_GOU1D_STDi_tests,
    LIBOR_AFFINE_GOU1D_STDi_ChkMix};
