// The pricing record Cir1D_STDi: its method table in menu order, the date
// check, the closed-form bond options and the date arithmetic of the grids.
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

#include <cmath>

#include "common/error_msg.h"
#include "kova/kova_cdf.h"
#include "mod/rate_methods/rate_chkmix.h"

// The zero-coupon bond gets its date test here as in the other rate
// pricings, so every rate model refuses the same inconsistent dates.
int Cir1D_STDi_ChkMix(Option *opt, Model *mod) { return rate_stdi_chkmix(opt, mod, RATE_CHK_ALL); }

// The array carries no length, so the closing nullptr marks its end and must stay last when a
// method is added.
PricingMethod *Cir1D_STDi_methods[] = {&Cir1D_STDi_CF_ZCBond,
                                       &Cir1D_STDi_CF_ZCCallBondEuro,
                                       &Cir1D_STDi_CF_ZCPutBondEuro,
                                       &Cir1D_STDi_FD_ZBO,
                                       &Cir1D_STDi_FD_ZCBond,
                                       &Cir1D_STDi_FD_CAPFLOOR,
                                       &Cir1D_STDi_FD_SWAPTION,
                                       &Cir1D_STDi_FD_GaussZBO,
                                       &Cir1D_STDi_FD_GaussZCBond,
                                       &Cir1D_STDi_FD_GaussCAPFLOOR,
                                       &Cir1D_STDi_FD_GaussSWAPTION,
                                       &Cir1D_STDi_MC_TEICHMANNBAYER,
                                       nullptr};

DynamicTest *Cir1D_STDi_tests[] = {nullptr};

Pricing Cir1D_STDi_pricing = {"Cir1D_STDi", Cir1D_STDi_methods, Cir1D_STDi_tests,
                              Cir1D_STDi_ChkMix};

// T must lie after m.t and S after T: at T = m.t the factor eh - 1 is 0 and rho divides by it, and
// at S = T the logarithm in rbar is divided by B(0) = 0. Sigma must be nonzero and K positive.
Cir1dBondOption cir1d_zbc(const Cir1dInputs &m, double T, double S, double K) {
  const double h = m.h(), s2 = m.sigma * m.sigma;
  const double PS = m.bond(S - m.t, m.r0), PT = m.bond(T - m.t, m.r0);
  const double eh = std::exp(h * (T - m.t));
  const double rho = 2.0 * h / (s2 * (eh - 1.0));
  const double psi = (m.kappa + h) / s2;
  const double BST = m.B(S - T);
  // The rate at which the bond from T to S is worth exactly K, from A exp(-B r) = K; the call pays
  // for rates below it. A strike above A(S - T) makes it negative, since no rate r >= 0 lifts the
  // bond that high.
  const double rbar = std::log(m.A(S - T) / K) / BST;
  const double d = 4.0 * m.kappa * m.theta / s2;
  // Chance of exercise with the bond maturing at S as numeraire, which is why BST joins the scale;
  // q2 is the same chance with the bond maturing at T.
  const double q1 = kova_cdfchi2n(2.0 * rbar * (rho + psi + BST), d,
                                  2.0 * rho * rho * m.r0 * eh / (rho + psi + BST));
  const double q2 =
      kova_cdfchi2n(2.0 * rbar * (rho + psi), d, 2.0 * rho * rho * m.r0 * eh / (rho + psi));
  return {PS * q1 - K * PT * q2, q1};
}

// Put-call parity on the call's quantities.
Cir1dBondOption cir1d_zbp(const Cir1dInputs &m, double T, double S, double K) {
  const Cir1dBondOption c = cir1d_zbc(m, T, S, K);
  const double PS = m.bond(S - m.t, m.r0), PT = m.bond(T - m.t, m.r0);
  // With a call of 0.05, PS = 0.8, PT = 0.9 and K = 0.85 the put is 0.05 - 0.8 + 0.765 = 0.015.
  return {c.price - PS + K * PT, c.delta - 1.0};
}

int cir1d_whole_periods(double span, double period, long *count) {
  *count = 0;
  // Written as a negation so that a NaN period is refused as well; the test below does the same
  // for the quotient, before the cast to long.
  if (!(period > 0)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  // For 0.3 / 0.1 the quotient comes out just under 3; the guard of about 4e-9 added before the
  // floor makes it 3 instead of 2.
  const double v = span / period;
  if (!(std::fabs(v) <= RATE_MAX_PERIODS)) {
    Fprintf(2, "Too many reset periods (at most %.0f)!\n", RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  *count = static_cast<long>(std::floor(v + 1e-9 * (1.0 + std::fabs(v))));
  return 0;
}

// Needs dt > 0. A quotient of 2.5 gives level 3, and 3.0000000001 also gives 3, because the guard
// is taken off before rounding up.
long cir1d_level_at_or_after(double span, double dt) {
  const double v = span / dt;
  return static_cast<long>(std::ceil(v - 1e-9 * (1.0 + std::fabs(v))));
}
