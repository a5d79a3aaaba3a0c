// The squared-Gaussian model's curve set-up, its bond-coefficient kernel and
// the closed forms built on it: bond options through a non-central
// chi-square law, caps, floors and swaptions.
#include <cmath>
#include <vector>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "kova/kova_cdf.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

// The integrals of the kernel use the trapezoid rule with 1000 intervals a
// year, at least one, and at most kMaxIntervals (reached only beyond 10000
// years, so that a far maturity cannot stall a computation).
constexpr double kIntervalsPerYear = 1000.0;
constexpr double kMaxIntervals = 1e7;

// Newton's method for the swaptions' critical rate.
constexpr double kNewtonTolerance = 1e-6;
constexpr int kNewtonMaxUpdates = 51;

// B(s) and C(s) of the Riccati solution, written with exp(-gamma s) so that
// far maturities do not overflow; with gamma = 0 (no speed, no volatility)
// their limits B = s and C = 1.
struct Riccati {
  double a, sigma, gamma;
  Riccati(double a_, double sigma_)
      : a(a_), sigma(sigma_), gamma(std::sqrt(a_ * a_ + sigma_ * sigma_)) {}
  void at(double s, double *B, double *C) const {
    if (gamma == 0.0) {
      *B = s;
      *C = 1.0;
      return;
    }
    const double e1 = std::exp(-gamma * s), e2 = e1 * e1;
    const double D = (gamma + a) + (gamma - a) * e2;
    *B = -std::expm1(-2.0 * gamma * s) / D;
    const double c = 2.0 * gamma * e1 / D;
    *C = c * c;
  }
};

// psi(s) = sqrt((2 f(s) - sigma^2 B) C) - C y0 and
// q(s) = (psi^2 / C + sigma^2 B) / 2, q written without the division.
struct Integrands {
  const ZCMarketData *zc;
  Riccati ric;
  double y0;
  void at(double s, double *psi, double *q, double *f, double *B, double *C) const {
    ric.at(s, B, C);
    *f = ForwardRate(zc, s);
    const double s2B = ric.sigma * ric.sigma * *B;
    const double root = std::sqrt(2.0 * *f - s2B), sqrtC = std::sqrt(*C);
    *psi = root * sqrtC - *C * y0;
    const double g = root - sqrtC * y0;
    *q = (g * g + s2B) / 2.0;
  }
};

}  // namespace

Sg1dInputs sg1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return {kSg1dCurrentDate(mod), kSg1dSpeed(mod), kSg1dVolatility(mod)};
}

int sg1d_curve(const void *Mod, double tested_maturity, Sg1dCurve *curve) {
  return rate_model_curve(&static_cast<const VAR *>(Mod)[SG1D_INITIAL_YIELD_CURVE], SG1D_FLAT_CURVE,
                          SG1D_FILE_CURVE, tested_maturity, true, curve);
}

void initial_short_rate(const ZCMarketData *zc, double *r0, double *y0) {
  *r0 = rate_curve_short_rate(zc);
  *y0 = std::sqrt(2.0 * *r0);
}

int sg1d_check_fit(const ZCMarketData *zc, double a, double sigma, double tau) {
  const Riccati ric(a, sigma);
  const double n = std::fmin(std::fmax(std::floor(kIntervalsPerYear * tau), 1.0), kMaxIntervals);
  const long steps = std::isfinite(n) ? static_cast<long>(n) : 1;
  const double h = tau / static_cast<double>(steps);
  for (long k = 1; k <= steps; k++) {
    const double s = k == steps ? tau : static_cast<double>(k) * h;
    double B, C;
    ric.at(s, &B, &C);
    if (!(2.0 * ForwardRate(zc, s) - sigma * sigma * B >= 0.0)) {
      Fprintf(2,
              "The squared-Gaussian model cannot fit the zero-coupon curve beyond %g years with "
              "this Short Rate Volatility (sigma^2 B(s) exceeds twice the forward rate): lower "
              "the volatility!\n",
              s);
      return COMPUTATION_FAILED;
    }
  }
  return 0;
}

void bond_coeffs(const ZCMarketData *zc, BondCoeffs *bc, double tau, double a, double sigma,
                 double y0) {
  const Integrands g{zc, Riccati(a, sigma), y0};
  const double n = std::fmin(std::fmax(std::floor(kIntervalsPerYear * tau), 1.0), kMaxIntervals);
  const long steps = std::isfinite(n) ? static_cast<long>(n) : 1;
  const double h = tau / static_cast<double>(steps);
  double psi, q, f, B, C;
  double sum1 = 0.0, sum2 = 0.0;
  for (long k = 1; k < steps; k++) {
    g.at(static_cast<double>(k) * h, &psi, &q, &f, &B, &C);
    sum1 += psi;
    sum2 += q;
  }
  g.at(tau, &psi, &q, &f, &B, &C);
  bc->tau = tau;
  bc->f = f;
  bc->B = B;
  bc->I1 = h * (psi / 2.0 + sum1);
  bc->I2 = h * (q / 2.0 + sum2);
  bc->C = C;
  bc->psi = psi;
  bc->s2B = sigma * sigma * B;
}

void transport(QuadCoeffs *q, double a, double sigma, double y0, const BondCoeffs *T,
               const BondCoeffs *S) {
  (void)a;
  const double s2B = sigma * sigma * T->B;
  const double d = S->B - T->B;
  const double u = d / (T->C - d * s2B);
  const double sqrtC = std::sqrt(T->C);
  const double v = ((S->I1 - T->I1) / d - T->psi / T->C) * sqrtC * u;
  const double m = T->psi / sqrtC;
  const double w =
      (S->I2 - T->I2) -
      0.5 * ((2.0 * v * m + m * m * u - v * v * s2B) / (1.0 + s2B * u) + std::log(1.0 + s2B * u));
  q->u = u;
  q->v = v;
  q->w = w;
  q->mu = y0 * sqrtC + m;
  q->s2 = s2B;
}

void om2chn(const QuadCoeffs *q, Chi2Coeffs *chi) {
  const double shift = q->v / q->u + q->mu;
  chi->df = 1.0;
  chi->lambda = shift * shift / q->s2;
  chi->beta = q->u * q->s2 / 2.0;
  chi->c = q->w - q->v * q->v / (2.0 * q->u);
}

namespace {

// Call and put of the same bond and strike.
void zero_coupon_options(const ZCMarketData *zc, double a, double sigma, double tau_T, double tau_S,
                         double K, double *call, double *put) {
  double r0, y0;
  initial_short_rate(zc, &r0, &y0);
  BondCoeffs bT, bS;
  bond_coeffs(zc, &bT, tau_T, a, sigma, y0);
  bond_coeffs(zc, &bS, tau_S, a, sigma, y0);
  QuadCoeffs q;
  transport(&q, a, sigma, y0, &bT, &bS);
  Chi2Coeffs chi;
  om2chn(&q, &chi);
  // P(T, S) <= K exactly when beta X + c >= -ln K; a zero strike is always
  // exceeded.
  double FS = 1.0, FT = 1.0;
  if (K > 0.0) {
    const double x = -chi.c - std::log(K);
    double unused;
    FS = kova_cdfbchi2n(x, chi.df, chi.lambda / (1.0 + 2.0 * chi.beta),
                        chi.beta / (1.0 + 2.0 * chi.beta), &unused);
    FT = kova_cdfbchi2n(x, chi.df, chi.lambda, chi.beta, &unused);
  }
  const double PT = BondPrice(zc, tau_T), PS = BondPrice(zc, tau_S);
  *call = std::fmax(0.0, PS * FS - K * PT * FT);
  *put = std::fmax(0.0, K * PT * (1.0 - FT) - PS * (1.0 - FS));
}

}  // namespace

double zb_put_quad1d(const ZCMarketData *zc, double a, double sigma, double tau_T, double tau_S,
                     double K) {
  double call, put;
  zero_coupon_options(zc, a, sigma, tau_T, tau_S, K, &call, &put);
  return put;
}

double zb_call_quad1d(const ZCMarketData *zc, double a, double sigma, double tau_T, double tau_S,
                      double K) {
  double call, put;
  zero_coupon_options(zc, a, sigma, tau_T, tau_S, K, &call, &put);
  return call;
}

int sg1d_capfloor(const ZCMarketData *zc, const Sg1dInputs &m, const StdiInputs &in, bool floor,
                  double *price) {
  *price = 0.0;
  int count = 0;
  if (int err = rate_period_count((in.S - m.t) - (in.F - m.t), in.delta, &count)) return err;
  const double factor = 1.0 + in.X * in.delta;
  double sum = 0.0;
  for (int k = 0; k < count; k++) {
    const double tau_T = (in.F - m.t) + k * in.delta;
    sum += floor ? zb_call_quad1d(zc, m.a, m.sigma, tau_T, tau_T + in.delta, 1.0 / factor)
                 : zb_put_quad1d(zc, m.a, m.sigma, tau_T, tau_T + in.delta, 1.0 / factor);
  }
  *price = in.N * factor * sum;
  return 0;
}

int sg1d_swaption(const ZCMarketData *zc, const Sg1dInputs &m, const StdiInputs &in, bool payer,
                  double *price) {
  *price = 0.0;
  const double tau_T = in.T - m.t;
  if (date_past_maturity(0.0, tau_T, DATE_NOT_AFTER_MATURITY))
    return COMPUTATION_FAILED;  // reason printed by the callee
  int n = 0;
  if (int err = rate_period_count((in.S - m.t) - tau_T, in.delta, &n)) return err;
  if (n <= 0) return 0;
  double r0, y0;
  initial_short_rate(zc, &r0, &y0);
  BondCoeffs bT;
  bond_coeffs(zc, &bT, tau_T, m.a, m.sigma, y0);
  // Payment k = 1..n at tau_T + k delta: coupons X delta, 1 + X delta at
  // the last; each bond's conditional price at the expiry.
  std::vector<QuadCoeffs> q(n);
  std::vector<double> c(n, in.X * in.delta), tau(n);
  c[n - 1] = 1.0 + in.X * in.delta;
  for (int k = 0; k < n; k++) {
    tau[k] = tau_T + (k + 1) * in.delta;
    BondCoeffs bk;
    bond_coeffs(zc, &bk, tau[k], m.a, m.sigma, y0);
    transport(&q[k], m.a, m.sigma, y0, &bT, &bk);
  }
  auto bond = [&](int k, double rho) {
    return std::exp(-(q[k].u * rho + q[k].v * std::sqrt(2.0 * rho) + q[k].w));
  };
  // The critical short rate at the expiry: the coupon bond is worth 1.
  double rho = r0, rho_new = r0;
  bool converged = false;
  for (int it = 0; it < kNewtonMaxUpdates && !converged; it++) {
    double f = -1.0, df = 0.0;
    for (int k = 0; k < n; k++) {
      const double p = c[k] * bond(k, rho);
      f += p;
      df -= p * (q[k].u + q[k].v / std::sqrt(2.0 * rho));
    }
    rho_new = rho - f / df;
    if (!std::isfinite(rho_new)) break;
    converged = std::fabs(rho - rho_new) <= kNewtonTolerance;
    rho = rho_new;
  }
  if (!converged) {
    Fprintf(2, "The critical rate of the swaption was not found!\n");
    return COMPUTATION_FAILED;
  }
  double sum = 0.0;
  for (int k = 0; k < n; k++) {
    const double Kk = bond(k, rho_new);
    sum += c[k] * (payer ? zb_put_quad1d(zc, m.a, m.sigma, tau_T, tau[k], Kk)
                         : zb_call_quad1d(zc, m.a, m.sigma, tau_T, tau[k], Kk));
  }
  *price = in.N * sum;
  return 0;
}
