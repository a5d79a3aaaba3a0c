// Fixed-strike Asian option, continuous average: Lord's upper bound. The
// asset at each date is replaced, conditionally on one normal value z, by a
// shifted lognormal with the right mean, variance and third central moment
// for a scale a; the bound is a double integral, over time and the
// Brownian value, of the expected positive part of a conditionally normal
// remainder. Key 1 takes a = sigma; key 2 the vertex of the parabola
// through the bounds at 0.5 sigma, 0.75 sigma and sigma.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

QuorvelEnumMember ComputationMethodUp_members[] = {
    {"Upper Bound", 1, 0, {}},
    {"Shifted Log Normal Quad", 2, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum ComputationMethodUp = {sizeof(QuorvelEnumMember), ComputationMethodUp_members,
                                   "ComputationMethodUp"};

namespace {

enum LordUpParam { CONDITIONING_METHOD = 0 };
enum LordUpKey { UPPER_BOUND = 1, SHIFTED_LOGNORMAL_QUAD = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("Conditioning Method", &ComputationMethodUp, UPPER_BOUND)});
constexpr auto kConditioningMethod =
    quorvel_param<int>(kParams, CONDITIONING_METHOD, "Conditioning Method");

constexpr int Y_NODES = 60;
constexpr double Y_END = 6;
constexpr double TOLERANCE = 1e-8;
// Past this level the lognormal has no visible curvature (its deviation is
// sqrt(V) exp(-c)) and exp(c) would overflow: the normal limit is taken.
constexpr double FLAT_LEVEL = 700;
// The largest spread sigma sqrt(tau) of the log-price the bound resolves.
constexpr double kMaxSpread = 4;

// Five nodes a year in time, and never fewer than a year's: below 0.2
// years the yearly count alone gives no node at all.
constexpr int kNodesPerYear = 5;
int time_nodes(double tau) {
  return std::max(kNodesPerYear, static_cast<int>(kNodesPerYear * tau));
}

struct Rule {
  std::vector<double> x, w;
  Rule(int n, double a, double b) : x(n + 1), w(n + 1) { gauleg(x.data(), w.data(), n, a, b); }
};

// The shifted lognormal at date t: exp(c + s z) + m - exp(c + s^2/2), with
// mean m, variance V and third central moment T3; in the normal limit (no
// level c matches T3 below FLAT_LEVEL), m + sqrt(V) z.
struct Fit {
  double m, c, s, sd;
  bool normal;
  double operator()(double z) const {
    if (normal) return m + sd * z;
    return m + std::exp(c + s * s / 2) * std::expm1(s * z - s * s / 2);
  }
};

Fit fit(double t, double a, double S_x, double K, double tau, double b, double sigma) {
  const double aK = a * K, e1 = std::exp(b * t), v = std::exp(sigma * sigma * t);
  const double m = S_x * e1;
  const double V = (tau / 3 - t + t * t / tau) * aK * aK + (v - 1) * S_x * S_x * e1 * e1 -
                   sigma * aK * S_x * t * t * e1 / tau;
  const double st = sigma * t * t / tau;
  const double T3 = 0.75 * aK * aK * st * st * S_x * e1 +
                    3 * aK * (1 - v) * (sigma / tau) * t * t * S_x * S_x * e1 * e1 +
                    (v * v * v - 3 * v + 2) * S_x * S_x * S_x * e1 * e1 * e1;
  // w - 1 of the lognormal exp(c + s Z) of variance V, exp(s^2) = w.
  auto wm1 = [&](double c) {
    const double x = V * std::exp(-2 * c);
    return x / (std::sqrt(x + 0.25) + 0.5);
  };
  // Third central moment exp(3c) w^1.5 (w - 1)^2 (w + 2) minus T3, which
  // decreases in c.
  auto h = [&](double c) {
    const double d = wm1(c), w = 1 + d;
    return std::exp(3 * c) * w * std::sqrt(w) * d * d * (w + 2) - T3;
  };
  Fit f{m, 0, 0, std::sqrt(std::max(V, 0.0)), true};
  // No spread left to fit: the value is the mean.
  if (!(V > 0)) return f;
  const double h0 = h(-10);
  double c = -10;
  while (c < FLAT_LEVEL && h(c) * h0 > 0) c += 1;
  if (h(c) * h0 > 0) return f;
  double lo = c - 1 < -10 ? -10 : c - 1, hi = c, flo = h(lo);
  // A unit bracket shrinks below 1e-8 in 27 halvings.
  for (int i = 0; i < 60 && hi - lo > TOLERANCE; i++) {
    const double mid = (lo + hi) / 2, fm = h(mid);
    if (flo * fm < 0) {
      hi = mid;
    } else {
      lo = mid;
      flo = fm;
    }
  }
  f.c = (lo + hi) / 2;
  f.s = std::sqrt(std::log1p(wm1(f.c)));
  f.normal = false;
  return f;
}

// One bound evaluation: the scale a, the spot value S_x and the fits at
// the time nodes of the level equation and of the double integral.
struct Upper {
  double a, S_x, K, tau, r, q, sigma, b;
  Rule t, x, y;
  std::vector<Fit> ft, fx;

  Upper(double a_, double S_x_, double K_, double tau_, double r_, double q_, double sigma_)
      : a(a_),
        S_x(S_x_),
        K(K_),
        tau(tau_),
        r(r_),
        q(q_),
        sigma(sigma_),
        b(r_ - q_),
        t(time_nodes(tau_), 0, tau_),
        x(time_nodes(tau_), 0, std::sqrt(tau_)),
        y(Y_NODES, -Y_END, Y_END) {
    for (size_t i = 1; i < t.x.size(); i++) ft.push_back(fit(t.x[i], a, S_x, K, tau, b, sigma));
    for (size_t i = 1; i < x.x.size(); i++)
      fx.push_back(fit(x.x[i] * x.x[i], a, S_x, K, tau, b, sigma));
  }

  // The time integral of the conditional asset minus K tau, increasing in z.
  double f3(double z) const {
    double sum = 0;
    for (size_t i = 1; i < t.x.size(); i++) sum += t.w[i] * ft[i - 1](z);
    return sum - K * tau;
  }

  // The level z* where f3 vanishes: the bracket [-10, 10], widened while it
  // holds no sign change (up to |z| = 1e6), then bisection to 1e-8.
  double level() const {
    double lo = -10, hi = 10;
    while (f3(lo) > 0 && lo > -1e6) lo *= 2;
    if (f3(lo) > 0) return lo;
    while (f3(hi) < 0 && hi < 1e6) hi *= 2;
    if (f3(hi) < 0) return hi;
    // 2e6 shrinks below 1e-8 in 48 halvings.
    for (int i = 0; i < 100 && hi - lo > TOLERANCE; i++) {
      const double mid = (lo + hi) / 2;
      if (f3(mid) < 0)
        lo = mid;
      else
        hi = mid;
    }
    return (lo + hi) / 2;
  }

  double integrand(double xv, const Fit &f, double yv, double z) const {
    const double u = xv * xv, aK = a * K;
    const double Su = S_x * std::exp(sigma * xv * yv + (b - sigma * sigma / 2) * u);
    const double c = Su - f(z) - u * xv * aK * yv / (2 * tau);
    const double e = 1 - u / (2 * tau);
    const double d = aK * std::sqrt(tau / 3 - e * e * u);
    return kova_normal_density(yv) * 2 * xv * (d * kova_normal_density(c / d) + c * cdf_nor(c / d));
  }

  double bound(double z) const {
    double sum = 0;
    for (size_t i = 1; i < x.x.size(); i++)
      for (int j = 1; j <= Y_NODES; j++)
        sum += x.w[i] * y.w[j] * integrand(x.x[i], fx[i - 1], y.x[j], z);
    return std::exp(-r * tau) / tau * sum;
  }
};

double bound_at(double a, double S_x, const Bs1dPadInputs &in, double k_eff) {
  const Upper u(a, S_x, k_eff, in.tau, in.r, in.q, in.sigma);
  return u.bound(u.level());
}

// The bound with the scale of the quadratic fit at S_x. Returns 0, or
// COMPUTATION_FAILED when the fit has no positive vertex.
int fitted_bound(double S_x, const Bs1dPadInputs &in, double k_eff, double *value) {
  double M[3][3], y[3], c[3];
  init1_lord(M, y, 0.5 * in.sigma, 0.75 * in.sigma, in.sigma,
             {.S_x = S_x, .K = k_eff, .tau = in.tau, .r = in.r, .q = in.q, .sigma = in.sigma});
  if (cramer_lord(M, y, c, 3) != 0) return COMPUTATION_FAILED;  // reason printed by the callee
  const double a = -c[1] / (2 * c[0]);
  if (!(a > 0 && std::isfinite(a))) {
    Fprintf(0, "No positive scale at the vertex of the fit, untreated case\n");
    return COMPUTATION_FAILED;
  }
  *value = bound_at(a, S_x, in, k_eff);
  return 0;
}

int lord_up(int key, const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *price,
            double *delta) {
  if (!(in.sigma > 0)) {
    Fprintf(0, "Volatility should be strictly positive, untreated case\n");
    return UNTREATED_CASE;
  }
  // The integrals over the Brownian value take it to Y_END deviations on
  // Y_NODES nodes: past a spread sigma sqrt(tau) of 4 the shifted lognormals
  // put their mass beyond what they resolve, and the bound falls below the
  // lower bound (-2% at 4, -6% at 4.5, at volatilities 0.1 to 0.4).
  if (const int c = bs1d_pad_spread_check("AP_FixedAsian_LordUp", "the bound", kMaxSpread, in))
    return c;
  if (const int c = bs1d_pad_lord_nodes_check("AP_FixedAsian_LordUp", kNodesPerYear, in.tau))
    return c;
  const double s = eff.s_eff, s1 = 1.001 * s;
  double p = 0, p1 = 0;
  if (key == UPPER_BOUND) {
    p = bound_at(in.sigma, s, in, eff.k_eff);
    p1 = bound_at(in.sigma, s1, in, eff.k_eff);
  } else {
    // The fit, its scale and the level are found again at the bumped spot.
    if (const int c = fitted_bound(s, in, eff.k_eff, &p); c != 0) return c;
    if (const int c = fitted_bound(s1, in, eff.k_eff, &p1); c != 0) return c;
  }
  *price = p;
  *delta = (p1 - p) / (0.001 * s);
  return 0;
}

}  // namespace

double cond_init_lord(double t, double z, double a, const Bs1dPadLordMarket &m) {
  return fit(t, a, m.S_x, m.K, m.tau, m.r - m.q, m.sigma)(z);
}

double mu1_lord(double u, double a, double z, const Bs1dPadLordMarket &m) {
  return cond_init_lord(u, z, a, m) / m.K;
}

double f3_lord(double z, double a, const Bs1dPadLordMarket &m) {
  return Upper(a, m.S_x, m.K, m.tau, m.r, m.q, m.sigma).f3(z);
}

double Gamma1_lord(double a, const Bs1dPadLordMarket &m) {
  return Upper(a, m.S_x, m.K, m.tau, m.r, m.q, m.sigma).level();
}

double g5(double x, double y, double a, double z, const Bs1dPadLordMarket &m) {
  const Upper u(a, m.S_x, m.K, m.tau, m.r, m.q, m.sigma);
  return u.integrand(x, fit(x * x, a, m.S_x, m.K, m.tau, m.r - m.q, m.sigma), y, z);
}

double integrale_double4_lord(int nx, int ny, Bs1dPadLordIntegrand f, const Bs1dPadLordBox &box,
                              double a, double z, const Bs1dPadLordMarket &m) {
  if (nx < 1 || ny < 1) return 0;
  const Rule gx(nx, box.xa, box.xb), gy(ny, box.ya, box.yb);
  double sum = 0;
  for (int i = 1; i <= nx; i++)
    for (int j = 1; j <= ny; j++) sum += gx.w[i] * gy.w[j] * f(gx.x[i], gy.x[j], a, z, m);
  return sum;
}

double UB1_lord(double a, double z, const Bs1dPadLordMarket &m) {
  return Upper(a, m.S_x, m.K, m.tau, m.r, m.q, m.sigma).bound(z);
}

double integrale3_lord(int n, Bs1dPadLordIntegrand1 f, double xa, double xb, double a, double z,
                       const Bs1dPadLordMarket &m) {
  if (n < 1) return 0;
  const Rule g(n, xa, xb);
  double sum = 0;
  for (int i = 1; i <= n; i++) sum += g.w[i] * f(g.x[i], a, z, m);
  return sum;
}

namespace {

// Upper end of the unit-step scans and the tolerance of the bisections.
constexpr double SCAN_END = 1000;
// The scans move by whole units from their start; past this many steps the
// start lies so far below the end that the unit step no longer moves it.
constexpr long SCAN_CAP = 1000000;
// A bracket of the largest finite width shrinks below 1e-8 in about 1050
// halvings.
constexpr int BISECTION_CAP = 1100;

template <class F>
double scan(F f, double x, double x_ref) {
  const double ref = f(x_ref);
  for (long i = 0; x < SCAN_END && f(x) * ref > 0; i++) {
    if (i == SCAN_CAP) {
      Fprintf(0, "Level scan: no sign change after %ld steps\n", SCAN_CAP);
      break;
    }
    x += 1;
  }
  return x;
}

template <class F>
double bisect(F f, double lo, double hi) {
  double f_lo = f(lo);
  for (int i = 0; hi - lo > TOLERANCE; i++) {
    if (i == BISECTION_CAP) {
      Fprintf(0, "Level bisection: not within %g after %d halvings\n", TOLERANCE, BISECTION_CAP);
      break;
    }
    const double mid = (lo + hi) / 2, f_mid = f(mid);
    if (f_lo * f_mid < 0) {
      hi = mid;
    } else {
      lo = mid;
      f_lo = f_mid;
    }
  }
  return (lo + hi) / 2;
}

}  // namespace

double bornage_nu_lord(double (*f)(double), double x, double x_ref) { return scan(f, x, x_ref); }

double bornage2_lord(double (*f)(double, void *), void *p, double x, double x_ref) {
  return scan([&](double y) { return f(y, p); }, x, x_ref);
}

double dichotomie_lord(double (*f)(double), double lo, double hi) { return bisect(f, lo, hi); }

double dichotomie2_lord(double (*f)(double, void *), void *p, double lo, double hi) {
  return bisect([&](double y) { return f(y, p); }, lo, hi);
}

void init1_lord(double M[][3], double y[], double a1, double a2, double a3,
                const Bs1dPadLordMarket &m) {
  const double a[3] = {a1, a2, a3};
  for (int i = 0; i < 3; i++) {
    M[i][0] = a[i] * a[i];
    M[i][1] = a[i];
    M[i][2] = 1;
    const Upper u(a[i], m.S_x, m.K, m.tau, m.r, m.q, m.sigma);
    y[i] = u.bound(u.level());
  }
}

void comatrices_lord(const double M[][3], double minor[][3], int i, int j, int n) {
  for (int k = 0, row = 0; k < n; k++) {
    if (k == i) continue;
    for (int l = 0, col = 0; l < n; l++) {
      if (l == j) continue;
      minor[row][col++] = M[k][l];
    }
    row++;
  }
}

double det_lord(const double M[][3], int n) {
  if (n == 0) return 1;
  double sum = 0, minor[3][3];
  for (int i = 0; i < n; i++) {
    comatrices_lord(M, minor, n - 1, i, n);
    sum += ((n - 1 + i) % 2 == 0 ? 1 : -1) * M[n - 1][i] * det_lord(minor, n - 1);
  }
  return sum;
}

int cramer_lord(const double M[][3], const double y[], double x[], int n) {
  const double d = det_lord(M, n);
  if (d == 0 || !std::isfinite(d)) {
    Fprintf(0, "\n => Determinant nul, pas de solutions \n\n");
    return COMPUTATION_FAILED;
  }
  for (int i = 0; i < n; i++) {
    double Mi[3][3];
    for (int k = 0; k < n; k++)
      for (int l = 0; l < n; l++) Mi[k][l] = l == i ? y[k] : M[k][l];
    x[i] = det_lord(Mi, n) / d;
  }
  return 0;
}

int CALC_BS1D_PAD_AP_FixedAsian_LordUp(void *Opt, void *Mod, PricingMethod *met) {
  const int key =
      kConditioningMethod(met->Par) == UPPER_BOUND ? UPPER_BOUND : SHIFTED_LOGNORMAL_QUAD;
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met, [key](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
        return lord_up(key, in, eff, p, d);
      });
}

PricingMethod BS1D_PAD_AP_FixedAsian_LordUp = quorvel_method(
    "AP_FixedAsian_LordUp", kParams, CALC_BS1D_PAD_AP_FixedAsian_LordUp, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok, quorvel_method_init<kParams>);
