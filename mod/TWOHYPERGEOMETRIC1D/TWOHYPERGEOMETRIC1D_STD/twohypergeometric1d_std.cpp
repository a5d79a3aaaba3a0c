// The pricing record TWOHYPERGEOMETRIC1D_STD: its method table, its
// compatibility check and the expansion both methods evaluate.
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "opt/STD/STD.h"

int TWOHYPERGEOMETRIC1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[TWOHYPERGEOMETRIC1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < maturity)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

TwoHyperGeometricInputs two_hypergeometric_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  TwoHyperGeometricInputs in;
  in.S0 = mod[TWOHYPERGEOMETRIC1D_SPOT].Vvalue.V_DOUBLE;
  in.K = payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  in.tau =
      opt[STD_MATURITY].Vvalue.V_DOUBLE - mod[TWOHYPERGEOMETRIC1D_CURRENT_DATE].Vvalue.V_DOUBLE;
  in.y0 = mod[TWOHYPERGEOMETRIC1D_Y0].Vvalue.V_DOUBLE;
  in.a = mod[TWOHYPERGEOMETRIC1D_A].Vvalue.V_DOUBLE;
  in.c = mod[TWOHYPERGEOMETRIC1D_C].Vvalue.V_DOUBLE;
  in.eps = mod[TWOHYPERGEOMETRIC1D_EPSILON].Vvalue.V_DOUBLE;
  in.eta = mod[TWOHYPERGEOMETRIC1D_ETA].Vvalue.V_DOUBLE;
  in.rho = mod[TWOHYPERGEOMETRIC1D_RHO].Vvalue.V_DOUBLE;
  in.put = payoff->Compute != Call;
  return in;
}

int two_hypergeometric_expansion(const TwoHyperGeometricInputs &in, TwoHyperGeometricResults *out) {
  if (!(in.tau > 0.0) || !(in.S0 > 0.0) || !(in.K > 0.0)) {
    Fprintf(0, "The spot, the strike and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (in.c == 0.0 || !std::isfinite(in.c)) {
    Fprintf(0, "\"c\" must not be 0\n");
    return COMPUTATION_FAILED;
  }
  const double c = in.c, nu = std::exp(2.0 * in.y0);
  // (e^{2 a tau} - 1)/(2a), tau in the limit a = 0.
  const double growth = in.a == 0.0 ? in.tau : std::expm1(2.0 * in.a * in.tau) / (2.0 * in.a);
  const double s2 = std::log1p(c * nu * growth) / c;
  if (!(s2 > 0.0) || !std::isfinite(s2)) {
    Fprintf(0,
            "The deterministic integrated variance is not positive and finite for these "
            "inputs\n");
    return COMPUTATION_FAILED;
  }
  const double s = std::sqrt(s2);
  const double s4 = s2 * s2, s6 = s4 * s2, s8 = s4 * s4, s10 = s8 * s2, s12 = s6 * s6;
  const double s3 = s2 * s, s5 = s4 * s, s7 = s6 * s;
  const double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c, c6 = c5 * c, c7 = c6 * c;
  const double x = std::log(in.S0 / in.K);
  const double d1 = (x + s2 / 2.0) / s, d2 = (x - s2 / 2.0) / s;
  const double E1 = std::exp(-c * s2), E2 = std::exp(-2.0 * c * s2), E3 = std::exp(c * s2);
  const double A =
      E1 * (24.0 / c5 + 12.0 * s2 / c4 + 4.0 * s4 / c3 + s6 / c2 + 24.0 / (s2 * c6)) +
      E2 * (-0.75 / c5 - 0.75 * s2 / c4 - 0.5 * s4 / c3 - 0.25 * s6 / c2 - 0.375 / (s2 * c6)) +
      s8 / (10.0 * c) - 23.625 / (s2 * c6);
  const double B = (23.625 / (s2 * c6) + 23.25 / c5 +
                    E2 * (1.5 / c5 + 2.25 * s2 / c4 + 2.0 * s4 / c3 + 1.25 * s6 / c2 +
                          0.5 * s8 / c + 0.375 / (s2 * c6)) -
                    s8 / (10.0 * c) +
                    E1 * (-48.0 / c5 - 24.0 * s2 / c4 - 16.0 * s4 / c3 - 5.0 * s6 / c2 - s8 / c -
                          24.0 / (s2 * c6))) /
                   s;
  const double Q =
      -492.0 / c7 +
      E1 * (24.0 / c7 + 24.0 * s2 / c6 + 216.0 * s4 / c5 + 17.0 * s6 / c4 + 2.0 * s8 / c3 +
            2.0 * s10 / c2) +
      E2 * (-12.0 / c7 - 25.5 * s2 / c6 - 27.0 * s4 / c5 - 15.0 * s6 / c4 + s8 / c3 + s10 / c2) -
      94.5 * s2 / c6 + 4.0 * s6 / c4 + s12 / (15.0 * c);
  const double R =
      -27.75 / (s5 * c7) + 33.75 / (s4 * c7) + 94.5 / (s3 * c6) +
      E1 * (24.0 / (s5 * c7) - 36.0 / (s4 * c7) + 24.0 / (s3 * c6) - 36.0 / (s2 * c6) -
            120.0 / (s * c5) - 36.0 / c5 - 64.0 * s / c4 - 6.0 * s2 / c4 - 9.0 * s3 / c3 -
            3.0 * s5 / c2) +
      E2 * (3.75 / (s5 * c7) + 2.25 / (s4 * c7) + 9.0 / (s3 * c6) + 4.5 / (s2 * c6) +
            10.5 / (s * c5) + 4.5 / c5 + 4.0 * s / c4 + 3.0 * s2 / c4 + 0.5 * s3 / c3 - s5 / c2) -
      0.23333333333333334 * s7 / c - 2.0 * s / c4;
  const double H = 3.0 * c * s2 * (1.0 + c * s2 / 2.0) + (c3 * s6 - 3.0) * E3 + 3.0;
  const double W = (2.0 / 3.0) * E2 * H * H / (c7 * s4);
  const double I = c3 * s6 / 3.0 + (c2 * s4 + c2 * s2 + 2.0) * E1 - 2.0;
  const double F = (d2 * d2 / s + d2) * A + B;
  const double Tt =
      d2 * d2 * Q / s5 + (d2 * d2 * d2 / 3.0 + d2 * d2 * d2 * d2 / (3.0 * s) - d2) * W + R;
  const double phi = kova_normal_density(d2);
  const double eta2 = in.eta * in.eta, rho2 = in.rho * in.rho, K = in.K;
  const double P1 = -in.eta * in.rho * K * d2 * phi * I / (s2 * c3);
  const double P2 = phi * (eta2 * rho2 * K * Tt + (eta2 * K / c) * F);
  double P0, D0;
  if (in.put) {
    P0 = K * cdf_nor(-d2) - in.S0 * cdf_nor(-d1);
    D0 = -cdf_nor(-d1);
  } else {
    P0 = in.S0 * cdf_nor(d1) - K * cdf_nor(d2);
    D0 = cdf_nor(d1);
  }
  // Derivatives in S0 of P1 and P2, through d2 (dd2/dS0 = 1/(S0 s)).
  const double dd2 = 1.0 / (in.S0 * s);
  const double dF = (2.0 * d2 / s + 1.0) * A;
  const double dT = 2.0 * d2 * Q / s5 + (d2 * d2 + 4.0 * d2 * d2 * d2 / (3.0 * s) - 1.0) * W;
  const double D1 = -in.eta * in.rho * K * I * phi * (1.0 - d2 * d2) / (s2 * c3) * dd2;
  const double D2 = (-d2 * P2 + phi * (eta2 * rho2 * K * dT + (eta2 * K / c) * dF)) * dd2;
  const double vega = K * phi * std::sqrt(in.tau);
  const double sig0 = s / std::sqrt(in.tau);
  const double sig1 = P1 / vega;
  const double sig2 = P2 / vega - 0.5 * d1 * d2 * sig1 * sig1 / sig0;
  const double eps = in.eps;
  out->price = P0 + eps * P1 + eps * eps * P2;
  out->delta = D0 + eps * D1 + eps * eps * D2;
  out->implied_vol = sig0 + eps * sig1 + eps * eps * sig2;
  if (quorvel_finite({out->price, out->delta, out->implied_vol}) != 0) {
    Fprintf(0, "The expansion is not finite for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

// Menu order.
PricingMethod *TWOHYPERGEOMETRIC1D_STD_methods[] = {&TWOHYPERGEOMETRIC1D_STD_AP_CALLPRIVAULTSHE,
                                                    &TWOHYPERGEOMETRIC1D_STD_AP_PUTPRIVAULTSHE,
                                                    nullptr};

DynamicTest *TWOHYPERGEOMETRIC1D_STD_tests[] = {nullptr};

Pricing TWOHYPERGEOMETRIC1D_STD_pricing = {
    "TWOHYPERGEOMETRIC1D_STD", TWOHYPERGEOMETRIC1D_STD_methods, TWOHYPERGEOMETRIC1D_STD_tests,
    TWOHYPERGEOMETRIC1D_STD_ChkMix};
