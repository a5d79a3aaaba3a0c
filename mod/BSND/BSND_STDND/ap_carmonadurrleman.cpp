// Lower bound of a European call or put on the arithmetic mean of d
// correlated Black-Scholes assets. The payoff is a sum of d + 1 signed
// log-normal terms (the assets and the strike); the bound is the maximum,
// over a direction u of the d + 1 Gaussian factors and a level theta, of
// sum_i eps_i X_i Phi(theta + sigma_i sqrt(T) (L_i . u)/|u|), found by
// nonlinear conjugate gradients with Brent line searches. The hedge ratios
// are those of the bound.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_normal.h"
#include "kova/kova_vector.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"

namespace {

enum Result { LOWER_PRICE = 0, LOWER_DELTA, NRES };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Lower Price"),
                  quorvel_storage_var("Lower Delta", QUORVEL_VECTORTYPE, QUORVEL_ITERABLE)});
static_assert(kResults.n == NRES);

// The "Lower Delta" vector follows the option's size at every initialisation.
int BSND_STDND_Init(PricingMethod *met, Option *opt) {
  quorvel_method_defaults(met, quorvel_no_params);
  int size = 1;
  if (opt != nullptr && opt->OptionParams != nullptr)
    size = opt->OptionParams[STDND_SIZE].Vvalue.V_INT;
  if (size < 1) size = 1;
  KovaVect *&deltas = met->Res[LOWER_DELTA].Vvalue.V_VECT;
  if (deltas == nullptr)
    deltas = kova_vect_create_from_zero(size);
  else
    kova_vect_resize(deltas, size);
  return 0;
}

using Vec = std::vector<double>;

// The d + 1 signed terms and the factor loadings of their logarithms.
struct Bound {
  int n = 0;          // d + 1 terms, term 0 the strike
  double sqT;         // sqrt(T)
  Vec X, sigma, eps;  // X in units of the sum of the amounts (see carmona_durrleman)
  Vec rac;            // n x n, row 0 and column 0 zero

  // z_i for the point v = (u_0 .. u_d, theta); also |u| and the products
  // row_i . u.
  void levels(const Vec &v, Vec &z, Vec &Lu, double &norm) const {
    double nn = 0.0;
    for (int j = 0; j < n; j++) nn += v[j] * v[j];
    norm = std::sqrt(nn);
    const double theta = v[n];
    for (int i = 0; i < n; i++) {
      double s = 0.0;
      for (int j = 0; j < n; j++) s += rac[i * n + j] * v[j];
      Lu[i] = s;
      z[i] = theta + (norm > 0.0 ? sigma[i] * sqT * s / norm : 0.0);
    }
  }
  double cost(const Vec &v) const {
    Vec z(n), Lu(n);
    double norm = 0.0;
    levels(v, z, Lu, norm);
    double s = 0.0;
    for (int i = 0; i < n; i++) s += eps[i] * X[i] * cdf_nor(z[i]);
    return -s;
  }
  void gradcost(const Vec &v, Vec &grad) const {
    Vec z(n), Lu(n);
    double norm = 0.0;
    levels(v, z, Lu, norm);
    grad.assign(n + 1, 0.0);
    if (norm == 0.0) return;
    for (int i = 0; i < n; i++) {
      const double w = eps[i] * X[i] * kova_normal_density(z[i]);
      grad[n] -= w;
      const double a = w * sigma[i] * sqT / norm;
      for (int j = 0; j < n; j++) grad[j] -= a * (rac[i * n + j] - Lu[i] * v[j] / (norm * norm));
    }
  }
};

constexpr double kGold = 1.618034;
constexpr double kCGold = 0.381966;
constexpr double kTiny = 1e-20;
constexpr double kEps = 2.220446049250313e-16;

double sign_of(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Downhill bracket (a, b, c) of a minimum of f from the points 0 and 1.
template <class F>
void bracket(F &f, double &a, double &b, double &c, double &fa, double &fb, double &fc) {
  a = 0.0;
  b = 1.0;
  fa = f(a);
  fb = f(b);
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  c = b + kGold * (b - a);
  fc = f(c);
  // The parabolic and golden steps grow the bracket geometrically; a
  // function that keeps decreasing is given up on after a bounded search.
  for (int guard = 0; fb > fc && guard < 1000; guard++) {
    const double s = (b - a) * (fb - fc), q = (b - c) * (fb - fa);
    double D = q - s;
    if (std::fabs(D) <= kTiny) D = sign_of(kTiny, D);
    double u = b - ((b - c) * q - (b - a) * s) / (2.0 * D);
    const double ulim = b + 200.0 * (c - b);
    double fu;
    if ((b - u) * (u - c) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        a = b;
        b = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        c = u;
        fc = fu;
        return;
      }
      u = c + kGold * (c - b);
      fu = f(u);
    } else if ((c - u) * (u - ulim) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        b = c;
        c = u;
        u = c + kGold * (c - b);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - c) >= 0.0) {
      u = ulim;
      fu = f(u);
    } else {
      u = c + kGold * (c - b);
      fu = f(u);
    }
    a = b;
    b = c;
    c = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

// Brent's minimisation of f on the bracket (a, b, c); returns the minimum and
// its abscissa in xmin.
template <class F>
double brent(F &f, double ax, double bx, double cx, double &xmin) {
  double a = ax < cx ? ax : cx, b = ax > cx ? ax : cx;
  double x = bx, w = bx, v = bx;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0.0, e = 0.0;
  for (int iter = 0; iter < 1000; iter++) {
    const double xm = 0.5 * (a + b);
    const double tol1 = 1e-10 * std::fabs(x) + kEps, tol2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
        e = x >= xm ? a - x : b - x;
        d = kCGold * e;
      } else {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = sign_of(tol1, xm - x);
      }
    } else {
      e = x >= xm ? a - x : b - x;
      d = kCGold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + sign_of(tol1, d);
    const double fu = f(u);
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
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
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  Fprintf(0, "Too many iterations in min1dim\n");
  xmin = x;
  return fx;
}

// Minimum of the bound's cost along h from p: h := lambda h, p := p + h.
double line_minimise(const Bound &B, Vec &p, Vec &h) {
  Vec trial(p.size());
  auto f = [&](double lambda) {
    for (size_t j = 0; j < p.size(); j++) trial[j] = p[j] + lambda * h[j];
    return B.cost(trial);
  };
  double a, b, c, fa, fb, fc;
  bracket(f, a, b, c, fa, fb, fc);
  double lambda = 0.0;
  const double fret = brent(f, a, b, c, lambda);
  for (size_t j = 0; j < p.size(); j++) {
    h[j] *= lambda;
    p[j] += h[j];
  }
  return fret;
}

// Conjugate gradients (Polak-Ribiere) from p; returns the last line minimum.
double minimise(const Bound &B, Vec &p) {
  double fp = B.cost(p), fret = fp;
  Vec g, xi;
  B.gradcost(p, g);
  for (double &x : g) x = -x;
  Vec h = g;
  for (int it = 0; it < 20000; it++) {
    fret = line_minimise(B, p, h);
    if (2.0 * std::fabs(fret - fp) <= 1e-15 * (std::fabs(fret) + std::fabs(fp) + 1e-18))
      return fret;
    fp = fret;
    B.gradcost(p, xi);
    double gg = 0.0, dgg = 0.0;
    for (size_t j = 0; j < g.size(); j++) {
      gg += g[j] * g[j];
      dgg += xi[j] * xi[j] + g[j] * xi[j];
    }
    if (gg == 0.0) return fret;
    const double gam = dgg / gg;
    for (size_t j = 0; j < g.size(); j++) {
      g[j] = -xi[j];
      h[j] = g[j] + gam * h[j];
    }
  }
  Fprintf(0, "Too many iterations in optigc\n");
  return fret;
}

int carmona_durrleman(const BsndInputs &m, const BsndOptionInputs &o, bool call, double *price,
                      Vec &delta) {
  const int d = m.d, n = d + 1;
  const double T = o.T;
  Bound B;
  B.n = n;
  B.sqT = std::sqrt(T);
  B.X.assign(n, 0.0);
  B.sigma.assign(n, 0.0);
  B.eps.assign(n, 0.0);
  B.rac.assign(static_cast<size_t>(n) * n, 0.0);
  const double w = 1.0 / d;
  Vec amount(n);
  amount[0] = o.K * std::exp(-m.r * T);
  for (int i = 1; i <= d; i++) amount[i] = w * m.spot[i - 1] * std::exp(-m.q[i - 1] * T);
  // The objective is minimised in units of the total amount: its gradient
  // is then of the order of one, so that the unit first step of each line
  // search stays on the scale of the Gaussian levels. In price units a deep
  // in-the-money option takes a first step far onto the plateau where every
  // normal distribution value is 1, and the search ends at the intrinsic
  // value.
  double total = 0.0;
  for (double a : amount) total += a;
  B.X[0] = amount[0] / total;
  B.eps[0] = call ? -1.0 : 1.0;
  for (int i = 1; i <= d; i++) {
    B.X[i] = amount[i] / total;
    B.sigma[i] = m.sigma[i - 1];
    B.eps[i] = call ? 1.0 : -1.0;
  }
  if (m.rho == 1.0) {
    for (int i = 1; i <= d; i++) B.rac[i * n + 1] = 1.0;
  } else {
    std::unique_ptr<KovaMat, void (*)(KovaMat *)> C(kova_mat_create_from_zero(d, d),
                                                    [](KovaMat *M) { kova_mat_free(&M); });
    if (C == nullptr) return MEMORY_ALLOCATION_FAILURE;
    for (int i = 0; i < d; i++)
      for (int j = 0; j < d; j++) kova_mat_set(C.get(), i, j, i == j ? 1.0 : m.rho);
    if (kova_mat_chol(C.get()) != 0) {
      Fprintf(0, "The correlation matrix of the assets is not positive definite\n");
      return NON_DEFINITE_MATRIX;
    }
    for (int i = 0; i < d; i++)
      for (int j = 0; j <= i; j++) B.rac[(i + 1) * n + j + 1] = kova_mat_get(C.get(), i, j);
  }
  Vec p(n + 1, 1.0 / std::sqrt(static_cast<double>(n)));
  p[n] = 0.0;
  const double fret = minimise(B, p);
  *price = -fret * total;
  Vec z(n), Lu(n);
  double norm = 0.0;
  B.levels(p, z, Lu, norm);
  delta.assign(d, 0.0);
  for (int i = 1; i <= d; i++)
    delta[i - 1] = B.eps[i] * w * std::exp(-m.q[i - 1] * T) * cdf_nor(z[i]);
  for (double x : delta)
    if (!std::isfinite(x)) return COMPUTATION_FAILED;
  return quorvel_finite({*price});
}

}  // namespace

int CALC_BSND_STDND_AP_CarmonaDurrleman(void *Opt, void *Mod, PricingMethod *met) {
  met->Res[LOWER_PRICE].Vvalue.V_DOUBLE = 0.0;
  if (const int st = bsnd_inputs_consistent(static_cast<const VAR *>(Mod)); st != 0) return st;
  const BsndInputs m = bsnd_model_inputs(static_cast<const VAR *>(Mod));
  const BsndOptionInputs o = bsnd_option_inputs(Opt, m);
  const bool call = o.payoff->Compute == CallBasket_nd;
  double price = 0.0;
  Vec delta;
  const int st = quorvel_guard([&] { return carmona_durrleman(m, o, call, &price, delta); });
  if (st != 0) return st;
  KovaVect *&out = met->Res[LOWER_DELTA].Vvalue.V_VECT;
  if (out == nullptr) out = kova_vect_create_from_zero(m.d);
  if (out == nullptr || kova_vect_resize(out, m.d) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int i = 0; i < m.d; i++) out->array[i] = delta[i];
  met->Res[LOWER_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_BSND_STDND_AP_CarmonaDurrleman(Option *opt, Model *) {
  static const char *const names[] = {"CallBasketEuro_nd", "PutBasketEuro_nd", nullptr};
  return bsnd_stdnd_option_named(opt, names);
}

PricingMethod BSND_STDND_AP_CarmonaDurrleman =
    quorvel_method("AP_CarmonaDurrleman_nd", quorvel_no_params, CALC_BSND_STDND_AP_CarmonaDurrleman,
                   kResults, CHK_OPT_BSND_STDND_AP_CarmonaDurrleman, CHK_ok, BSND_STDND_Init);
