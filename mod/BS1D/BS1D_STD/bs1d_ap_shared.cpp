/*
 * Prices calls and puts with early exercise by three separate routes: a quadratic approximation of
 * the exercise premium, a two-date exercise value, and closed forms for a capped call. The
 * quadratic and symmetry drivers price at slightly shifted spots, take delta as a difference
 * quotient, and store results only after a finiteness check. The first two routes find a critical
 * price by fixed-point iteration and report failure if it does not settle. Capped-call formulas
 * build a Bs1dCapModel, choose a cap with maximise_C and pass it to call_up_out; the constructor
 * derives the constants these methods share.
 */
#include "mod/BS1D/BS1D_STD/bs1d_ap_shared.h"

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"

namespace {

// Far above any converging run: the iterate may move by a small fraction of
// K per step when exercise is barely worthwhile.
constexpr int kQuadraticMaxIterations = 100000;

// The reason printed when the critical price does not settle.
int quadratic_unsettled(const char *name) {
  Fprintf(0, "%s: the critical price does not settle within %d iterations; no price\n", name,
          kQuadraticMaxIterations);
  return 1;
}

// Price of the method name's American call or put at spot S into *price; 0,
// or 1 (with a message) when the critical price does not settle. Any other
// payoff prices 0.
int quadratic_price(const char *name, const Bs1dInputs &in, double S, double W, double *price) {
  NumFunc_1 *p = in.payoff;
  const double r = in.r, q = in.q, sigma = in.sigma, T = in.T, K = in.K();
  const double b = r - q, s2 = sigma * sigma, sT = sigma * std::sqrt(T);
  const double M_b = 2.0 * b / s2;
  auto d1 = [&](double x) { return (std::log(x / K) + (b + s2 / 2.0) * T) / sT; };
  double v, d;
  if (p->Compute == Call) {
    // Exercise never pays: the critical price is infinite.
    if (q <= 0.0 && r >= 0.0) return kova_cf_call_bs(S, K, T, r, q, sigma, price, &d);
    // Positive root of the exponent equation, the put taking the negative one. With r = q, M_b is
    // 0, so W = 8 gives q2 = (1 + 3) / 2 = 2 and q1 = (1 - 3) / 2 = -1.
    const double q2 = (1.0 - M_b + std::sqrt((M_b - 1.0) * (M_b - 1.0) + W)) / 2.0;
    double x = K, x_prev;
    int it = 0;
    do {
      if (++it > kQuadraticMaxIterations) return quadratic_unsettled(name);
      x_prev = x;
      kova_cf_call_bs(x_prev, K, T, r, q, sigma, &v, &d);
      // Smooth pasting sets x - K = v + (1 - exp(-qT) N(d1)) x / q2; solving for the x outside v
      // and d1 gives this update.
      x = q2 * (K + v) / (q2 - (1.0 - std::exp(-q * T) * cdf_nor(d1(x_prev))));
      // Must come before the loop test: a NaN makes that comparison false and would end the loop
      // as if it had converged.
      if (!std::isfinite(x)) return quadratic_unsettled(name);
    } while (std::fabs((x_prev - x) / x) > 1e-5);
    // At or above the critical price the option is exercised at once, so the power formula below
    // applies only for S < x.
    if (x <= S) {
      *price = S - K;
      return 0;
    }
    // A2 is the premium at the critical price. It scales with (S / x)^q2, so value and slope join
    // S - K at S = x.
    const double A2 = (1.0 - std::exp(-q * T) * cdf_nor(d1(x))) * x / q2;
    kova_cf_call_bs(S, K, T, r, q, sigma, &v, &d);
    *price = v + A2 * std::pow(S / x, q2);
    return 0;
  }
  if (p->Compute == Put) {
    const double q1 = (1.0 - M_b - std::sqrt((M_b - 1.0) * (M_b - 1.0) + W)) / 2.0;
    double x = K, x_prev;
    int it = 0;
    do {
      if (++it > kQuadraticMaxIterations) return quadratic_unsettled(name);
      x_prev = x;
      kova_cf_put_bs(x_prev, K, T, r, q, sigma, &v, &d);
      // The put's counterpart, from K - x = v - (1 - exp(-qT) N(-d1)) x / q1.
      x = -q1 * (K - v) / (1.0 - std::exp(-q * T) * cdf_nor(-d1(x_prev)) - q1);
      if (!std::isfinite(x)) return quadratic_unsettled(name);
    } while (std::fabs((x_prev - x) / x) > 1e-5);
    if (x > S) {
      *price = K - S;
      return 0;
    }
    // A has the sign of q1, negative for positive W, so subtracting it below adds a premium to the
    // European put.
    const double A = (1.0 - std::exp(-q * T) * cdf_nor(-d1(x))) * x / q1;
    kova_cf_put_bs(S, K, T, r, q, sigma, &v, &d);
    *price = v - A * std::pow(S / x, q1);
    return 0;
  }
  *price = 0.0;
  return 0;
}

}  // namespace

// The fixed point below moves by a small fraction of K per step when
// exercise is barely worthwhile; this cap is far above any converging run.
constexpr int kMaxIterations = 100000;

namespace {
int half_way_unsettled(const char *name) {
  Fprintf(0, "%s: the critical price of the half-way exercise does not settle; no price\n", name);
  return 1;
}
}  // namespace

int bs1d_two_date_values(const char *name, const Bs1dInputs &in, double *V1, double *D1, double *V2,
                         double *D2) {
  const double S = in.S, K = in.K(), T = in.T, r = in.r, q = in.q, sigma = in.sigma;
  const bool call = in.payoff->Compute == Call;
  const double phi = call ? 1.0 : -1.0;
  if (call)
    kova_cf_call_bs(S, K, T, r, q, sigma, V1, D1);
  else
    kova_cf_put_bs(S, K, T, r, q, sigma, V1, D1);
  // Early exercise never pays (call with q <= 0 <= r, put with r <= 0 <= q):
  // the critical price is infinite (call) or zero (put) and V2 = V1.
  if ((call && q <= 0.0 && r >= 0.0) || (!call && r <= 0.0 && q >= 0.0)) {
    *V2 = *V1;
    *D2 = *D1;
    return 0;
  }
  // Serves both as the time to the first exercise date and as the life left after it.
  const double tau = T / 2.0;
  double x = K, x_prev, v, d;
  int it = 0;
  // Finds the spot at T/2 where exercising equals holding: x - K = v for the call, K - x = v for
  // the put.
  do {
    if (++it > kMaxIterations) return half_way_unsettled(name);
    x_prev = x;
    if (call) {
      kova_cf_call_bs(x, K, tau, r, q, sigma, &v, &d);
      x = K + v;
    } else {
      kova_cf_put_bs(x, K, tau, r, q, sigma, &v, &d);
      x = K - v;
    }
    if (!std::isfinite(x)) return half_way_unsettled(name);
  } while (std::fabs((x_prev - x) / x) > 1e-4);
  const double Sstar = x;
  const double st = sigma * std::sqrt(tau), sT = sigma * std::sqrt(T);
  const double a1 = (std::log(S / Sstar) + (r - q + sigma * sigma / 2.0) * tau) / st;
  const double a2 = a1 - st;
  const double b1 = (std::log(S / K) + (r - q + sigma * sigma / 2.0) * T) / sT;
  const double b2 = b1 - sT;
  // Minus the square root of tau / T = 1/2. The sign is negative because the joint probabilities
  // pair not exercising at T/2 with finishing in the money at T.
  const double rho = -0.7071067811865476;
  // The first term covers exercise at T/2, the second holding on and exercising at T; phi reverses
  // the inequalities for the put.
  const double A_S = std::exp(-q * tau) * cdf_nor(phi * a1) +
                     std::exp(-q * T) * kova_cdf2nor(-phi * a1, phi * b1, rho);
  const double A_K = std::exp(-r * tau) * cdf_nor(phi * a2) +
                     std::exp(-r * T) * kova_cdf2nor(-phi * a2, phi * b2, rho);
  *V2 = phi * (S * A_S - K * A_K);
  *D2 = phi * A_S;
  return 0;
}

int bs1d_quadratic_compute(void *Opt, void *Mod, PricingMethod *met,
                           double (*coefficient_W)(double r, double sigma, double T)) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K();
  const double W = coefficient_W(in.r, in.sigma, in.T);
  double price, up, dn;
  if (quadratic_price(met->Name, in, S, W, &price) != 0 ||
      quadratic_price(met->Name, in, 1.00001 * S, W, &up) != 0 ||
      quadratic_price(met->Name, in, 0.99999 * S, W, &dn) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  // For S = 100 the spots are 100.001 and 99.999, so the divisor is 0.002.
  const double delta = (up - dn) / (2e-5 * S);
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

// Does not check the volatility itself; callers do that before calling.
int bs1d_call_symmetry_compute(const Bs1dInputs &in, PricingMethod *met,
                               double (*call)(double X, double T, double sigma, double y, double r,
                                              double S)) {
  const double S = in.S, K = in.K(), T = in.T;
  double price, up;
  if (in.payoff->Compute == Call) {
    price = call(K, T, in.sigma, in.q, in.r, S);
    up = call(K, T, in.sigma, in.q, in.r, 1.00001 * S);
  } else if (in.payoff->Compute == Put) {
    price = call(S, T, in.sigma, in.r, in.q, K);
    // The spot now sits in the strike argument, so the bump goes there and the quotient is still a
    // derivative in S.
    up = call(1.00001 * S, T, in.sigma, in.r, in.q, K);
  } else {
    return 0;
  }
  const double delta = (up - price) / (1e-5 * S);
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

// The lambdas are the roots of s2/2 z^2 - a z - r = 0, the powers of the spot that solve the
// time-independent pricing equation. For sigma = 0.2 and y = r = 0.04, a = 0.02 and k = 0.06,
// giving lambdas of 2 and -1.
Bs1dCapModel::Bs1dCapModel(double X_, double sigma_, double y_, double r_)
    : X(X_), sigma(sigma_), y(y_), r(r_) {
  s2 = sigma * sigma;
  a = y - r + s2 / 2.0;
  k = std::sqrt(a * a + 2.0 * r * s2);
  lambda_plus = (a + k) / s2;
  lambda_minus = (a - k) / s2;
}

// The (L - X) part values the payment on reaching the cap before t; the rest values finishing
// between X and L without touching it, with powers of S / L removing paths that did. At S = L
// those parts cancel and L - X remains. Needs t > 0, since s is a divisor.
double Bs1dCapModel::call_up_out(double S, double L, double t) const {
  const double l = std::log(S / L), s = sigma * std::sqrt(t);
  const double h_plus = (l + k * t) / s, h_minus = (l - k * t) / s;
  const double e1 = (a * t - l) / s, e2 = (std::log(X / S) + a * t) / s;
  const double e3 = (a * t + l) / s, e4 = (std::log(S * X / (L * L)) + a * t) / s;
  return (L - X) * (std::exp(lambda_plus * l) * cdf_nor(h_plus) +
                    std::exp(lambda_minus * l) * cdf_nor(h_minus)) +
         S * std::exp(-y * t) * (cdf_nor(e1 - s) - cdf_nor(e2 - s)) -
         L * std::exp(-2.0 * (r - y) * l / s2 - y * t) * (cdf_nor(e3 - s) - cdf_nor(e4 - s)) -
         X * std::exp(-r * t) *
             (cdf_nor(e1) - cdf_nor(e2) -
              std::exp((1.0 - 2.0 * (r - y) / s2) * l) * (cdf_nor(e3) - cdf_nor(e4)));
}

// With S = L the powers of S / L become 1 and this reduces to the function D that Ls bisects in
// ap_luba.cpp, so the two must change together.
double Bs1dCapModel::G(double S, double L, double t) const {
  const double l = std::log(S / L), s = sigma * std::sqrt(t);
  const double h_plus = (l + k * t) / s, h_minus = (l - k * t) / s;
  const double e3 = (a * t + l) / s, e4 = (std::log(S * X / (L * L)) + a * t) / s;
  return std::exp(lambda_minus * l) * (1.0 - lambda_minus * (1.0 - X / L)) * cdf_nor(h_minus) +
         std::exp(lambda_plus * l) * (1.0 - lambda_plus * (1.0 - X / L)) * cdf_nor(h_plus) +
         (2.0 * (a - s2) * std::exp(-y * t) / s2) * std::exp(-2.0 * (r - y) * l / s2) *
             (cdf_nor(e3 - s) - cdf_nor(e4 - s)) -
         (2.0 * a * X * std::exp(-r * t) / (s2 * L)) * std::exp(2.0 * a * l / s2) *
             (cdf_nor(e3) - cdf_nor(e4));
}

// Searches from S to 1000 (X + S). For X = S = 100 the first cap tried is 100050 and the last step
// is about 2e-8. If G is never positive, L ends just above S, keeping the S < L that call_up_out
// requires.
double Bs1dCapModel::maximise_C(double S, double T) const {
  double base = S, step = 1000.0 * (X + S) - S, L = base;
  for (int i = 0; i < 43; i++) {
    step /= 2.0;
    L = base + step;
    const double g = G(S, L, T);
    // A positive slope, or a NaN, moves the search to larger caps; otherwise base stays and the
    // next halving tries a smaller one.
    if (g > 0.0 || std::isnan(g)) base = L;
  }
  return L;
}
