// The pricing record LIBOR_AFFINE_CIR1D_STDi: its method table in menu order,
// its date check, and the factor's law that the closed forms share.
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_bessel.h"
#include "kova/kova_cdf.h"
#include "mod/rate_methods/rate_chkmix.h"

int LIBOR_AFFINE_CIR1D_STDi_ChkMix(Option *opt, Model *mod) { return libaff_chkmix(opt, mod); }

LiborAffineSetup libaffcir1d_setup(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  LiborAffineSetup s;
  s.t0 = kLibAffCir1dCurrentDate(p);
  s.curve_key = kLibAffCir1dInitialYieldCurve(p);
  s.flat = LIBOR_AFFINE_CIR1D_GetYield(p);
  s.file = LIBOR_AFFINE_CIR1D_GetCurve(p);
  s.factor[0] = kLibAffCir1dX0(p);
  s.factor[1] = kLibAffCir1dLambda(p);
  s.factor[2] = kLibAffCir1dTheta(p);
  s.factor[3] = kLibAffCir1dEta(p);
  s.phi_psi = phi_psi_cir1d;
  s.max_mgf_arg = MaxMgfArg_cir1d;
  s.atom = nullptr;
  return s;
}

int cir_tilted_tail(const CirFactorLaw &law, double Psi, double x, double *F, double *G) {
  if (std::isinf(x)) {
    // A level at either end of the line: every factor value is on one side.
    *F = x > 0.0 ? 1.0 : 0.0;
    *G = 1.0 - *F;
    return 0;
  }
  const double B = law.lambda == 0.0 ? law.T : -std::expm1(-law.lambda * law.T) / law.lambda;
  const double c = law.eta * law.eta * B;
  if (!(c > 0.0)) {
    // No randomness left (T = 0): the factor is x0.
    *F = law.x0 <= x ? 1.0 : 0.0;
    *G = 1.0 - *F;
    return 0;
  }
  const double s = 1.0 - 2.0 * c * Psi;
  double y = x * s / c;
  if (y < 0.0) {
    *F = 0.0;
    *G = 1.0;
    return 0;
  }
  double nu = law.lambda * law.theta / (law.eta * law.eta);
  double omega = law.x0 * std::exp(-law.lambda * law.T) / (c * s);
  if (!(s > 0.0) || !std::isfinite(y) || !std::isfinite(omega)) {
    Fprintf(0, "Affine LIBOR closed form: the factor's tilted law is not defined\n");
    return COMPUTATION_FAILED;
  }
  int which = 1, status = 0;
  double p = 0.0, q = 0.0, bound = 0.0;
  if (nu > 0.0) {
    kova_cdf_chn(&which, &p, &q, &y, &nu, &omega, &status, &bound);
  } else {
    // No drift towards a level: the law of 0 degrees of freedom has an atom at
    // 0, and F(y; 0, omega) = F(y; 2, omega) + 2 f(y; 2, omega) with the
    // density f(y; 2, omega) = exp(-(y + omega) / 2) I_0(sqrt(omega y)) / 2.
    nu = 2.0;
    kova_cdf_chn(&which, &p, &q, &y, &nu, &omega, &status, &bound);
    const double z = std::sqrt(omega * y);
    const double r = std::sqrt(y) - std::sqrt(omega);
    p += std::exp(-0.5 * r * r) * kova_bessel_i_scaled(0.0, z);
    q = 1.0 - p;
  }
  if (status != 0 || !std::isfinite(p) || !std::isfinite(q)) {
    Fprintf(0, "Affine LIBOR closed form: the noncentral chi-square law cannot be evaluated\n");
    return COMPUTATION_FAILED;
  }
  *F = p;
  *G = q;
  return 0;
}

PricingMethod *LIBOR_AFFINE_CIR1D_STDi_methods[] = {
    &LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor,
    &LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_CapFloor,
    &LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption,
    &LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Fourier_Swaption, nullptr};

DynamicTest *LIBOR_AFFINE_CIR1D_STDi_tests[] = {nullptr};

Pricing LIBOR_AFFINE_CIR1D_STDi_pricing = {
    "LIBOR_AFFINE_CIR1D_STDi", LIBOR_AFFINE_CIR1D_STDi_methods, LIBOR_AFFINE_CIR1D_STDi_tests,
    LIBOR_AFFINE_CIR1D_STDi_ChkMix};
