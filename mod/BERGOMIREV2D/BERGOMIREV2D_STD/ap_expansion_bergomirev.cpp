// European calls and puts under the BERGOMIREV2D model: the Black-Scholes
// call on the forward corrected by coefficients that are closed-form sums,
// over the intervals of the forward-variance data, of exponential terms in
// the factor speeds weighted by the piecewise-constant forward variance xi
// and vol of vol omega; the delta is a forward difference in the forward,
// puts follow by parity.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_normal.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "opt/STD/STD.h"

namespace {

// Scale of the first rate where a function of two rates would divide by
// their difference when they are equal.
constexpr double kShift = 0.9999999;
// Relative bump of the forward for the delta.
constexpr double kBump = 1e-6;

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

// Partial sums over the intervals before i.
double X_sum(const Grid &g, int i, double k, double w, double rho) {
  double s = 0.0;
  for (int y = 0; y < i; y++)
    s += w * rho * g.om[y] * std::sqrt(g.xi[y]) * std::exp(-k * g.t[y + 1]) *
         (std::exp(k * g.t[y + 1]) - std::exp(k * g.t[y])) / k;
  return s;
}
double Y_sum(const Grid &g, int i, double k, double w, double rho) {
  double s = 0.0;
  for (int y = 0; y < i; y++)
    s += w * rho * g.om[y] * std::sqrt(g.xi[y]) * std::exp(-k * g.t[y + 1]) *
         (std::exp(2.0 * k * g.t[y + 1]) - std::exp(2.0 * k * g.t[y])) / (2.0 * k);
  return s;
}
double Z_sum(const Grid &g, int i, double k, double w) {
  double s = 0.0;
  for (int y = 0; y < i; y++) {
    const double wo = w * g.om[y];
    s += wo * wo * std::exp(-2.0 * k * g.t[y + 1]) *
         (std::exp(4.0 * k * g.t[y + 1]) - std::exp(4.0 * k * g.t[y])) / (4.0 * k);
  }
  return s;
}
double U_sum(const Grid &g, int i, double k, double w) {
  double s = 0.0;
  for (int y = 0; y < i; y++) {
    const double wo = w * g.om[y];
    s += wo * wo * std::exp(-2.0 * k * g.t[y + 1]) *
         (std::exp(3.0 * k * g.t[y + 1]) - std::exp(3.0 * k * g.t[y])) / (3.0 * k);
  }
  return s;
}

double H2_i_n_m(int i, const Grid &g, double l, double o, double w, double gw) {
  if (i >= g.m()) return 0.0;
  const double lp = kShift * l, d = g.dt(i);
  const double bracket = std::exp(-w * g.t[i + 1]) / (3.0 * lp * (2.0 * lp - w)) -
                         std::exp(-2.0 * lp * d - w * g.t[i]) / ((2.0 * lp - w) * (lp + w)) +
                         std::exp(-3.0 * lp * d - w * g.t[i + 1]) / (3.0 * lp * (lp + w));
  double past = 0.0;
  for (int y = 0; y < i; y++) {
    const double go = gw * g.om[y];
    past += -0.5 * go * go * std::exp(-2.0 * w * g.t[y + 1]) *
            (std::exp(3.0 * w * g.t[y + 1]) - std::exp(3.0 * w * g.t[y])) / (2.0 * w);
  }
  return -0.5 * o * o * g.om[i] * g.om[i] * g.xi[i] * bracket * past;
}

double F2_i_n_m(int i, const Grid &g, double rho, double l, double o, double w, double gw) {
  if (i >= g.m()) return 0.0;
  const double lp = kShift * l, d = g.dt(i);
  const double bracket = std::exp(-w * g.t[i + 1]) / (2.0 * lp * (lp - w)) -
                         std::exp(-lp * d - w * g.t[i]) / (lp * lp - w * w) +
                         std::exp(-2.0 * lp * d - w * g.t[i + 1]) / (2.0 * lp * (lp + w));
  return rho * o * g.om[i] * std::pow(g.xi[i], 1.5) * bracket * Y_sum(g, i, w, gw, rho);
}

double mu1(const Grid &g, const Factor f[2]) {
  double mu = 0.0;
  for (int i = 0; i < g.m(); i++) mu += 0.5 * g.xi[i] * g.dt(i);
  for (int j = 0; j < 2; j++) {
    const double k = f[j].k, w = f[j].w;
    double S1 = 0.0, S2 = 0.0;
    for (int i = 0; i < g.m(); i++) {
      const double d = g.dt(i), wo = w * g.om[i], e = 1.0 - std::exp(-2.0 * k * d);
      S1 += g.xi[i] * wo * wo * e * e / (8.0 * k * k) +
            g.xi[i] * (std::exp(-2.0 * k * g.t[i]) - std::exp(-2.0 * k * g.t[i + 1])) / (2.0 * k) *
                Z_sum(g, i, k, w);
      S2 += g.xi[i] * wo * wo *
                (1.0 - 3.0 * std::exp(-2.0 * k * d) + 2.0 * std::exp(-3.0 * k * d)) /
                (6.0 * k * k) +
            g.xi[i] * (std::exp(-k * g.t[i]) - std::exp(-k * g.t[i + 1])) / k * U_sum(g, i, k, w);
    }
    S2 *= -0.5;
    double M = 0.0;
    for (int l = 0; l < 2; l++) {
      // The pair's rates a, b and multipliers c, d: speed and weight of
      // factor j, then of factor l.
      const double a = f[j].k, c = f[j].w, b = f[l].k, dd = f[l].w;
      const double ap = kShift * a, s = a + b, sp = ap + b;
      for (int i = 0; i < g.m(); i++) {
        const double d = g.dt(i), e2 = std::exp(-2.0 * sp * d);
        M += g.xi[i] * (std::exp(-2.0 * s * g.t[i]) - std::exp(-2.0 * s * g.t[i + 1])) / (2.0 * s) *
             Y_sum(g, i, a, c, f[j].rho) * Y_sum(g, i, b, dd, f[l].rho);
        M += H2_i_n_m(i, g, a, c, b, dd) + H2_i_n_m(i, g, b, dd, a, c);
        const double o2 = g.om[i] * g.om[i];
        M +=
            o2 * o2 * g.xi[i] * c * c * dd * dd / (39.6 * ap * b) *
            ((1.0 - e2) / (2.0 * sp) - (std::exp(-3.0 * b * d) - e2) / (2.0 * ap - b) -
             (std::exp(-3.0 * ap * d) - e2) / (2.0 * b - ap) + (e2 - std::exp(-3.0 * sp * d)) / sp);
      }
    }
    mu += 0.25 * S1 + 0.5 * S2 + 0.25 * M;
  }
  return mu;
}

double Cn(const Grid &g, const Factor &f) {
  const double k = f.k, w = f.w, rho = f.rho;
  double C = 0.0;
  for (int i = 0; i < g.m(); i++) {
    const double e = 1.0 - std::exp(-k * g.dt(i));
    C += w * rho * g.om[i] * std::pow(g.xi[i], 1.5) * e * e / (2.0 * k * k);
    if (i >= 1)
      C += g.xi[i] * (std::exp(-k * g.t[i]) - std::exp(-k * g.t[i + 1])) / k * w * rho *
           g.om[i - 1] * std::sqrt(g.xi[i - 1]) * std::exp(-k * g.t[i]) *
           (std::exp(2.0 * k * g.t[i]) - std::exp(2.0 * k * g.t[i - 1])) / (4.0 * k);
  }
  return C;
}

double En(const Grid &g, const Factor &f) {
  const double k = f.k, w = f.w;
  double E = 0.0;
  for (int i = 0; i < g.m(); i++) {
    const double a = g.t[i], b = g.t[i + 1], wo = w * g.om[i];
    E +=
        g.xi[i] * g.xi[i] * wo * wo * std::exp(-2.0 * k * b) / (4.0 * k) *
        ((std::exp(3.0 * k * b) - std::exp(3.0 * k * a)) / (9.0 * k * k) -
         4.0 * std::exp(3.0 * k * a) * (std::exp(-k * a) - std::exp(-k * b)) / (3.0 * k * k) +
         std::exp(4.0 * k * a) * (std::exp(-2.0 * k * a) - std::exp(-2.0 * k * b)) / (2.0 * k * k));
  }
  return E;
}

double Dn(const Grid &g, const Factor &f, double kappa, double gw) {
  const double k = f.k, w = f.w, rho = f.rho, kp = kShift * k;
  double D = 0.0;
  for (int i = 0; i < g.m(); i++) {
    const double d = g.dt(i), xi32 = std::pow(g.xi[i], 1.5), go = gw * g.om[i];
    const double P =
        i == 0 ? 0.0
               : w * rho * g.om[i - 1] * std::sqrt(g.xi[i - 1]) * (1.0 - std::exp(-k * d)) / k;
    const double V = -0.5 * U_sum(g, i, kappa, gw);
    D += -0.5 * go * go * g.xi[i] *
         (1.0 - 3.0 * std::exp(-2.0 * kappa * d) + 2.0 * std::exp(-3.0 * kappa * d)) /
         (6.0 * kappa * kappa) * P;
    D += P * g.xi[i] * (std::exp(-kappa * g.t[i]) - std::exp(-kappa * g.t[i + 1])) / kappa * V;
    D += w * rho * g.om[i] * xi32 *
         (std::exp(-kappa * g.t[i + 1]) - std::exp(-kp * d - kappa * g.t[i])) /
         (kp * (kp - kappa)) * V;
    const double ekk = std::exp(-(kp + kappa) * d);
    D += -0.5 * w * gw * gw * rho * std::pow(g.om[i], 3) * xi32 / (2.0 * k * kappa) *
         ((1.0 - ekk) / (kp + kappa) -
          (std::exp(-2.0 * kp * d) - (kp / kappa) * ekk) / (kp - kappa) -
          std::exp(-kp * d) / kappa - d * std::exp(kappa * g.t[i] - (kp + kappa) * d));
  }
  return D;
}

double Gn(const Grid &g, const Factor &f) {
  const double k = f.k, w = f.w, rho = f.rho;
  const int m = g.m();
  std::vector<double> a(m), X(m);
  for (int i = 0; i < m; i++) {
    a[i] = w * rho * g.om[i] * std::sqrt(g.xi[i]);
    X[i] = X_sum(g, i, k, w, rho);
  }
  double G = 0.0;
  for (int i = 0; i < m; i++) {
    const double d = g.dt(i), o = (1.0 - std::exp(-k * d)) / k, h = d - o;
    const double Ki = g.xi[i] * (std::exp(-k * g.t[i]) - std::exp(-k * g.t[i + 1])) / k;
    const double Y = Y_sum(g, i, k, w, rho), wro = w * rho * g.om[i];
    double H = Ki * X[i] * Y + g.xi[i] * a[i] * h * std::exp(-k * g.t[i + 1]) * Y / k +
               g.xi[i] * o * o * a[i] * X[i] +
               g.xi[i] * g.xi[i] * wro * wro / (2.0 * k * k) *
                   ((1.0 - 2.0 * std::exp(-k * d) + 3.0 * std::exp(-2.0 * k * d) -
                     2.0 * std::exp(-3.0 * k * d)) /
                        (2.0 * k) -
                    d * std::exp(-2.0 * k * d));
    double past_X = 0.0;
    for (int y = 0; y < i; y++) {
      H -= g.xi[i] * a[y] *
           (std::exp(-k * g.t[y + 1]) * X[y] * (std::exp(-k * g.t[i]) - std::exp(-k * g.t[i + 1])) /
                k * (std::exp(2.0 * k * g.t[y + 1]) - std::exp(2.0 * k * g.t[y])) / (2.0 * k) +
            h * a[i] * std::exp(-k * g.t[i + 1]) *
                (std::exp(2.0 * k * g.t[i + 1]) - std::exp(2.0 * k * g.t[i])) / (2.0 * k * k));
      past_X += X[y];
    }
    const double J =
        g.xi[i] * g.xi[i] * wro * wro * o * o * o / 6.0 + g.xi[i] * o * o * a[i] * past_X;
    G += H - J;
  }
  return G;
}

double F_n_m(const Grid &g, double rhoA, double rhoB, double a, double b, double c, double d) {
  const double ap = kShift * a, s = a + b;
  double F = 0.0;
  for (int i = 0; i < g.m(); i++) {
    const double dt = g.dt(i), ox = g.om[i] * g.xi[i];
    F += F2_i_n_m(i, g, rhoA, a, c, b, d) + F2_i_n_m(i, g, rhoB, b, d, a, c);
    F += g.xi[i] * (std::exp(-s * g.t[i]) - std::exp(-s * g.t[i + 1])) / s *
         Y_sum(g, i, a, c, rhoA) * Y_sum(g, i, b, d, rhoB);
    F += ox * ox * rhoA * rhoB * c * d / (4.0 * ap * b) *
         ((std::exp(-2.0 * ap * dt) - std::exp(-2.0 * b * dt)) / (ap - b) +
          (1.0 - std::exp(-2.0 * (ap + b) * dt)) / (ap + b));
  }
  return F;
}

// The strike-free coefficients of the expansion.
struct Coefficients {
  double mu, P, Q, R, SC;
};

Coefficients coefficients(const Grid &g, const Factor f[2]) {
  Coefficients c{mu1(g, f), 0, 0, 0, 0};
  for (int j = 0; j < 2; j++) {
    const double C = Cn(g, f[j]), E = En(g, f[j]), G = Gn(g, f[j]);
    double sumD = 0.0, sumF = 0.0;
    for (int l = 0; l < 2; l++) {
      sumD += Dn(g, f[j], f[l].k, f[l].w);
      sumF += F_n_m(g, f[j].rho, f[l].rho, f[j].k, f[l].k, f[j].w, f[l].w);
    }
    c.P += -0.5 * C + 0.25 * E + 0.5 * sumD;
    c.Q += 0.25 * G - 0.5 * C + 0.5 * E + 0.25 * sumF + 0.5 * sumD;
    c.R += 0.25 * E + 0.25 * G + 0.25 * sumF;
    c.SC += C;
  }
  return c;
}

// The undiscounted call on the forward F.
double CallPrice(const Coefficients &c, double F, double K) {
  if (K == 0.0) return F;
  const double v = 2.0 * c.mu, sv = std::sqrt(v);
  const double x = std::log(F / K), d1 = (x + v / 2.0) / sv, d2 = (x - v / 2.0) / sv;
  const double S2 = c.SC * c.SC;
  const double c0 = c.P + c.R - c.Q, c1 = c.R - c.Q, c2 = c.R, c3 = -S2 / 8.0, c4 = S2 / 8.0;
  const double c0_outer = c.P + c.Q + c.R + S2 / 2.0;
  const double phi = c0 - c1 * d2 / sv + c2 * (d2 * d2 - 1.0) / v +
                     c3 * (3.0 * d2 - d2 * d2 * d2) / (v * sv) +
                     c4 * (d2 * d2 * d2 * d2 - 6.0 * d2 * d2 + 3.0) / (v * v);
  return F * cdf_nor(d1) * (1.0 + c0_outer) - K * cdf_nor(d2) +
         K * kova_normal_density(d2) * phi / sv;
}

int BERGOMIREV2D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, quorvel_no_params)) met->HelpDocName = "AP_EXPANSION_BERGOMIREV";
  return 0;
}

}  // namespace

int ApExpansionBergomiReviOA(NumFunc_1 *payoff, const char *data_file, double *price, double *delta,
                             double S0, double T, double r, double q, double theta, double k1,
                             double k2, double rho1, double rho2) {
  std::vector<ForwardVarianceLine> lines;
  if (int err = read_forward_variance(data_file, &lines)) return err;
  const Grid g = build_grid(lines, T);
  const Factor f[2] = {{k1, 1.0 - theta, rho1}, {k2, theta, rho2}};
  const Coefficients c = coefficients(g, f);
  const double K = payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  const double F = S0 * std::exp((r - q) * T);
  const double base = CallPrice(c, F, K);
  double call = std::exp(-r * T) * base;
  double call_delta = std::exp(-q * T) * (CallPrice(c, (1.0 + kBump) * F, K) - base) / (kBump * F);
  if (payoff->Compute == Call) {
    *price = call;
    *delta = call_delta;
  } else {
    *price = call - S0 * std::exp(-q * T) + K * std::exp(-r * T);
    *delta = call_delta - std::exp(-q * T);
  }
  if (quorvel_finite({*price, *delta}) != 0) {
    Fprintf(0, "The expansion is undefined for these parameters (zero speed or variance)\n");
    return UNTREATED_CASE;
  }
  return 0;
}

namespace {

int CALC_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  auto v = [mod](int i) { return mod[i].Vvalue.V_DOUBLE; };
  const double T = opt[STD_MATURITY].Vvalue.V_DOUBLE - v(BERGOMIREV2D_CURRENT_DATE);
  const double r = std::log(1.0 + v(BERGOMIREV2D_INTEREST) / 100.0);
  const double q = std::log(1.0 + v(BERGOMIREV2D_DIVIDEND) / 100.0);
  return ApExpansionBergomiReviOA(
      opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1, mod[BERGOMIREV2D_DATA].Vvalue.V_FILENAME,
      &met->Res[RES_PRICE].Vvalue.V_DOUBLE, &met->Res[RES_DELTA].Vvalue.V_DOUBLE,
      v(BERGOMIREV2D_SPOT), T, r, q, v(BERGOMIREV2D_THETA), v(BERGOMIREV2D_K1), v(BERGOMIREV2D_K2),
      v(BERGOMIREV2D_RHO1), v(BERGOMIREV2D_RHO2));
}

int CHK_OPT_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

}  // namespace

PricingMethod BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV =
    quorvel_method("AP_EXPANSION_BERGOMIREV", quorvel_no_params,
                   CALC_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV, quorvel_price_delta,
                   CHK_OPT_BERGOMIREV2D_STD_AP_EXPANSION_BERGOMIREV, CHK_ok, BERGOMIREV2D_STD_Init);
