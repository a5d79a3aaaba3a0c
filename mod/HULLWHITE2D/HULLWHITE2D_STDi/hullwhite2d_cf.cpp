// The two-factor Hull-White model's curve set-up, its affine bond formula
// and the closed forms built on it: bond options, caps and floors.
#include <cmath>
#include <initializer_list>

#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// Relative step of the central difference that reads the forward rate.
constexpr double kForwardStep = 0.001;

// A span within this fraction of a period (per period) of a whole number of
// periods counts as whole: reset dates are sums of periods.
constexpr double kPeriodRounding = 1e-9;

// The smallest speed of the bond formula at a future date: its terms in
// 1 / a^2 and 1 / b^2 cancel to a relative 1e-16 / speed^2.
constexpr double kMinBondSpeed = 1e-3;

// Prints the reason and hands back the error code, so a check can refuse in a single return
// statement.
int refuse(const char *text) {
  Fprintf(2, "%s", text);
  return COMPUTATION_FAILED;
}

}  // namespace

// The braces fill Hw2dInputs by position: t, a, sigma, b, eta, rho. Hw2dTree::params uses another
// order, with eta before b, so the two lists cannot be swapped.
Hw2dInputs hw2d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kHw2dCurrentDate(mod), kHw2dSpeedR(mod),      kHw2dVolatilityR(mod),
          kHw2dSpeedU(mod),      kHw2dVolatilityU(mod), kHw2dRho(mod)};
}

int hw2d_check_inputs(const Hw2dInputs &m) {
  for (double v : {m.t, m.a, m.sigma, m.b, m.eta, m.rho})
    if (!std::isfinite(v)) return refuse("\nError : the model's parameters must be finite!\n");
  // The formulas divide by a and by b. The tests here and below are written negated so that a NaN
  // would fail them too.
  if (!(m.a > 0.0) || !(m.b > 0.0))
    return refuse(
        "\nError : \"Mean Reversion of r\" and \"Mean Reversion of u\" must be positive!\n");
  // Equal speeds would make 1 / (a - b) infinite in the factor change and in the loading C.
  if (m.a == m.b)
    return refuse(
        "\nError : \"Mean Reversion of r\" and \"Mean Reversion of u\" must be different!\n");
  if (!(std::fabs(m.rho) <= 1.0)) return refuse("\nError : \"Rho\" must lie in [-1, 1]!\n");
  return 0;
}

int hw2d_check_bond_speeds(const Hw2dInputs &m) {
  if (!(m.a >= kMinBondSpeed) || !(m.b >= kMinBondSpeed))
    return refuse(
        "\nError : \"Mean Reversion of r\" and \"Mean Reversion of u\" must be at least 0.001 "
        "for this method!\n");
  return 0;
}

// Example: a = 0.5, b = 0.1, sigma = 0.01, eta = 0.004, rho = 0 give c = -2.5, sigma3 =
// sqrt(0.0001 + 0.0001) = 0.01414, sigma4 = 0.01 and rho34 = -0.01 / 0.01414 = -0.707.
Hw2dFactors hw2d_factors(const Hw2dInputs &m) {
  const double c = 1.0 / (m.b - m.a);
  Hw2dFactors f;
  // With |rho| = 1 the sum is a perfect square that can be zero, and rounding may push it below;
  // the floor keeps the root real. A zero sigma3 then takes rho34 = 0 instead of a division by
  // zero.
  f.sigma3 = std::sqrt(std::fmax(
      m.sigma * m.sigma + m.eta * m.eta * c * c + 2.0 * m.rho * m.sigma * m.eta * c, 0.0));
  f.sigma4 = m.eta / (m.a - m.b);
  f.rho34 = f.sigma3 > 0.0 ? (m.sigma * m.rho - f.sigma4) / f.sigma3 : 0.0;
  return f;
}

int hw2d_curve(const void *Mod, double horizon, bool check_horizon, Hw2dCurve *curve) {
  return rate_model_curve(&static_cast<const VAR *>(Mod)[HW2D_INITIAL_YIELD_CURVE], HW2D_FLAT_CURVE,
                          HW2D_FILE_CURVE, horizon, check_horizon, curve);
}

double ZCPrice_Coefficient(const ZCMarketData *zc, double *A, double *B, double *C,
                           const Hw2dInputs &m, double T, double S) {
  const double a = m.a, sigma = m.sigma, b = m.b, eta = m.eta, rho = m.rho;
  const double PT = BondPrice(zc, T), PS = BondPrice(zc, S);
  const double E1 = std::exp(a * T), E2 = std::exp(a * S), E3 = std::exp(b * T),
               E4 = std::exp(b * S), d = a - b, ab = a * b;
  // Minus the slope of ln P at T. For T = 2 on a flat 5% yield it reads the bonds at 2.002 and
  // 1.998: (-0.1001 + 0.0999) / -0.004 = 0.05.
  const double f = (std::log(BondPrice(zc, (1.0 + kForwardStep) * T)) -
                    std::log(BondPrice(zc, (1.0 - kForwardStep) * T))) /
                   (-2.0 * kForwardStep * T);
  *B = (1.0 - E1 / E2) / a;
  *C = E1 / (E2 * a * d) - E3 / (E4 * b * d) + 1.0 / ab;
  const double Bv = *B, Cv = *C;
  // C0T and B0T are the loadings C and B taken over [0, T]; C0S and B0S below are the same over
  // [0, S].
  const double C0T = 1.0 / (E1 * a * d) - 1.0 / (E3 * b * d) + 1.0 / ab;
  const double B0T = (1.0 - 1.0 / E1) / a;
  const double I = ((1.0 / E1 - 1.0) / (a * a) + (1.0 / (E1 * E1) - 1.0) / (2.0 * a * d) -
                    (1.0 / (E1 * E3) - 1.0) / ((a + b) * d) - C0T - B0T * B0T / 2.0 + T / a) /
                   ab;
  const double C0S = 1.0 / (E2 * a * d) - 1.0 / (E4 * b * d) + 1.0 / ab;
  const double B0S = (1.0 - 1.0 / E2) / a;
  const double J = (Bv * Bv / 2.0 + (E1 * E3 - 1.0) / (E4 * E2 * d * (a + b)) -
                    (E1 * E1 - 1.0) / (E2 * E2 * 2.0 * a * d) + Cv - C0S - B0S * B0S / 2.0 + T / a -
                    (E1 / E2 - 1.0 / E2) / (a * a)) /
                   ab;
  // The first two terms fit the curve: without volatility, r = f and u = 0 give back the forward
  // bond PS / PT. The others are the convexity corrections of sigma, of the correlation and of
  // eta.
  const double lnA = std::log(PS / PT) + f * Bv -
                     sigma * sigma * Bv * Bv * (1.0 - std::exp(-2.0 * a * T)) / (4.0 * a) +
                     rho * sigma * eta * (C0T * B0T * Bv + I - J) +
                     (eta * eta / 2.0) * (C0T * C0T * Bv + (I - C0T * C0T / 2.0) / b -
                                          (Cv * Cv / 2.0 - C0S * C0S / 2.0 + J) / b);
  *A = std::exp(lnA);
  return *A;
}

double hw2d_shift(const ZCMarketData *zc, const Hw2dInputs &m, double t) {
  const Hw2dFactors g = hw2d_factors(m);
  const double f = (std::log(BondPrice(zc, (1.0 + kForwardStep) * t)) -
                    std::log(BondPrice(zc, (1.0 - kForwardStep) * t))) /
                   (-2.0 * kForwardStep * t);
  // expm1 keeps the digits that 1 - exp(-x) loses when speed times t is small.
  const double ga = -std::expm1(-m.a * t) / m.a, gb = -std::expm1(-m.b * t) / m.b;
  return f + 0.5 * g.sigma3 * g.sigma3 * ga * ga + 0.5 * g.sigma4 * g.sigma4 * gb * gb +
         g.rho34 * g.sigma3 * g.sigma4 * ga * gb;
}

double ZCPrice_Using_Coefficient(double r, double u, double A, double B, double C) {
  return A * std::exp(-r * B - u * C);
}

double cf_hw2d_zcb(const ZCMarketData *zc, const Hw2dInputs &m, double t, double r, double u,
                   double S) {
  // ZCPrice_Coefficient divides by its first date, so today's bond must bypass it; r and u are
  // then ignored.
  if (t == 0.0) return BondPrice(zc, S);
  double A, B, C;
  ZCPrice_Coefficient(zc, &A, &B, &C, m, t, S);
  return ZCPrice_Using_Coefficient(r, u, A, B, C);
}

// Both prices come from one variance and satisfy call - put = PS - X PT, in the degenerate branch
// as well.
void hw2d_zb_options(const ZCMarketData *zc, const Hw2dInputs &m, double T, double S, double X,
                     double *call, double *put) {
  const Hw2dFactors f = hw2d_factors(m);
  const double PT = BondPrice(zc, T), PS = BondPrice(zc, S);
  const double ga = hw2d_decay(m.a, S - T), gb = hw2d_decay(m.b, S - T);
  // The variance of ln P(T, S) seen today.
  const double v = f.sigma3 * f.sigma3 * ga * ga * hw2d_decay(2.0 * m.a, T) +
                   f.sigma4 * f.sigma4 * gb * gb * hw2d_decay(2.0 * m.b, T) +
                   2.0 * f.rho34 * f.sigma3 * f.sigma4 * ga * gb * hw2d_decay(m.a + m.b, T);
  // sigma4 or rho34 may be negative, so the cross term can cancel the other two; the floor guards
  // the root against a rounding residue.
  const double sd = std::sqrt(std::fmax(v, 0.0));
  // An expiry today (T = 0) also lands here, since each variance factor is then zero; h would
  // divide by sd.
  if (!(sd > 0.0)) {
    *call = std::fmax(PS - X * PT, 0.0);
    *put = std::fmax(X * PT - PS, 0.0);
    return;
  }
  // At the forward strike, PS = X PT, the logarithm vanishes: sd = 0.1 gives h = 0.05 and h - sd =
  // -0.05.
  const double h = sd / 2.0 + std::log(PS / (X * PT)) / sd;
  *call = PS * cdf_nor(h) - X * PT * cdf_nor(h - sd);
  *put = X * PT * (1.0 - cdf_nor(h - sd)) - PS * (1.0 - cdf_nor(h));
}

// Example: in doubles 0.3 / 0.1 falls just below 3 and would truncate to 2; the margin of 3e-10
// added to the span makes it 3.
int hw2d_period_count(double span, double delta, int *count) {
  return rate_period_count(span + kPeriodRounding * std::fabs(delta) * std::fmax(1.0, span / delta),
                           delta, count);
}

// A caplet is worth (1 - factor P)+ at its reset, that is factor puts struck at 1 / factor. For X
// = 5% and delta = 0.5 the factor is 1.025 and the strike 0.9756.
int hw2d_capfloor(const ZCMarketData *zc, const Hw2dInputs &m, const StdiInputs &in, bool floor,
                  double *price) {
  *price = 0.0;
  const double T1 = in.F - m.t, S = in.S - m.t;
  int n = 0;
  if (int err = hw2d_period_count(S - T1, in.delta, &n)) return err;
  const double factor = 1.0 + in.X * in.delta;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    // Each reset is computed from T1 rather than by repeated addition, so rounding does not build
    // up over the periods.
    const double Ti = T1 + i * in.delta;
    double call, put;
    hw2d_zb_options(zc, m, Ti, Ti + in.delta, 1.0 / factor, &call, &put);
    sum += floor ? call : put;
  }
  *price = in.N * factor * sum;
  return 0;
}
