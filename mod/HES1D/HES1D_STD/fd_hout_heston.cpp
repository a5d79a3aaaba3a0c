// European and American calls and puts by the Douglas alternating-direction
// scheme on sinh-stretched grids in spot and variance. The operator is split
// into the mixed derivative A0 (always explicit), the spot part A1 (implicit
// along spot lines, tridiagonal) and the variance part A2 (implicit along
// variance lines, two sub- and two super-diagonals). Time runs forward in the
// time to maturity.
//
// The spot nodes move with the forward: at time to maturity tau the node x_j
// stands for the spot x_j e^(-(r - q) tau). In these coordinates the drift
// term (r - q) S dU/dS drops out of the equation, and the kink of the payoff,
// which at low variance travels with the discounted strike, stays on the node
// placed on the strike, where the payoff is averaged over the node's cell.
// The spot grid crowds its nodes around the strike as far as the log-price
// spreads over the option's life, and puts the spot's forward on a node. On
// a fixed grid stretched by K / 5 the kink crossed the nodes along a path
// that the central differences resolve badly where the variance is small:
// the put of the model's defaults came out 1.65 % low on the default grid,
// 0.6 % low on 100 x 100 nodes.
//
// The value arrays hold the rows j = 0..m1 + 1 (row m1 + 1 the ghost line
// beyond the last node, which carries the condition on dU/dS there), each row
// the columns i = -2..m2 + 1 with zero padding, so that every stencil reads
// inside its row; the variance index is the contiguous one. Only one-
// dimensional coefficient tables are stored, so that a time step streams
// through three doubles a node whatever the grid: the predictor runs along
// the rows, the variance systems are solved eight rows at a time, side by
// side in vectors.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/nonuniform_fd.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_specfun.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum Param { TIME_STEP = 0, SPACE_STEP_S, SPACE_STEP_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Time Step", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 80),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 40)});
static_assert(kParams.n == NPAR);
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "Time Step");
constexpr auto kSpaceStepS = quorvel_param<int>(kParams, SPACE_STEP_S, "SpaceStepNumber S");
constexpr auto kSpaceStepV = quorvel_param<int>(kParams, SPACE_STEP_V, "SpaceStepNumber V");

// The variance grid: V_i = kVd sinh(i asinh(kVmax / kVd) / m2).
constexpr double kVmax = 5.0, kVd = kVmax / 500.0;
// Bounds of the spot grid's stretching c relative to the strike: at most
// K / 5, and at least what keeps the grid defined when the variance is 0.
constexpr double kStretchMax = 0.2, kStretchMin = 0.002;

struct HoutModel {
  double r, q, kappa, theta, sigma, rho;
};

struct HoutGrid {
  int m1, m2;
  std::vector<double> S, V;  // S: the forward coordinates x_j of the spot nodes
};

// ln sinh(x) for x > 0, without overflow.
double log_sinh(double x) { return x + std::log1p(-std::exp(-2.0 * x)) - M_LN2; }

// The step d > 0 with sinh(k d) / sinh(j0 d) = ratio (k, j0 >= 1, k != j0):
// the quotient runs monotonically from k / j0 (d -> 0) to 0 or infinity, so
// a root exists when ratio lies strictly beyond k / j0 on that side. Returns
// 0 when there is none.
double step_for_ratio(int k, int j0, double ratio) {
  const double start = static_cast<double>(k) / j0, target = std::log(ratio);
  if (k > j0 ? !(ratio > start) : !(ratio < start)) return 0.0;
  auto f = [&](double d) { return log_sinh(k * d) - log_sinh(j0 * d) - target; };
  double lo = 1e-9, hi = 1.0;
  const double sign = k > j0 ? 1.0 : -1.0;  // f rises (k > j0) or falls with d
  for (int n = 0; n < 200 && sign * f(hi) < 0.0; n++) hi *= 2.0;
  if (!(sign * f(hi) >= 0.0)) return 0.0;
  for (int n = 0; n < 200; n++) {
    const double mid = 0.5 * (lo + hi);
    (sign * f(mid) < 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Spot grid x_0 = 0 < x_1 < ... < x_m1 >= x_max with nodes on the strike
// and on the spot's forward coordinate x0: x_j = K + c sinh((j - j0) d), so
// x_j0 = K, and x_0 = 0 when c sinh(j0 d) = K. The stretching c aims at the
// strike times the log-price standard deviation sqrt(vbar_T) of the mean
// variance over the option's life, within [K / 500, K / 5], so that the
// nodes crowd where the solution bends; the step d at the one that spans
// [0, x_max] with m1 steps. Among the node counts j0 and j1 - j0 near that
// aim, the pair whose exact c and d lie closest to it places x0 on node j1;
// when none fits (x0 too close to the strike or the grid's ends for the step
// count), x0 stays between nodes. Returns false when the grid does not
// reach x_max.
bool spot_grid(double K, double x0, double x_max, double vbar_T, int m1, HoutGrid *g) {
  const double c_aim = K * std::clamp(std::sqrt(vbar_T), kStretchMin, kStretchMax);
  const double a_aim = kova_asinh(K / c_aim);
  const double d_aim = (a_aim + kova_asinh((x_max - K) / c_aim)) / m1;
  // Strike alone on a node: the step that spans the range, rounded down so
  // that the grid still reaches x_max.
  int j0 = std::clamp(static_cast<int>(std::floor(a_aim / d_aim)), 1, m1 - 1);
  double c = c_aim, d = a_aim / j0;
  int j_spot = -1;
  const double ratio = (x0 - K) / K;
  if (x0 != K) {
    const int sign = x0 > K ? 1 : -1;
    const double k_aim = kova_asinh(std::fabs(x0 - K) / c_aim) / d_aim;
    const int j0_near = static_cast<int>(std::lround(a_aim / d_aim));
    const int k_near = static_cast<int>(std::lround(k_aim));
    double best = INFINITY;
    for (int jj = j0_near - 2; jj <= j0_near + 2; jj++)
      for (int kk = k_near - 2; kk <= k_near + 2; kk++) {
        const int j1 = jj + sign * kk;
        if (jj < 1 || kk < 1 || kk == jj || j1 < 1 || j1 > m1 - 1 || jj > m1 - 1) continue;
        const double dd = step_for_ratio(kk, jj, std::fabs(ratio));
        if (!(dd > 0.0)) continue;
        const double cc = K / std::sinh(jj * dd);
        if (!(K + cc * std::sinh((m1 - jj) * dd) >= x_max)) continue;
        const double miss = std::fabs(std::log(dd / d_aim)) + std::fabs(std::log(cc / c_aim));
        if (miss < best) {
          best = miss;
          j0 = jj;
          j_spot = j1;
          c = cc;
          d = dd;
        }
      }
  }
  g->S.resize(m1 + 1);
  for (int j = 0; j <= m1; j++) g->S[j] = K + c * std::sinh((j - j0) * d);
  g->S[0] = 0.0;
  g->S[j0] = K;
  if (j_spot > 0) g->S[j_spot] = x0;
  return g->S[m1] >= x_max;
}

void variance_grid(int m2, HoutGrid *g) {
  g->V.resize(m2 + 1);
  g->V[0] = 0.0;
  const double stretch = kova_asinh(kVmax / kVd);
  for (int i = 1; i <= m2; i++) g->V[i] = kVd * std::sinh(i * stretch / m2);
}

// The operator A = A0 + A1 + A2 on the solved nodes j = 1..m1 (spot),
// i = 0..m2-1 (variance), from one-dimensional tables (k, s, t in -1..1
// stored at k + 1):
//   A1 at (j, i), neighbour j + k:            V_i sd[k][j] (- r/2 when k = 0)
//   A2 at (j, i), neighbour i + k (k -2..2):  vk[k + 2][i]   (no j dependence)
//   A0 at (j, i), neighbour (j + s, i + t):   sm[s][j] vm[t][i]
struct HoutOperator {
  std::vector<double> sd[3], sm[3];  // index j = 0..m1
  std::vector<double> vk[5], vm[3];  // index i = 0..m2-1
};

void build_operator(const HoutGrid &g, const HoutModel &p, HoutOperator *op) {
  const int m1 = g.m1, m2 = g.m2;
  for (int k = 0; k < 3; k++) {
    op->sd[k].assign(m1 + 1, 0.0);
    op->sm[k].assign(m1 + 1, 0.0);
    op->vm[k].assign(m2, 0.0);
  }
  for (int k = 0; k < 5; k++) op->vk[k].assign(m2, 0.0);
  for (int j = 1; j <= m1; j++) {
    const double Sj = g.S[j];
    const double hm = Sj - g.S[j - 1];
    const double hp = j < m1 ? g.S[j + 1] - Sj : hm;
    const Weights bS = first_central(hm, hp), dS = second_central(hm, hp);
    const double b[3] = {bS.m1, bS.z, bS.p1}, d[3] = {dS.m1, dS.z, dS.p1};
    for (int k = 0; k < 3; k++) {
      op->sd[k][j] = 0.5 * Sj * Sj * d[k];
      op->sm[k][j] = p.rho * p.sigma * Sj * b[k];
    }
  }
  for (int i = 0; i < m2; i++) {
    const double v = g.V[i];
    const double mu = p.kappa * (p.theta - v);
    // Convection: forward at v = 0, central at i = 1, upwind (backward)
    // where the drift is negative, backward on the last solved line.
    double w[5] = {0, 0, 0, 0, 0};  // neighbours i - 2 .. i + 2
    if (i == 0) {
      const Weights f = first_forward(g.V[1] - g.V[0], g.V[2] - g.V[1]);
      w[2] = f.m1;
      w[3] = f.z;
      w[4] = f.p1;
    } else {
      const double a = v - g.V[i - 1];
      if (i >= 2 && (i == m2 - 1 || mu < 0.0)) {
        const Weights bw = first_backward(a, g.V[i - 1] - g.V[i - 2]);
        w[0] = bw.m1;
        w[1] = bw.z;
        w[2] = bw.p1;
      } else {
        const Weights c = first_central(a, g.V[i + 1] - v);
        w[1] = c.m1;
        w[2] = c.z;
        w[3] = c.p1;
      }
    }
    for (int k = 0; k < 5; k++) op->vk[k][i] = mu * w[k];
    op->vk[2][i] -= 0.5 * p.r;
    if (i > 0) {
      // Diffusion and the mixed derivative's v weights (both vanish at v = 0).
      const double a = v - g.V[i - 1], b = g.V[i + 1] - v;
      const Weights dV = second_central(a, b), bV = first_central(a, b);
      const double dv = 0.5 * p.sigma * p.sigma * v;
      op->vk[1][i] += dv * dV.m1;
      op->vk[2][i] += dv * dV.z;
      op->vk[3][i] += dv * dV.p1;
      op->vm[0][i] = v * bV.m1;
      op->vm[1][i] = v * bV.z;
      op->vm[2][i] = v * bV.p1;
    }
  }
}

// Rows j = 0..m1 + 1 of the columns i = -2..m2 + 1, zero-initialised.
struct HoutArray {
  int ld;
  std::vector<double> a;
  HoutArray(int m1, int m2) : ld(m2 + 4) { a.assign(static_cast<size_t>(m1 + 2) * ld, 0.0); }
  double *row(int j) { return a.data() + static_cast<size_t>(j) * ld + 2; }
};

// The one-dimensional tables the time steps read, over i = 0..m2 - 1: the
// variances, the variance stencil and mixed-derivative weights, and the
// factors of I - th A2 (two sub-diagonal multipliers, two super-diagonals,
// the inverse pivots).
struct HoutTables {
  const double *V, *vk[5], *vm[3];
  const double *l1, *l2, *u1, *u2, *dinv;
};

// The spot row's coefficients: A1 and A0 factors, the Dirichlet data below
// the first row and the ghost's jump beyond the last (both times th), and
// 1 when the row before is eliminated (every row but the first).
struct HoutRow {
  double sdm, sd0, sdp, smm, sm0, smp, below, beyond, elim;
};

// One spot row of the predictor: r = U + dt A U + th (boundary data at the
// new time) - th A1 U, less the multiple of the row before that the forward
// elimination of the spot systems takes off (pivot inverses ipm, eliminated
// values rm). um, u and up are the rows j - 1, j and j + 1 of U (two padding
// columns before, one after).
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void predictor_row(
    int m2, double dt, double th, double half_r, const HoutRow &c, const HoutTables &t,
    const double *um, const double *u, const double *up, const double *rm, const double *ipm,
    double *r) {
  const double *V = t.V, *vk0 = t.vk[0], *vk1 = t.vk[1], *vk2 = t.vk[2], *vk3 = t.vk[3],
               *vk4 = t.vk[4], *vm0 = t.vm[0], *vm1 = t.vm[1], *vm2 = t.vm[2];
  const double sdm = c.sdm, sd0 = c.sd0, sdp = c.sdp, smm = c.smm, sm0 = c.sm0, smp = c.smp;
  const double below = c.below, beyond = c.beyond, elim = th * c.elim;
#pragma GCC ivdep
  for (int i = 0; i < m2; i++) {
    const double v = V[i];
    const double am = v * sdm, a0 = v * sd0 - half_r, ap = v * sdp;
    const double A1u = am * um[i] + a0 * u[i] + ap * up[i];
    const double A2u = vk0[i] * u[i - 2] + vk1[i] * u[i - 1] + vk2[i] * u[i] + vk3[i] * u[i + 1] +
                       vk4[i] * u[i + 2];
    const double A0u = smm * (vm0[i] * um[i - 1] + vm1[i] * um[i] + vm2[i] * um[i + 1]) +
                       sm0 * (vm0[i] * u[i - 1] + vm1[i] * u[i] + vm2[i] * u[i + 1]) +
                       smp * (vm0[i] * up[i - 1] + vm1[i] * up[i] + vm2[i] * up[i + 1]);
    const double rhs = u[i] + dt * (A0u + A1u + A2u) - th * A1u + am * below + ap * beyond;
    r[i] = rhs + elim * am * ipm[i] * rm[i];
  }
}

// Back substitution of one spot row: r := (r + up_coef V r_next) ip, the
// super-diagonal of I - th A1 being -up_coef V.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void back_row(
    int m2, double up_coef, const double *V, const double *rp, const double *ip, double *r) {
#pragma GCC ivdep
  for (int i = 0; i < m2; i++) r[i] = (r[i] + up_coef * V[i] * rp[i]) * ip[i];
}

// The variance systems of up to kLanes spot rows at once, side by side:
// line i of the block is buf[i + 2] (lane b the row's node i; the first two
// and the last two lines zero), so that the substitutions run over whole
// vectors. Right side = the row after the spot stage (rrows[b]) - th A2 U
// (the row's old values urows[b]) + top[b] on the last line; the solution
// overwrites urows[b].
constexpr int kLanes = 8;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void variance_block(
    int m2, int nb, double th, const HoutTables &t, double *const *urows,
    const double *const *rrows, const double *top, Lanes *buf) {
  const double *vk0 = t.vk[0], *vk1 = t.vk[1], *vk2 = t.vk[2], *vk3 = t.vk[3], *vk4 = t.vk[4];
  Lanes *line = buf + 2;
  for (int b = 0; b < kLanes; b++) {
    if (b >= nb) {
      for (int i = 0; i < m2; i++) line[i][b] = 0.0;
      continue;
    }
    const double *u = urows[b], *r = rrows[b];
    for (int i = 0; i < m2; i++) {
      const double A2u = vk0[i] * u[i - 2] + vk1[i] * u[i - 1] + vk2[i] * u[i] + vk3[i] * u[i + 1] +
                         vk4[i] * u[i + 2];
      line[i][b] = r[i] - th * A2u;
    }
    line[m2 - 1][b] += top[b];
  }
  const double *l1 = t.l1, *l2 = t.l2, *u1 = t.u1, *u2 = t.u2, *dinv = t.dinv;
  for (int i = 0; i < m2; i++) line[i] -= l1[i] * line[i - 1] + l2[i] * line[i - 2];
  for (int i = m2 - 1; i >= 0; i--)
    line[i] = (line[i] - u1[i] * line[i + 1] - u2[i] * line[i + 2]) * dinv[i];
  for (int b = 0; b < nb; b++) {
    double *u = urows[b];
    for (int i = 0; i < m2; i++) u[i] = line[i][b];
  }
}

// The payoff, averaged over the strike node's cell (from the midpoint
// below to the midpoint above): its kink stays on that node at low
// variance, and the point value there would leave an error of the order of
// the spacing squared times the kink's curvature, concentrated where the
// scheme smooths least (the put of the model's defaults 0.4 % low on 100
// spot nodes; 0.01 % with the average).
void initial_payoff(const HoutGrid &g, bool call, double K, HoutArray &U) {
  const int m1 = g.m1, m2 = g.m2;
  const double phi = call ? 1.0 : -1.0;
  for (int j = 0; j <= m1; j++) {
    double pay = std::max(phi * (g.S[j] - K), 0.0);
    if (j > 0 && j < m1 && g.S[j] == K) {
      const double below = 0.5 * (g.S[j] - g.S[j - 1]), above = 0.5 * (g.S[j + 1] - g.S[j]);
      const double side = call ? above : below;
      pay = 0.5 * side * side / (below + above);
    }
    double *u = U.row(j);
    for (int i = 0; i <= m2; i++) u[i] = pay;
  }
}

// Inverse pivots of the spot systems I - th A1 (one per variance line,
// rows j = 1..m1, the ghost folded into the last row), by elimination
// from j = 1; the solves recompute the multipliers from them. 0 or
// COMPUTATION_FAILED on a zero or non-finite pivot.
int spot_pivots(const HoutGrid &g, const HoutOperator &op, const HoutModel &p, double th,
                HoutArray &P) {
  const int m1 = g.m1, m2 = g.m2;
  const double *V = g.V.data();
  auto a1 = [&](int k, int j, int i) { return V[i] * op.sd[k][j] - (k == 1 ? 0.5 * p.r : 0.0); };
  for (int j = 1; j <= m1; j++) {
    double *ip = P.row(j);
    const double *ipm = P.row(j - 1);
    for (int i = 0; i < m2; i++) {
      double diag = 1.0 - th * a1(1, j, i);
      if (j == m1) diag -= th * a1(2, j, i);
      if (j > 1) diag -= th * a1(0, j, i) * ipm[i] * th * a1(2, j - 1, i);
      if (diag == 0.0 || !std::isfinite(diag)) {
        Fprintf(0, "FD_Hout_Heston: the spot system has a zero or non-finite pivot (%g)\n", diag);
        return COMPUTATION_FAILED;
      }
      ip[i] = 1.0 / diag;
    }
  }
  return 0;
}

// The factors of the variance system I - th A2, the same on every spot
// line: two sub-diagonal multipliers, two super-diagonals, the inverse
// pivots.
struct VarianceFactors {
  std::vector<double> l2, l1, u1, u2, dinv;
};

// 0 or COMPUTATION_FAILED when the system is singular.
int variance_factors(const HoutOperator &op, int m2, double th, VarianceFactors *f) {
  Band5 T2;
  T2.resize(m2);
  for (int i = 0; i < m2; i++) {
    T2.at(i, i) = 1.0 - th * op.vk[2][i];
    if (i >= 2) T2.at(i, i - 2) = -th * op.vk[0][i];
    if (i >= 1) T2.at(i, i - 1) = -th * op.vk[1][i];
    if (i <= m2 - 2) T2.at(i, i + 1) = -th * op.vk[3][i];
    if (i <= m2 - 3) T2.at(i, i + 2) = -th * op.vk[4][i];
  }
  if (T2.factor()) {
    Fprintf(0, "FD_Hout_Heston: the variance system is singular\n");
    return COMPUTATION_FAILED;
  }
  f->l2.assign(m2, 0.0);
  f->l1.assign(m2, 0.0);
  f->u1.assign(m2, 0.0);
  f->u2.assign(m2, 0.0);
  f->dinv.assign(m2, 0.0);
  for (int i = 0; i < m2; i++) {
    if (i >= 2) f->l2[i] = T2.at(i, i - 2);
    if (i >= 1) f->l1[i] = T2.at(i, i - 1);
    if (i <= m2 - 2) f->u1[i] = T2.at(i, i + 1);
    if (i <= m2 - 3) f->u2[i] = T2.at(i, i + 2);
    f->dinv[i] = 1.0 / T2.at(i, i);
  }
  return 0;
}

// Boundary data at time to maturity tau, in the forward coordinate: at
// S = 0 the call is 0 and the put K e^(-r tau); at v = V_max the call is
// S e^(-q tau) = x e^(-r tau) and the put K e^(-r tau); beyond the last
// node the call's slope dU/dS = e^(-q tau) is dU/dx = e^(-r tau), the
// put's 0.
struct HoutBoundary {
  const HoutGrid &g;
  bool call;
  double K, r, hlast;

  double at_zero(double tau) const { return call ? 0.0 : K * std::exp(-r * tau); }
  double at_vmax(int j, double tau) const { return (call ? g.S[j] : K) * std::exp(-r * tau); }
  double slope(double tau) const { return call ? std::exp(-r * tau) : 0.0; }
  // The data at tau written on the lines S = 0, v = V_max and the ghost.
  void set(HoutArray &U, double tau) const {
    const int m1 = g.m1, m2 = g.m2;
    double *u0 = U.row(0);
    const double z = at_zero(tau);
    for (int i = 0; i <= m2; i++) u0[i] = z;
    for (int j = 1; j <= m1; j++) U.row(j)[m2] = at_vmax(j, tau);
    const double *um = U.row(m1);
    double *ug = U.row(m1 + 1);
    const double jump = hlast * slope(tau);
    for (int i = 0; i <= m2; i++) ug[i] = um[i] + jump;
  }
};

// The time stepping: N steps of dt, with early exercise when american is 1.
struct HoutSteps {
  int american, N;
  double dt;
};

// The arrays of the march: the values U, the spot stage's right-hand side R
// and the spot systems' inverse pivots P.
struct HoutArrays {
  HoutArray U, R, P;
};

// N time steps of dt from the payoff in U: at each the early exercise (an
// American option), the boundary data, the predictor with the spot stage's
// right-hand side in R, then from the last spot row down in blocks of
// kLanes rows the spot systems' back substitution and the variance systems.
void hout_march(const HoutGrid &g, const HoutOperator &op, const HoutModel &p,
                const HoutBoundary &bd, const HoutTables &tab, const HoutSteps &steps,
                HoutArrays &w) {
  const int american = steps.american, N = steps.N;
  const double dt = steps.dt;
  HoutArray &U = w.U, &R = w.R, &P = w.P;
  const int m1 = g.m1, m2 = g.m2;
  const bool call = bd.call;
  const double K = bd.K, th = 0.5 * dt, phi = call ? 1.0 : -1.0;
  const double *V = g.V.data();
  // Over-aligned: new[] of the vector type honours its alignment.
  std::unique_ptr<Lanes[]> buf(new Lanes[static_cast<size_t>(m2) + 4]());
  const double half_r = 0.5 * p.r;
  for (int n = 0; n < N; n++) {
    const double t0 = n * dt, t1 = (n + 1) * dt;
    if (american) {
      // The payoff of the node's spot x_j e^(-(r - q) t0).
      const double scale = std::exp(-(p.r - p.q) * t0);
      for (int j = 1; j <= m1; j++) {
        const double pay = std::max(phi * (scale * g.S[j] - K), 0.0);
        double *u = U.row(j);
        for (int i = 0; i < m2; i++) u[i] = std::max(u[i], pay);
      }
    }
    bd.set(U, t0);
    const double z1 = bd.at_zero(t1), jump1 = bd.hlast * bd.slope(t1);
    // Predictor and the spot stage's right-hand side, row by row, with the
    // forward elimination of the spot systems on the way.
    for (int j = 1; j <= m1; j++) {
      const HoutRow row{op.sd[0][j],
                        op.sd[1][j],
                        op.sd[2][j],
                        op.sm[0][j],
                        op.sm[1][j],
                        op.sm[2][j],
                        j == 1 ? th * z1 : 0.0,
                        j == m1 ? th * jump1 : 0.0,
                        j == 1 ? 0.0 : 1.0};
      predictor_row(m2, dt, th, half_r, row, tab, U.row(j - 1), U.row(j), U.row(j + 1),
                    R.row(j - 1), P.row(j - 1), R.row(j));
    }
    // From the last spot row down, in blocks of kLanes rows: the back
    // substitution of the spot systems, then the variance systems, whose
    // right side also takes -th (A2 U + the data at v = V_max at t0) from
    // the old row and th times the data at t1.
    const double e1 = std::exp(-p.r * t1);
    for (int hi = m1; hi >= 1; hi -= kLanes) {
      const int lo = std::max(1, hi - kLanes + 1), nb = hi - lo + 1;
      double *urows[kLanes];
      const double *rrows[kLanes];
      double top[kLanes];
      for (int j = hi; j >= lo; j--) {
        double *r = R.row(j);
        if (j == m1)
          back_row(m2, 0.0, V, r, P.row(j), r);
        else
          back_row(m2, th * op.sd[2][j], V, R.row(j + 1), P.row(j), r);
        urows[j - lo] = U.row(j);
        rrows[j - lo] = r;
        top[j - lo] = th * op.vk[3][m2 - 1] * (call ? g.S[j] : K) * e1;
      }
      variance_block(m2, nb, th, tab, urows, rrows, top, buf.get());
    }
  }
}

// The point priced: the forward coordinate x0 of the spot, the variance V0,
// and growth = dx/dS = e^((r - q) T).
struct HoutPoint {
  double x0, V0, growth;
};

// Bilinear read-off on the cell holding (x0, V0) after the lines S = 0 and
// v = V_max are given the payoff; the delta in spot is the slope in x times
// dx/dS = growth = e^((r - q) T). The grid usually puts x0 on a node: there
// the slope is the central difference over the node's two neighbours (a
// one-sided slope over the cell would be first order only). 0 or
// COMPUTATION_FAILED after a message when the point is off the grids.
int read_off(const HoutGrid &g, bool call, double K, const HoutPoint &pt, HoutArray &U,
             double *price, double *delta) {
  const double x0 = pt.x0, V0 = pt.V0, growth = pt.growth;
  const int m1 = g.m1, m2 = g.m2;
  const double phi = call ? 1.0 : -1.0;
  // The lines S = 0 and v = V_max hold the payoff for the read-off.
  for (int i = 0; i <= m2; i++) U.row(0)[i] = std::max(-phi * K, 0.0);
  for (int j = 1; j <= m1; j++) U.row(j)[m2] = std::max(phi * (g.S[j] - K), 0.0);
  auto cell = [](const std::vector<double> &x, double v) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(x.size()); k++)
      if (std::fabs(x[k] - v) <= std::fabs(x[best] - v)) best = k;
    return x[best] > v ? best - 1 : best;
  };
  const int ja = cell(g.S, x0), ia = cell(g.V, V0);
  if (ja < 0 || ja >= m1 || ia < 0 || ia >= m2) {
    Fprintf(0, "FD_Hout_Heston: the spot and variance lie outside the grids\n");
    return COMPUTATION_FAILED;
  }
  const double wV = (V0 - g.V[ia]) / (g.V[ia + 1] - g.V[ia]);
  auto at = [&](int j) {
    const double *u = U.row(j);
    return u[ia] + wV * (u[ia + 1] - u[ia]);
  };
  const double hS = g.S[ja + 1] - g.S[ja], wS = (x0 - g.S[ja]) / hS;
  const double uL = at(ja), uH = at(ja + 1);
  double dudx = (uH - uL) / hS;
  if (x0 == g.S[ja] && ja >= 1) {
    const Weights w = first_central(g.S[ja] - g.S[ja - 1], hS);
    dudx = w.m1 * at(ja - 1) + w.z * uL + w.p1 * uH;
  }
  *delta = dudx * growth;
  *price = uL + wS * (uH - uL);
  return quorvel_finite({*price, *delta});
}

// The most steps times nodes priced within about a minute (the defaults'
// 100 steps on 81 x 41 nodes take about 0.05 s).
constexpr double kMostStepNodes = 3e8;

// The sizes checked against the law they resolve, before any work: the spot
// grid's step at the strike (c d, c and d as spot_grid aims them) at most
// 0.4 of the strike times the log-price's standard deviation over T (a
// quarter for an American option, whose exercise boundary it must follow);
// the variance grid's step at the mean variance Vm over T at most 1.5 times
// the larger of Vm and the standard deviation of V_T; the time step at most
// 0.4 of the variance's mean-reversion time, and for an American option at
// least 25 exercise steps. Steps times nodes bound the time. 0, or
// COMPUTATION_FAILED after the line naming the parameter and its range.
int hout_size_check(const Hes1dModelInputs &m, const Hes1dFdOption &o) {
  const int american = o.american;
  const double K = o.K, S0 = m.S, V0 = m.V0, T = o.T, r = m.r, q = m.q;
  const double kappa = m.kappa, theta = m.theta, sigma = m.sigma;
  const long long N = o.N, m1 = o.NS, m2 = o.NV;
  const double kt = kappa * T;
  const double share = std::fabs(kt) > 1e-8 ? -std::expm1(-kt) / kt : 1.0 - kt / 2;
  const double Vm = std::max(theta + (V0 - theta) * share, 0.0);
  const double sd = std::sqrt(Vm * T);
  char why[240];
  if (const int err = quorvel_count_range_check("FD_Hout_Heston", "SpaceStepNumber V", m2, 4,
                                                100000, "(within the memory and a minute)"))
    return err;
  if (sd > 0.0 && std::isfinite(sd)) {
    const double x0 = S0 * std::exp((r - q) * T);
    const double x_max = std::max(8.0 * std::max(S0, x0), 2.0 * K);
    const double c = std::clamp(sd, kStretchMin, kStretchMax);
    const double span = kova_asinh(1.0 / c) + kova_asinh((x_max - K) / (c * K));
    const double per_sd = american ? 4.0 : 2.5;
    const double m1_least = std::max(2.0, std::ceil(per_sd * c * span / sd - 1e-9));
    std::snprintf(why, sizeof why,
                  "(the step at the strike within 1/%g of the strike times the log-price's "
                  "standard deviation %g; the %lld steps on all nodes within about a minute)",
                  per_sd, sd, N);
    const double m1_most = std::min(1e6, kMostStepNodes / (std::max(N, 1LL) * (m2 + 4.0)) - 2.0);
    if (const int err = quorvel_count_range_check("FD_Hout_Heston", "SpaceStepNumber S", m1,
                                                  static_cast<long long>(std::min(m1_least, 1e9)),
                                                  static_cast<long long>(m1_most), why))
      return err;
  }
  if (Vm > 0.0 && std::isfinite(Vm)) {
    const double e = std::exp(-kt), s2 = sigma * sigma;
    const double varV = kappa > 0.0 ? V0 * s2 / kappa * (e - e * e) +
                                          theta * s2 / (2.0 * kappa) * (1.0 - e) * (1.0 - e)
                                    : V0 * s2 * T;
    const double scale = std::max(Vm, std::sqrt(std::max(varV, 0.0)));
    const double m2_least =
        std::ceil(kova_asinh(kVmax / kVd) * std::sqrt(kVd * kVd + Vm * Vm) / (1.5 * scale) - 1e-9);
    std::snprintf(why, sizeof why,
                  "(the variance grid's step at the mean variance %g within 1.5 times the larger "
                  "of it and the standard deviation of the variance at maturity)",
                  Vm);
    if (const int err = quorvel_count_range_check(
            "FD_Hout_Heston", "SpaceStepNumber V", m2,
            static_cast<long long>(std::clamp(m2_least, 4.0, 1e9)), 100000, why))
      return err;
  }
  double N_least = kappa > 0.0 ? std::ceil(2.5 * kt - 1e-9) : 1.0;
  if (american) N_least = std::max(N_least, 25.0);
  N_least = std::clamp(N_least, 1.0, 1e9);
  const double nodes = (m1 + 2.0) * (m2 + 4.0);
  std::snprintf(why, sizeof why,
                "(a step within 0.4 of the variance's mean-reversion time%s; the steps on the %g "
                "nodes within about a minute)",
                american ? ", and 25 exercise steps at least" : "", nodes);
  return quorvel_count_range_check(
      "FD_Hout_Heston", "Time Step", N, static_cast<long long>(N_least),
      static_cast<long long>(std::min(1e9, kMostStepNodes / nodes)), why);
}

int hout(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price, double *delta) {
  const int american = o.american, N = o.N, m1 = o.NS, m2 = o.NV;
  const bool call = o.is_call != 0;
  const double K = o.K, S0 = m.S, V0 = m.V0, T = o.T;
  const HoutModel p{m.r, m.q, m.kappa, m.theta, m.sigma, m.rho};
  // The forward coordinate of the spot at maturity, and the grid end: 8 S0
  // in spot at every time (8 times the larger of S0 and x0 in the forward
  // coordinate), and twice the strike at least.
  const double growth = std::exp((p.r - p.q) * T);
  const double x0 = S0 * growth;
  if (!std::isfinite(x0) || !(x0 > 0.0)) {
    Fprintf(0, "FD_Hout_Heston: the forward S0 e^((r - q) T) is out of range\n");
    return COMPUTATION_FAILED;
  }
  const long long rows = static_cast<long long>(m1) + 2, cols = static_cast<long long>(m2) + 4;
  // Two value arrays (solution, spot stage) and the spot systems' inverse
  // pivots: three doubles a node.
  quorvel_reserve(quorvel_bytes(rows * cols, 3 * sizeof(double)));
  HoutGrid g;
  g.m1 = m1;
  g.m2 = m2;
  const double kt = p.kappa * T;
  const double share = std::fabs(kt) > 1e-8 ? -std::expm1(-kt) / kt : 1.0 - kt / 2;
  const double vbar_T = std::max(p.theta + (V0 - p.theta) * share, 0.0) * T;
  const double x_max = std::max(8.0 * std::max(S0, x0), 2.0 * K);
  if (!spot_grid(K, x0, x_max, vbar_T, m1, &g)) {
    Fprintf(0, "FD_Hout_Heston: %d spot steps cannot span the grid: raise \"SpaceStepNumber S\"\n",
            m1);
    return STEP_NUMBER_TOO_SMALL;
  }
  variance_grid(m2, &g);
  HoutOperator op;
  build_operator(g, p, &op);

  const double dt = T / N, th = 0.5 * dt;
  HoutArrays w{.U = {m1, m2}, .R = {m1, m2}, .P = {m1, m2}};
  initial_payoff(g, call, K, w.U);
  if (const int err = spot_pivots(g, op, p, th, w.P)) return err;
  VarianceFactors f;
  if (const int err = variance_factors(op, m2, th, &f)) return err;
  const HoutBoundary bd{g, call, K, p.r, g.S[m1] - g.S[m1 - 1]};
  HoutTables tab{g.V.data(),  {},          {},          f.l1.data(),
                 f.l2.data(), f.u1.data(), f.u2.data(), f.dinv.data()};
  for (int k = 0; k < 5; k++) tab.vk[k] = op.vk[k].data();
  for (int k = 0; k < 3; k++) tab.vm[k] = op.vm[k].data();
  hout_march(g, op, p, bd, tab, {.american = american, .N = N, .dt = dt}, w);
  return read_off(g, call, K, {.x0 = x0, .V0 = V0, .growth = growth}, w.U, price, delta);
}

}  // namespace

int FDHoutHeston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price, double *delta) {
  const double S0 = m.S, V0 = m.V0, r = m.r, q = m.q, kappa = m.kappa, theta = m.theta,
               sigma = m.sigma, rho = m.rho, K = o.K, T = o.T;
  const int N = o.N, m1 = o.NS, m2 = o.NV;
  if (N < 1 || m1 < 2 || m2 < 4) {
    Fprintf(0, "FD_Hout_Heston: needs at least 1 time step, 2 spot and 4 variance steps\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  for (double x : {K, S0, V0, T, r, q, kappa, theta, sigma, rho})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_Hout_Heston: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(K > 0.0) || !(S0 > 0.0) || !(T > 0.0)) {
    Fprintf(0, "FD_Hout_Heston: spot, strike and maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(V0 >= 0.0 && V0 < kVmax)) {
    Fprintf(0, "FD_Hout_Heston: the current variance must lie in [0, 5)\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = hout_size_check(m, o)) return err;
  return quorvel_guard([&] { return hout(m, o, price, delta); });
}

int CALC_HES1D_STD_FD_Hout_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return hes1d_fd_compute(FDHoutHeston, in, kTimeStep(met->Par), kSpaceStepS(met->Par),
                          kSpaceStepV(met->Par), met);
}

PricingMethod HES1D_STD_FD_Hout_Heston =
    quorvel_method("FD_Hout_Heston", kParams, CALC_HES1D_STD_FD_Hout_Heston, quorvel_price_delta,
                   quorvel_chk_accepts<quorvel_call_put>, CHK_ok, quorvel_method_init<kParams>);
