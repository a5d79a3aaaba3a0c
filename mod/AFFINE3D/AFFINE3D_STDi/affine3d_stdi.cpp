// The pricing record Affine3D_STDi, the date check, the model's bond and the
// coupon stream.
#include "mod/AFFINE3D/AFFINE3D_STDi/affine3d_stdi.h"

#include <algorithm>
#include <cmath>

#include "mod/rate_methods/rate_chkmix.h"

// Maps the model's parameter array into an MAffine3D and evaluates from it the closed-form bond
// and the coupon stream. The finite-difference method calls affine3d_model_inputs first, sets the
// dates, coupons and strike itself, then takes its initial and boundary values from
// affine3d_stream, which prices each payment with f_P.
int Affine3D_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL | RATE_CHK_COUPON_BEARING);
}

PricingMethod *Affine3D_STDi_methods[] = {&Affine3D_STDi_FD_NataliniBrianiAFFINE3D, nullptr};

DynamicTest *Affine3D_STDi_tests[] = {nullptr};

Pricing Affine3D_STDi_pricing = {"Affine3D_STDi", Affine3D_STDi_methods, Affine3D_STDi_tests,
                                 Affine3D_STDi_ChkMix};

void affine3d_model_inputs(const void *Mod, MAffine3D *m) {
  const VAR *p = static_cast<const VAR *>(Mod);
  constexpr QuorvelParam<double> speed[3] = {kAffine3dSpeed1, kAffine3dSpeed2, kAffine3dSpeed3};
  constexpr QuorvelParam<double> x0[3] = {kAffine3dX1, kAffine3dX2, kAffine3dX3};
  constexpr QuorvelParam<double> sigma[3] = {kAffine3dSigma1, kAffine3dSigma2, kAffine3dSigma3};
  m->rho12 = kAffine3dRho12(p);
  m->rho13 = kAffine3dRho13(p);
  m->rho23 = kAffine3dRho23(p);
  for (int d = 0; d < 3; d++) {
    m->k[d] = speed[d](p);
    m->x0[d] = x0[d](p);
    m->sigma[d] = sigma[d](p);
  }
  m->phi = kAffine3dShift(p);
}

double f_P(const MAffine3D &m, const double *x, double t, double T) {
  const double s = T - t;
  if (s == 0.0) return 1.0;
  double B[3];
  // Each speed divides here, so it must be nonzero. expm1 keeps the digits that 1 - exp would lose
  // at small k s. With k = 0.2 and s = 5, B is 0.632 / 0.2 = 3.16.
  for (int d = 0; d < 3; d++) B[d] = -std::expm1(-m.k[d] * s) / m.k[d];
  double V = 0.0;
  for (int d = 0; d < 3; d++)
    V += m.sigma[d] * m.sigma[d] / (m.k[d] * m.k[d]) *
         (s - 2 * B[d] - std::expm1(-2 * m.k[d] * s) / (2 * m.k[d]));
  const double rho[3][3] = {{1, m.rho12, m.rho13}, {m.rho12, 1, m.rho23}, {m.rho13, m.rho23, 1}};
  // Each pair is visited once, e above d; the factor 2 stands for its mirror term.
  for (int d = 0; d < 3; d++)
    for (int e = d + 1; e < 3; e++) {
      const double ks = m.k[d] + m.k[e];
      V += 2 * rho[d][e] * m.sigma[d] * m.sigma[e] / (m.k[d] * m.k[e]) *
           (s - B[d] - B[e] - std::expm1(-ks * s) / ks);
    }
  return std::exp(-m.phi * s - B[0] * x[0] - B[1] * x[1] - B[2] * x[2] + 0.5 * V);
}

double affine3d_stream(const MAffine3D &m, const double *x, double v) {
  double sum = 0.0;
  // The first coupon falls one period after Tm: Tm = 1, delta = 0.5 and n = 4 pay at 1.5 to 3.
  for (long i = 1; i <= static_cast<long>(m.n); i++) sum += m.c * f_P(m, x, v, m.Tm + i * m.delta);
  return std::max(sum - m.K * f_P(m, x, v, m.Tm), 0.0);
}
