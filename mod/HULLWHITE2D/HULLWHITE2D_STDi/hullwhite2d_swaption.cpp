// European swaption under the two-factor Hull-White model by one
// integration: the model is the sum of two correlated Gaussian factors x
// (speed a) and y (speed b) plus a shift fitted to the curve; given x at the
// expiry, the swaption is a closed form in y around the critical y* at which
// the swap's coupon bond is worth par, and the price integrates it over the
// law of x under the forward measure of the expiry.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_func.h"
#include "kova/kova_normal.h"
#include "kova/kova_quadrature.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"

namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;

// The critical y: bracket by steps of 2 (10 far in the tail), then bisect
// until the coupon bond is within kParTolerance of par.
constexpr double kParTolerance = 1e-4;
constexpr int kMaxMidpoints = 50;
constexpr int kMaxBracketSteps = 100000;

// The integration range ends at the first whole number of standard
// deviations of x where the integrand is below kTail.
constexpr double kTail = 1e-8;
constexpr int kMaxDeviations = 60;

constexpr double kEpsAbs = 1e-4;
constexpr double kEpsRel = 1e-5;

// What the integrand reads: the coupons, the coupon bond's coefficients at
// the expiry and the law of the factors there.
struct SwaptionData {
  double omega = 1.0;
  std::vector<double> c, A, Ba, Bb;
  double mu_x = 0.0, mu_y = 0.0, sigma_x = 0.0, sigma_y = 0.0, rho_xy = 0.0, q = 1.0;
  double critical_y = 0.0;
  bool search_failed = false;

  // The coupon bond at the expiry in the state (x, y).
  double coupon_bond(double x, double y) const {
    double s = 0.0;
    for (std::size_t i = 0; i < c.size(); i++) s += c[i] * A[i] * std::exp(-Ba[i] * x - Bb[i] * y);
    return s;
  }

  // y* with coupon_bond(x, y*) = 1; search_failed is set when a bracket is
  // not found within kMaxBracketSteps steps.
  double critical(double x) {
    const std::size_t n = c.size() - 1;
    const double y0 = -(Ba[n] / Bb[n]) * x;
    double upper, lower;
    if (coupon_bond(x, y0) > 1.0) {
      double y = y0;
      int steps = 0;
      while (coupon_bond(x, y) > 1.0 && ++steps <= kMaxBracketSteps) y += 2.0;
      if (steps > kMaxBracketSteps) search_failed = true;
      upper = y;
      lower = y - 2.0;
    } else {
      upper = y0;
      lower = y0 - 2.0;
    }
    double v = coupon_bond(x, lower);
    if (v < 1.0) {
      const double step = v >= 1e-10 ? 2.0 : 10.0;
      int steps = 0;
      while (coupon_bond(x, lower) < 1.0 && ++steps <= kMaxBracketSteps) {
        upper = lower;
        lower -= step;
      }
      if (steps > kMaxBracketSteps) search_failed = true;
    }
    double mid = 0.5 * (lower + upper);
    for (int k = 0; k < kMaxMidpoints; k++) {
      mid = 0.5 * (lower + upper);
      v = coupon_bond(x, mid);
      if (std::fabs(v - 1.0) < kParTolerance) break;
      if (v > 1.0)
        lower = mid;
      else
        upper = mid;
    }
    critical_y = mid;
    return mid;
  }
};

double integrand_fun(double x, void *params) {
  SwaptionData &d = *static_cast<SwaptionData *>(params);
  const double ystar = d.critical(x);
  const double dx = (x - d.mu_x) / d.sigma_x;
  const double h1 = (ystar - d.mu_y) / (d.sigma_y * d.q) - d.rho_xy * dx / d.q;
  double sum = 0.0;
  for (std::size_t i = 0; i < d.c.size(); i++) {
    const double h2 = h1 + d.Bb[i] * d.sigma_y * d.q;
    const double w =
        d.c[i] * d.A[i] *
        std::exp(-d.Ba[i] * x -
                 d.Bb[i] * (d.mu_y - 0.5 * d.q * d.q * d.sigma_y * d.sigma_y * d.Bb[i] +
                            d.rho_xy * d.sigma_y * dx));
    sum += w * cdf_nor(-d.omega * h2);
  }
  return std::exp(-0.5 * dx * dx) / (d.sigma_x * kSqrtTwoPi) * (cdf_nor(-d.omega * h1) - sum);
}

int refuse(const char *text) {
  Fprintf(2, "%s", text);
  return COMPUTATION_FAILED;
}

}  // namespace

int cf_ps_hw2d(const ZCMarketData *zc, const Hw2dInputs &m, bool payer, double N, double delta,
               double T, double Tend, double K, double *price) {
  *price = 0.0;
  int n = 0;
  if (int err = hw2d_period_count(Tend - T, delta, &n)) return err;
  if (n < 1) return 0;  // no payment date: no swap
  // The factors of the model: y's volatility is |sigma4|, the sign of
  // sigma4 going to the correlation (y and -y have the same law).
  const Hw2dFactors f = hw2d_factors(m);
  const double a = m.a, b = m.b;
  const double sg = f.sigma3, et = std::fabs(f.sigma4), rh = f.sigma4 < 0.0 ? -f.rho34 : f.rho34;
  if (!(et > 0.0) || !(sg > 0.0))
    return refuse(
        "\nError : the swaption needs two random factors (\"Volatility of u\" "
        "positive, the factors not perfectly correlated)!\n");

  SwaptionData d;
  d.omega = payer ? 1.0 : -1.0;
  const double ea = std::exp(-a * T), eb = std::exp(-b * T), eab = std::exp(-(a + b) * T);
  d.mu_x =
      -((sg * sg / (a * a) + rh * sg * et / (a * b)) * (1.0 - ea) -
        sg * sg / (2.0 * a * a) * (1.0 - ea * ea) - rh * sg * et / (b * (a + b)) * (1.0 - eab));
  d.mu_y =
      -((et * et / (b * b) + rh * sg * et / (a * b)) * (1.0 - eb) -
        et * et / (2.0 * b * b) * (1.0 - eb * eb) - rh * sg * et / (a * (a + b)) * (1.0 - eab));
  d.sigma_x = sg * std::sqrt(hw2d_decay(2.0 * a, T));
  d.sigma_y = et * std::sqrt(hw2d_decay(2.0 * b, T));
  d.rho_xy = rh * sg * et / (d.sigma_x * d.sigma_y) * hw2d_decay(a + b, T);
  d.q = std::sqrt(std::fmax(1.0 - d.rho_xy * d.rho_xy, 0.0));
  if (!(d.sigma_x > 0.0) || !(d.sigma_y > 0.0) || !(d.q > 0.0))
    return refuse(
        "\nError : the swaption needs two random factors (an option maturity after "
        "the current date, the factors not perfectly correlated)!\n");

  // V(tau): the variance of the integral of x + y over tau.
  auto V = [&](double tau) {
    return sg * sg / (a * a) *
               (tau + 2.0 / a * std::exp(-a * tau) - 0.5 / a * std::exp(-2.0 * a * tau) - 1.5 / a) +
           et * et / (b * b) *
               (tau + 2.0 / b * std::exp(-b * tau) - 0.5 / b * std::exp(-2.0 * b * tau) - 1.5 / b) +
           2.0 * rh * sg * et / (a * b) *
               (tau + std::expm1(-a * tau) / a + std::expm1(-b * tau) / b -
                std::expm1(-(a + b) * tau) / (a + b));
  };
  const double PT = BondPrice(zc, T);
  d.c.assign(n, K * delta);
  d.c[n - 1] += 1.0;
  d.A.resize(n);
  d.Ba.resize(n);
  d.Bb.resize(n);
  for (int i = 0; i < n; i++) {
    const double ti = T + (i + 1) * delta;
    d.A[i] = BondPrice(zc, ti) / PT * std::exp(0.5 * (V(T) + V(ti - T) - V(ti)));
    d.Ba[i] = hw2d_decay(a, ti - T);
    d.Bb[i] = hw2d_decay(b, ti - T);
  }

  KovaFunc F{integrand_fun, &d};
  // The range: whole standard deviations of x out to where the integrand
  // has died away.
  int lo = 1, hi = 1;
  while (lo <= kMaxDeviations && !(std::fabs(integrand_fun(d.mu_x - lo * d.sigma_x, &d)) <= kTail))
    lo++;
  while (hi <= kMaxDeviations && !(std::fabs(integrand_fun(d.mu_x + hi * d.sigma_x, &d)) <= kTail))
    hi++;
  if (lo > kMaxDeviations || hi > kMaxDeviations || d.search_failed)
    return refuse("\nError : the swaption's integrand does not vanish in the tails!\n");
  double integral = 0.0, abserr = 0.0;
  int neval = 0;
  const double x0 = d.mu_x - lo * d.sigma_x, x1 = d.mu_x + hi * d.sigma_x;
  // The fixed rule first; where it misses the tolerance, the adaptive one.
  if (kova_integration_GK(&F, x0, x1, kEpsAbs, kEpsRel, &integral, &abserr, &neval) != 0 &&
      kova_integration_qag(&F, x0, x1, kEpsAbs, kEpsRel, 0, &integral, &abserr, &neval) != 0)
    return refuse("\nError : the swaption's integral did not reach its tolerance!\n");
  if (d.search_failed) return refuse("\nError : the swaption's critical rate was not found!\n");
  *price = d.omega * N * PT * integral;
  return 0;
}
