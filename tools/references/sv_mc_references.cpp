// Monte Carlo reference prices for stochastic-volatility models at their
// defaults, written from the models' equations and independent of the
// library (the accuracy table's references, docs/accuracy-references.txt).
// Each case prints its prices with their standard errors; run a case at two
// step counts to see the discretisation's bias.
//
//   bates_barrier PATHS STEPS SEED
//       MERHES1D: the four continuously monitored knock-out options (limits
//       90 and 110, strike 100, rebate 10 paid at the hit). Variance by
//       full-truncation Euler steps, log-spot by Euler steps with the
//       jumps (compound Poisson, normal log-sizes of variance 0.16) at the
//       end of the steps; between the dates the barrier crossing of the
//       diffusive part is accounted by the Brownian-bridge probability
//       exp(-2 (b - x0)(b - x1)/(V dt)), as a conditional expectation
//       (the path's survival probability carried along, the rebate paid
//       with the probability of a first crossing in the step, at its middle).
//   heston_timer PATHS DT SEED
//       HES1D Timer: the call (S - 100)^+ paid when int V dt first reaches
//       the budget 0.0265. The variance by its exact transition (Poisson
//       mixture of gamma laws) on a calendar grid of step DT, the integral
//       by the trapezoid rule, the hitting time and the variance there by
//       linear interpolation in the step; given (tau, V_tau) the log-spot is
//       Gaussian: its correlated part rho int sqrt(V) dW_V = rho (V_tau - V0
//       - kappa theta tau + kappa B)/sigma exactly, the rest has variance
//       (1 - rho^2) B, so the value is Black-Scholes' conditional call.
//   hw_timer PATHS DT SEED
//       HW1D Timer: as heston_timer for the lognormal variance dV = V (mu dt
//       + xi dW): V exact on the grid, int sqrt(V) dW = (2/xi)(sqrt(V_tau) -
//       sqrt(V0)) - (mu/xi - xi/4) int sqrt(V) dt.
//   heshw2d PATHS STEPS SEED
//       HESHW2D European call and put: d ln S = (r_d - r_f - V/2) dt +
//       sqrt(V) dW_S, Heston variance, r_d and r_f Hull-White fitted to the
//       flat curves 0.04 and 0.03 (r = sigma Y + phi(t), phi(t) = y +
//       sigma^2 (1 - e^(-k t))^2/(2 k^2)), the four Brownian motions
//       correlated as the defaults state; Euler steps (full truncation for
//       the variance), the discount by the trapezoid rule.
//   locvolhw1d PATHS STEPS SEED
//       LOCVOLHW1D call: dS/S = r dt + v S^(beta - 1) dW1, the short rate
//       r = f + xi^2 (1 - e^(-k t))^2/(2 k^2) + x, dx = -k x dt + xi dW2
//       (Hull-White fitted to the flat forward f), d<W1, W2> = rho dt;
//       log-Euler steps for the spot, the exact Gaussian step for x, the
//       discount by the trapezoid rule, the discounted spot (mean S0) as
//       control variate.
//   bergomi2d PATHS STEPS SEED
//       BERGOMI2D call and put: the forward variances xi_t^u = V0 exp(nu
//       (theta e^(-k1(u-t)) X1 + (1-theta) e^(-k2(u-t)) X2) - variance/2),
//       X_i independent Ornstein-Uhlenbeck factors (dX_i = -k_i X_i dt +
//       dW_i, exact steps), the spot's noise correlated rho_i with W_i; the
//       spot by log-Euler steps on the instantaneous variance xi_t^t, the
//       discounted spot as control variate.
//   twohyper PATHS STEPS SEED
//       TWOHYPERGEOMETRIC1D call and put (no rate): dY = (a - c e^(2Y)/2) dt
//       + eps eta dW2, dS/S = e^Y dW1, d<W1, W2> = rho dt. Steps on a
//       geometric grid (the variance starts at e^(11.8) and falls to 2a/c
//       within 1e-5 years): the drift's flow exactly (V' = V e^(2ah)/(1 + c V
//       (e^(2ah) - 1)/(2a)), its integral ln(1 + c V (e^(2ah) - 1)/(2a))/c),
//       then the noise; given the volatility path the log-spot is Gaussian
//       (its part rho int e^Y dW2 summed on the grid), so each path gives
//       Black-Scholes' conditional call.
//   cir_asian PATHS STEPS SEED
//       Cir1D AsianCallFixedEuroI and AsianPutFixedEuroI: E[e^(-I) (I/T -
//       K)^+] and E[e^(-I) (K - I/T)^+], I the integral of the CIR rate
//       (exact noncentral chi-square steps, trapezoid rule).
//   mer1dlocvol PATHS STEPS SEED
//       MER1DLOCVOL call: local volatility nu_j S^(b_j) on the 20 intervals
//       of the model's grid (nu_j = 0.25 - 0.0011 j, b_j = -0.0075 j) and
//       Merton jumps whose log-size has mean 0 and variance 0.16 (with
//       MER1DLOCVOL_JUMPS=method: mean 0.16 and standard deviation 0, the
//       reading of the model's one method); log-Euler steps, the discounted
//       spot as control variate.
//   wishart PATHS STEPS SEED
//       WISHART2D CallMaximumEuro and PutMinimumEuro (strike 100): the
//       covariance X of the two log-prices is the Wishart process dX =
//       (alpha Q'Q + b X + X b') dt + sqrt(X) dW Q + Q' dW' sqrt(X), X(0) = X0;
//       at the defaults b = 0 and alpha = 3, so X = Z'Z with Z a 3 x 2 matrix
//       of Brownian motions times Q (dZ = dB Q, Z(0)'Z(0) = X0), simulated
//       exactly; the log-prices' noise is independent of W, so given the path
//       they are Gaussian with covariance int X dt (trapezoid rule) and
//       drifts r - X_ii/2: the option's conditional value by one Gauss-
//       Legendre integral over the second price of the closed-form
//       one-asset calls and puts; discounted at the rate.
//   hhw4d PATHS STEPS SEED
//       HHW4D CallFX: the rate of exchange xi with Heston variance and two
//       Hull-White short rates fitted to the flat curves 0.02 (domestic) and
//       0.05 (foreign), under the domestic measure: d ln xi = (r_d - r_f -
//       V/2) dt + sqrt(V) dW1, dV = kappa (theta - V) dt + gamma sqrt(V)
//       dW2, r_d = phi_d + x_d, dx_d = -lambda_d x_d dt + eta_d dW3, r_f =
//       phi_f + x_f, dx_f = (-lambda_f x_f - eta_f rho14 sqrt(V)) dt + eta_f
//       dW4 (the foreign rate's drift seen from the domestic measure), the
//       six correlations of the defaults; the call at K = F0 e^(0.1 delta
//       sqrt(T)), F0 = xi0 P_f/P_d, delta 0.5; Euler steps, the discount by
//       the trapezoid rule; E[e^(-int r_d) xi_T] = xi0 P_f(0, T) is printed
//       as a check and serves as control variate.
//   hhw4d_cap PATHS STEPS SEED
//       HHW4D InflationIndexedCap: the same simulation with the index as the
//       rate of exchange between nominal (domestic) and real (foreign)
//       money, STEPS Euler steps a reset period; the cap's year-on-year
//       caplets each pay (I(T_b)/I(T_a) - 1 - cap rate)^+ at the end T_b of
//       its period (cap rate 0.02, reset period 0.5 from 0 to the contract
//       maturity 3, unit nominal), discounted by the simulated nominal
//       rate; E[e^(-int r_n) I_T] = I0 P_r(0, T) is printed as a check.
// Build: g++ -O2 -std=c++20 tools/references/sv_mc_references.cpp -o /tmp/sv_mc
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gauss_legendre_rule.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct Stat {
  double s = 0, s2 = 0;
  long n = 0;
  void add(double x) {
    s += x;
    s2 += x * x;
    n++;
  }
  double mean() const { return s / n; }
  double se() const { return std::sqrt((s2 / n - mean() * mean()) / (n - 1)); }
};

// Exact CIR transition over dt: V' = c * chi'^2_d(lambda), c = sigma^2 (1 -
// e^(-k dt))/(4 k), d = 4 k theta/sigma^2, lambda = V e^(-k dt)/c; the
// noncentral chi-square as a Poisson(lambda/2) mixture of chi-square laws
// of d + 2 N degrees of freedom (gamma of shape d/2 + N, scale 2).
struct Cir {
  double c, d, e;
  Cir(double k, double th, double s, double dt) {
    e = std::exp(-k * dt);
    c = s * s * (1 - e) / (4 * k);
    d = 4 * k * th / (s * s);
  }
  template <class G>
  double step(double v, G &g) const {
    const double lam = v * e / c;
    const long N = lam > 0 ? std::poisson_distribution<long>(lam / 2)(g) : 0;
    return c * std::gamma_distribution<double>(d / 2 + N, 2.0)(g);
  }
};

int bates_barrier(long paths, int steps, unsigned long seed) {
  // MERHES1D defaults.
  const double S0 = 100, T = 1, r = std::log(1.1), q = 0, V0 = 0.01, k = 2, th = 0.01, sg = 0.2;
  const double lam = 0.1, m = 0, d2 = 0.16, rho = 0.5;
  const double kbar = std::exp(m + d2 / 2) - 1, dt = T / steps, sq = std::sqrt(dt);
  const double lo = std::log(90.0), hi = std::log(110.0), K = 100, R = 10;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  std::poisson_distribution<int> P(lam * dt);
  Stat cdo, pdo, cuo, puo;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), v = V0;
    double sd = 1, su = 1, rd = 0, ru = 0;  // survival and rebate of the down and up options
    for (int i = 0; i < steps && (sd > 0 || su > 0); i++) {
      const double vp = std::max(v, 0.0), z1 = N01(g),
                   z2 = rho * z1 + std::sqrt(1 - rho * rho) * N01(g);
      const double xd = x + (r - q - lam * kbar - 0.5 * vp) * dt + std::sqrt(vp) * sq * z1;
      double J = 0;
      for (int j = P(g); j > 0; j--) J += m + std::sqrt(d2) * N01(g);
      const double x1 = xd + J;
      const double disc = std::exp(-r * (i + 0.5) * dt), var = vp * dt;
      // Down barrier: the bridge from x to xd, then the jump.
      if (sd > 0) {
        const double pc = (xd <= lo || var <= 0) ? (xd <= lo ? 1.0 : 0.0)
                                                 : std::exp(-2 * (x - lo) * (xd - lo) / var);
        double hit = pc + (1 - pc) * (x1 <= lo ? 1.0 : 0.0);
        rd += sd * hit * R * disc;
        sd *= 1 - hit;
      }
      if (su > 0) {
        const double pc = (xd >= hi || var <= 0) ? (xd >= hi ? 1.0 : 0.0)
                                                 : std::exp(-2 * (hi - x) * (hi - xd) / var);
        double hit = pc + (1 - pc) * (x1 >= hi ? 1.0 : 0.0);
        ru += su * hit * R * disc;
        su *= 1 - hit;
      }
      x = x1;
      v = v + k * (th - vp) * dt + sg * std::sqrt(vp) * sq * z2;
    }
    const double D = std::exp(-r * T), S = std::exp(x);
    cdo.add(rd + sd * D * std::max(S - K, 0.0));
    pdo.add(rd + sd * D * std::max(K - S, 0.0));
    cuo.add(ru + su * D * std::max(S - K, 0.0));
    puo.add(ru + su * D * std::max(K - S, 0.0));
  }
  std::printf(
      "MERHES1D %ld paths %d steps: CallDownOutEuro %.5f +- %.5f PutDownOutEuro %.5f +- %.5f "
      "CallUpOutEuro %.5f +- %.5f PutUpOutEuro %.5f +- %.5f\n",
      paths, steps, cdo.mean(), cdo.se(), pdo.mean(), pdo.se(), cuo.mean(), cuo.se(), puo.mean(),
      puo.se());
  return 0;
}

// Conditional timer call given the hitting time and the correlated part X
// of the log-spot (ln S_tau = ln S0 + (r - q) tau - B/2 + X + sqrt((1 -
// rho^2) B) Z, where X = rho int sqrt(V) dW_V).
double timer_value(double S0, double K, double r, double q, double B, double rho, double tau,
                   double X) {
  const double s = std::sqrt((1 - rho * rho) * B);
  const double F = S0 * std::exp((r - q) * tau - 0.5 * rho * rho * B + X);  // E[S_tau | tau, X]
  const double d1 = (std::log(F / K) + 0.5 * s * s) / s;
  return std::exp(-r * tau) * (F * ncdf(d1) - K * ncdf(d1 - s));
}

int heston_timer(long paths, double dt, unsigned long seed) {
  // HES1D defaults, Timer: budget 0.0265, strike 100.
  const double S0 = 100, K = 100, r = std::log(1.1), q = 0, V0 = 0.01, k = 2, th = 0.01, sg = 0.2;
  const double rho = 0.5, B = 0.0265;
  const Cir cir(k, th, sg, dt);
  std::mt19937_64 g(seed);
  Stat st;
  for (long p = 0; p < paths; p++) {
    double v = V0, I = 0, t = 0;
    for (;;) {
      const double v1 = cir.step(v, g), inc = 0.5 * (v + v1) * dt;
      if (I + inc >= B) {
        const double a = (B - I) / inc;  // fraction of the step
        t += a * dt;
        v = v + a * (v1 - v);
        break;
      }
      I += inc;
      t += dt;
      v = v1;
    }
    const double X = rho * (v - V0 - k * th * t + k * B) / sg;
    st.add(timer_value(S0, K, r, q, B, rho, t, X));
  }
  std::printf("HES1D Timer %ld paths step %g: %.5f +- %.5f\n", paths, dt, st.mean(), st.se());
  return 0;
}

int hw_timer(long paths, double dt, unsigned long seed) {
  // HW1D defaults, Timer: V0 0.01, mu 0, xi 0.2, rho 0.5, budget 0.0265.
  const double S0 = 100, K = 100, r = std::log(1.1), q = 0, V0 = 0.01, mu = 0, xi = 0.2;
  const double rho = 0.5, B = 0.0265;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  const double drift = (mu - 0.5 * xi * xi) * dt, vol = xi * std::sqrt(dt);
  Stat st;
  for (long p = 0; p < paths; p++) {
    double v = V0, I = 0, Js = 0, t = 0;  // int V, int sqrt(V)
    for (;;) {
      const double v1 = v * std::exp(drift + vol * N01(g)), inc = 0.5 * (v + v1) * dt;
      const double incs = 0.5 * (std::sqrt(v) + std::sqrt(v1)) * dt;
      if (I + inc >= B) {
        const double a = (B - I) / inc;
        t += a * dt;
        Js += a * incs;
        v = v + a * (v1 - v);
        break;
      }
      I += inc;
      Js += incs;
      t += dt;
      v = v1;
    }
    const double W = (2 / xi) * (std::sqrt(v) - std::sqrt(V0)) - (mu / xi - xi / 4) * Js;
    st.add(timer_value(S0, K, r, q, B, rho, t, rho * W));
  }
  std::printf("HW1D Timer %ld paths step %g: %.5f +- %.5f\n", paths, dt, st.mean(), st.se());
  return 0;
}

int heshw2d(long paths, int steps, unsigned long seed) {
  // HESHW2D defaults.
  const double S0 = 100, K = 100, T = 1, V0 = 0.1, th = 0.1, kv = 2, kd = 1, kf = 1;
  const double sv = 0.3, sd = 0.2, sf = 0.2, yd = 0.04, yf = 0.03;
  // Correlations of (W_S, W_V, W_d, W_f): S-V, S-d, S-f -0.5; the others 0.
  const double Cm[4][4] = {
      {1, -0.5, -0.5, -0.5}, {-0.5, 1, 0, 0}, {-0.5, 0, 1, 0}, {-0.5, 0, 0, 1}};
  double L[4][4] = {{0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j <= i; j++) {
      double s = Cm[i][j];
      for (int l = 0; l < j; l++) s -= L[i][l] * L[j][l];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  const auto phi = [](double y, double s, double k, double t) {
    const double e = 1 - std::exp(-k * t);
    return y + s * s * e * e / (2 * k * k);
  };
  const double dt = T / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Stat call, put;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), v = V0, Yd = 0, Yf = 0, Rd = 0;
    double rd = phi(yd, sd, kd, 0), rf = phi(yf, sf, kf, 0);
    for (int i = 0; i < steps; i++) {
      double z[4], w[4];
      for (int j = 0; j < 4; j++) z[j] = N01(g);
      for (int a = 0; a < 4; a++) {
        w[a] = 0;
        for (int b = 0; b <= a; b++) w[a] += L[a][b] * z[b];
      }
      const double vp = std::max(v, 0.0);
      x += (rd - rf - 0.5 * vp) * dt + std::sqrt(vp) * sq * w[0];
      v += kv * (th - vp) * dt + sv * std::sqrt(vp) * sq * w[1];
      Yd += -kd * Yd * dt + sq * w[2];
      Yf += -kf * Yf * dt + sq * w[3];
      const double t1 = (i + 1) * dt;
      const double rd1 = sd * Yd + phi(yd, sd, kd, t1), rf1 = sf * Yf + phi(yf, sf, kf, t1);
      Rd += 0.5 * (rd + rd1) * dt;
      rd = rd1;
      rf = rf1;
    }
    const double D = std::exp(-Rd), S = std::exp(x);
    call.add(D * std::max(S - K, 0.0));
    put.add(D * std::max(K - S, 0.0));
  }
  std::printf("HESHW2D %ld paths %d steps: CallEuro %.5f +- %.5f PutEuro %.5f +- %.5f\n", paths,
              steps, call.mean(), call.se(), put.mean(), put.se());
  return 0;
}

// Price with the control variate Y of known mean: X - beta (Y - EY).
struct Controlled {
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  long n = 0;
  void add(double x, double y) {
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
    n++;
  }
  void result(double ey, double *mean, double *se) const {
    const double mx = sx / n, my = sy / n, vx = sxx / n - mx * mx, vy = syy / n - my * my;
    const double cxy = sxy / n - mx * my, b = vy > 0 ? cxy / vy : 0;
    *mean = mx - b * (my - ey);
    *se = std::sqrt(std::max(vx - b * cxy, 0.0) / (n - 1));
  }
};

int locvolhw1d(long paths, int steps, unsigned long seed) {
  // LOCVOLHW1D defaults: S0 100, xi 0.007, kappa 0.01, v 0.2, beta 0.8,
  // rho 0.15, forward 0.02; CallEuro strike 100, maturity 1.
  const double S0 = 100, K = 100, T = 1, xi = 0.007, k = 0.01, v = 0.2, beta = 0.8, rho = 0.15;
  const double f = 0.02, dt = T / steps, sq = std::sqrt(dt);
  const double e = std::exp(-k * dt), sx = xi * std::sqrt((1 - e * e) / (2 * k));
  const auto fwd = [&](double t) {
    const double a = 1 - std::exp(-k * t);
    return f + xi * xi * a * a / (2 * k * k);
  };
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Controlled call;
  for (long p = 0; p < paths; p++) {
    double y = std::log(S0), x = 0, R = 0, r = fwd(0);
    for (int i = 0; i < steps; i++) {
      const double z1 = N01(g), z2 = rho * z1 + std::sqrt(1 - rho * rho) * N01(g);
      const double sig = v * std::exp((beta - 1) * y);
      y += (r - 0.5 * sig * sig) * dt + sig * sq * z1;
      // The exact OU step driven by z2 (its correlation with the spot's
      // increment over the step is rho to first order in k dt).
      x = x * e + sx * z2;
      const double r1 = fwd((i + 1) * dt) + x;
      R += 0.5 * (r + r1) * dt;
      r = r1;
    }
    const double D = std::exp(-R), S = std::exp(y);
    call.add(D * std::max(S - K, 0.0), D * S);
  }
  double m, se;
  call.result(S0, &m, &se);
  std::printf("LOCVOLHW1D %ld paths %d steps: CallEuro %.5f +- %.5f (zero-coupon bond %.7f)\n",
              paths, steps, m, se, std::exp(-f * T));
  return 0;
}

int bergomi2d(long paths, int steps, unsigned long seed) {
  // BERGOMI2D defaults: S0 100, q 0, R 4% annual, V0 0.1, nu 0.2, theta 0.3,
  // k1 0.3, k2 8, rho1 -0.6, rho2 -0.7; strike 100, maturity 1 (the
  // environment variable BERGOMI_STRIKE prices another strike, a check of
  // the skew against the expansion).
  const double S0 = 100,
               K = std::getenv("BERGOMI_STRIKE") ? std::atof(std::getenv("BERGOMI_STRIKE")) : 100,
               T = 1, r = std::log(1.04), q = 0, V0 = 0.1, nu = 0.2;
  const double th = 0.3, k1 = 0.3, k2 = 8, r1 = -0.6, r2 = -0.7;
  const double w1 = nu * th, w2 = nu * (1 - th), dt = T / steps, sq = std::sqrt(dt);
  const double e1 = std::exp(-k1 * dt), e2 = std::exp(-k2 * dt);
  const double s1 = std::sqrt((1 - e1 * e1) / (2 * k1)), s2 = std::sqrt((1 - e2 * e2) / (2 * k2));
  const double rperp = std::sqrt(1 - r1 * r1 - r2 * r2);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Controlled call, put;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0), X1 = 0, X2 = 0;
    for (int i = 0; i < steps; i++) {
      const double t = i * dt;
      // Instantaneous variance xi_t^t: the factors at t, their variance
      // (1 - e^(-2kt))/(2k) removed so that E[xi_t^t] = V0.
      const double var = w1 * w1 * (1 - std::exp(-2 * k1 * t)) / (2 * k1) +
                         w2 * w2 * (1 - std::exp(-2 * k2 * t)) / (2 * k2) +
                         2 * w1 * w2 * 0;  // independent factors
      const double V = V0 * std::exp(w1 * X1 + w2 * X2 - 0.5 * var);
      // Exact OU steps; the Brownian increments over the step that drive
      // the spot are taken as the factors' innovations scaled to dt.
      const double a = N01(g), b = N01(g), c = N01(g);
      const double dW1 = a * sq, dW2 = b * sq;
      x += (r - q - 0.5 * V) * dt + std::sqrt(V) * (r1 * dW1 + r2 * dW2 + rperp * c * sq);
      X1 = X1 * e1 + s1 * a;
      X2 = X2 * e2 + s2 * b;
    }
    const double D = std::exp(-r * T), S = std::exp(x);
    call.add(D * std::max(S - K, 0.0), D * S);
    put.add(D * std::max(K - S, 0.0), D * S);
  }
  double mc, sc, mp, sp;
  call.result(S0 * std::exp(-q * T), &mc, &sc);
  put.result(S0 * std::exp(-q * T), &mp, &sp);
  std::printf("BERGOMI2D %ld paths %d steps: CallEuro %.5f +- %.5f PutEuro %.5f +- %.5f\n", paths,
              steps, mc, sc, mp, sp);
  return 0;
}

int twohyper(long paths, int steps, unsigned long seed) {
  // TWOHYPERGEOMETRIC1D defaults: S0 100, y0 5.9, a 1, c 2, eps 0.01, eta 2,
  // rho -0.5; strike 100, maturity 1; no rate.
  const double S0 = 100, K = 100, T = 1, y0 = 5.9, a = 1, c = 2, eps = 0.01, eta = 2, rho = -0.5;
  // Geometric grid: t_0 = 0, t_i = T q^(i - steps) for i >= 1 from 1e-10.
  std::vector<double> t(steps + 1);
  t[0] = 0;
  const double ratio = std::pow(T / 1e-10, 1.0 / (steps - 1));
  for (int i = 1; i <= steps; i++) t[i] = 1e-10 * std::pow(ratio, i - 1);
  t[steps] = T;
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Stat call, put;
  for (long p = 0; p < paths; p++) {
    double y = y0, I = 0, X = 0;  // int V, int e^Y dW2
    for (int i = 0; i < steps; i++) {
      const double h = t[i + 1] - t[i], V = std::exp(2 * y), E = std::expm1(2 * a * h);
      const double den = 1 + c * V * E / (2 * a);
      const double V1 = V * (E + 1) / den, inc = std::log(den) / c;
      const double dW = std::sqrt(h) * N01(g);
      // int e^Y dW2 over the step with the volatility's mean over the step.
      X += std::sqrt(inc / h) * dW;
      I += inc;
      y = 0.5 * std::log(V1) + eps * eta * dW;
    }
    // ln S_T = ln S0 + rho X - rho^2 I/2 + sqrt((1 - rho^2) I) Z - (1 - rho^2) I/2.
    const double F = S0 * std::exp(rho * X - 0.5 * rho * rho * I),
                 s = std::sqrt((1 - rho * rho) * I);
    const double d1 = (std::log(F / K) + 0.5 * s * s) / s;
    const double cv = F * ncdf(d1) - K * ncdf(d1 - s);
    call.add(cv);
    put.add(cv - F + K);
  }
  std::printf(
      "TWOHYPERGEOMETRIC1D %ld paths %d steps: CallEuro %.5f +- %.5f PutEuro %.5f +- %.5f\n", paths,
      steps, call.mean(), call.se(), put.mean(), put.se());
  return 0;
}

int cir_asian(long paths, int steps, unsigned long seed) {
  // Cir1D defaults: r0 0.05, kappa 0.15, sigma 0.1, theta 0.05; strike
  // 0.08, maturity 1.
  const double r0 = 0.05, k = 0.15, sg = 0.1, th = 0.05, K = 0.08, T = 1, dt = T / steps;
  const Cir cir(k, th, sg, dt);
  std::mt19937_64 g(seed);
  Stat call, put, bond;
  for (long p = 0; p < paths; p++) {
    double r = r0, I = 0;
    for (int i = 0; i < steps; i++) {
      const double r1 = cir.step(r, g);
      I += 0.5 * (r + r1) * dt;
      r = r1;
    }
    const double D = std::exp(-I);
    call.add(D * std::max(I / T - K, 0.0));
    put.add(D * std::max(K - I / T, 0.0));
    bond.add(D);
  }
  const double h = std::sqrt(k * k + 2 * sg * sg), eh = std::exp(h * T);
  const double den = 2 * h + (k + h) * (eh - 1);
  const double P = std::pow(2 * h * std::exp((k + h) * T / 2) / den, 2 * k * th / (sg * sg)) *
                   std::exp(-r0 * 2 * (eh - 1) / den);
  std::printf(
      "Cir1D %ld paths %d steps: AsianCallFixedEuroI %.7f +- %.7f AsianPutFixedEuroI %.7f +- "
      "%.7f (bond %.7f +- %.7f, closed form %.7f)\n",
      paths, steps, call.mean(), call.se(), put.mean(), put.se(), bond.mean(), bond.se(), P);
  return 0;
}

int mer1dlocvol(long paths, int steps, unsigned long seed) {
  // MER1DLOCVOL defaults: S0 100, q 0, R 10% annual, lambda 0.1, jump
  // log-size mean 0.16 ("Variance of Jumps") and standard deviation 0
  // ("Mean of Jumps"), beta 1, vega 0.25; strike 100, maturity 1.
  // The jump log-size: mean 0 and variance 0.16 ("Mean of Jumps" and
  // "Variance of Jumps" as named); MER1DLOCVOL_JUMPS=method takes the
  // reading of the model's one method (mean 0.16, standard deviation 0).
  const bool swapped =
      std::getenv("MER1DLOCVOL_JUMPS") && std::string(std::getenv("MER1DLOCVOL_JUMPS")) == "method";
  const double S0 = 100, K = 100, T = 1, r = std::log(1.1), q = 0, lam = 0.1;
  const double mu = swapped ? 0.16 : 0.0, dl = swapped ? 0.0 : 0.4;
  const double kbar = std::exp(mu + 0.5 * dl * dl) - 1, dt = T / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  std::poisson_distribution<int> P(lam * dt);
  Controlled call;
  for (long p = 0; p < paths; p++) {
    double x = std::log(S0);
    for (int i = 0; i < steps; i++) {
      const int j = std::min(19, int((i + 0.5) * dt / (T / 20)));
      const double nu = 0.25 - 0.0011 * j, b = 1.0 - 0.0075 * j - 1;
      const double sig = nu * std::exp(b * x);
      double J = 0;
      for (int n = P(g); n > 0; n--) J += mu + dl * N01(g);
      x += (r - q - lam * kbar - 0.5 * sig * sig) * dt + sig * sq * N01(g) + J;
    }
    const double D = std::exp(-r * T), S = std::exp(x);
    call.add(D * std::max(S - K, 0.0), D * S);
  }
  double m, se;
  call.result(S0 * std::exp(-q * T), &m, &se);
  std::printf(
      "MER1DLOCVOL %ld paths %d steps (jump log-size mean %g, deviation %g): CallEuro %.5f +- "
      "%.5f\n",
      paths, steps, mu, dl, m, se);
  return 0;
}

// Black-Scholes undiscounted call and put on a lognormal X with E[X] = F
// and log-variance v.
double bs_call_fwd(double F, double K, double v) {
  if (v <= 0) return std::max(F - K, 0.0);
  const double s = std::sqrt(v), d1 = (std::log(F / K) + 0.5 * v) / s;
  return F * ncdf(d1) - K * ncdf(d1 - s);
}

int wishart(long paths, int steps, unsigned long seed) {
  // WISHART2D defaults: spots 100, R 10% annual, no dividends, alpha 3,
  // b = 0, X0 = Q = ((0.02, 0.02), (0.02, 0.03)); strike 100, maturity 1.
  const double S1 = 100, S2 = 100, K = 100, T = 1, r = std::log(1.1);
  const double X0[2][2] = {{0.02, 0.02}, {0.02, 0.03}}, Q[2][2] = {{0.02, 0.02}, {0.02, 0.03}};
  // Z(0) = (R; 0) with X0 = R'R, R upper triangular.
  const double r11 = std::sqrt(X0[0][0]), r12 = X0[0][1] / r11;
  const double r22 = std::sqrt(X0[1][1] - r12 * r12);
  // Gauss-Legendre rule for the standard normal on [-9, 9].
  std::vector<double> gx, gw;
  gauss_legendre(48, gx, gw);
  const double dt = T / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Stat call, put;
  for (long p = 0; p < paths; p++) {
    double Z[3][2] = {{r11, r12}, {0, r22}, {0, 0}};
    const auto cov = [&](double C[2][2]) {
      for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++)
          C[a][b] = Z[0][a] * Z[0][b] + Z[1][a] * Z[1][b] + Z[2][a] * Z[2][b];
    };
    double X[2][2], I[2][2] = {{0, 0}, {0, 0}};
    cov(X);
    for (int i = 0; i < steps; i++) {
      for (int k = 0; k < 3; k++) {
        const double b1 = sq * N01(g), b2 = sq * N01(g);
        Z[k][0] += b1 * Q[0][0] + b2 * Q[1][0];
        Z[k][1] += b1 * Q[0][1] + b2 * Q[1][1];
      }
      double Xn[2][2];
      cov(Xn);
      for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++) {
          I[a][b] += 0.5 * (X[a][b] + Xn[a][b]) * dt;
          X[a][b] = Xn[a][b];
        }
    }
    // ln S2 = m2 + sqrt(c22) z; ln S1 | z normal with mean m1 + c12 z/sqrt(c22)
    // and variance c11 - c12^2/c22.
    const double c11 = I[0][0], c12 = I[0][1], c22 = I[1][1];
    const double m1 = std::log(S1) + r * T - 0.5 * c11, m2 = std::log(S2) + r * T - 0.5 * c22;
    const double s2 = std::sqrt(c22), v1 = c11 - c12 * c12 / c22;
    // Split the integral at the node where S2 = K.
    const double zk = (std::log(K) - m2) / s2;
    double cv = 0, pv = 0;
    for (int part = 0; part < 2; part++) {
      const double lo = part ? std::max(zk, -9.0) : -9.0, hi = part ? 9.0 : std::min(zk, 9.0);
      if (hi <= lo) continue;
      for (size_t i = 0; i < gx.size(); i++) {
        const double z = lo + (hi - lo) * 0.5 * (1 + gx[i]);
        const double wz = (hi - lo) * 0.5 * gw[i] * std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
        const double x2 = std::exp(m2 + s2 * z), F1 = std::exp(m1 + c12 / s2 * z + 0.5 * v1);
        // max(S1, x2) - K positive part; K - min(S1, x2) positive part.
        const double c = x2 >= K ? x2 - K + bs_call_fwd(F1, x2, v1) : bs_call_fwd(F1, K, v1);
        const double pu =
            x2 <= K ? K - x2 + bs_call_fwd(F1, x2, v1) - F1 + x2 : bs_call_fwd(F1, K, v1) - F1 + K;
        cv += wz * c;
        pv += wz * pu;
      }
    }
    call.add(std::exp(-r * T) * cv);
    put.add(std::exp(-r * T) * pv);
  }
  std::printf(
      "WISHART2D %ld paths %d steps: CallMaximumEuro %.5f +- %.5f PutMinimumEuro %.5f +- %.5f\n",
      paths, steps, call.mean(), call.se(), put.mean(), put.se());
  return 0;
}

int hhw4d(long paths, int steps, unsigned long seed) {
  // HHW4D defaults: rates 0.02 and 0.05, theta 0.1 ("Mean Reversion" is the
  // variance's level), xi0 1.35, V0 0.1, kappa 0.5, lambda_d 0.01, lambda_f
  // 0.05, gamma 0.3, eta_d 0.007, eta_f 0.012; correlations (xi, V) -0.4,
  // (xi, d) -0.15, (xi, f) -0.15, (V, d) 0.3, (V, f) 0.3, (d, f) 0.25;
  // CallFX delta 0.5, maturity 1.
  const double T = 1, rd0 = 0.02, rf0 = 0.05, th = 0.1, xi0 = 1.35, V0 = 0.1, kv = 0.5;
  const double ld = 0.01, lf = 0.05, ga = 0.3, ed = 0.007, ef = 0.012, delta = 0.5;
  const double Cm[4][4] = {
      {1, -0.4, -0.15, -0.15}, {-0.4, 1, 0.3, 0.3}, {-0.15, 0.3, 1, 0.25}, {-0.15, 0.3, 0.25, 1}};
  double L[4][4] = {{0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j <= i; j++) {
      double s = Cm[i][j];
      for (int l = 0; l < j; l++) s -= L[i][l] * L[j][l];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  const auto phi = [](double y, double e, double l, double t) {
    const double a = 1 - std::exp(-l * t);
    return y + e * e * a * a / (2 * l * l);
  };
  const double F0 = xi0 * std::exp(-rf0 * T) / std::exp(-rd0 * T);
  const double K = F0 * std::exp(0.1 * delta * std::sqrt(T));
  const double dt = T / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Controlled call;
  Stat fwd;
  for (long p = 0; p < paths; p++) {
    double x = std::log(xi0), v = V0, xd = 0, xf = 0, R = 0;
    double rd = phi(rd0, ed, ld, 0), rf = phi(rf0, ef, lf, 0);
    for (int i = 0; i < steps; i++) {
      double z[4], w[4];
      for (int a = 0; a < 4; a++) z[a] = N01(g);
      for (int a = 0; a < 4; a++) {
        w[a] = 0;
        for (int b = 0; b <= a; b++) w[a] += L[a][b] * z[b];
      }
      const double vp = std::max(v, 0.0), sv = std::sqrt(vp);
      x += (rd - rf - 0.5 * vp) * dt + sv * sq * w[0];
      v += kv * (th - vp) * dt + ga * sv * sq * w[1];
      xd += -ld * xd * dt + ed * sq * w[2];
      xf += (-lf * xf - ef * Cm[0][3] * sv) * dt + ef * sq * w[3];
      const double t1 = (i + 1) * dt, rd1 = phi(rd0, ed, ld, t1) + xd;
      R += 0.5 * (rd + rd1) * dt;
      rd = rd1;
      rf = phi(rf0, ef, lf, t1) + xf;
    }
    const double D = std::exp(-R), X = std::exp(x);
    call.add(D * std::max(X - K, 0.0), D * X);
    fwd.add(D * X);
  }
  double m, se;
  call.result(xi0 * std::exp(-rf0 * T), &m, &se);
  std::printf(
      "HHW4D %ld paths %d steps: CallFX %.6f +- %.6f (strike %.6f; E[e^(-int r_d) xi_T] %.6f +- "
      "%.6f against xi0 P_f %.6f)\n",
      paths, steps, m, se, K, fwd.mean(), fwd.se(), xi0 * std::exp(-rf0 * T));
  return 0;
}

int hhw4d_cap(long paths, int steps, unsigned long seed) {
  // The defaults of hhw4d above, and of the cap: contract maturity 3, reset
  // period 0.5 from 0, cap rate 0.02.
  const double rd0 = 0.02, rf0 = 0.05, th = 0.1, xi0 = 1.35, V0 = 0.1, kv = 0.5;
  const double ld = 0.01, lf = 0.05, ga = 0.3, ed = 0.007, ef = 0.012;
  const double Tc = 3, period = 0.5, K1 = 1.02;
  const int periods = static_cast<int>(std::lround(Tc / period));
  const double Cm[4][4] = {
      {1, -0.4, -0.15, -0.15}, {-0.4, 1, 0.3, 0.3}, {-0.15, 0.3, 1, 0.25}, {-0.15, 0.3, 0.25, 1}};
  double L[4][4] = {{0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j <= i; j++) {
      double s = Cm[i][j];
      for (int l = 0; l < j; l++) s -= L[i][l] * L[j][l];
      L[i][j] = i == j ? std::sqrt(s) : s / L[j][j];
    }
  const auto phi = [](double y, double e, double l, double t) {
    const double a = 1 - std::exp(-l * t);
    return y + e * e * a * a / (2 * l * l);
  };
  const double dt = period / steps, sq = std::sqrt(dt);
  std::mt19937_64 g(seed);
  std::normal_distribution<double> N01;
  Stat cap, fwd;
  std::vector<Stat> caplets(periods);
  for (long p = 0; p < paths; p++) {
    double x = std::log(xi0), v = V0, xd = 0, xf = 0, R = 0;
    double rd = phi(rd0, ed, ld, 0), rf = phi(rf0, ef, lf, 0);
    double sum = 0;
    for (int k = 0; k < periods; k++) {
      const double xa = x;
      for (int i = 0; i < steps; i++) {
        double z[4], w[4];
        for (int a = 0; a < 4; a++) z[a] = N01(g);
        for (int a = 0; a < 4; a++) {
          w[a] = 0;
          for (int b = 0; b <= a; b++) w[a] += L[a][b] * z[b];
        }
        const double vp = std::max(v, 0.0), sv = std::sqrt(vp);
        x += (rd - rf - 0.5 * vp) * dt + sv * sq * w[0];
        v += kv * (th - vp) * dt + ga * sv * sq * w[1];
        xd += -ld * xd * dt + ed * sq * w[2];
        xf += (-lf * xf - ef * Cm[0][3] * sv) * dt + ef * sq * w[3];
        const double t1 = k * period + (i + 1) * dt, rd1 = phi(rd0, ed, ld, t1) + xd;
        R += 0.5 * (rd + rd1) * dt;
        rd = rd1;
        rf = phi(rf0, ef, lf, t1) + xf;
      }
      const double pay = std::exp(-R) * std::max(std::exp(x - xa) - K1, 0.0);
      caplets[k].add(pay);
      sum += pay;
    }
    cap.add(sum);
    fwd.add(std::exp(-R + x));
  }
  std::printf("HHW4D %ld paths %d steps a period: InflationIndexedCap %.7f +- %.7f (caplets", paths,
              steps, cap.mean(), cap.se());
  for (const Stat &c : caplets) std::printf(" %.6f", c.mean());
  std::printf("); E[e^(-int r_n) I_T] %.6f +- %.6f against I0 P_r %.6f\n", fwd.mean(), fwd.se(),
              xi0 * std::exp(-rf0 * Tc));
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: %s "
                 "bates_barrier|heshw2d|hhw4d|hhw4d_cap|wishart|locvolhw1d|bergomi2d|twohyper|cir_"
                 "asian|mer1dlocvol PATHS STEPS SEED | heston_timer|hw_timer PATHS DT SEED\n",
                 argv[0]);
    return 2;
  }
  const std::string which = argv[1];
  const long paths = std::atol(argv[2]);
  const unsigned long seed = std::strtoul(argv[4], nullptr, 10);
  if (paths < 2) return 2;
  if (which == "bates_barrier") return bates_barrier(paths, std::atoi(argv[3]), seed);
  if (which == "heshw2d") return heshw2d(paths, std::atoi(argv[3]), seed);
  if (which == "heston_timer") return heston_timer(paths, std::atof(argv[3]), seed);
  if (which == "hw_timer") return hw_timer(paths, std::atof(argv[3]), seed);
  if (which == "hhw4d") return hhw4d(paths, std::atoi(argv[3]), seed);
  if (which == "hhw4d_cap") return hhw4d_cap(paths, std::atoi(argv[3]), seed);
  if (which == "wishart") return wishart(paths, std::atoi(argv[3]), seed);
  if (which == "locvolhw1d") return locvolhw1d(paths, std::atoi(argv[3]), seed);
  if (which == "bergomi2d") return bergomi2d(paths, std::atoi(argv[3]), seed);
  if (which == "twohyper") return twohyper(paths, std::atoi(argv[3]), seed);
  if (which == "cir_asian") return cir_asian(paths, std::atoi(argv[3]), seed);
  if (which == "mer1dlocvol") return mer1dlocvol(paths, std::atoi(argv[3]), seed);
  std::fprintf(stderr, "unknown case %s\n", which.c_str());
  return 2;
}
