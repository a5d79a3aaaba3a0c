#include "common/math/rates/tree_hw2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/rate_grid.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/memory_budget.h"

namespace {

// Standard deviations of a factor's law that its range covers.
constexpr double kSpread = 7.0;
// Largest offset of a branch's mean from its central node: below
// sqrt(2/3) the three weights stay non-negative. Only the outermost nodes,
// which branch inwards, can need more; they keep this offset.
constexpr double kMaxOffset = 0.8;
// Conditional variance of the rate's own part kept at least this fraction
// of the rate's: a rate and u correlated within 5e-5 of +-1 over a step are
// branched as so correlated (the rate's range in nodes grows as the inverse
// square root of this).
constexpr double kResidualFloor = 1e-4;
// Dates of a grid closer than this (per year) count as one.
constexpr double kDateRounding = 1e-9;

int tree_refuse(const char *why) {
  std::printf("Two-factor Hull-White tree: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

RateGridRef grid_of(TreeHW2D *tree) { return RateGridRef{&tree->T, &tree->N, &tree->t}; }

struct Hw2dParams {
  double a, sigma, eta, b, rho;
};

int read_params(const double *params, Hw2dParams *p) {
  *p = {params[0], params[1], params[2], params[3], params[4]};
  if (!(p->a >= 0.0) || !(p->b >= 0.0) || !std::isfinite(p->a) || !std::isfinite(p->b))
    return tree_refuse("the mean-reversion speeds must be finite and not negative");
  if (!(p->sigma >= 0.0) || !(p->eta >= 0.0) || !std::isfinite(p->sigma) || !std::isfinite(p->eta))
    return tree_refuse("the volatilities must be finite and not negative");
  if (!(std::fabs(p->rho) <= 1.0)) return tree_refuse("the correlation must lie in [-1, 1]");
  return QUORVEL_OK;
}

// (1 - exp(-k s)) / k, s at k = 0.
double decay(double k, double s) {
  const double ks = k * s;
  return std::fabs(ks) < 1e-12 ? s : -std::expm1(-ks) / k;
}

// The factors' law over a step of length h given their values at its start,
// u' = eb u + e_u and y' = ea y + kappa u + e_y (y = r - alpha, the rate's
// random part): the means' coefficients, the covariances of (e_u, e_y), the
// mean of the integral I of y over the step, y B_a + u K, and the
// covariances of e_u and e_y with I. The discount e^{-I} of the step is
// then e^{-E[I] + Var(I) / 2} times the density that moves the law of the
// next factors by -Cov(., I): the tree discounts by e^{-E[I]} (the rest is
// deterministic and fitted with the shift) and branches to the moved law.
struct StepLaw {
  double eb, ea, kappa;
  double uu, uy, yy;
  double Ba, K;
  double uI, yI;
};

// Ten-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussX[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                               0.8650633666889845, 0.9739065285171717};
constexpr double kGaussW[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
                               0.1494513491505806, 0.0666713443086881};

StepLaw step_law(const Hw2dParams &p, double h) {
  StepLaw L{};
  L.eb = std::exp(-p.b * h);
  L.ea = std::exp(-p.a * h);
  // kappa(v) = int_0^v e^{-a (v - s)} e^{-b s} ds, the response of y to u.
  // kappa(v) = (e^{-b v} - e^{-a v}) / (a - b), written with the slower
  // exponential and a decay of positive speed.
  auto kappa = [&](double v) {
    return p.a >= p.b ? std::exp(-p.b * v) * decay(p.a - p.b, v)
                      : std::exp(-p.a * v) * decay(p.b - p.a, v);
  };
  L.kappa = kappa(h);
  L.Ba = decay(p.a, h);
  // The integrals over [0, h] of the noises' kernels, by Gauss-Legendre on
  // panels short against the fastest exponential (exact to rounding). With
  // v the time from a shock to the end of the step, a shock of W1 moves u'
  // by 0, y' by sigma e^{-a v} and I by sigma B_a(v); one of W2 moves u' by
  // eta e^{-b v}, y' by eta kappa(v) and I by eta K(v), K(v) the integral of
  // kappa; the integrals with K are taken as int kappa(s) F(s) ds, F(s) the
  // integral over [s, h] of the other kernel, and int kappa K = K(h)^2 / 2.
  const double rate = 2.0 * std::fmax(std::fabs(p.a), std::fabs(p.b));
  double Ibb = 0, Iab = 0, Ikb = 0, Iaa = 0, Iak = 0, Ikk = 0, Ik = 0;
  double JbB = 0, JaB = 0, JkB = 0, JbK = 0, JaK = 0;
  // Panels of width 1 / rate from 0, then doubling: the fast exponentials
  // are resolved where they matter and negligible beyond.
  double from = 0.0, width = rate * h > 2.0 ? 1.0 / rate : h;
  while (from < h) {
    const double to = std::fmin(h, from + width), mid = 0.5 * (from + to), half = 0.5 * (to - from);
    for (int g = 0; g < 10; g++) {
      const double v = mid + half * (g < 5 ? -kGaussX[g] : kGaussX[g - 5]);
      const double wt = half * kGaussW[g < 5 ? g : g - 5];
      const double ea = std::exp(-p.a * v), eb = std::exp(-p.b * v), k = kappa(v);
      const double Bv = decay(p.a, v);
      Ibb += wt * eb * eb;
      Iab += wt * ea * eb;
      Ikb += wt * k * eb;
      Iaa += wt * ea * ea;
      Iak += wt * ea * k;
      Ikk += wt * k * k;
      Ik += wt * k;
      JbB += wt * eb * Bv;
      JaB += wt * ea * Bv;
      JkB += wt * k * Bv;
      JbK += wt * k * eb * decay(p.b, h - v);
      JaK += wt * k * ea * decay(p.a, h - v);
    }
    from = to;
    if (from > 0.0) width = from;
  }
  const double ss = p.sigma * p.sigma, se = p.rho * p.sigma * p.eta, ee = p.eta * p.eta;
  L.uu = ee * Ibb;
  L.uy = se * Iab + ee * Ikb;
  L.yy = ss * Iaa + 2.0 * se * Iak + ee * Ikk;
  L.K = Ik;
  L.uI = se * JbB + ee * JbK;
  L.yI = ss * JaB + se * (JaK + JkB) + ee * 0.5 * Ik * Ik;
  return L;
}

// The regression of y on u in the factors' law at t seen from 0 (0 without
// u), which aligns the lattice with the region the factors reach: with
// d(2b, a + b) = (decay(2b, t) - decay(a + b, t)) / (a - b),
//   Cov(u, y) = rho sigma eta decay(a + b, t) + eta^2 d(2b, a + b),
//   Var(u) = eta^2 decay(2b, t).
// Only the lattice's shape depends on it, so its limit at a = b is taken
// below a relative difference of 1e-6.
double law_regression(const Hw2dParams &p, double t) {
  const double vu = p.eta * p.eta * decay(2.0 * p.b, t);
  if (!(vu > 0.0)) return 0.0;
  const double k1 = 2.0 * p.b, k2 = p.a + p.b;
  double d;
  if (std::fabs(k1 - k2) * t > 1e-6)
    d = (decay(k1, t) - decay(k2, t)) / (k2 - k1);
  else if (std::fabs(k1 * t) > 1e-8)
    d = (decay(k1, t) - t * std::exp(-k1 * t)) / k1;
  else
    d = 0.5 * t * t;
  const double beta = (p.rho * p.sigma * p.eta * decay(k2, t) + p.eta * p.eta * d) / vu;
  return std::isfinite(beta) ? beta : 0.0;
}

// The nodes of step k: u = j du and y = i dy + j g, du and dy from the law
// of the step t[k-1]..t[k] (the square roots of three times the variances
// of u and of y less its regression on u over the step), g from the law
// seen from 0 (all 0 at step 0).
struct Spacing {
  double du, dy, g;
  double beta;  // the regression of y on u over the step to t[k]
};
Spacing spacing_of(const Hw2dParams &p, const StepLaw &L, double tk) {
  Spacing s;
  s.du = std::sqrt(3.0 * L.uu);
  s.beta = L.uu > 0.0 ? L.uy / L.uu : 0.0;
  s.dy = std::sqrt(3.0 * std::fmax(std::fmax(L.yy - s.beta * L.uy, kResidualFloor * L.yy), 0.0));
  s.g = s.du * law_regression(p, tk);
  return s;
}
Spacing spacing(const Hw2dParams &p, const double *t, int k) {
  if (k == 0) return {0.0, 0.0, 0.0, 0.0};
  return spacing_of(p, step_law(p, t[k] - t[k - 1]), t[k]);
}

// The branching from step k to step k + 1, in units of the node spacing of
// step k + 1: column j goes around j mu_u; given the column j' it reaches,
// row i goes around i mu_y + j G + j' H (y' regressed on the u' reached,
// whose residual is independent of it); and the discount of node (i, j) of
// step k over the step, exp(-(alpha + i ry + j ru) dt).
struct Step {
  Spacing s0, s1;
  StepLaw law;
  double dt, mu_u, mu_y, G, H, ry, ru;
  double off_u, off_y;  // the moves of the law by the discount, in nodes
};
Step step(const Hw2dParams &p, const double *t, int k) {
  Step s;
  s.dt = t[k + 1] - t[k];
  s.law = step_law(p, s.dt);
  s.s0 = spacing(p, t, k);
  s.s1 = spacing_of(p, s.law, t[k + 1]);
  const StepLaw &L = s.law;
  const Spacing &a = s.s0, &b = s.s1;
  s.mu_u = b.du > 0.0 ? L.eb * a.du / b.du : 0.0;
  // E[y' | u'] = ea y + kappa u + beta (u' - eb u), y = i dy0 + j g0,
  // u = j du0, u' = j' du1; the row of y' is (y' - j' g1) / dy1.
  const double inv = b.dy > 0.0 ? 1.0 / b.dy : 0.0;
  s.mu_y = L.ea * a.dy * inv;
  s.G = (L.ea * a.g + (L.kappa - b.beta * L.eb) * a.du) * inv;
  s.H = (b.beta * b.du - b.g) * inv;
  s.off_u = b.du > 0.0 ? -L.uI / b.du : 0.0;
  s.off_y = (b.beta * L.uI - L.yI) * inv;
  // The model's discount given the factors at the start of the step: the
  // integral of y has the mean y B_a + u K; its variance, like the shift,
  // is fitted.
  s.ry = a.dy * L.Ba / s.dt;
  s.ru = (a.g * L.Ba + a.du * L.K) / s.dt;
  return s;
}

// The central successor of a branch of mean m within the range [lo, hi] of
// the next step, and its weights (down, middle, up).
inline int branch(double m, int lo, int hi, double w[3]) {
  m = std::clamp(m, lo - 1.0, hi + 1.0);
  const int k = std::clamp(static_cast<int>(std::floor(m + 0.5)), lo + 1, hi - 1);
  const double e = std::clamp(m - k, -kMaxOffset, kMaxOffset), e2 = 0.5 * e * e;
  w[0] = 1.0 / 6.0 + e2 - 0.5 * e;
  w[1] = 2.0 / 3.0 - 2.0 * e2;
  w[2] = 1.0 / 6.0 + e2 + 0.5 * e;
  return k;
}

// The nearest index to m (halves up), within +-4e9.
long long round_half_up(double m) {
  return static_cast<long long>(std::floor(std::clamp(m, -4e9, 4e9) + 0.5));
}

// Half-width of a factor's range at a step: kSpread standard deviations, at
// least one node, at most 1e8 (far over any memory budget).
long long half_width(double sd, double d) {
  if (!(d > 0.0)) return 1;
  return std::max(1LL, static_cast<long long>(std::ceil(std::fmin(kSpread * sd / d, 1e8))));
}

bool built(const TreeHW2D *tree) {
  return tree->t != nullptr && tree->jmin_x != nullptr && tree->jmax_x != nullptr &&
         tree->jmin_y != nullptr && tree->jmax_y != nullptr && tree->alpha != nullptr;
}

}  // namespace

int SetTimegridHW2D(TreeHW2D *tree, int N, double T) {
  return rate_grid_uniform(grid_of(tree), N, T);
}

int SetTimegridHW2D_Cap(TreeHW2D *tree, int NtY, double T0, double T, double period) {
  return rate_grid_tenor(grid_of(tree), NtY, T0, T, period);
}

int SetTimegridHW2D_Dates(TreeHW2D *tree, int N, double T, const double *dates, int n) {
  if (N < 1) {
    kova_vect_free(&tree->t);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(T > 0.0) || !std::isfinite(T) || n < 0 || (n > 0 && dates == nullptr)) {
    kova_vect_free(&tree->t);
    return tree_refuse("a grid needs a positive final time");
  }
  const double tol = kDateRounding * std::fmax(1.0, T);
  std::vector<double> knots{0.0};
  std::vector<double> inside;
  for (int i = 0; i < n; i++)
    if (dates[i] > tol && dates[i] < T - tol) inside.push_back(dates[i]);
  std::sort(inside.begin(), inside.end());
  for (double d : inside)
    if (d - knots.back() > tol) knots.push_back(d);
  knots.push_back(T);
  std::vector<long long> steps(knots.size() - 1);
  long long total = 0;
  for (std::size_t s = 0; s + 1 < knots.size(); s++) {
    const double share = std::round(N * (knots[s + 1] - knots[s]) / T);
    steps[s] = std::max(1LL, static_cast<long long>(std::fmin(share, 1e9)));
    total += steps[s];
  }
  if (total > 100000000LL) {
    kova_vect_free(&tree->t);
    return tree_refuse("too many time steps");
  }
  kova_vect_free(&tree->t);
  if (int status = quorvel_check_budget(quorvel_bytes(total + 2, sizeof(double)))) return status;
  tree->t = kova_vect_create(static_cast<int>(total) + 2);
  if (tree->t == nullptr) return MEMORY_ALLOCATION_FAILURE;
  tree->N = static_cast<int>(total);
  tree->T = T;
  double *t = tree->t->array;
  int k = 0;
  t[0] = 0.0;
  for (std::size_t s = 0; s < steps.size(); s++) {
    const double h = (knots[s + 1] - knots[s]) / static_cast<double>(steps[s]);
    for (long long m = 1; m < steps[s]; m++) t[++k] = knots[s] + m * h;
    t[++k] = knots[s + 1];
  }
  // One more step of the last length, for the rate of the last step.
  t[k + 1] = T + (T - t[k - 1]);
  return QUORVEL_OK;
}

double delta_xHW2D(double dt, double k, double s) { return rate_ou_space_step(dt, k, s); }
// The two-factor tree branches each factor with the one-factor weights.
double ProbaUpHW2D(double eta) { return ProbaUp(eta); }
double ProbaMiddleHW2D(double eta) { return ProbaMiddle(eta); }
double ProbaDownHW2D(double eta) { return ProbaDown(eta); }

int BuildProbasMatrixHW2D(TreeHW2D *tree, double eta_y, double eta_x, double rho_xy) {
  if (tree->probas == nullptr) tree->probas = kova_mat_create(3, 3);
  if (tree->probas == nullptr || kova_mat_resize(tree->probas, 3, 3) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  const double px[3] = {ProbaDown(eta_x), ProbaMiddle(eta_x), ProbaUp(eta_x)};
  const double py[3] = {ProbaDown(eta_y), ProbaMiddle(eta_y), ProbaUp(eta_y)};
  const double pd_x = px[0], pm_x = px[1], pu_x = px[2];
  const double pd_y = py[0], pm_y = py[1], pu_y = py[2];
  double eps;
  const double *C;
  static const double kPositive[9] = {5, -4, -1, -4, 8, -4, -1, -4, 5};
  static const double kNegative[9] = {-1, -4, 5, -4, 8, -4, 5, -4, -1};
  if (rho_xy > 0.0) {
    eps = std::min({rho_xy / 36.0, pm_y * pd_x / 4.0, pm_x * pd_y / 4.0, pm_x * pu_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pd_x, pu_x * pd_y});
    C = kPositive;
  } else {
    eps = std::min({rho_xy / -36.0, pm_y * pd_x / 4.0, pm_x * pu_y / 4.0, pm_x * pd_y / 4.0,
                    pm_y * pu_x / 4.0, pu_y * pu_x, pd_y * pd_x});
    C = kNegative;
  }
  double *out = tree->probas->array;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) out[3 * r + c] = px[r] * py[c] + eps * C[3 * r + c];
  return QUORVEL_OK;
}

namespace {

// The index ranges of the tree's levels: rows ly..hy of the second factor,
// columns lu..hu of the first, and the most nodes a level holds.
struct LevelBounds {
  std::vector<int> ly, hy, lu, hu;
  long long nodes = 1;
};

// A range [lo, hi] of successors cut to the window around c, keeping the
// three nodes around the one nearest c.
void cut_range(long long lo, long long hi, double c, long long J, int *out_lo, int *out_hi) {
  const long long m = std::clamp(round_half_up(c), lo + 1, hi - 1);
  *out_lo = static_cast<int>(std::min(std::max(lo, m - J), m - 1));
  *out_hi = static_cast<int>(std::max(std::min(hi, m + J), m + 1));
}

// Bounds first: they depend on the grid only, so the level arrays are
// sized once. Each range follows the branches of the corners of the one
// before (u' is increasing in j, the rate's part linear in i, j and the
// column reached), cut at kSpread standard deviations of the factor's law
// at that date around its mean under the branching (moved each step by
// the discount's covariance with the next factors). QUORVEL_OK or an error
// index after a message.
int level_bounds(const Hw2dParams &p, const double *t, int N, LevelBounds *b) {
  std::vector<int> &ly = b->ly, &hy = b->hy, &lu = b->lu, &hu = b->hu;
  ly.assign(N + 1, 0);
  hy.assign(N + 1, 0);
  lu.assign(N + 1, 0);
  hu.assign(N + 1, 0);
  ly[0] = hy[0] = lu[0] = hu[0] = 0;
  long long nodes = 1;
  double Cuu = 0.0, Cuy = 0.0, Cyy = 0.0;  // the covariance of (u, y) seen from 0
  double Mu = 0.0, My = 0.0;               // and their means under the branching
  for (int i = 0; i < N; i++) {
    const Step s = step(p, t, i);
    if (!std::isfinite(s.mu_u) || !std::isfinite(s.mu_y) || !std::isfinite(s.G) ||
        !std::isfinite(s.H) || !std::isfinite(s.s1.du) || !std::isfinite(s.s1.dy) ||
        !std::isfinite(s.s1.g) || !std::isfinite(s.ry) || !std::isfinite(s.ru) ||
        !std::isfinite(s.off_u) || !std::isfinite(s.off_y))
      return tree_refuse("the space steps are not finite");
    const StepLaw &L = s.law;
    const double uu = L.eb * L.eb * Cuu + L.uu;
    const double uy = L.eb * (L.kappa * Cuu + L.ea * Cuy) + L.uy;
    Cyy = L.kappa * L.kappa * Cuu + 2.0 * L.kappa * L.ea * Cuy + L.ea * L.ea * Cyy + L.yy;
    Cuu = uu;
    Cuy = uy;
    My = L.ea * My + L.kappa * Mu - L.yI;
    Mu = L.eb * Mu - L.uI;
    // The row of a node is (y - (g1 / du1) u) / dy1, its column u / du1.
    const double beta1 = s.s1.du > 0.0 ? s.s1.g / s.s1.du : 0.0;
    const double sd_y = std::sqrt(std::fmax(Cyy - 2.0 * beta1 * Cuy + beta1 * beta1 * Cuu, 0.0));
    const double centre_u = s.s1.du > 0.0 ? Mu / s.s1.du : 0.0;
    const double centre_y = s.s1.dy > 0.0 ? (My - beta1 * Mu) / s.s1.dy : 0.0;
    if (!std::isfinite(Cuu) || !std::isfinite(sd_y) || !std::isfinite(centre_u) ||
        !std::isfinite(centre_y))
      return tree_refuse("the law of the factors is not finite");
    const long long Ju = half_width(std::sqrt(Cuu), s.s1.du), Jy = half_width(sd_y, s.s1.dy);
    const long long u_lo = round_half_up(lu[i] * s.mu_u + s.off_u) - 1;
    const long long u_hi = round_half_up(hu[i] * s.mu_u + s.off_u) + 1;
    cut_range(u_lo, u_hi, centre_u, Ju, &lu[i + 1], &hu[i + 1]);
    double y_min = HUGE_VAL, y_max = -HUGE_VAL;
    for (int iy : {ly[i], hy[i]})
      for (int iu : {lu[i], hu[i]})
        for (int ju : {lu[i + 1], hu[i + 1]}) {
          const double m = iy * s.mu_y + iu * s.G + ju * s.H + s.off_y;
          y_min = std::fmin(y_min, m);
          y_max = std::fmax(y_max, m);
        }
    cut_range(round_half_up(y_min) - 1, round_half_up(y_max) + 1, centre_y, Jy, &ly[i + 1],
              &hy[i + 1]);
    nodes = std::max(
        nodes, static_cast<long long>(hy[i + 1] - ly[i + 1] + 1) * (hu[i + 1] - lu[i + 1] + 1));
  }
  b->nodes = nodes;
  return QUORVEL_OK;
}

// The tree's level ranges, branching matrix and shift vector, replacing
// those it held. QUORVEL_OK or MEMORY_ALLOCATION_FAILURE (the tree's
// records then released, its grid kept).
int store_bounds(TreeHW2D *tree, const LevelBounds &b, int N) {
  kova_vect_int_free(&tree->jmin_y);
  kova_vect_int_free(&tree->jmax_y);
  kova_vect_int_free(&tree->jmin_x);
  kova_vect_int_free(&tree->jmax_x);
  kova_mat_free(&tree->probas);
  kova_vect_free(&tree->alpha);
  tree->jmin_x = kova_vect_int_create_from_ptr(N + 1, b.ly.data());
  tree->jmax_x = kova_vect_int_create_from_ptr(N + 1, b.hy.data());
  tree->jmin_y = kova_vect_int_create_from_ptr(N + 1, b.lu.data());
  tree->jmax_y = kova_vect_int_create_from_ptr(N + 1, b.hu.data());
  tree->probas = kova_mat_create_from_zero(3, 3);
  tree->alpha = kova_vect_create(N + 1);
  if (tree->jmin_y == nullptr || tree->jmax_y == nullptr || tree->jmin_x == nullptr ||
      tree->jmax_x == nullptr || tree->probas == nullptr || tree->alpha == nullptr) {
    KovaVect *grid = tree->t;
    tree->t = nullptr;
    DeleteTreeHW2D(tree);
    tree->t = grid;
    return MEMORY_ALLOCATION_FAILURE;
  }
  return QUORVEL_OK;
}

// One step forward of the Arrow-Debreu prices, Q at level i into Qn at
// level i + 1 (both row-major over their level's ranges).
void arrow_debreu_step(const Step &s, const LevelBounds &b, int i, double alpha_i,
                       const std::vector<double> &Q, std::vector<double> &Qn) {
  const std::vector<int> &ly = b.ly, &hy = b.hy, &lu = b.lu, &hu = b.hu;
  const int nu0 = hu[i] - lu[i] + 1;
  const int ny1 = hy[i + 1] - ly[i + 1] + 1, nu1 = hu[i + 1] - lu[i + 1] + 1;
  std::fill(Qn.begin(), Qn.begin() + static_cast<long long>(ny1) * nu1, 0.0);
  const double du_step = std::exp(-s.ru * s.dt);
  double wy[3], wu[3];
  for (int jy = ly[i]; jy <= hy[i]; jy++) {
    const double *qrow = &Q[static_cast<long long>(jy - ly[i]) * nu0];
    double disc = std::exp(-(alpha_i + jy * s.ry + lu[i] * s.ru) * s.dt);
    for (int ju = lu[i]; ju <= hu[i]; ju++, disc *= du_step) {
      const double q = qrow[ju - lu[i]];
      if (q == 0.0) continue;
      const int ku = branch(ju * s.mu_u + s.off_u, lu[i + 1], hu[i + 1], wu);
      const double qd = q * disc;
      const double m0 = jy * s.mu_y + ju * s.G + s.off_y;
      for (int c = 0; c < 3; c++) {
        const int kc = ku - 1 + c;
        const int ky = branch(m0 + kc * s.H, ly[i + 1], hy[i + 1], wy);
        const double qc = qd * wu[c];
        double *dst = &Qn[static_cast<long long>(ky - 1 - ly[i + 1]) * nu1 + (kc - lu[i + 1])];
        dst[0] += qc * wy[0];
        dst[nu1] += qc * wy[1];
        dst[2 * nu1] += qc * wy[2];
      }
    }
  }
}

// The discounted value, over the step n, of the Arrow-Debreu prices Qn at
// level i + 1 without the shift: the bond the shift alpha[i + 1] fits.
double level_bond(const Step &n, const LevelBounds &b, int i, const std::vector<double> &Qn) {
  const int nu1 = b.hu[i + 1] - b.lu[i + 1] + 1;
  const double eu = std::exp(-n.ru * n.dt);
  double S = 0.0;
  for (int ky = b.ly[i + 1]; ky <= b.hy[i + 1]; ky++) {
    const double *qrow = &Qn[static_cast<long long>(ky - b.ly[i + 1]) * nu1];
    double row = 0.0, f = std::exp(-(ky * n.ry + b.lu[i + 1] * n.ru) * n.dt);
    for (int iu = 0; iu < nu1; iu++, f *= eu) row += qrow[iu] * f;
    S += row;
  }
  return S;
}

}  // namespace

int SetTreeHW2D(TreeHW2D *tree, const double *params, const ZCMarketData *zc) {
  int status = rate_grid_check(tree->t, tree->N);
  if (status != QUORVEL_OK) return status;
  Hw2dParams p;
  status = read_params(params, &p);
  if (status != QUORVEL_OK) return status;
  const int N = tree->N;
  const double *t = tree->t->array;
  std::vector<double> P(N + 2);
  for (int k = 1; k <= N + 1; k++) {
    P[k] = BondPrice(zc, t[k]);
    if (!(P[k] > 0.0) || !std::isfinite(P[k]))
      return tree_refuse("the zero-coupon curve is not positive on the grid");
  }

  LevelBounds b;
  status = level_bounds(p, t, N, &b);
  if (status != QUORVEL_OK) return status;
  const long long nodes = b.nodes;
  status = quorvel_check_budget(quorvel_size_sum(quorvel_bytes(2 * nodes, sizeof(double)),
                                                 quorvel_bytes(4LL * (N + 1), sizeof(int))));
  if (status != QUORVEL_OK) return status;
  status = store_bounds(tree, b, N);
  if (status != QUORVEL_OK) return status;
  double *alpha = tree->alpha->array;
  alpha[0] = -std::log(P[1]) / (t[1] - t[0]);

  // Arrow-Debreu prices of the current and the next step, row-major.
  std::vector<double> Q(nodes), Qn(nodes);
  Q[0] = 1.0;
  for (int i = 0; i < N; i++) {
    arrow_debreu_step(step(p, t, i), b, i, alpha[i], Q, Qn);
    // alpha[i + 1] fits the bond maturing at t[i + 2].
    const Step n = step(p, t, i + 1);
    alpha[i + 1] = std::log(level_bond(n, b, i, Qn) / P[i + 2]) / n.dt;
    Q.swap(Qn);
  }
  for (int i = 0; i <= N; i++)
    if (!std::isfinite(alpha[i])) return tree_refuse("the fitted shift is not finite");
  return QUORVEL_OK;
}

int BackwardIterationHW2D(const TreeHW2D *tree, const double *params, const ZCMarketData *,
                          KovaMat *work, KovaMat *values, int n, int m) {
  if (n <= m) return QUORVEL_OK;
  if (!built(tree)) return tree_refuse("the tree is not built");
  if (m < 0 || n > tree->N) return tree_refuse("steps out of the tree");
  Hw2dParams p;
  int status = read_params(params, &p);
  if (status != QUORVEL_OK) return status;
  const int *ly = tree->jmin_x->array, *hy = tree->jmax_x->array;
  const int *lu = tree->jmin_y->array, *hu = tree->jmax_y->array;
  if (values->m != hy[n] - ly[n] + 1 || values->n != hu[n] - lu[n] + 1)
    return tree_refuse("the value array does not match its step");
  const double *t = tree->t->array, *alpha = tree->alpha->array;
  KovaMat *src = values, *dst = work;
  double wy[3], wu[3];
  for (int i = n; i > m; i--) {
    const Step s = step(p, t, i - 1);
    const int ny0 = hy[i - 1] - ly[i - 1] + 1, nu0 = hu[i - 1] - lu[i - 1] + 1;
    const int nu1 = hu[i] - lu[i] + 1;
    if (kova_mat_resize(dst, ny0, nu0) != 0) return MEMORY_ALLOCATION_FAILURE;
    const double du_step = std::exp(-s.ru * s.dt);
    const double *V = src->array;
    double *W = dst->array;
    for (int jy = ly[i - 1]; jy <= hy[i - 1]; jy++) {
      double disc = std::exp(-(alpha[i - 1] + jy * s.ry + lu[i - 1] * s.ru) * s.dt);
      double *w = &W[static_cast<long long>(jy - ly[i - 1]) * nu0];
      for (int ju = lu[i - 1]; ju <= hu[i - 1]; ju++, disc *= du_step) {
        const int ku = branch(ju * s.mu_u + s.off_u, lu[i], hu[i], wu);
        const double m0 = jy * s.mu_y + ju * s.G + s.off_y;
        double sum = 0.0;
        for (int c = 0; c < 3; c++) {
          const int kc = ku - 1 + c;
          const int ky = branch(m0 + kc * s.H, ly[i], hy[i], wy);
          const double *v = &V[static_cast<long long>(ky - 1 - ly[i]) * nu1 + (kc - lu[i])];
          sum += wu[c] * (wy[0] * v[0] + wy[1] * v[nu1] + wy[2] * v[2 * nu1]);
        }
        w[ju - lu[i - 1]] = sum * disc;
      }
    }
    std::swap(src, dst);
  }
  if (src != values)
    kova_mat_clone(values, src);
  else
    kova_mat_clone(work, src);
  return QUORVEL_OK;
}

int NodesOfStepHW2D(const TreeHW2D *tree, const double *params, int k, NodesHW2D *nodes) {
  if (!built(tree)) return tree_refuse("the tree is not built");
  if (k < 0 || k > tree->N) return tree_refuse("step out of the tree");
  Hw2dParams p;
  if (int status = read_params(params, &p)) return status;
  const Spacing s = spacing(p, tree->t->array, k);
  nodes->imin = tree->jmin_x->array[k];
  nodes->imax = tree->jmax_x->array[k];
  nodes->jmin = tree->jmin_y->array[k];
  nodes->jmax = tree->jmax_y->array[k];
  nodes->alpha = tree->alpha->array[k];
  nodes->dy = s.dy;
  nodes->du = s.du;
  nodes->g = s.g;
  return QUORVEL_OK;
}

long long MaxNodesHW2D(const TreeHW2D *tree) {
  if (!built(tree)) return 0;
  long long most = 0;
  for (int k = 0; k <= tree->N; k++)
    most =
        std::max(most, static_cast<long long>(tree->jmax_x->array[k] - tree->jmin_x->array[k] + 1) *
                           (tree->jmax_y->array[k] - tree->jmin_y->array[k] + 1));
  return most;
}

int indiceTimeHW2D(const TreeHW2D *tree, double s) {
  return rate_index_time_down(tree->t, tree->N, s);
}

int DeleteTimegridHW2D(TreeHW2D *tree) {
  kova_vect_free(&tree->t);
  return 1;
}

int DeleteTreeHW2D(TreeHW2D *tree) {
  kova_vect_int_free(&tree->jmin_y);
  kova_vect_int_free(&tree->jmax_y);
  kova_vect_int_free(&tree->jmin_x);
  kova_vect_int_free(&tree->jmax_x);
  kova_vect_free(&tree->alpha);
  kova_mat_free(&tree->probas);
  kova_vect_free(&tree->t);
  return 1;
}
