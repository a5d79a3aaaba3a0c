// Fixed-strike Asian option on the average of n equally spaced dates: a
// lower bound in the manner of Carmona and Durrleman's bound for baskets.
// The option is one on a basket of n + 1 lognormal terms (the strike is
// one of them); exercising on a half-space {<u, Z> >= -d |u|} of the
// driving normals gives a lower bound for every direction u and threshold
// d, which a conjugate-gradient minimisation with line searches maximises.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

namespace {

enum CarmonaDurlemannParam { MONITORING_DATES = 0 };
enum CarmonaDurlemannResult { RES_LOWER_PRICE = 0, RES_LOWER_DELTA = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb of Monitoring Dates", QUORVEL_ATLEASTTWOTYPE, 200)});
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Lower Price"), quorvel_result("Lower Delta")});

int Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

constexpr int CG_ITERATIONS = 20000;
constexpr double CG_TOLERANCE = 1e-15;
constexpr double CG_EPS = 1e-18;
constexpr double GOLD = 1.618034;
constexpr double GROWTH_LIMIT = 200;
constexpr double TINY = 1e-20;
constexpr int BRACKET_STEPS = 1000;
constexpr int BRENT_ITERATIONS = 1000;
constexpr double BRENT_TOLERANCE = 1e-10;
constexpr double ZEPS = 2.220446049250313e-16;
constexpr double CGOLD = 0.381966;

double with_sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// The basket: terms Eps_i X_i exp(sqrt(tau) Sigma_i Y_i - tau Sigma_i^2/2),
// Y_i = (R Z)_i standard normals with the correlation of the Brownian
// values at the dates. The Cholesky factor R of that correlation,
// sqrt(min(a, b)/max(a, b)), is known: R_aj = 1/sqrt(a) for j <= a (the
// normalised sum of the first a increments), so a row product is a prefix
// sum over u.
struct Basket {
  int n;
  double root_tau;
  std::vector<double> X, Eps, Sigma, inv_root;  // indices 0..n

  // Row products R_i . u for i = 0..n (row 0 is zero).
  void rows(const std::vector<double> &v, std::vector<double> &p) const {
    double prefix = 0;
    p[0] = 0;
    for (int i = 1; i <= n; i++) {
      prefix += v[i];
      p[i] = prefix * inv_root[i];
    }
  }
  double norm(const std::vector<double> &v) const {
    double s = 0;
    for (int j = 0; j <= n; j++) s += v[j] * v[j];
    return std::sqrt(s);
  }

  // v holds u_0..u_n then d. Minus the bound of the half-space of v.
  double cost(const std::vector<double> &v, std::vector<double> &p) const {
    rows(v, p);
    const double nu = norm(v), d = v[n + 1];
    double sum = 0;
    for (int i = 0; i <= n; i++)
      sum += Eps[i] * X[i] * cdf_nor(root_tau * Sigma[i] * p[i] / nu + d);
    return -sum;
  }

  // Its gradient; O(n) by suffix sums over the factor's columns.
  void gradcost(const std::vector<double> &v, std::vector<double> &grad,
                std::vector<double> &p) const {
    rows(v, p);
    const double nu = norm(v), d = v[n + 1];
    double cp = 0, gd = 0;
    std::vector<double> &c = grad;  // c_i, overwritten below from the last index down
    for (int i = 0; i <= n; i++) {
      const double phi = kova_normal_density(root_tau * Sigma[i] * p[i] / nu + d);
      gd += Eps[i] * X[i] * phi;
      c[i] = Eps[i] * X[i] * phi * root_tau * Sigma[i] / nu;
      cp += c[i] * p[i];
    }
    // Column l of R: 1/sqrt(i) for i >= l >= 1, nothing for l = 0.
    double suffix = 0;
    for (int l = n; l >= 0; l--) {
      const double cl = c[l];
      if (l >= 1) suffix += cl * inv_root[l];
      grad[l] = -(l >= 1 ? suffix : 0) + v[l] / (nu * nu) * cp;
    }
    grad[n + 1] = -gd;
  }
};

// Minimisation of a bounded function of the direction and threshold.
struct Minimiser {
  const Basket &B;
  std::vector<double> p, trial;  // row products, point on the line

  explicit Minimiser(const Basket &b) : B(b), p(b.n + 1), trial(b.n + 2) {}

  double line(const std::vector<double> &v, const std::vector<double> &h, double x) {
    for (size_t j = 0; j < v.size(); j++) trial[j] = v[j] + x * h[j];
    return B.cost(trial, p);
  }

  // Minimum of f(x) = cost(v + x h): bracketing from 0 and 1, then Brent.
  // Moves v to v + x_min h, scales h to x_min h and returns f(x_min).
  double line_minimum(std::vector<double> &v, std::vector<double> &h) {
    auto f = [&](double x) { return line(v, h, x); };
    double ax = 0, bx = 1, fa = f(ax), fb = f(bx);
    if (fb > fa) {
      std::swap(ax, bx);
      std::swap(fa, fb);
    }
    double cx = bx + GOLD * (bx - ax), fc = f(cx);
    for (int step = 0; fb > fc && step < BRACKET_STEPS; step++) {
      const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
      double u = bx - ((bx - cx) * q - (bx - ax) * r) /
                          (2 * with_sign(std::max(std::fabs(q - r), TINY), q - r));
      const double ulim = bx + GROWTH_LIMIT * (cx - bx);
      double fu;
      if ((bx - u) * (u - cx) > 0) {
        fu = f(u);
        if (fu < fc) {
          ax = bx;
          bx = u;
          fa = fb;
          fb = fu;
          break;
        }
        if (fu > fb) {
          cx = u;
          fc = fu;
          break;
        }
        u = cx + GOLD * (cx - bx);
        fu = f(u);
      } else if ((cx - u) * (u - ulim) > 0) {
        fu = f(u);
        if (fu < fc) {
          bx = cx;
          cx = u;
          u = cx + GOLD * (cx - bx);
          fb = fc;
          fc = fu;
          fu = f(u);
        }
      } else if ((u - ulim) * (ulim - cx) >= 0) {
        u = ulim;
        fu = f(u);
      } else {
        u = cx + GOLD * (cx - bx);
        fu = f(u);
      }
      ax = bx;
      bx = cx;
      cx = u;
      fa = fb;
      fb = fc;
      fc = fu;
    }
    // Brent on the bracket.
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, vv = bx, fx = f(x), fw = fx, fv = fx, d = 0, e = 0;
    int it = 0;
    for (; it < BRENT_ITERATIONS; it++) {
      const double xm = (a + b) / 2, tol1 = BRENT_TOLERANCE * std::fabs(x) + ZEPS, tol2 = 2 * tol1;
      if (std::fabs(x - xm) <= tol2 - (b - a) / 2) break;
      if (std::fabs(e) > tol1) {
        const double r = (x - w) * (fx - fv);
        double q = (x - vv) * (fx - fw);
        double pp = (x - vv) * q - (x - w) * r;
        q = 2 * (q - r);
        if (q > 0) pp = -pp;
        q = std::fabs(q);
        const double etemp = e;
        e = d;
        if (std::fabs(pp) >= std::fabs(q * etemp / 2) || pp <= q * (a - x) || pp >= q * (b - x)) {
          e = x >= xm ? a - x : b - x;
          d = CGOLD * e;
        } else {
          d = pp / q;
          const double u = x + d;
          if (u - a < tol2 || b - u < tol2) d = with_sign(tol1, xm - x);
        }
      } else {
        e = x >= xm ? a - x : b - x;
        d = CGOLD * e;
      }
      const double u = std::fabs(d) >= tol1 ? x + d : x + with_sign(tol1, d);
      const double fu = f(u);
      if (fu <= fx) {
        if (u >= x)
          a = x;
        else
          b = x;
        vv = w;
        w = x;
        x = u;
        fv = fw;
        fw = fx;
        fx = fu;
      } else {
        if (u < x)
          a = u;
        else
          b = u;
        if (fu <= fw || w == x) {
          vv = w;
          w = u;
          fv = fw;
          fw = fu;
        } else if (fu <= fv || vv == x || vv == w) {
          vv = u;
          fv = fu;
        }
      }
    }
    if (it == BRENT_ITERATIONS) std::fprintf(stderr, "Too many iterations in min1dim\n");
    for (size_t j = 0; j < v.size(); j++) {
      h[j] *= x;
      v[j] += h[j];
    }
    return fx;
  }

  // Polak-Ribiere conjugate gradients from v; returns the final cost.
  double minimise(std::vector<double> &v) {
    const size_t m = v.size();
    std::vector<double> grad(m), g(m), h(m);
    double F = B.cost(v, p);
    B.gradcost(v, grad, p);
    for (size_t j = 0; j < m; j++) h[j] = g[j] = -grad[j];
    for (int it = 0; it < CG_ITERATIONS; it++) {
      const double Fn = line_minimum(v, h);
      if (2 * std::fabs(Fn - F) <= CG_TOLERANCE * (std::fabs(Fn) + std::fabs(F) + CG_EPS))
        return Fn;
      F = Fn;
      B.gradcost(v, grad, p);
      double gg = 0, dgg = 0;
      for (size_t j = 0; j < m; j++) {
        gg += g[j] * g[j];
        dgg += (grad[j] + g[j]) * grad[j];
      }
      if (gg == 0) return F;
      const double gamma = dgg / gg;
      for (size_t j = 0; j < m; j++) {
        g[j] = -grad[j];
        h[j] = g[j] + gamma * h[j];
      }
    }
    std::fprintf(stderr, "Too many iterations in optigc\n");
    return B.cost(v, p);
  }
};

}  // namespace

int lower_asian(int put, int n, double sigma, double s, double r, double q, double k, double tau,
                double &price, double &delta) {
  if (n < 1) return COMPUTATION_FAILED;
  // Basket (4 n), point, trial point, row products, gradient and the
  // conjugate-gradient vectors (7 n), all of about n entries.
  if (const int c = quorvel_check_budget(quorvel_bytes(11LL * (n + 2LL), sizeof(double))); c != 0)
    return c;
  return quorvel_guard([&]() -> int {
    Basket B{n, std::sqrt(tau), {}, {}, {}, {}};
    B.X.resize(n + 1);
    B.Eps.resize(n + 1);
    B.Sigma.resize(n + 1);
    B.inv_root.resize(n + 1);
    const double sign = put != 0 ? -1 : 1;
    B.X[0] = k * std::exp(-r * tau);
    B.Eps[0] = -sign;
    B.Sigma[0] = 0;
    for (int i = 1; i <= n; i++) {
      const double t = i * tau / n;
      B.X[i] = s / n * std::exp((r - q) * t - r * tau);
      B.Eps[i] = sign;
      B.Sigma[i] = sigma * std::sqrt(static_cast<double>(i) / n);
      B.inv_root[i] = 1 / std::sqrt(static_cast<double>(i));
    }
    std::vector<double> v(n + 2, 1 / std::sqrt(n + 1.0));
    v[n + 1] = 0;
    Minimiser opt(B);
    const double F = opt.minimise(v);
    price = -F;
    // The derivative with respect to s at the optimum: the terms of the
    // dates are linear in s, the direction and threshold stay.
    std::vector<double> &p = opt.p;
    B.rows(v, p);
    const double nu = B.norm(v), d = v[n + 1];
    double sum = 0;
    for (int i = 1; i <= n; i++)
      sum += B.Eps[i] * cdf_nor(B.root_tau * B.Sigma[i] * p[i] / nu + d) * B.X[i] / s;
    delta = sum;
    return quorvel_finite({price, delta});
  });
}

int CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  double *price = &met->Res[RES_LOWER_PRICE].Vvalue.V_DOUBLE;
  double *delta = &met->Res[RES_LOWER_DELTA].Vvalue.V_DOUBLE;
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_APPROXIMATION, price, delta, &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  double p = 0, d = 0;
  const int status = lower_asian(in.fixed_call() ? 0 : 1, met->Par[MONITORING_DATES].Vvalue.V_INT,
                                 in.sigma, eff.s_eff, in.r, in.q, eff.k_eff, in.tau, p, d);
  if (status != 0) return status;
  *price = p;
  *delta = d;
  return 0;
}

int CHK_OPT_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann(Option *opt, Model *) {
  return bs1d_pad_fixed_asian_option(opt);
}

PricingMethod BS1D_PAD_AP_FixedAsian_CarmonaDurlemann = quorvel_method(
    "AP_FixedAsian_CarmonaDurlemann", kParams, CALC_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann,
    kResults, CHK_OPT_BS1D_PAD_AP_FixedAsian_CarmonaDurlemann, CHK_ok, Init);
