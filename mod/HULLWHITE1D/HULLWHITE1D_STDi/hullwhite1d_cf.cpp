// The Hull-White model's curve set-up, its affine bond formula and the
// closed forms built on it: bond options, caps, floors and swaptions.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// The short rate and the forward rate are read from the curve over this
// maturity step.
constexpr double kShortMaturity = 1e-5;

// Newton's method for the swaptions' critical rate.
constexpr double kNewtonTolerance = 1e-4;
constexpr int kNewtonMaxUpdates = 11;

// (1 - exp(-k x)) / k, with its limit x at k = 0.
double decay_factor(double k, double x) { return k == 0.0 ? x : -std::expm1(-k * x) / k; }

// The bond volatility of an option expiring at S on the bond maturing at T.
double bond_option_volatility(double a, double sigma, double T, double S) {
  // The first factor is the standard deviation of the short rate at S, the second the bond's
  // sensitivity to that rate. With a = 0, sigma = 0.01, S = 1 and T = 5 the result is 0.01 * 1 * 4
  // = 0.04.
  return sigma * std::sqrt(decay_factor(2.0 * a, S)) * decay_factor(a, T - S);
}

// Call and put of the same bond and strike.
void zero_coupon_options(const ZCMarketData *zc, double a, double sigma, double T, double S,
                         double X, double *call, double *put) {
  const double PT = BondPrice(zc, T), PS = BondPrice(zc, S);
  const double sp = bond_option_volatility(a, sigma, T, S);
  // h divides by sp, so the case without volatility must leave before it.
  if (sp == 0.0) {
    *call = std::fmax(PT - X * PS, 0.0);
    *put = std::fmax(X * PS - PT, 0.0);
    return;
  }
  // Both prices share h, so call - put = PT - X PS holds up to rounding.
  const double h = std::log(PT / (X * PS)) / sp + sp / 2.0;
  *call = PT * cdf_nor(h) - X * PS * cdf_nor(h - sp);
  *put = X * PS * (1.0 - cdf_nor(h - sp)) - PT * (1.0 - cdf_nor(h));
}

}  // namespace

Hw1dInputs hw1d_model_inputs(const void *Mod) {
  // Mod points at the model's parameter array, not at the Model record.
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kHw1dCurrentDate(mod), kHw1dSpeed(mod), kHw1dVolatility(mod)};
}

int hw1d_curve(const void *Mod, double horizon, Hw1dCurve *curve) {
  return rate_model_curve(&static_cast<const VAR *>(Mod)[HW1D_INITIAL_YIELD_CURVE], HW1D_FLAT_CURVE,
                          HW1D_FILE_CURVE, horizon, true, curve);
}

double ZCPrice_CoefficientHW1D(const ZCMarketData *zc, double *A, double *B, double a, double sigma,
                               double t, double T) {
  const double Pt = BondPrice(zc, t), PT = BondPrice(zc, T);
  const double f =
      -(std::log(BondPrice(zc, t + kShortMaturity)) - std::log(BondPrice(zc, t))) / kShortMaturity;
  *B = decay_factor(a, T - t);
  // Half the variance of the short rate at t: with a = 0, sigma = 0.01 and t = 1 it is 0.00005. At
  // t = 0 it vanishes, and evaluating the bond at r = f returns the curve's own P(T) / P(0).
  const double variance = sigma * sigma * decay_factor(2.0 * a, t) / 2.0;
  *A = PT / Pt * std::exp(*B * f - variance * *B * *B);
  return *A;
}

double ZCPrice_Using_CoefficientHW1D(double r, double A, double B) { return A * std::exp(-r * B); }

double cf_hw1d_zcb(const ZCMarketData *zc, double a, double sigma, double t, double r, double T) {
  double A, B;
  ZCPrice_CoefficientHW1D(zc, &A, &B, a, sigma, t, T);
  return ZCPrice_Using_CoefficientHW1D(r, A, B);
}

double cf_hw1d_zbcall(const ZCMarketData *zc, double a, double sigma, double T, double S,
                      double X) {
  double call, put;
  zero_coupon_options(zc, a, sigma, T, S, X, &call, &put);
  return call;
}

double cf_hw1d_zbput(const ZCMarketData *zc, double a, double sigma, double T, double S, double X) {
  double call, put;
  zero_coupon_options(zc, a, sigma, T, S, X, &call, &put);
  return put;
}

int hw1d_capfloor(const ZCMarketData *zc, const Hw1dInputs &m, const StdiInputs &in, bool floor,
                  double *price) {
  *price = 0.0;
  const double T1 = in.F - m.t, T = in.S - m.t;
  int n = 0;
  if (int err = rate_period_count(T - T1, in.delta, &n)) return err;
  // A caplet paying delta (L - X)+ at the end of its period equals 1 + X delta puts, expiring at
  // the reset, on the bond maturing at the payment, struck at 1 / (1 + X delta). With X = 0.05 and
  // delta = 0.5 that is 1.025 puts struck at about 0.9756.
  const double factor = 1.0 + in.X * in.delta;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    // S is the reset date of period i, counted from the first reset, and payment follows one delta
    // later.
    const double S = T1 + i * in.delta;
    sum += floor ? cf_hw1d_zbcall(zc, m.a, m.sigma, S + in.delta, S, 1.0 / factor)
                 : cf_hw1d_zbput(zc, m.a, m.sigma, S + in.delta, S, 1.0 / factor);
  }
  *price = in.N * factor * sum;
  return 0;
}

int hw1d_swaption_rate(const ZCMarketData *zc, double a, double sigma, double T0,
                       const RateCouponSchedule &flows, double r0, double *rstar, int *updates) {
  const double *times = flows.times, *coupons = flows.coupons;
  const int n = flows.n;
  std::vector<double> A(n), B(n);
  // A and B do not depend on r, so they are computed once and each Newton step only re-evaluates
  // exponentials.
  for (int j = 0; j < n; j++) ZCPrice_CoefficientHW1D(zc, &A[j], &B[j], a, sigma, T0, times[j]);
  double r = r0;
  *updates = 0;
  bool converged = false;
  while (!converged && *updates < kNewtonMaxUpdates) {
    // F is the coupon bond's value minus par and dF its derivative in r. For one payment of 1.05
    // with A = B = 1 and r0 = 0, the iterates are about 0.04762, 0.048789 and 0.048790, and the
    // third update meets the tolerance.
    double F = -1.0, dF = 0.0;
    for (int j = 0; j < n; j++) {
      const double p = coupons[j] * ZCPrice_Using_CoefficientHW1D(r, A[j], B[j]);
      F += p;
      dF -= B[j] * p;
    }
    const double next = r - F / dF;
    ++*updates;
    // Leaving before r is replaced keeps the last finite iterate in *rstar, and converged stays
    // false, so the failure is reported below.
    if (!std::isfinite(next)) break;
    converged = std::fabs(r - next) <= kNewtonTolerance;
    r = next;
  }
  *rstar = r;
  if (!converged) {
    Fprintf(2, "The critical rate of the swaption was not found in %d Newton steps!\n",
            kNewtonMaxUpdates);
    return COMPUTATION_FAILED;
  }
  return 0;
}

int hw1d_swaption(const ZCMarketData *zc, const Hw1dInputs &m, const StdiInputs &in, bool payer,
                  double *price) {
  *price = 0.0;
  const double T0 = in.T - m.t, T = in.S - m.t;
  int n = 0;
  if (int err = rate_period_count(T - T0, in.delta, &n)) return err;
  if (n <= 0) return 0;
  // Payments j = 1..n at T0 + j delta: the coupon K delta, and the
  // principal with the last one.
  std::vector<double> times(n), coupons(n, in.X * in.delta);
  for (int j = 0; j < n; j++) times[j] = T0 + (j + 1) * in.delta;
  // With a rate of 0.04, delta = 0.5 and n = 4 the flows are 0.02, 0.02, 0.02 and 1.02.
  coupons[n - 1] += 1.0;
  double rstar = 0.0;
  int updates = 0;
  if (int err = hw1d_swaption_rate(zc, m.a, m.sigma, T0, {times.data(), coupons.data(), n},
                                   rate_curve_short_rate(zc), &rstar, &updates))
    return err;
  double sum = 0.0;
  for (int j = 0; j < n; j++) {
    // Each strike is that bond's value at the critical rate, so the weighted strikes add up to par
    // within Newton's tolerance. Bond prices fall as r rises, so with positive flows the options
    // are all exercised on the same side of rstar, and the option on the sum equals the sum of
    // options.
    const double X = cf_hw1d_zcb(zc, m.a, m.sigma, T0, rstar, times[j]);
    sum += coupons[j] * (payer ? cf_hw1d_zbput(zc, m.a, m.sigma, times[j], T0, X)
                               : cf_hw1d_zbcall(zc, m.a, m.sigma, times[j], T0, X));
  }
  *price = in.N * sum;
  return 0;
}
