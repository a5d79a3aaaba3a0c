// "FD_Adaptive": space-time finite elements for the backward pricing
// equation in the spot. On each slab (t_(n-1), t_n] of the time to maturity
// the value is w(x, s) = U(x) + s V(x), s in [0, 1], with U and V
// continuous piecewise linear on the level's own mesh of [S0/10, 5 S0].
// After a coarse solve and a first solve on twice finer meshes, each pass
// measures the change of the price near the spot since the previous pass,
// solves the dual problem of that change backward, computes residual-based
// indicators per element and per slab, and refines or coarsens the meshes
// and the time grid. The surface is read at the time elapsed since the
// pricing date, T - t, as the other methods read it.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"

namespace {

// Most refinement passes.
constexpr int kMaxPasses = 10;

enum Param { FIRST_SPACE_STEP_NUMBER = 0, FIRST_TIME_STEP_NUMBER, MAX_ADAPT, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("First Space StepNumber", QUORVEL_ATLEASTTWOTYPE, 32),
                  quorvel_int_var("First Time StepNumber", QUORVEL_ATLEASTTWOTYPE, 32),
                  quorvel_int_var("MAX_ADAPT", QUORVEL_INTEGERTYPE, 5)});
static_assert(kParams.n == NPAR);
constexpr auto kFirstSpaceStepNumber =
    quorvel_param<int>(kParams, FIRST_SPACE_STEP_NUMBER, "First Space StepNumber");
constexpr auto kFirstTimeStepNumber =
    quorvel_param<int>(kParams, FIRST_TIME_STEP_NUMBER, "First Time StepNumber");
constexpr auto kMaxAdapt = quorvel_param<int>(kParams, MAX_ADAPT, "MAX_ADAPT");

enum Result { RES_ERROR_INDICATOR = 2, RES_ADAPTIVE_N };
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Indicator")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultErrorIndicator =
    quorvel_param<double>(kResults, RES_ERROR_INDICATOR, "Error Indicator");
static_assert(kResults.n == RES_ADAPTIVE_N);

using Vec = std::vector<double>;

constexpr double kGaussOffset = 0.28867513459481287;  // (1/2) / sqrt(3)
constexpr double kGauss1 = 0.211324865, kGauss2 = 0.788675135;
constexpr double kOmega = 1.5, kTolerance = 0.000000001;
constexpr int kMaxSweeps = 5000;
constexpr int kNormCells = 10000;

// Linear interpolation of f given on the mesh x at z, between the first
// node at or beyond z and its left neighbour (z inside (x_0, x_N]).
double interp(const Vec &x, const Vec &f, double z) {
  size_t j = 1;
  while (j + 1 < x.size() && x[j] < z) j++;
  return f[j] - (f[j] - f[j - 1]) * (x[j] - z) / (x[j] - x[j - 1]);
}

// f on mesh from, interpolated at the interior nodes of mesh to; the end
// values given.
Vec project(const Vec &from, const Vec &f, const Vec &to, double left, double right) {
  Vec g(to.size());
  for (size_t i = 1; i + 1 < to.size(); i++) g[i] = interp(from, f, to[i]);
  g.front() = left;
  g.back() = right;
  return g;
}

// The coefficients of the model on the surface at time ts.
struct Coef {
  int type;
  double ts, r, q;
  double sigma(double x) const { return quorvel_local_vol(type, ts, x); }
  // Convection coefficient c(x) = sigma^2 x + sigma sigma_x x^2 - (r - q) x.
  double c(double x) const {
    const double s = sigma(x);
    return s * s * x + s * quorvel_local_vol_x(type, ts, x) * x * x - (r - q) * x;
  }
  // Reaction of the dual problem.
  double R(double x) const {
    const double s = sigma(x), sx = quorvel_local_vol_x(type, ts, x);
    const double sxx = quorvel_local_vol_xx(type, ts, x);
    return 2 * r - q - s * s - x * x * (s * sxx + sx * sx) - 4 * x * s * sx;
  }
  double conv(double g1, double g2, double w1, double w2) const { return w1 * c(g1) + w2 * c(g2); }
  double source1(double g1, double g2, double w1, double w2) const {
    return w1 * R(g1) + w2 * R(g2);
  }
};

// Tridiagonal rows of the interior nodes: m multiplies node i - 1, d node
// i, p node i + 1.
struct Tri {
  Vec m, d, p;
  explicit Tri(size_t n) : m(n), d(n), p(n) {}
  double row(size_t i, const Vec &f) const {
    return m[i] * f[i - 1] + d[i] * f[i] + p[i] * f[i + 1];
  }
};

// Mass matrix B and stiffness-convection matrix S on mesh x; with the
// reaction, B_R too.
void assemble(const Vec &x, const Coef &k, Tri *B, Tri *S, Tri *BR) {
  const size_t N = x.size() - 1;
  for (size_t i = 1; i < N; i++) {
    const double hL = x[i] - x[i - 1], hR = x[i + 1] - x[i];
    const double mL = 0.5 * (x[i - 1] + x[i]), mR = 0.5 * (x[i] + x[i + 1]);
    const double l1 = mL - kGaussOffset * hL, l2 = mL + kGaussOffset * hL;
    const double r1 = mR - kGaussOffset * hR, r2 = mR + kGaussOffset * hR;
    const double sl1 = k.sigma(l1), sl2 = k.sigma(l2), sr1 = k.sigma(r1), sr2 = k.sigma(r2);
    const double AL = (sl1 * sl1 * l1 * l1 + sl2 * sl2 * l2 * l2) / (2 * hL);
    const double AR = (sr1 * sr1 * r1 * r1 + sr2 * sr2 * r2 * r2) / (2 * hR);
    // Hat function of node i at the Gauss points of each element.
    const double pl1 = (l1 - x[i - 1]) / hL, pl2 = (l2 - x[i - 1]) / hL;
    const double pr1 = (x[i + 1] - r1) / hR, pr2 = (x[i + 1] - r2) / hR;
    const double CL = k.conv(l1, l2, pl1, pl2), CR = k.conv(r1, r2, pr1, pr2);
    S->m[i] = -(AL + CL) / 2;
    S->d[i] = (AL + AR) / 2 + (CL - CR) / 2;
    S->p[i] = (CR - AR) / 2;
    B->m[i] = hL / 6;
    B->d[i] = (hL + hR) / 3;
    B->p[i] = hR / 6;
    if (BR != nullptr) {
      BR->m[i] = 0.5 * k.source1(l1, l2, hL * pl1 * (1 - pl1), hL * pl2 * (1 - pl2));
      BR->d[i] = 0.5 * k.source1(l1, l2, hL * pl1 * pl1, hL * pl2 * pl2) +
                 0.5 * k.source1(r1, r2, hR * pr1 * pr1, hR * pr2 * pr2);
      BR->p[i] = 0.5 * k.source1(r1, r2, hR * pr1 * (1 - pr1), hR * pr2 * (1 - pr2));
    }
  }
}

// a B + b S, row by row.
Tri combine(double a, const Tri &B, double b, const Tri &S) {
  Tri T(B.d.size());
  for (size_t i = 0; i < B.d.size(); i++) {
    T.m[i] = a * B.m[i] + b * S.m[i];
    T.d[i] = a * B.d[i] + b * S.d[i];
    T.p[i] = a * B.p[i] + b * S.p[i];
  }
  return T;
}

// Over-relaxation on the coupled system
//   A11 U + A12 V = rhs1,  A21 U + A22 V = 0
// on the interior nodes, U and V holding their end values. Returns false
// when the sweeps stopped at the limit before the tolerance.
bool sor(const Tri &A11, const Tri &A12, const Tri &A21, const Tri &A22, const Vec &rhs1, Vec *U,
         Vec *V) {
  const size_t N = U->size() - 1;
  Vec &u = *U, &v = *V;
  for (int sweep = 0; sweep < kMaxSweeps; sweep++) {
    double s1 = 0, s2 = 0;
    for (size_t i = 1; i < N; i++) {
      const double rest = rhs1[i] - A11.m[i] * u[i - 1] - A11.p[i] * u[i + 1] - A12.row(i, v);
      const double y = u[i] + kOmega * (rest / A11.d[i] - u[i]);
      s1 += std::fabs(y);
      s2 += static_cast<double>(i + 1) * std::fabs(y - u[i]);
      u[i] = y;
    }
    for (size_t i = 1; i < N; i++) {
      const double rest = -A21.row(i, u) - A22.m[i] * v[i - 1] - A22.p[i] * v[i + 1];
      const double y = v[i] + kOmega * (rest / A22.d[i] - v[i]);
      s1 += std::fabs(y);
      s2 += static_cast<double>(N + 1 + i + 1) * std::fabs(y - v[i]);
      v[i] = y;
    }
    if (s2 / std::fmax(1.0, s1) <= kTolerance) return true;
  }
  return false;
}

// The same coupled system solved directly: with w_i = (u_i, v_i) it is
// block tridiagonal in 2 x 2 blocks, eliminated forward and substituted
// back (the end values of U and V moved to the right-hand side). Used where
// the over-relaxation does not converge (long maturities, where the
// coupling of the two stages outweighs the diagonal). Returns false on a
// singular pivot block.
bool direct_solve(const Tri &A11, const Tri &A12, const Tri &A21, const Tri &A22, const Vec &rhs1,
                  Vec *U, Vec *V) {
  const size_t N = U->size() - 1;
  if (N < 2) return true;
  Vec &u = *U, &v = *V;
  // Per interior row: the 2 x 2 factor C' (row major) and the right-hand
  // side r' of the forward elimination.
  std::vector<std::array<double, 4>> C(N);
  std::vector<std::array<double, 2>> R(N);
  for (size_t i = 1; i < N; i++) {
    double d[4] = {A11.d[i], A12.d[i], A21.d[i], A22.d[i]};
    double r[2] = {rhs1[i], 0.0};
    const double l[4] = {A11.m[i], A12.m[i], A21.m[i], A22.m[i]};
    if (i == 1) {
      r[0] -= l[0] * u[0] + l[1] * v[0];
      r[1] -= l[2] * u[0] + l[3] * v[0];
    } else {
      const auto &c = C[i - 1];
      const auto &rp = R[i - 1];
      d[0] -= l[0] * c[0] + l[1] * c[2];
      d[1] -= l[0] * c[1] + l[1] * c[3];
      d[2] -= l[2] * c[0] + l[3] * c[2];
      d[3] -= l[2] * c[1] + l[3] * c[3];
      r[0] -= l[0] * rp[0] + l[1] * rp[1];
      r[1] -= l[2] * rp[0] + l[3] * rp[1];
    }
    double up[4] = {A11.p[i], A12.p[i], A21.p[i], A22.p[i]};
    if (i == N - 1) {
      r[0] -= up[0] * u[N] + up[1] * v[N];
      r[1] -= up[2] * u[N] + up[3] * v[N];
      up[0] = up[1] = up[2] = up[3] = 0.0;
    }
    const double det = d[0] * d[3] - d[1] * d[2];
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    const double inv[4] = {d[3] / det, -d[1] / det, -d[2] / det, d[0] / det};
    C[i] = {inv[0] * up[0] + inv[1] * up[2], inv[0] * up[1] + inv[1] * up[3],
            inv[2] * up[0] + inv[3] * up[2], inv[2] * up[1] + inv[3] * up[3]};
    R[i] = {inv[0] * r[0] + inv[1] * r[1], inv[2] * r[0] + inv[3] * r[1]};
  }
  u[N - 1] = R[N - 1][0];
  v[N - 1] = R[N - 1][1];
  for (size_t i = N - 2; i >= 1; i--) {
    const auto &c = C[i];
    u[i] = R[i][0] - (c[0] * u[i + 1] + c[1] * v[i + 1]);
    v[i] = R[i][1] - (c[2] * u[i + 1] + c[3] * v[i + 1]);
  }
  for (size_t i = 1; i < N; i++)
    if (!std::isfinite(u[i]) || !std::isfinite(v[i])) return false;
  return true;
}

// The over-relaxation, and the direct solve where it stops at its sweep
// limit. Returns false only when both fail.
bool solve_coupled(const Tri &A11, const Tri &A12, const Tri &A21, const Tri &A22, const Vec &rhs1,
                   Vec *U, Vec *V) {
  const Vec u0 = *U, v0 = *V;
  if (sor(A11, A12, A21, A22, rhs1, U, V)) return true;
  *U = u0;
  *V = v0;
  return direct_solve(A11, A12, A21, A22, rhs1, U, V);
}

// Slope jump of f at node m, and its weight 4 / (x_(m+1) - x_(m-1))^2.
double jump(const Vec &x, const Vec &f, size_t m) {
  return (f[m + 1] - f[m]) / (x[m + 1] - x[m]) - (f[m] - f[m - 1]) / (x[m] - x[m - 1]);
}
double jump_weight(const Vec &x, size_t m) {
  const double w = x[m + 1] - x[m - 1];
  return 4.0 / (w * w);
}

// The dual weight of element i of mesh x (N intervals) for the nodal
// function z: both end nodes' slope jumps for an interior element, the one
// inner node's for the first and last.
double dual_weight(const Vec &x, const Vec &z, size_t i, double h, double dt, bool interior_only) {
  const size_t N = x.size() - 1;
  if (i > 0 && i + 1 < N) {
    const double a = jump(x, z, i), b = jump(x, z, i + 1);
    return (h * dt / 2) * (a * a * jump_weight(x, i) + b * b * jump_weight(x, i + 1));
  }
  if (interior_only) return 0.0;
  const size_t m = i == 0 ? 1 : N - 1;
  const double a = jump(x, z, m);
  return h * dt * a * a * jump_weight(x, m);
}

// The whole computation; one instance per call.
class Adaptive {
 public:
  Adaptive(const Dup1dInputs &in) : in_(in) {}
  int run(int N0, int M0, int passes, double *price, double *delta, double *error);

 private:
  const Dup1dInputs in_;
  double xmin_ = 0, xmax_ = 0, a_ind_ = 0, b_ind_ = 0;
  int M_ = 0;
  Vec times_;
  std::vector<int> times_hier_;
  std::vector<Vec> x_;
  std::vector<std::vector<int>> x_hier_;
  std::vector<Vec> P_, P0_, P1_, Proj_;
  std::vector<Vec> D_, D0_, D1_, DProj_, DProj1_, DProj2_;
  Vec x_coarse_, price_coarse_;
  bool stalled_ = false;

  double payoff(double s) const {
    return in_.call ? std::fmax(s - in_.K, 0.0) : std::fmax(in_.K - s, 0.0);
  }
  Coef coef(double t) const { return Coef{in_.type, in_.T - t, in_.r, in_.q}; }
  void solve_primal();
  bool estimate_and_adapt(double *error);
  double change_norm(Vec *e);
  void solve_dual(const Vec &e, double E);
  void level_indicators(int n, std::vector<Vec> &space_error, Vec &times_error,
                        double *space_total);
  void adapt(const std::vector<Vec> &space_error, const Vec &times_error);
};

// The primal solve over all levels on the current meshes and times.
void Adaptive::solve_primal() {
  const double r = in_.r, q = in_.q, K = in_.K;
  P_.assign(M_ + 1, Vec());
  P0_.assign(M_ + 1, Vec());
  P1_.assign(M_ + 1, Vec());
  Proj_.assign(M_ + 1, Vec());
  P0_[0].resize(x_[0].size());
  for (size_t i = 0; i < x_[0].size(); i++) P0_[0][i] = payoff(x_[0][i]);
  P1_[0].assign(x_[0].size(), 0.0);
  P_[0] = P0_[0];
  for (int n = 1; n <= M_; n++) {
    const Vec &x = x_[n];
    const size_t N = x.size() - 1;
    const double t0 = times_[n - 1], t1 = times_[n], dt = t1 - t0;
    const Vec pu = project(x_[n - 1], P0_[n - 1], x, P0_[n - 1].front(), P0_[n - 1].back());
    const Vec pv = project(x_[n - 1], P1_[n - 1], x, P1_[n - 1].front(), P1_[n - 1].back());
    Vec W(N + 1);
    for (size_t i = 0; i <= N; i++) W[i] = pu[i] + pv[i];
    Proj_[n] = W;
    Vec U = W, V(N + 1, 0.0);
    if (in_.call) {
      U[0] = V[0] = 0.0;
      U[N] = x[N] * std::exp(-q * t0) - K * std::exp(-r * t0);
      V[N] = x[N] * std::exp(-q * t1) - K * std::exp(-r * t1) - U[N];
    } else {
      U[N] = V[N] = 0.0;
      U[0] = K * std::exp(-r * t0) - x[0] * std::exp(-q * t0);
      V[0] = K * std::exp(-r * t1) - x[0] * std::exp(-q * t1) - U[0];
    }
    Tri B(N + 1), S(N + 1);
    assemble(x, coef(t1), &B, &S, nullptr);
    Vec rhs(N + 1);
    for (size_t i = 1; i < N; i++) rhs[i] = B.row(i, W);
    if (!solve_coupled(combine(1 + r * dt, B, dt, S), combine(1 + r * dt / 2, B, dt / 2, S),
                       combine(r * dt / 2, B, dt / 2, S), combine(0.5 + r * dt / 3, B, dt / 3, S),
                       rhs, &U, &V))
      stalled_ = true;
    P_[n].resize(N + 1);
    for (size_t i = 0; i <= N; i++) P_[n][i] = U[i] + V[i];
    P0_[n] = U;
    P1_[n] = V;
  }
}

// The change of the final price since the previous pass, projected on the
// current final mesh into *e (the previous mesh and price then replaced by
// the current ones), and its norm on the window of interest.
double Adaptive::change_norm(Vec *e) {
  const Vec &xf = x_[M_], &pf = P_[M_];
  // Change since the previous pass, on the previous final mesh, then on
  // the current one.
  Vec change(x_coarse_.size(), 0.0);
  if (x_coarse_.size() > 2)
    for (size_t j = 1; j + 1 < x_coarse_.size(); j++)
      change[j] = interp(xf, pf, x_coarse_[j]) - price_coarse_[j];
  *e = project(x_coarse_, change, xf, 0.0, 0.0);
  x_coarse_ = xf;
  price_coarse_ = pf;
  // Its norm on the window of interest.
  double E2 = 0;
  const double w = (xmax_ - xmin_) / kNormCells;
  for (int c = 0; c < kNormCells; c++) {
    const double mid = xmin_ + (c + 0.5) * w;
    for (double g : {mid - kGaussOffset * w, mid + kGaussOffset * w}) {
      if (!(g >= a_ind_ && g <= b_ind_)) continue;
      const double eg = interp(xf, *e, g);
      E2 += eg * eg * w / 2;
    }
  }
  return std::sqrt(E2);
}

// Dual solve, backward from the final mesh, from the change e of norm E
// on the window.
void Adaptive::solve_dual(const Vec &e, double E) {
  const Vec &xf = x_[M_];
  const size_t Nf = xf.size() - 1;
  D_.assign(M_ + 2, Vec());
  D0_.assign(M_ + 2, Vec());
  D1_.assign(M_ + 2, Vec());
  DProj_.assign(M_ + 2, Vec());
  DProj1_.assign(M_ + 2, Vec());
  DProj2_.assign(M_ + 2, Vec());
  Vec xd = xf;
  D0_[M_ + 1].assign(Nf + 1, 0.0);
  for (size_t j = 0; j <= Nf; j++)
    D0_[M_ + 1][j] = (xf[j] >= a_ind_ && xf[j] <= b_ind_) ? e[j] / E : 0.0;
  D1_[M_ + 1].assign(Nf + 1, 0.0);
  for (int n = M_; n >= 1; n--) {
    const Vec &x = x_[n];
    const Vec &xl = n == M_ ? xd : x_[n + 1];
    const size_t N = x.size() - 1;
    const double dt = times_[n] - times_[n - 1];
    DProj_[n] = project(xl, D0_[n + 1], x, 0.0, 0.0);
    DProj1_[n] = project(xl, D1_[n + 1], x, 0.0, 0.0);
    Tri B(N + 1), S(N + 1), BR(N + 1);
    assemble(x, coef(times_[n]), &B, &S, &BR);
    Tri Q = combine(1.0, S, 1.0, BR);
    Vec rhs(N + 1);
    for (size_t i = 1; i < N; i++) rhs[i] = B.row(i, DProj_[n]);
    Vec U = DProj_[n], V(N + 1, 0.0);
    if (!solve_coupled(combine(1.0, B, dt, Q), combine(1.0, B, dt / 2, Q),
                       combine(0.0, B, dt / 2, Q), combine(0.5, B, dt / 3, Q), rhs, &U, &V))
      stalled_ = true;
    D_[n].resize(N + 1);
    for (size_t i = 0; i <= N; i++) D_[n][i] = U[i] + V[i];
    D0_[n] = U;
    D1_[n] = V;
  }
  x_[0] = x_[1];
  x_hier_[0] = x_hier_[1];
  D_[0] = D_[1];
  for (int n = 2; n <= M_; n++) DProj2_[n] = project(x_[n - 1], D1_[n - 1], x_[n], 0.0, 0.0);
}

// The indicators of level n: per element of its mesh into space_error[n]
// (each also added to *space_total), the level's time indicator into
// times_error[n].
void Adaptive::level_indicators(int n, std::vector<Vec> &space_error, Vec &times_error,
                                double *space_total) {
  const double r = in_.r, q = in_.q;
  const double gp[2] = {kGauss1, kGauss2};
  const Vec &x = x_[n], &U = P0_[n], &V = P1_[n], &Pi = Proj_[n];
  const size_t N = x.size() - 1;
  const double dt = times_[n] - times_[n - 1];
  space_error[n].assign(N + 1, 0.0);
  // Time-jump data of the dual for this level.
  Vec X;
  double dtp, gamma;
  if (n == M_) {
    X = DProj2_[M_];
    dtp = times_[M_ - 1] - times_[M_ - 2];
    gamma = 2.0 / (times_[M_] + times_[M_ - 2]);
  } else {
    X = DProj1_[n];
    dtp = times_[n + 1] - times_[n];
    gamma = 2.0 / (times_[n - 1] + times_[n + 1]);
  }
  if (X.size() != N + 1) X.assign(N + 1, 0.0);
  Vec d(N + 1);
  for (size_t m = 0; m <= N; m++) d[m] = (D1_[n][m] - DProj1_[n][m]) / dt;
  for (size_t i = 0; i < N; i++) {
    const double h = x[i + 1] - x[i];
    double sumR = 0;
    for (double ga : gp)
      for (double sb : gp) {
        const double xx = x[i] + ga * h;
        const double ux = (U[i + 1] - U[i]) / h + sb * (V[i + 1] - V[i]) / h;
        const double uu = U[i] + ga * (U[i + 1] - U[i]), vv = V[i] + ga * (V[i + 1] - V[i]);
        const double R = vv / dt - (r - q) * xx * ux + r * (uu + sb * vv);
        sumR += R * R;
      }
    const double rho = std::sqrt(h * dt / 4 * sumR);
    const double a = U[i] - Pi[i], b = U[i + 1] - Pi[i + 1];
    const double kappa = std::sqrt(std::fmax(h / 3 * (a * a + a * b + b * b), 0.0) / dt);
    const double omega = dual_weight(x, D_[n], i, h, dt, false);
    const double b0 = std::sqrt(dual_weight(x, D0_[n], i, h, dt, false));
    const double b1 = std::sqrt(std::fabs(dual_weight(x, d, i, h, dt, true)));
    const double eta = rho * std::sqrt(omega) * h * h + kappa * h * h * (dt * b1 + b0);
    space_error[n][i + 1] = eta;
    *space_total += eta;
    const double tau_i = D1_[n][i] / dt - X[i] / dtp, tau_j = D1_[n][i + 1] / dt - X[i + 1] / dtp;
    const double y =
        dt * dt *
        std::sqrt(((gamma * tau_i) * (gamma * tau_i) + (gamma * tau_j) * (gamma * tau_j)) *
                  (dt / 2) * h);
    times_error[n] += y * (rho + kappa);
  }
}

// Space adaptation level by level, then the time grid.
void Adaptive::adapt(const std::vector<Vec> &space_error, const Vec &times_error) {
  long intervals = 0;
  for (int n = 1; n <= M_; n++) intervals += static_cast<long>(x_[n].size()) - 1;
  const double theta_r = 0.001 / (2.0 * intervals), theta_c = 0.0008 / (2.0 * intervals);
  for (int n = 1; n <= M_; n++) {
    Vec nx;
    std::vector<int> nlev;
    dupire_adapt_space(x_[n], &x_hier_[n], space_error[n], theta_r, theta_c, &nx, &nlev);
    x_[n] = nx;
    x_hier_[n] = nlev;
  }
  Vec nt;
  std::vector<int> nlev, from;
  dupire_adapt_times(times_, &times_hier_, times_error, 0.001 / (2.0 * M_), 0.0008 / (2.0 * M_),
                     in_.type, &nt, &nlev, &from);
  std::vector<Vec> nx(nt.size());
  std::vector<std::vector<int>> nh(nt.size());
  for (size_t i = 1; i < nt.size(); i++) {
    nx[i] = x_[from[i]];
    nh[i] = x_hier_[from[i]];
  }
  nx[0] = nx[1];
  nh[0] = nh[1];
  nlev[0] = nlev[1];
  x_ = nx;
  x_hier_ = nh;
  times_ = nt;
  times_hier_ = nlev;
  times_[0] = 0.0;
  M_ = static_cast<int>(nt.size()) - 1;
}

// The error estimate of the last primal solve and the adaptation of the
// meshes and times. False when the price did not change inside the window
// (nothing to adapt to).
bool Adaptive::estimate_and_adapt(double *error) {
  Vec e;
  const double E = change_norm(&e);
  if (!(E > 0)) {
    *error = 0.0;
    return false;
  }
  solve_dual(e, E);
  // Indicators per element and per level.
  std::vector<Vec> space_error(M_ + 1);
  Vec times_error(M_ + 1, 0.0);
  double space_total = 0, time_total = 0;
  for (int n = 1; n <= M_; n++) {
    level_indicators(n, space_error, times_error, &space_total);
    time_total += times_error[n];
  }
  *error = time_total + space_total;
  adapt(space_error, times_error);
  return true;
}

int Adaptive::run(int N0, int M0, int passes, double *price, double *delta, double *error) {
  const double S0 = in_.S0, T = in_.T;
  xmin_ = S0 / 10;
  xmax_ = 5 * S0;
  auto uniform = [&](int n) {
    Vec x(n + 1);
    for (int i = 0; i <= n; i++) x[i] = xmin_ + i * (xmax_ - xmin_) / n;
    x[n] = xmax_;
    return x;
  };
  // Coarse solve.
  M_ = M0;
  times_.assign(M0 + 1, 0.0);
  for (int k = 0; k <= M0; k++) times_[k] = k * T / M0;
  times_hier_.assign(M0 + 1, 0);
  x_.assign(M0 + 1, uniform(N0));
  x_hier_.assign(M0 + 1, std::vector<int>(N0 + 1, 0));
  solve_primal();
  x_coarse_ = x_[M0];
  price_coarse_ = P_[M0];
  // Initial fine meshes.
  x_.assign(M0 + 1, uniform(2 * N0));
  x_hier_.assign(M0 + 1, std::vector<int>(2 * N0 + 1, 0));
  a_ind_ = 0.9 * S0;
  b_ind_ = 1.1 * S0;
  for (int k = 0; k < passes; k++) {
    solve_primal();
    if (k == passes - 1 || !estimate_and_adapt(error)) break;
  }
  if (stalled_) {
    Fprintf(0,
            "FD_Adaptive: the linear solve of a time step failed (the over-relaxation stopped "
            "at %d sweeps and the direct solve met a singular block)\n",
            kMaxSweeps);
    return COMPUTATION_FAILED;
  }
  const Vec &x = x_[M_], &p = P_[M_];
  *price = interp(x, p, S0);
  *delta = (interp(x, p, 1.00001 * S0) - interp(x, p, 0.99999 * S0)) / (2 * S0 * 0.00001);
  return quorvel_finite({*price, *delta});
}

}  // namespace

void dupire_adapt_space(const std::vector<double> &x, std::vector<int> *lev,
                        const std::vector<double> &eta, double theta_r, double theta_c,
                        std::vector<double> *nx, std::vector<int> *nlev) {
  std::vector<int> &l = *lev;
  const int N = static_cast<int>(x.size()) - 1;
  nx->assign(1, x[0]);
  nlev->assign(1, l[0]);
  auto in = [](int a, int lo, int hi) { return a == lo || a == hi; };
  int k = 1;
  while (k <= N) {
    const int done = static_cast<int>(nx->size()) - 1;  // intervals so far
    const bool room = done + 2 + (N - k) <= kDupireMaxIntervals;
    const bool split_ok = k < N ? in(l[k + 1], l[k], l[k] + 1) && in(l[k - 1], l[k], l[k] + 1)
                                : in(l[k - 1], l[k], l[k] + 1);
    if (eta[k] > theta_r && split_ok && room) {
      l[k]++;
      nx->push_back(0.5 * (x[k - 1] + x[k]));
      nlev->push_back(l[k]);
      nx->push_back(x[k]);
      nlev->push_back(l[k]);
      k++;
      continue;
    }
    if (k < N && eta[k] < theta_c && eta[k + 1] < theta_c && l[k] == l[k + 1] &&
        in(l[k - 1], l[k], l[k] - 1) && (k + 1 >= N || in(l[k + 2], l[k], l[k] - 1)) &&
        done + 1 + (N - k - 1) >= 2) {
      l[k]--;
      l[k + 1]--;
      nx->push_back(x[k + 1]);
      nlev->push_back(l[k + 1]);
      k += 2;
      continue;
    }
    nx->push_back(x[k]);
    nlev->push_back(l[k]);
    k++;
  }
}

void dupire_adapt_times(const std::vector<double> &t, std::vector<int> *lev,
                        const std::vector<double> &eta, double rho_r, double rho_c, int type,
                        std::vector<double> *nt, std::vector<int> *nlev, std::vector<int> *from) {
  std::vector<int> &l = *lev;
  const int M = static_cast<int>(t.size()) - 1;
  nt->assign(1, 0.0);
  nlev->assign(1, l[0]);
  from->assign(1, 0);
  auto in = [](int a, int lo, int hi) { return a == lo || a == hi; };
  auto add = [&](double time, int level, int mesh) {
    nt->push_back(time);
    nlev->push_back(level);
    from->push_back(mesh);
  };
  int n = 1;
  while (n <= M) {
    const int done = static_cast<int>(nt->size()) - 1;
    const bool room = done + 2 + (M - n) <= kDupireMaxSlabs;
    if (n == M) {
      if (eta[M] > rho_r && in(l[M - 1], l[M], l[M] + 1) && room) {
        l[M]++;
        add(0.5 * (t[M - 1] + t[M]), l[M], M);
        add(t[M], l[M], M);
      } else {
        add(t[M], l[M], M);
      }
      break;
    }
    if (eta[n] > rho_r && in(l[n + 1], l[n], l[n] + 1) && in(l[n - 1], l[n], l[n] + 1) && room) {
      l[n]++;
      add(0.5 * (t[n - 1] + t[n]), l[n], n);
      add(t[n], l[n], n);
      n++;
      continue;
    }
    const bool pinned = type == 1 && (t[n] == 0.25 || t[n] == 0.5);
    if (!pinned && eta[n] < rho_c && eta[n + 1] < rho_c && l[n] == l[n + 1] &&
        in(l[n - 1], l[n], l[n] - 1) && (n + 1 >= M || in(l[n + 2], l[n], l[n] - 1)) &&
        done + 1 + (M - n - 1) >= 2) {
      l[n]--;
      l[n + 1]--;
      add(t[n + 1], l[n + 1], n + 1);
      n += 2;
      continue;
    }
    add(t[n], l[n], n);
    n++;
  }
}

int dupire_adaptive(const Dup1dInputs &in, int N0, int M0, int passes, double *price, double *delta,
                    double *error) {
  if (!(in.S0 > 0) || N0 < 2 || 2LL * N0 > kDupireMaxIntervals || M0 < 2 || M0 > kDupireMaxSlabs ||
      passes < 1) {
    Fprintf(0,
            "FD_Adaptive needs a positive spot, 2 to %d first space steps, 2 to %d first time "
            "steps and MAX_ADAPT at least 1\n",
            kDupireMaxIntervals / 2, kDupireMaxSlabs);
    return UNTREATED_CASE;
  }
  // The first mesh is uniform in the spot over [S0/10, 5 S0]: with fewer
  // than 8 intervals (cells over 0.6 S0) the strike's kink and the spot
  // share a cell the error indicator does not see, and the refined price is
  // off by 15 % to several times the value at maturities from 0.04 to 3.
  if (int err = quorvel_count_range_check(
          "FD_Adaptive", "First Space StepNumber", N0, 8, kDupireMaxIntervals / 2,
          "(a first mesh of cells within 0.6 times the spot, and the mesh tables' size)"))
    return err;
  // Each pass refines the meshes where the error indicator is large: at
  // the default first steps the eleventh pass alone takes most of a minute.
  if (int err = quorvel_count_range_check("FD_Adaptive", "MAX_ADAPT", passes, 1, kMaxPasses,
                                          "(more refinement passes would take over a minute)"))
    return err;
  return quorvel_guard([&] {
    Adaptive a(in);
    return a.run(N0, M0, passes, price, delta, error);
  });
}

int CALC_DUP1D_STD_FD_Adaptive(void *Opt, void *Mod, PricingMethod *met) {
  const Dup1dInputs in = dup1d_inputs(Opt, Mod);
  double price = 0.0, delta = 0.0, error = kResultErrorIndicator(met->Res);
  const int err =
      dupire_adaptive(in, kFirstSpaceStepNumber(met->Par), kFirstTimeStepNumber(met->Par),
                      kMaxAdapt(met->Par), &price, &delta, &error);
  if (err != 0) return err;
  kResultPrice(met->Res) = price;
  kResultDelta(met->Res) = delta;
  kResultErrorIndicator(met->Res) = error;
  return 0;
}

PricingMethod DUP1D_STD_FD_Adaptive = quorvel_method(
    "FD_Adaptive", kParams, CALC_DUP1D_STD_FD_Adaptive, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
