// The pricing record MERHES1D_VOL: its mixing check, its method table and
// the law of the realised variance its methods share.
#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"

#include <cmath>

#include "common/date_check.h"
#include "common/error_msg.h"

int MERHES1D_VOL_ChkMix(Option *opt, Model *mod) {
  const double now = kMerhes1dCurrentDate(mod->ModelParams);
  const double maturity = kVolMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

MerhesQv merhes_qv(const Merhes1dModelInputs &in, double T) {
  return {in.V0, in.kappa, in.theta, in.sigma, in.lambda, in.m, in.v, T};
}

double merhes_qv_mean(const MerhesQv &p) {
  const double kT = p.kappa * p.T;
  // (1 - e^(-kappa T))/kappa, which is T at kappa = 0.
  const double decay = std::fabs(kT) < 1e-12 ? p.T : -std::expm1(-kT) / p.kappa;
  return p.theta * p.T + (p.V0 - p.theta) * decay + p.lambda * p.T * (p.m * p.m + p.v);
}

std::complex<double> merhes_qv_laplace(const MerhesQv &p, std::complex<double> s) {
  using cplx = std::complex<double>;
  const double k = p.kappa, s2 = p.sigma * p.sigma;
  const cplx g = std::sqrt(k * k + 2.0 * s2 * s);
  const cplx E = std::exp(-g * p.T);
  // The integrated variance: exp(A - B) with
  // A = (2 kappa theta/sigma^2) [(kappa - g) T/2 + ln 2 - ln D],
  // D = (1 + kappa/g) + (1 - kappa/g) E, B = 2 V0 s (1 - E)/(g D).
  // (kappa - g)/sigma^2 is -2 s/(kappa + g), and D = 2 (1 - x) with
  // x = sigma^2 y, y = s (1 - E)/(g (g + kappa)): both stay accurate as
  // sigma decreases to 0.
  const cplx y = s * (1.0 - E) / (g * (g + k));
  const cplx x = s2 * y;
  // -ln(1 - x)/x by its series when x is small.
  const cplx lx =
      std::abs(x) < 1e-3 ? 1.0 + x * (0.5 + x * (1.0 / 3.0 + x * 0.25)) : -std::log(1.0 - x) / x;
  const cplx A = 2.0 * k * p.theta * (-s / (k + g) * p.T + y * lx);
  const cplx D = 2.0 * (1.0 - x);
  const cplx B = 2.0 * p.V0 * (s / g) * (1.0 - E) / D;
  // The squared jumps: E[exp(-s Y^2)] for Y ~ N(m, v).
  const cplx Z = 1.0 + 2.0 * p.v * s;
  const cplx J = std::exp(-p.m * p.m * s / Z) / std::sqrt(Z);
  return std::exp(A - B + p.lambda * p.T * (J - 1.0));
}

// Menu order.
PricingMethod *MERHES1D_VOL_methods[] = {&MERHES1D_VOL_AP_MERHES_REALVAR,
                                         &MERHES1D_VOL_CF_MERHES_VARIANCESWAP,
                                         &MERHES1D_VOL_AP_MERHES_VOLATILITYSWAP, nullptr};

DynamicTest *MERHES1D_VOL_tests[] = {nullptr};

Pricing MERHES1D_VOL_pricing = {"MERHES1D_VOL", MERHES1D_VOL_methods, MERHES1D_VOL_tests,
                                MERHES1D_VOL_ChkMix};
