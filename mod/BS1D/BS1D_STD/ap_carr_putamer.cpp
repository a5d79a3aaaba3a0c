// American put by Carr's randomisation: the maturity becomes a sum of n
// exponentially distributed stages, which gives the n-stage put in closed
// form with n critical prices. The one- and two-stage values are extrapolated
// linearly in the number of stages.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

namespace {

constexpr int kMaxNewtonSteps = 1000;

double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; i++) f *= i;
  return f;
}

double binomial(int a, int b) { return factorial(a) / (factorial(b) * factorial(a - b)); }

// Constants of the n-stage problem.
struct Stage {
  int n;
  double K, T, r, q, sigma, dt, R, D, eps, w, p, ph, g_plus, g_minus;
  Stage(int n_, double K_, double T_, double r_, double q_, double sigma_)
      : n(n_), K(K_), T(T_), r(r_), q(q_), sigma(sigma_) {
    dt = T / n;
    R = 1.0 / (1.0 + r * dt);
    D = 1.0 / (1.0 + q * dt);
    eps = 0.5 - (r - q) / (sigma * sigma);
    w = std::sqrt(eps * eps + 2.0 / (R * dt * sigma * sigma));
    p = (w - eps) / (2.0 * w);
    ph = (w - eps + 1.0) / (2.0 * w);
    g_plus = eps + w;
    g_minus = eps - w;
  }
};

// The n-stage randomised European put.
double Put_euro_n(const Stage &s, double S) {
  const int n = s.n;
  const double K = s.K;
  double sum = 0.0;
  if (S <= K) {
    for (int i = 0; i < n; i++) {
      double inner = 0.0;
      for (int j = 0; j <= n - 1 - i; j++)
        inner += binomial(n - 1 + j, j) * K *
                 (std::pow(s.D * s.ph, n) * std::pow(1.0 - s.ph, i + j) -
                  std::pow(s.R * s.p, n) * std::pow(1.0 - s.p, i + j));
      sum += std::pow(2.0 * s.w * std::log(K / S), i) / factorial(i) * inner;
    }
    return std::pow(s.R, n) * K - std::pow(s.D, n) * S + std::pow(S / K, s.g_plus) * sum;
  }
  for (int i = 0; i < n; i++) {
    double inner = 0.0;
    for (int j = 0; j <= n - 1 - i; j++)
      inner += binomial(n - 1 + j, j) * K *
               (std::pow(s.R, n) * std::pow(1.0 - s.p, n) * std::pow(s.p, i + j) -
                std::pow(s.D, n) * std::pow(1.0 - s.ph, n) * std::pow(s.ph, i + j));
    sum += std::pow(2.0 * s.w * std::log(S / K), i) / factorial(i) * inner;
  }
  return std::pow(S / K, s.g_minus) * sum;
}

// Premium part above the critical prices; b[0] = K, b[1..n] the critical
// prices.
double ap_carr_b(int m, const Stage &s, const double *b, double S) {
  const int n = s.n;
  if (n - m < 0) return 0.0;
  double total = 0.0;
  for (int j = 1; j <= n - m + 1; j++) {
    const double c = b[n - j + 1];
    double sum = 0.0;
    for (int i = 0; i <= j - 1; i++) {
      double inner = 0.0;
      for (int l = 0; l <= j - 1 - i; l++)
        inner += binomial(j - 1 + l, l) * s.dt *
                 (s.r * s.K * std::pow(s.R * (1.0 - s.p), j) * std::pow(s.p, i + l) -
                  s.q * c * std::pow(s.D * (1.0 - s.ph), j) * std::pow(s.ph, i + l));
      sum += std::pow(2.0 * s.w * std::log(S / c), i) / factorial(i) * inner;
    }
    total += std::pow(S / c, s.g_minus) * sum;
  }
  return total;
}

// Premium part below the critical prices.
double ap_carr_a(int m1, int m2, const Stage &s, const double *b, double S) {
  const int n = s.n;
  if (n - m1 + 1 < m2) return 0.0;
  double total = 0.0;
  for (int i = m2; i <= n - m1 + 1; i++) {
    const double c = b[n - i + 1];
    double sum = 0.0;
    for (int j = 0; j <= i - 1; j++) {
      double inner = 0.0;
      for (int l = 0; l <= i - 1 - j; l++)
        inner += binomial(i - 1 + l, l) * s.dt *
                 (s.r * s.K * std::pow(s.R * s.p, i) * std::pow(1.0 - s.p, j + l) -
                  s.q * c * std::pow(s.D * s.ph, i) * std::pow(1.0 - s.ph, j + l));
      sum += std::pow(2.0 * s.w * std::log(c / S), j) / factorial(j) * inner;
    }
    total += std::pow(S / c, s.g_plus) * sum;
  }
  return total;
}

// Equation of the critical price of the last stage.
double f1(const Stage &s, double x) {
  return s.K * std::pow(x / s.K, s.g_plus) * (s.D * s.ph - s.R * s.p) -
         s.dt * (s.r * s.R * s.K * s.p - s.q * s.D * s.ph * x);
}

// Equation of the critical price of the stage before it, given b_1.
double f2(const Stage &s, double b1, double x) {
  const double b[2] = {s.K, b1};
  return s.K * ((3.0 - 2.0 * s.ph) * std::pow(s.D * s.ph, 2) -
                (3.0 - 2.0 * s.p) * std::pow(s.R * s.p, 2)) -
         ap_carr_a(1, 2, s, b, s.K) -
         std::pow(s.K / x, s.g_plus) * s.dt * (s.r * s.R * s.K * s.p - s.q * s.D * s.ph * x);
}

// Newton's method with a forward-difference derivative. Returns 0, or 1 when
// the step limit is reached.
template <class F>
int newton(F f, double start, double *root) {
  double x = start;
  double fx = f(x), dfx = (f(x + 1e-4) - fx) / 1e-4;
  if (dfx == 0.0) {
    *root = start;
    return 0;
  }
  for (int it = 0;; it++) {
    const double ratio = fx / dfx;
    if (std::fabs(ratio) <= 1e-7 || std::isnan(ratio)) break;
    if (it >= kMaxNewtonSteps) {
      Fprintf(0, "AP_Carr_PutAmer: the critical price search did not converge in %d steps\n",
              kMaxNewtonSteps);
      return 1;
    }
    x -= ratio;
    fx = f(x);
    dfx = (f(x + 1e-4) - fx) / 1e-4;
    if (dfx == 0.0) break;
  }
  *root = x;
  return 0;
}

// Critical prices of the one-stage problem (b1[1]) and of the two-stage
// problem (b2[1] > b2[2]).
int critical_stripped_prices(const Stage &s1, const Stage &s2, double *b1, double *b2) {
  b1[0] = b2[0] = s1.K;
  if (newton([&](double x) { return f1(s1, x); }, s1.K, &b1[1]) != 0)
    return 1;  // reason printed by the callee
  if (newton([&](double x) { return f1(s2, x); }, s2.K, &b2[1]) != 0)
    return 1;  // reason printed by the callee
  const double first = b2[1];
  return newton([&](double x) { return f2(s2, first, x); }, first, &b2[2]);
}

double pricing1(const Stage &s, const double *b, double S) {
  const double K = s.K;
  if (S > K) return Put_euro_n(s, S) + ap_carr_b(1, s, b, S);
  if (S <= b[1]) return K - S;
  return ap_carr_b(1, s, b, S) + ap_carr_a(1, 1, s, b, S) + s.R * K - s.D * S;
}

double pricing2(const Stage &s, const double *b, double S) {
  const double K = s.K;
  if (S > K) return Put_euro_n(s, S) + ap_carr_b(1, s, b, S);
  if (S <= b[2]) return K - S;
  if (S > b[1])
    return ap_carr_b(1, s, b, S) + ap_carr_a(1, 1, s, b, S) + s.R * s.R * K - s.D * s.D * S;
  return ap_carr_b(2, s, b, S) + ap_carr_a(2, 1, s, b, S) + s.R * K - s.D * S;
}

}  // namespace

int CALC_BS1D_STD_AP_Carr_PutAmer(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dInputs in = bs1d_inputs(Opt, Mod);
  if (int err = bs1d_volatility_check(met, in.sigma)) return err;
  const double S = in.S, K = in.K();
  const Stage s1(1, K, in.T, in.r, in.q, in.sigma), s2(2, K, in.T, in.r, in.q, in.sigma);
  // The critical prices do not depend on the spot: they serve the bumped
  // spot too.
  double b1[2], b2[3];
  if (critical_stripped_prices(s1, s2, b1, b2) != 0)
    return COMPUTATION_FAILED;  // reason printed by the callee
  const double price = 2.0 * pricing2(s2, b2, S) - pricing1(s1, b1, S);
  const double up = 2.0 * pricing2(s2, b2, S + 1e-4) - pricing1(s1, b1, S + 1e-4);
  const double delta = (up - price) / 1e-4;
  if (int err = bs1d_finite_check(met, price, delta)) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts BS1D_STD_AP_Carr_PutAmer_accepts = quorvel_accepts({"PutAmer"});

PricingMethod BS1D_STD_AP_Carr_PutAmer =
    quorvel_method("AP_Carr_PutAmer", quorvel_no_params, CALC_BS1D_STD_AP_Carr_PutAmer,
                   quorvel_price_delta, quorvel_chk_accepts<BS1D_STD_AP_Carr_PutAmer_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
