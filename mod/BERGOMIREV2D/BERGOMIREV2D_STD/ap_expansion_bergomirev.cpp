// European calls and puts under the BERGOMIREV2D model by the expansion of
// the price to second order in the vol of vol around the Black-Scholes
// price with the total variance V of the forward-variance curve.
//
// The model: dS/S = (r - q) dt + sqrt(xi_t^t) dW and, for every maturity u,
// dxi_t^u / xi_t^u = omega(t) sum_j w_j exp(-k_j (u - t)) dB^j_t, with
// weights w = (1 - theta, theta), speeds k1 and k2, independent factors B^j
// correlated with W by rho_j, and the vol of vol omega(t) and initial curve
// xi_0^u piecewise constant on the intervals of the data file (no vol of
// vol before its first time). With f(x, V) the Black-Scholes call on the
// log-forward x with total variance V, the price is E[f(X_T, 0)] =
// f(x0, V0) + E int (f_xV d<X, V> + f_VV d<V>/2), and expanding the
// integrand around the initial curve gives
//   C = f + C_xxi f_xV + C_xxi^2/2 f_xxVV + C_mu f_xxV + C_xixi/2 f_VV
// (coefficients below). The first-order term carries the skew, the
// second-order ones the curvature of the smile. The delta is a central
// difference of the same expression in the forward; puts follow by parity.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/STD/STD.h"

namespace {

// Relative bump of the forward for the delta.
constexpr double kBump = 1e-5;
// Largest relative deviation of the total variance the expansion accepts.
constexpr double kMaxRelativeDeviation = 1.2;

// The intervals of one computation: t[0] = 0 < ... < t[m] = T, and on
// interval i (from t[i] to t[i+1]) the forward variance xi[i] and the vol
// of vol om[i].
struct Grid {
  std::vector<double> t, xi, om;
  int m() const { return static_cast<int>(xi.size()); }
  double dt(int i) const { return t[i + 1] - t[i]; }
};

Grid build_grid(const std::vector<ForwardVarianceLine> &lines, double T) {
  const int n = static_cast<int>(lines.size());
  int c = 0;
  while (c < n && lines[c].t <= T) c++;
  const int m = (c >= 1 && lines[c - 1].t == T) ? c : c + 1;
  Grid g;
  g.t.assign(m + 1, 0.0);
  g.xi.assign(m, 0.0);
  g.om.assign(m, 0.0);
  for (int i = 1; i < m; i++) g.t[i] = lines[i - 1].t;
  g.t[m] = T;
  g.xi[0] = lines[0].xi;
  for (int i = 1; i < m; i++) {
    g.xi[i] = lines[i - 1].xi;
    g.om[i] = lines[i - 1].omega;
  }
  return g;
}

// One factor: speed, weight and correlation with the spot.
struct Factor {
  double k, w, rho;
};

// (1 - exp(-k d))/k, d at k = 0.
double decay_integral(double k, double d) {
  const double x = k * d;
  if (std::fabs(x) < 1e-8) return d * (1.0 - x / 2.0);
  return -std::expm1(-x) / k;
}

// Gauss-Legendre nodes and weights on [-1, 1] (16 points) for the time
// integrals over each interval, whose integrands are smooth there.
struct Rule16 {
  double x[17], w[17];
  Rule16() { gauleg(x, w, 16, -1.0, 1.0); }
};

// g_k(t) = int_t^T xi_0^u exp(-k (u - t)) du for t inside the intervals:
// later[i] is its value at the end t_(i+1) of interval i.
struct ForwardIntegral {
  const Grid *g;
  double k;
  std::vector<double> later;
  ForwardIntegral(const Grid &grid, double speed) : g(&grid), k(speed), later(grid.m(), 0.0) {
    for (int i = grid.m() - 2; i >= 0; i--)
      later[i] = std::exp(-k * grid.dt(i + 1)) * later[i + 1] +
                 grid.xi[i + 1] * decay_integral(k, grid.dt(i + 1));
  }
  // At the time left s before the end of interval i.
  double at(int i, double s) const {
    return g->xi[i] * decay_integral(k, s) + std::exp(-k * s) * later[i];
  }
};

// The coefficients of the expansion. With a_t dt = d<X, V>_t, b_t dt =
// d<V>_t and their values a0, b0 on the initial curve:
//   C_xxi = int a0 dt = int omega sqrt(xi) sum_j w_j rho_j g_kj dt,
//   C_xixi = int b0 dt = int omega^2 sum_j w_j^2 g_kj^2 dt,
//   C_mu = int E[(X_t - E X_t) (a_t - a0_t)] dt
//        = int omega sqrt(xi) [1/2 H sum_j w_j rho_j g_kj
//                              + sum_(j,l) w_j rho_j w_l rho_l h_l g_(kj + kl)] dt,
// h_l(t) = int_0^t sqrt(xi) omega exp(-k_l (t - s)) ds and H = sum_l w_l rho_l
// h_l (the covariance of the log-spot with the factor values).
struct Coefficients {
  double V, cxxi, cxixi, cmu;
};

Coefficients coefficients(const Grid &g, const Factor f[2]) {
  static const Rule16 rule;
  Coefficients c{0.0, 0.0, 0.0, 0.0};
  const ForwardIntegral gk[2] = {{g, f[0].k}, {g, f[1].k}};
  const ForwardIntegral gkl[2][2] = {{{g, 2 * f[0].k}, {g, f[0].k + f[1].k}},
                                     {{g, f[1].k + f[0].k}, {g, 2 * f[1].k}}};
  double h_start[2] = {0.0, 0.0};  // h_l at the start of the interval
  for (int i = 0; i < g.m(); i++) {
    const double d = g.dt(i), om = g.om[i], sx = std::sqrt(g.xi[i]);
    c.V += g.xi[i] * d;
    if (om != 0.0 && d > 0.0) {
      for (int p = 1; p <= 16; p++) {
        const double u = 0.5 * d * (1.0 + rule.x[p]), s = d - u, wq = 0.5 * d * rule.w[p];
        double h[2], H = 0.0, first = 0.0, var = 0.0, cross = 0.0;
        for (int l = 0; l < 2; l++) {
          h[l] = std::exp(-f[l].k * u) * h_start[l] + sx * om * decay_integral(f[l].k, u);
          H += f[l].w * f[l].rho * h[l];
        }
        for (int j = 0; j < 2; j++) {
          const double gj = gk[j].at(i, s);
          first += f[j].w * f[j].rho * gj;
          var += f[j].w * f[j].w * gj * gj;
          for (int l = 0; l < 2; l++)
            cross += f[j].w * f[j].rho * f[l].w * f[l].rho * h[l] * gkl[j][l].at(i, s);
        }
        c.cxxi += wq * om * sx * first;
        c.cxixi += wq * om * om * var;
        c.cmu += wq * om * sx * (0.5 * H * first + cross);
      }
    }
    for (int l = 0; l < 2; l++)
      h_start[l] = std::exp(-f[l].k * d) * h_start[l] + sx * om * decay_integral(f[l].k, d);
  }
  return c;
}

// The undiscounted call on the forward F to second order in the vol of vol:
// f + C_xxi f_xV + C_xxi^2/2 f_xxVV + C_mu f_xxV + C_xixi/2 f_VV, f the
// Black-Scholes call in x = ln F and the total variance V, whose
// derivatives are K n(d2) times Hermite-type polynomials in d1 and d2.
double CallPrice(const Coefficients &c, double F, double K) {
  if (K == 0.0) return F;
  const double V = c.V, sv = std::sqrt(V);
  const double d1 = (std::log(F / K) + V / 2.0) / sv, d2 = d1 - sv;
  const double Kn = K * kova_normal_density(d2);
  const double f_xV = -Kn * d2 / (2.0 * V);
  const double f_xxV = -Kn * (1.0 - d2 * d2) / (2.0 * V * sv);
  const double f_VV = Kn * (d1 * d2 - 1.0) / (4.0 * V * sv);
  const double f_xxVV =
      Kn * (3.0 - 3.0 * d2 * d2 - 3.0 * d1 * d2 + d1 * d2 * d2 * d2) / (4.0 * V * V * sv);
  return F * cdf_nor(d1) - K * cdf_nor(d2) + c.cxxi * f_xV + 0.5 * c.cxxi * c.cxxi * f_xxVV +
         c.cmu * f_xxV + 0.5 * c.cxixi * f_VV;
}

constexpr char kHelp[] = "AP_EXPANSION_BERGOMIREV";

}  // namespace

int ApExpansionBergomiReviOA(NumFunc_1 *payoff, const char *data_file,
                             const Bergomirev2dExpansionInputs &in, double *price, double *delta) {
  const double S0 = in.S0, T = in.T, r = in.r, q = in.q, theta = in.theta, k1 = in.k1, k2 = in.k2,
               rho1 = in.rho1, rho2 = in.rho2;
  std::vector<ForwardVarianceLine> lines;
  if (int err = read_forward_variance(data_file, &lines)) return err;
  if (!(T > 0.0)) {
    Fprintf(0, "The time to maturity must be positive\n");
    return UNTREATED_CASE;
  }
  const Grid g = build_grid(lines, T);
  const Factor f[2] = {{k1, 1.0 - theta, rho1}, {k2, theta, rho2}};
  const Coefficients c = coefficients(g, f);
  if (!(c.V > 0.0)) {
    Fprintf(0, "The forward variance must be positive over the option's life\n");
    return UNTREATED_CASE;
  }
  // The expansion's small parameter: the relative deviation of the total
  // variance. Beyond the range where it was checked against a simulation of
  // the model (within about 2% up to 1.06) the neglected orders take over.
  if (std::sqrt(c.cxixi) > kMaxRelativeDeviation * c.V) {
    Fprintf(0,
            "The expansion in the vol of vol does not hold at this maturity: the total variance "
            "%g has a deviation of %g, more than %g times itself; use a shorter maturity\n",
            c.V, std::sqrt(c.cxixi), kMaxRelativeDeviation);
    return UNTREATED_CASE;
  }
  const double K = kStdPayoffStrike(payoff->Par);
  const double F = S0 * std::exp((r - q) * T);
  const double call = std::exp(-r * T) * CallPrice(c, F, K);
  // Central difference in the forward (the expansion is smooth in F).
  const double up = CallPrice(c, (1.0 + kBump) * F, K), down = CallPrice(c, (1.0 - kBump) * F, K);
  const double call_delta = std::exp(-q * T) * (up - down) / (2.0 * kBump * F);
  if (payoff->Compute == Call) {
    *price = call;
    *delta = call_delta;
  } else {
    *price = call - S0 * std::exp(-q * T) + K * std::exp(-r * T);
    *delta = call_delta - std::exp(-q * T);
  }
  if (quorvel_finite({*price, *delta}) != 0) {
    Fprintf(0, "The expansion is undefined for these parameters\n");
    return UNTREATED_CASE;
  }
  return 0;
}

namespace {

int CALC_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kBergomirev2dCurrentDate(mod);
  const double r = std::log(1.0 + kBergomirev2dInterest(mod) / 100.0);
  const double q = std::log(1.0 + kBergomirev2dDividend(mod) / 100.0);
  const Bergomirev2dExpansionInputs in{kBergomirev2dSpot(mod),
                                       T,
                                       r,
                                       q,
                                       kBergomirev2dTheta(mod),
                                       kBergomirev2dK1(mod),
                                       kBergomirev2dK2(mod),
                                       kBergomirev2dRho1(mod),
                                       kBergomirev2dRho2(mod)};
  return ApExpansionBergomiReviOA(kStdPayoff(opt), kBergomirev2dData(mod), in, &kResPrice(met->Res),
                                  &kResDelta(met->Res));
}

}  // namespace

PricingMethod BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV = quorvel_method(
    "AP_EXPANSION_BERGOMIREV", quorvel_no_params, CALC_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV,
    quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
