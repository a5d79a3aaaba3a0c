// Zero-coupon bond and bond-option formulas of the Vasicek model, and the
// caps, floors and swaptions built from them.
#include <cmath>
#include <vector>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Newton's method for the critical rate of a swaption stops when a step is
// at most this long; the iteration count is bounded.
constexpr double kNewtonTolerance = 1e-4;
constexpr int kNewtonMaxIterations = 100;

}  // namespace

Vasicek1d vasicek1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Vasicek1d m;
  m.t = kVasicek1dCurrentDate(mod);
  m.r0 = kVasicek1dCurrentRate(mod);
  m.a = kVasicek1dSpeed(mod);
  m.sigma = kVasicek1dVolatility(mod);
  m.b = kVasicek1dLongTermMean(mod);
  return m;
}

double Vasicek1d::B(double u, double v) const { return -std::expm1(-a * (v - u)) / a; }

double Vasicek1d::A(double u, double v) const {
  const double rinf = b - sigma * sigma / (2.0 * a * a);
  const double bb = B(u, v);
  return std::exp((bb - (v - u)) * rinf - sigma * sigma * bb * bb / (4.0 * a));
}

double Vasicek1d::bond(double u, double v, double r) const {
  return A(u, v) * std::exp(-B(u, v) * r);
}

double Vasicek1d::sigma_p(double T, double v) const {
  return (sigma / a) * (-std::expm1(-a * (v - T))) *
         std::sqrt(-std::expm1(-2.0 * a * (T - t)) / (2.0 * a));
}

namespace {

// Price of the call (or put) and N(h) (or N(-h)).
ZcBondOption zero_coupon_option(const Vasicek1d &m, double T, double v, double K, bool call) {
  const double pv = m.P(v), pT = m.P(T), sp = m.sigma_p(T, v);
  if (sp == 0.0) {
    const double forward = pv - K * pT;
    if (call) return {std::fmax(forward, 0.0), forward > 0 ? 1.0 : 0.0};
    return {std::fmax(-forward, 0.0), forward < 0 ? -1.0 : 0.0};
  }
  const double h = std::log(pv / (K * pT)) / sp + sp / 2.0;
  if (call) return {pv * cdf_nor(h) - K * pT * cdf_nor(h - sp), cdf_nor(h)};
  return {K * pT * cdf_nor(sp - h) - pv * cdf_nor(-h), -cdf_nor(-h)};
}

}  // namespace

ZcBondOption vasicek1d_zbc(const Vasicek1d &m, double T, double v, double K) {
  return zero_coupon_option(m, T, v, K, true);
}

ZcBondOption vasicek1d_zbp(const Vasicek1d &m, double T, double v, double K) {
  return zero_coupon_option(m, T, v, K, false);
}

int vasicek1d_capfloor(const Vasicek1d &m, const StdiInputs &in, bool floor, double *price) {
  *price = 0.0;
  int count = 0;
  if (int err = rate_period_count(in.S - in.F, in.delta, &count)) return err;
  // Caplet i: (1 + X delta) puts at T_i on the bond paying at T_i + delta,
  // strike 1 / (1 + X delta); a floorlet the same with calls.
  const double factor = 1.0 + in.X * in.delta;
  double sum = 0.0;
  for (int i = 0; i < count; i++) {
    const double Ti = in.F + i * in.delta;
    const ZcBondOption o = floor ? vasicek1d_zbc(m, Ti, Ti + in.delta, 1.0 / factor)
                                 : vasicek1d_zbp(m, Ti, Ti + in.delta, 1.0 / factor);
    sum += factor * o.price;
  }
  *price = in.N * sum;
  return 0;
}

int vasicek1d_swaption(const Vasicek1d &m, const StdiInputs &in, bool payer, double *price) {
  *price = 0.0;
  if (date_past_maturity(m.t, in.T, DATE_NOT_AFTER_MATURITY))
    return COMPUTATION_FAILED;  // reason printed by the callee
  int n = 0;
  if (int err = rate_period_count(in.S - in.T - in.delta, in.delta, &n)) return err;
  if (n < 0) return 0;
  // Payments at t_i = T + delta + i delta, i = 0..n: coupons X delta, and
  // 1 + X delta at the last.
  std::vector<double> ti(n + 1), ci(n + 1, in.X * in.delta), Ai(n + 1), Bi(n + 1);
  ci[n] = 1.0 + in.X * in.delta;
  for (int i = 0; i <= n; i++) {
    ti[i] = in.T + in.delta + i * in.delta;
    Ai[i] = m.A(in.T, ti[i]);
    Bi[i] = m.B(in.T, ti[i]);
  }
  // The critical rate r* at which the coupon bond is worth 1 at T.
  double r = 0.0, r_new = 0.0;
  bool converged = false;
  for (int it = 0; it < kNewtonMaxIterations && !converged; it++) {
    double f = -1.0, df = 0.0;
    for (int i = 0; i <= n; i++) {
      const double p = ci[i] * Ai[i] * std::exp(-Bi[i] * r);
      f += p;
      df -= Bi[i] * p;
    }
    r_new = r - f / df;
    if (!std::isfinite(r_new)) break;
    converged = std::fabs(r - r_new) <= kNewtonTolerance;
    r = r_new;
  }
  if (!converged) {
    Fprintf(2, "The critical rate of the swaption was not found!\n");
    return COMPUTATION_FAILED;
  }
  double sum = 0.0;
  for (int i = 0; i <= n; i++) {
    const double Ki = Ai[i] * std::exp(-Bi[i] * r_new);
    const ZcBondOption o =
        payer ? vasicek1d_zbp(m, in.T, ti[i], Ki) : vasicek1d_zbc(m, in.T, ti[i], Ki);
    sum += ci[i] * o.price;
  }
  *price = in.N * sum;
  return 0;
}
