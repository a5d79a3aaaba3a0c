// The CIR++ model's curve set-up, its CIR quantities and zero-coupon price,
// and the closed forms built on them: bond options (non-central chi-square
// laws), caps, floors and swaptions (Jamshidian's decomposition).
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/credit/cirpp.h"
#include "common/param_binder.h"
#include "kova/kova_cdf.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Newton's method for the swaptions' critical rate stops after the first
// update of at most this size.
constexpr double kNewtonTolerance = 1e-6;

// For sigma > 0 this exceeds |k|, so k + h stays positive even when k is negative.
double h_of(const CirPP1dInputs &m) { return std::sqrt(m.k * m.k + 2.0 * m.sigma * m.sigma); }

// The first factor of the CIR++ bond: P(0, T) A(0, t) / (P(0, t) A(0, T)).
double curve_ratio(const ZCMarketData *zc, const CirPP1dInputs &m, double t, double T) {
  // The CIR terms exp(-B x0) are missing because the factor is taken to start at 0. The shift phi
  // used next to this ratio must therefore also be computed with x0 = 0.
  return BondPrice(zc, T) * cirpp1d_A(m, t) / (BondPrice(zc, t) * cirpp1d_A(m, T));
}

}  // namespace

CirPP1dInputs cirpp1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  // The initialisation is positional: the order must follow the declaration of the fields.
  return {kCirpp1dCurrentDate(mod), CirPP1D_GetYield(mod), kCirpp1dSpeed(mod),
          kCirpp1dLongTermMean(mod), kCirpp1dVolatility(mod)};
}

int cirpp1d_curve(const void *Mod, double horizon, CirPP1dCurve *curve) {
  return rate_model_curve(&static_cast<const VAR *>(Mod)[CIRPP1D_INITIAL_YIELD_CURVE],
                          CIRPP1D_FLAT_CURVE, CIRPP1D_FILE_CURVE, horizon, horizon >= 0.0, curve);
}

int cirpp1d_check_params(const CirPP1dInputs &m) {
  // Only the product k theta must be positive, so both may be negative. The negated comparisons
  // also reject NaN, which a plain "<= 0" would let through.
  if (!(m.sigma > 0.0) || !(m.k * m.theta > 0.0) || !std::isfinite(m.k) ||
      !std::isfinite(m.theta) || !std::isfinite(m.sigma)) {
    Fprintf(2,
            "The CIR factor needs a positive Volatility and a positive Speed of Mean Reversion "
            "times Long Term Mean!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int cirpp1d_check_bond_date(const CirPP1dInputs &m, double S) {
  if (!date_past_maturity(m.t, S, DATE_AT_MOST_MATURITY)) return 0;
  return COMPUTATION_FAILED;  // reason printed by the callee
}

double cirpp1d_A(const CirPP1dInputs &m, double tau) {
  // A factor value of 0 removes exp(-B x) from the CIR bond price and leaves A alone.
  return cirpp_zero_coupon(m.k, m.theta, m.sigma, 0.0, tau);
}

double cirpp1d_B(const CirPP1dInputs &m, double tau) {
  // expm1 keeps the digits lost by e^{h tau} - 1 for short spans; at tau = 0 the result is exactly
  // 0.
  const double h = h_of(m), E = std::expm1(h * tau);
  return 2.0 * E / (2.0 * h + (m.k + h) * E);
}

double cirpp1d_forward_relative(const ZCMarketData *zc, double s) {
  // A central difference whose width grows with s: at s = 2 the points are 1.99998 and 2.00002,
  // and the divisor is 4e-5. It needs s > 0, which zcbond ensures for valid dates by returning
  // early at t = 0.
  return -(std::log(BondPrice(zc, 1.00001 * s)) - std::log(BondPrice(zc, 0.99999 * s))) /
         (2e-5 * s);
}

double cirpp1d_forward_absolute(const ZCMarketData *zc, double s) {
  // The step is fixed here, so s = 0 is allowed. Once the left point would reach 0 or below, the
  // forward is taken from 0 to 1e-5 instead, using ln P(0, 0) = 0.
  if (s - 5e-6 > 0.0)
    return (std::log(BondPrice(zc, s - 5e-6)) - std::log(BondPrice(zc, s + 5e-6))) / 1e-5;
  return -std::log(BondPrice(zc, 1e-5)) / 1e-5;
}

double cirpp1d_shift(const ZCMarketData *zc, const CirPP1dInputs &m, double x0, double s) {
  return cirpp1d_forward_absolute(zc, s) - cirpp_forward_rate(m.k, m.theta, m.sigma, x0, s);
}

double zcbond(const ZCMarketData *zc, const CirPP1dInputs &m, double r, double t, double T) {
  // At time 0 the curve gives the price and r has no effect.
  if (t == 0.0) return BondPrice(zc, T);
  const double phi =
      cirpp1d_forward_relative(zc, t) - cirpp_forward_rate(m.k, m.theta, m.sigma, 0.0, t);
  // The factor is x = r - phi, so exp(B (phi - r)) is the usual CIR term exp(-B x).
  return curve_ratio(zc, m, t, T) * cirpp1d_A(m, T - t) * std::exp(cirpp1d_B(m, T - t) * (phi - r));
}

double zcb_cirpp1d(const ZCMarketData *zc, const CirPP1dInputs &m, double r, double t, double T) {
  // No shortcut at t = 0, unlike zcbond: there the result is P(0, T) exp(B (phi - r)), which
  // matches the curve only if r equals phi. The absolute-step forward makes phi computable at that
  // date.
  const double phi = cirpp1d_shift(zc, m, 0.0, t);
  return curve_ratio(zc, m, t, T) * cirpp1d_A(m, T - t) * std::exp(cirpp1d_B(m, T - t) * (phi - r));
}

int cirpp1d_zbo(const ZCMarketData *zc, const CirPP1dInputs &m, double t, double T, double S,
                double X, double PT, double PS, bool clamp, CirPP1dBondOption *out) {
  *out = {};
  if (int err = cirpp1d_check_params(m)) return err;
  // The strict order keeps both spans positive: T - t is behind the divisor of rho, and S - T
  // behind BTS, which divides rhat.
  if (!(t < T && T < S)) {
    Fprintf(2, "A bond option needs current date < option maturity < bond maturity!\n");
    return COMPUTATION_FAILED;
  }
  if (!(X > 0.0)) {
    Fprintf(2, "The strike of a bond option must be positive!\n");
    return COMPUTATION_FAILED;
  }
  // The part of the short rate left after the shift is the CIR factor, which cannot be negative;
  // it also scales the non-centrality q below.
  const double x = m.r - cirpp1d_shift(zc, m, 0.0, t);
  if (x < 0.0) {
    Fprintf(2,
            "The short rate lies below the shift of the curve: the CIR factor would be "
            "negative!\n");
    return COMPUTATION_FAILED;
  }
  const double h = h_of(m), s2 = m.sigma * m.sigma;
  const double rho = 2.0 * h / (s2 * std::expm1(h * (T - t)));
  const double psi = (m.k + h) / s2;
  const double df = 4.0 * m.k * m.theta / s2;
  const double BTS = cirpp1d_B(m, S - T);
  // The factor value at which the bond from T to S is worth exactly X, from solving ratio * A *
  // exp(-BTS * x) = X for x. The bond falls as x rises, so the call is exercised below rhat and
  // the put above it.
  double rhat =
      (std::log(cirpp1d_A(m, S - T) / X) -
       std::log(BondPrice(zc, T) * cirpp1d_A(m, S) / (BondPrice(zc, S) * cirpp1d_A(m, T)))) /
      BTS;
  // A negative rhat means that the bond is worth less than X at T for every possible factor value.
  if (clamp && rhat < 0.0) rhat = 0.0;
  const double q = 2.0 * rho * rho * x * std::exp(h * (T - t));
  const double chi1 = kova_cdfchi2n(2.0 * rhat * (rho + psi + BTS), df, q / (rho + psi + BTS));
  const double chi2 = kova_cdfchi2n(2.0 * rhat * (rho + psi), df, q / (rho + psi));
  out->call = PS * chi1 - X * PT * chi2;
  // Put-call parity, so PT and PS must come from the same bond formula.
  out->put = out->call - PS + X * PT;
  out->chi1 = chi1;
  return 0;
}

int cirpp1d_capfloor(const ZCMarketData *zc, const CirPP1dInputs &m, const StdiInputs &in,
                     bool floor, double *price) {
  *price = 0.0;
  if (!(in.delta > 0.0)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return COMPUTATION_FAILED;
  }
  // The 0.1 absorbs rounding before the cast truncates: a quotient of 2.9999999 becomes 3.0999999
  // and counts 3 periods.
  const double periods = (in.S - in.F) / in.delta + 0.1;
  // Tested before the cast, since converting NaN or an oversized double to int is undefined.
  if (!(periods <= RATE_MAX_PERIODS)) {
    Fprintf(2, "Too many reset periods (at most %.0f)!\n", RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  const int n = periods >= 1.0 ? static_cast<int>(periods) : 0;
  // A caplet paying delta (L - K)+ at Tn is worth factor * (X - P)+ at Ti, because 1 + L delta = 1
  // / P. With K = 0.04 and delta = 0.5, factor is 1.02 and the strike about 0.9804.
  const double factor = 1.0 + in.X * in.delta, X = 1.0 / factor;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    const double Ti = in.F + i * in.delta, Tn = Ti + in.delta;
    CirPP1dBondOption o;
    // cirpp1d_zbo demands a reset strictly after the current date, so one reset on or before it
    // fails the whole product.
    if (int err = cirpp1d_zbo(zc, m, m.t, Ti, Tn, X, zcbond(zc, m, m.r, m.t, Ti),
                              zcbond(zc, m, m.r, m.t, Tn), false, &o))
      return err;
    sum += floor ? o.call : o.put;
  }
  *price = in.N * factor * sum;
  return 0;
}

// Newton's method for the short rate at T0 at which the coupon bond is worth 1. T0 must not be 0:
// zcbond would then ignore r and the value could not move. On failure rstar holds the last
// iterate.
int cirpp1d_swaption_rate(const ZCMarketData *zc, const CirPP1dInputs &m, double T0,
                          const RateCouponSchedule &flows, double r0, double *rstar, int *steps,
                          int max_steps) {
  const double *times = flows.times, *coupons = flows.coupons;
  const int n = flows.n;
  std::vector<double> B(n);
  for (int i = 0; i < n; i++) B[i] = cirpp1d_B(m, times[i] - T0);
  double r = r0;
  *steps = 0;
  while (*steps < max_steps) {
    double g = -1.0, dg = 0.0;
    for (int i = 0; i < n; i++) {
      const double p = coupons[i] * zcbond(zc, m, r, T0, times[i]);
      g += p;
      // Each bond has derivative -B in r times its value; B does not depend on r, hence its
      // computation once before the loop.
      dg -= B[i] * p;
    }
    const double update = g / dg;
    ++*steps;
    // Leaves before r is spoiled by a NaN or infinite update, and ends in the failure below.
    if (!std::isfinite(update)) break;
    r -= update;
    if (std::fabs(update) <= kNewtonTolerance) {
      *rstar = r;
      return 0;
    }
  }
  *rstar = r;
  Fprintf(2, "The critical rate of the swaption was not found in %d Newton steps!\n", max_steps);
  return COMPUTATION_FAILED;
}

int cirpp1d_swaption(const ZCMarketData *zc, const CirPP1dInputs &m, const StdiInputs &in,
                     bool payer, double *price) {
  *price = 0.0;
  const double T0 = in.T;
  if (int err = cirpp1d_check_params(m)) return err;
  // The maturity after the current date and after 0 (one message either way).
  if (date_past_maturity(m.t, T0) || date_past_maturity(0.0, T0))
    return COMPUTATION_FAILED;  // reason printed by the callee
  int n = 0;
  // One period is taken off because n is the index of the last flow. With T0 = 1, S = 5 and delta
  // = 1 the span is 3, and a count of 3 gives flows at 2, 3, 4 and 5.
  if (int err = rate_period_count(in.S - T0 - in.delta, in.delta, &n)) return err;
  if (n < 0) n = 0;
  // Flows i = 0..n at T0 + (i + 1) delta: the coupon K delta, and the
  // principal with the last one.
  std::vector<double> times(n + 1), coupons(n + 1, in.X * in.delta);
  for (int i = 0; i <= n; i++) times[i] = T0 + (i + 1) * in.delta;
  coupons[n] += 1.0;
  double rstar = 0.0;
  int steps = 0;
  if (int err = cirpp1d_swaption_rate(zc, m, T0, {times.data(), coupons.data(), n + 1}, m.r, &rstar,
                                      &steps))
    return err;
  const double PT0 = zcbond(zc, m, m.r, m.t, T0);
  double sum = 0.0;
  for (int i = 0; i <= n; i++) {
    // At rstar the coupon-weighted strikes add up to 1. All the bonds fall as r rises, so the
    // options are exercised together and their sum equals the option on the whole coupon bond.
    const double Xi = zcbond(zc, m, rstar, T0, times[i]);
    CirPP1dBondOption o;
    if (int err = cirpp1d_zbo(zc, m, m.t, T0, times[i], Xi, PT0, zcbond(zc, m, m.r, m.t, times[i]),
                              false, &o))
      return err;
    sum += coupons[i] * (payer ? o.put : o.call);
  }
  *price = in.N * sum;
  return 0;
}

// The meaning of flag depends on product: floor for cirpp1d_capfloor, payer for cirpp1d_swaption.
int cirpp1d_cf_product(const void *Opt, const void *Mod, PricingMethod *met, CirPP1dProduct product,
                       bool flag) {
  const CirPP1dInputs m = cirpp1d_model_inputs(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  double &price = kResPrice(met->Res);
  return quorvel_guard([&] {
    CirPP1dCurve curve;
    // The negative horizon turns off the flag that cirpp1d_curve derives from it.
    if (int err = cirpp1d_curve(Mod, -1.0, &curve)) return err;
    if (int err = product(&curve.zc, m, in, flag, &price)) return err;
    return quorvel_finite({price});
  });
}
