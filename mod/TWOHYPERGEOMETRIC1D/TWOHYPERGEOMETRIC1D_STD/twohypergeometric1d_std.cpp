// The pricing record TWOHYPERGEOMETRIC1D_STD: its method table, its
// compatibility check and the expansion both methods evaluate.
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"

#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "opt/STD/STD.h"

int TWOHYPERGEOMETRIC1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kTwohypergeometric1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // An equal date, or a NaN on either side, is refused too.
  if (date_past_maturity(now, maturity)) return 1;  // reason printed by the callee
  return 0;
}

TwoHyperGeometricInputs two_hypergeometric_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  TwoHyperGeometricInputs in;
  in.S0 = kTwohypergeometric1dSpot(mod);
  in.K = kStdPayoffStrike(payoff->Par);
  in.tau = kStdMaturity(opt) - kTwohypergeometric1dCurrentDate(mod);
  in.y0 = kTwohypergeometric1dY0(mod);
  in.a = kTwohypergeometric1dA(mod);
  in.c = kTwohypergeometric1dC(mod);
  in.eps = kTwohypergeometric1dEpsilon(mod);
  in.eta = kTwohypergeometric1dEta(mod);
  in.rho = kTwohypergeometric1dRho(mod);
  in.put = payoff->Compute != Call;
  return in;
}

namespace {

// The expansion's coefficients: integrals along the deterministic path
// (eps = 0), written in the clock U(t) = int_0^t V, in which the variance is
// explicit: dV/dU = 2a - cV, so V(U) = 2a/c + (nu - 2a/c) e^{-cU}, and
// dt = dU/V. With S = U(tau) and beta(U) = 2 (1 - e^{-c (S - U)})/c (the
// response of the remaining integrated variance to a unit shock of the
// log-volatility at U; its derivative in S - U is 2 e^{-c (S - U)}):
//   J(U) = int_0^U V^{-1/2} e^{-c (U - u)} du   (covariance of the log-spot
//          with the first-order log-volatility, per eta rho)
//   G(U) = int_0^U V^{-1} e^{-2c (U - u)} du    (variance of that
//          log-volatility, per eta^2)
//   L(U) = int_0^U J du
//   F1 = int V^{-1/2} beta dU,  AQ = 2 int G e^{-c (S - U)} dU,
//   BB = int beta^2 / V dU,     C1 = int V^{-1/2} beta^2 J dU,
//   C2 = int V^{-1/2} beta (1 + 2 e^{-c (S - U)}) J dU,
//   C3 = int V^{-1/2} beta L dU.
// The system is integrated by RK4 with steps that keep both e^{-cU} and V
// nearly constant over a step, so a variance that starts far from 2a/c
// (the defaults start at e^{11.8}) costs a few thousand steps.
struct NoiseIntegrals {
  double F1, AQ, BB, C1, C2, C3;
};

constexpr long kMaxSteps = 2000000;

int noise_integrals(double nu, double a, double c, double S, NoiseIntegrals *out) {
  const double vinf = 2.0 * a / c;
  // nu e^{-cU} + vinf (1 - e^{-cU}): no cancellation when nu is far below vinf.
  auto variance = [&](double U) { return nu * std::exp(-c * U) - vinf * std::expm1(-c * U); };
  // State: J, G, L, F1, AQ, BB, C1, C2, C3.
  constexpr int n = 9;
  auto rhs = [&](double U, const double *y, double *d) {
    const double v = variance(U), isq = 1.0 / std::sqrt(v), e = std::exp(-c * (S - U));
    const double beta = -2.0 * std::expm1(-c * (S - U)) / c;
    d[0] = isq - c * y[0];
    d[1] = 1.0 / v - 2.0 * c * y[1];
    d[2] = y[0];
    d[3] = isq * beta;
    d[4] = 2.0 * y[1] * e;
    d[5] = beta * beta / v;
    d[6] = isq * beta * beta * y[0];
    d[7] = isq * beta * (1.0 + 2.0 * e) * y[0];
    d[8] = isq * beta * y[2];
  };
  constexpr double kappa = 0.01;  // relative change of V and of e^{-cU} per step
  const double hmax = S / 256.0;
  double y[n] = {}, k1[n], k2[n], k3[n], k4[n], t[n];
  double U = 0.0;
  long steps = 0;
  while (U < S) {
    if (++steps > kMaxSteps) {
      Fprintf(0, "The expansion's integrals need more than %ld steps for these inputs\n",
              kMaxSteps);
      return COMPUTATION_FAILED;
    }
    const double v = variance(U);
    double h = std::min(hmax, kappa / std::fabs(c));
    const double dv = std::fabs(2.0 * a - c * v);
    if (dv > 0.0) h = std::min(h, kappa * v / dv);
    if (U + h > S) h = S - U;
    rhs(U, y, k1);
    for (int j = 0; j < n; j++) t[j] = y[j] + 0.5 * h * k1[j];
    rhs(U + 0.5 * h, t, k2);
    for (int j = 0; j < n; j++) t[j] = y[j] + 0.5 * h * k2[j];
    rhs(U + 0.5 * h, t, k3);
    for (int j = 0; j < n; j++) t[j] = y[j] + h * k3[j];
    rhs(U + h, t, k4);
    for (int j = 0; j < n; j++) y[j] += h * (k1[j] + 2.0 * k2[j] + 2.0 * k3[j] + k4[j]) / 6.0;
    U = (U + h >= S) ? S : U + h;
  }
  *out = {y[3], y[4], y[5], y[6], y[7], y[8]};
  return 0;
}

}  // namespace

// The price without rates is E[(S_T - K)^+] with dX = -V/2 dt + sqrt(V) dW1
// (X = ln S), V = e^{2Y}, dY = (a - c V/2) dt + eps eta dW2, d<W1,W2> =
// rho dt. Applying Ito to the Black-Scholes price P(X_t, w_t), w_t =
// E_t[int_t^tau V], whose drift cancels, gives exactly
//   price = P(x0, E[Q]) + E int P_xw d<X, m> + 1/2 E int P_ww d<m>,
// m_t = E_t[Q] (Q = int_0^tau V), dm_t = E_t[D_t Q] dW2_t, and D_t Q =
// eps eta beta(int_t^tau V). Expanding every term around the deterministic
// path to order eps^2 (first-order log-volatility Gaussian; the Gaussian
// integration by parts against the log-spot brings the rho^2 terms) gives
//   P1 = rho eta P_xw F1,
//   P2 = eta^2 (P_w AQ + P_ww BB/2) + rho^2 eta^2 (P_xxww (C1 + 2 C3) + P_xxw C2),
// every derivative of the Black-Scholes price P(x, w) taken at (ln S0, S).
// The derivatives in w follow from P_w = (P_xx - P_x)/2, and
// d^n/dx^n P_w = K/2 (-1)^n w^{-(n+1)/2} He_n(d2) phi(d2).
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
  if (!(s2 > 0.0) || !std::isfinite(s2) || !(nu > 0.0) || !std::isfinite(nu)) {
    Fprintf(0,
            "The deterministic integrated variance is not positive and finite for these "
            "inputs\n");
    return COMPUTATION_FAILED;
  }
  const double s = std::sqrt(s2), K = in.K;
  const double x = std::log(in.S0 / K);
  const double d1 = (x + s2 / 2.0) / s, d2 = (x - s2 / 2.0) / s;
  const double phi = kova_normal_density(d2);
  double P0, D0;
  if (in.put) {
    P0 = K * cdf_nor(-d2) - in.S0 * cdf_nor(-d1);
    D0 = -cdf_nor(-d1);
  } else {
    P0 = in.S0 * cdf_nor(d1) - K * cdf_nor(d2);
    D0 = cdf_nor(d1);
  }
  double P1 = 0.0, P2 = 0.0, D1 = 0.0, D2 = 0.0;
  if (in.eps != 0.0) {
    NoiseIntegrals ni;
    if (int err = noise_integrals(nu, in.a, c, s2, &ni)) return err;
    // h[n] = d^n/dx^n of P_w.
    double he[6], h[6];
    he[0] = 1.0, he[1] = d2;
    for (int k = 1; k < 5; k++) he[k + 1] = d2 * he[k] - k * he[k - 1];
    for (int k = 0; k < 6; k++)
      h[k] = 0.5 * K * (k % 2 ? -1.0 : 1.0) * std::pow(s2, -0.5 * (k + 1)) * he[k] * phi;
    const double eta2 = in.eta * in.eta, rho2 = in.rho * in.rho;
    // P_w, P_xw, P_ww, P_xxw, P_xxww and their derivatives in x.
    const double Pw = h[0], Pxw = h[1], Pww = 0.5 * (h[2] - h[1]), Pxxw = h[2];
    const double Pxxww = 0.5 * (h[4] - h[3]);
    const double Pxww = 0.5 * (h[3] - h[2]), Pxxxw = h[3], Pxxxww = 0.5 * (h[5] - h[4]);
    P1 = in.rho * in.eta * Pxw * ni.F1;
    P2 = eta2 * (Pw * ni.AQ + 0.5 * Pww * ni.BB) +
         rho2 * eta2 * (Pxxww * (ni.C1 + 2.0 * ni.C3) + Pxxw * ni.C2);
    // The delta is the derivative of the price expansion in S0 (d/dS0 = 1/S0 d/dx).
    D1 = in.rho * in.eta * Pxxw * ni.F1 / in.S0;
    D2 = (eta2 * (Pxw * ni.AQ + 0.5 * Pxww * ni.BB) +
          rho2 * eta2 * (Pxxxww * (ni.C1 + 2.0 * ni.C3) + Pxxxw * ni.C2)) /
         in.S0;
  }
  // The implied volatility inverts the Black-Scholes price to second order:
  // vega K phi(d2) sqrt(tau), volga vega d1 d2 / sigma.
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
