// European and American calls and puts by componentwise splitting: each time
// step applies one-dimensional Crank-Nicolson steps along rows of constant
// variance, along the grid lines of the mixed derivative (the diagonals of
// the correlation's sign) and along columns of constant spot. American
// options are projected onto the payoff before every step, and the row and
// column steps solve obstacle problems by the Brennan-Schwartz algorithm.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum Param { TIME_STEP = 0, SPACE_STEP_S, SPACE_STEP_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Time Step", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 801),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 50)});
static_assert(kParams.n == NPAR);
constexpr auto kTimeStep = quorvel_param<int>(kParams, TIME_STEP, "Time Step");
constexpr auto kSpaceStepS = quorvel_param<int>(kParams, SPACE_STEP_S, "SpaceStepNumber S");
constexpr auto kSpaceStepV = quorvel_param<int>(kParams, SPACE_STEP_V, "SpaceStepNumber V");

// Spot grid end as a multiple of the larger of spot and strike, first
// positive spot node as a fraction of that end, and the width of the
// variance grid in standard deviations of the variance.
constexpr double kSpotRange = 8.0;
constexpr double kFirstSpot = 1.25e-4;
constexpr double kVarianceWidth = 10.0;
// Doubles per grid node: values and the cached steps of the three line
// families (eight arrays each).
constexpr int kArraysPerNode = 40;

// Black-Scholes price of the option's own type at time to maturity t, with
// the degenerate cases (t = 0, zero volatility, zero strike) in closed form.
double bs_boundary(bool call, double s, double K, double t, double r, double q, double vol) {
  if (t <= 0.0 || vol <= 0.0 || K <= 0.0) {
    const double fwd = s * std::exp(-q * t) - K * std::exp(-r * t);
    return std::max(call ? fwd : -fwd, 0.0);
  }
  return call ? kova_bs_call(s, K, t, r, q, vol) : kova_bs_put(s, K, t, r, q, vol);
}

// One grid line's step: the explicit matrix E = I - dt/2 A and the implicit
// P = I + dt/2 A (with their last-row rules), and P's elimination factors in
// the order the solve projects from: first row to last for a call (and for
// every European solve), reversed for an American put.
struct LineStep {
  int n = 0;
  std::vector<double> el, ed, eu;  // E: sub-, main and super-diagonal
  std::vector<double> pl, pu;      // P's off-diagonals (in elimination order)
  std::vector<double> U, l;        // pivots and multipliers
  bool reversed = false;

  // Builds from line coefficients with a step-matrix builder. 0, or 1 on a
  // zero or non-finite pivot.
  template <class Builder>
  int build(Builder builder, const double *DL, const double *D, const double *DU, int n_, double dt,
            bool rev, KovaTridiagMat *work) {
    n = n_;
    reversed = rev;
    builder(DL, D, DU, n, work, -0.5, dt);
    el.assign(work->DL, work->DL + (n - 1));
    ed.assign(work->D, work->D + n);
    eu.assign(work->DU, work->DU + (n - 1));
    builder(DL, D, DU, n, work, 0.5, dt);
    // In elimination order k: diagonal d(k), sub-diagonal (k, k-1) and
    // super-diagonal (k, k+1).
    std::vector<double> d(n), sub(n, 0.0), sup(n, 0.0);
    for (int k = 0; k < n; k++) {
      const int i = rev ? n - 1 - k : k;
      d[k] = work->D[i];
      if (k > 0) sub[k] = rev ? work->DU[i] : work->DL[i - 1];
      if (k + 1 < n) sup[k] = rev ? work->DL[i - 1] : work->DU[i];
    }
    pu = sup;
    pl = sub;
    U.assign(n, 0.0);
    l.assign(n, 0.0);
    U[0] = d[0];
    const auto bad_pivot = [&](int k) {
      Fprintf(0, "FD_IkonenToivanen_Heston: a line system has a zero or non-finite pivot (%g)\n",
              U[k]);
      return 1;
    };
    for (int k = 1; k < n; k++) {
      if (U[k - 1] == 0.0 || !std::isfinite(U[k - 1])) return bad_pivot(k - 1);
      l[k] = sub[k] / U[k - 1];
      U[k] = d[k] - sup[k - 1] * l[k];
    }
    return U[n - 1] == 0.0 || !std::isfinite(U[n - 1]) ? bad_pivot(n - 1) : 0;
  }

  // x := P^-1 (E x with its last entry := last), projected onto the
  // obstacle g (g_step 1: g[k], g_step 0: g[0] everywhere) when g is set.
  void step(double *x, int stride, double last, const double *g, int g_step,
            std::vector<double> &y) const {
    y.resize(n);
    // Right side in natural order.
    for (int i = 0; i < n; i++) {
      double v = ed[i] * x[i * stride];
      if (i > 0) v += el[i - 1] * x[(i - 1) * stride];
      if (i + 1 < n) v += eu[i] * x[(i + 1) * stride];
      y[i] = v;
    }
    y[n - 1] = last;
    if (reversed) std::reverse(y.begin(), y.end());
    for (int k = 1; k < n; k++) y[k] -= l[k] * y[k - 1];
    double next = 0.0;
    for (int k = n - 1; k >= 0; k--) {
      double v = (y[k] - (k + 1 < n ? pu[k] * next : 0.0)) / U[k];
      if (g != nullptr) {
        const int i = reversed ? n - 1 - k : k;
        v = std::max(v, g[g_step * i]);
      }
      next = v;
      y[k] = v;
    }
    for (int k = 0; k < n; k++) x[(reversed ? n - 1 - k : k) * stride] = y[k];
  }
};

// A line of the mixed-derivative step, by its last node (ie, je) and its
// node count n.
struct Line {
  int ie, je, n;
};

// The operators of the splitting, which do not change over time: every
// line's step is built once. Rows of constant variance, columns of
// constant spot, and the lines of the mixed derivative.
struct ItOperators {
  std::vector<LineStep> rows, cols, diags;
  std::vector<Line> lines;
  bool anti = false;  // rho < 0: the lines i + j constant
};

// Lines of the mixed-derivative step. With rho >= 0 the diagonals (i - j
// constant), in stepping order from the corner (m, NV): the main one, those
// ending on the right edge, then those ending on the top edge, whose last
// value is the one just computed below it (zero slope in v). With rho < 0
// the lines i + j constant from the left or the top edge down to the right
// edge or the bottom row; their first node is not stepped (the line's
// second node has weight 0 towards it) and a last node on the bottom row
// takes the reaction share alone.
std::vector<Line> mixed_lines(int m, int NV, bool anti) {
  std::vector<Line> lines;
  if (!anti) {
    lines.push_back({m, NV, std::min(m, NV) + 1});
    for (int je = NV - 1; je >= 1; je--) lines.push_back({m, je, std::min(m, je) + 1});
    for (int ie = m - 1; ie >= 1; ie--) lines.push_back({ie, NV, std::min(ie, NV) + 1});
  } else {
    for (int c = 1; c < m + NV; c++) {
      const int ib = std::max(0, c - NV), ie = std::min(m, c);
      if (ie > ib) lines.push_back({ie, c - ie, ie - ib + 1});
    }
  }
  return lines;
}

// The model the operators discretise.
using ItModel = Hes1dItModel;

// 0 or COMPUTATION_FAILED when a line's system cannot be factored.
int build_operators(const std::vector<double> &s, const std::vector<double> &v, const ItModel &md,
                    double dt, bool rev, ItOperators *op) {
  const int m = static_cast<int>(s.size()) - 1, NV = static_cast<int>(v.size()) - 1;
  const int w = m + 1;
  const double rho = md.rho;
  const int longest = std::max(m, NV) + 1;
  std::vector<double> DL(longest), D(longest), DU(longest);
  const Hes1dItGrid grid{m, s.data(), NV, v.data()};
  const Hes1dItLine line{DL.data(), D.data(), DU.data()};
  KovaTridiagMat *work = kova_tridiag_mat_create(1);
  if (work == nullptr) throw std::bad_alloc();
  struct Free {
    KovaTridiagMat **m;
    ~Free() { kova_tridiag_mat_free(m); }
  } free_work{&work};
  op->rows.assign(NV + 1, LineStep{});
  op->cols.assign(w, LineStep{});
  for (int j = 0; j < NV; j++) {
    construction_Ax_coefficients(grid, j, md, line);
    if (op->rows[j].build(construction_splitting_matrix_dirichlet, DL.data(), D.data(), DU.data(),
                          w, dt, rev, work))
      return COMPUTATION_FAILED;  // reason printed by the callee
  }
  for (int i = 1; i < m; i++) {
    construction_Ay_coefficients(grid, i, md, line);
    if (op->cols[i].build(construction_splitting_matrix_neumann, DL.data(), D.data(), DU.data(),
                          NV + 1, dt, rev, work))
      return COMPUTATION_FAILED;  // reason printed by the callee
  }
  op->anti = rho < 0.0;
  op->lines = mixed_lines(m, NV, op->anti);
  const bool anti = op->anti;
  op->diags.resize(op->lines.size());
  for (size_t k = 0; k < op->lines.size(); k++) {
    const Line &l = op->lines[k];
    const int i0 = l.ie - l.n + 1, j0 = anti ? l.je + l.n - 1 : l.je - l.n + 1;
    construction_Axy_coefficients(grid, i0, j0, l.n, md, line);
    const int err = (k == 0 && !anti)
                        ? op->diags[k].build(construction_splitting_matrix_dirichlet, DL.data(),
                                             D.data(), DU.data(), l.n, dt, false, work)
                        : op->diags[k].build(construction_splitting_matrix_diagonal_dirichlet,
                                             DL.data(), D.data(), DU.data(), l.n, dt, false, work);
    if (err) return COMPUTATION_FAILED;  // reason printed by the callee
  }
  return 0;
}

// Read-off on the cell holding (S0, V0): the bilinear value and its slope
// in the spot (the mean of the two sides' slopes inside the cell).
int read_off(const std::vector<double> &u, const std::vector<double> &s,
             const std::vector<double> &v, double S0, double V0, double *price, double *delta) {
  const int w = static_cast<int>(s.size());
  auto U = [&](int i, int j) { return u[static_cast<size_t>(j) * w + i]; };
  auto cell = [](const std::vector<double> &x, double x0) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(x.size()); k++)
      if (std::fabs(x[k] - x0) <= std::fabs(x[best] - x0)) best = k;
    return x0 < x[best] ? best - 1 : best;
  };
  const int ic = cell(s, S0), jc = cell(v, V0);
  const double u00 = U(ic, jc), u10 = U(ic + 1, jc), u01 = U(ic, jc + 1), u11 = U(ic + 1, jc + 1);
  const double dsm = S0 - s[ic], dsp = s[ic + 1] - S0, hs = dsm + dsp;
  const double dvm = V0 - v[jc], dvp = v[jc + 1] - V0, hv = dvm + dvp;
  const double p = ((u01 * dsp + u11 * dsm) * dvm / hs + (u00 * dsp + u10 * dsm) * dvp / hs) / hv;
  const double right = ((u11 * dvm + u10 * dvp) / hv - p) / dsp;
  double d = right;
  if (dsm > 0.0) d = 0.5 * (right + (p - (u01 * dvm + u00 * dvp) / hv) / dsm);
  *price = p;
  *delta = d;
  return quorvel_finite({p, d});
}

// Pricing of the option o under model on the grids s (m + 1 nodes) and v
// (o.NV + 1 nodes, up to v_end).
int ikonen_toivanen(const Hes1dModelInputs &model, const Hes1dFdOption &o,
                    const std::vector<double> &s, double v_end, double *price, double *delta) {
  const double S0 = model.S, V0 = model.V0, r = model.r, q = model.q, sigma = model.sigma,
               rho = model.rho, kappa = model.kappa, theta = model.theta, K = o.K, T = o.T;
  const bool american = o.american != 0, call = o.is_call != 0;
  const int N = o.N, NV = o.NV;
  const int m = static_cast<int>(s.size()) - 1;
  const int w = m + 1;  // row length
  std::vector<double> v(NV + 1);
  for (int j = 0; j <= NV; j++) v[j] = v_end * j / NV;
  std::vector<double> g(w), y;
  std::vector<double> u(static_cast<size_t>(w) * (NV + 1));
  for (int i = 0; i <= m; i++) g[i] = std::max(call ? s[i] - K : K - s[i], 0.0);
  for (int j = 0; j <= NV; j++)
    std::copy(g.begin(), g.end(), u.begin() + static_cast<size_t>(j) * w);
  auto U = [&](int i, int j) -> double & { return u[static_cast<size_t>(j) * w + i]; };
  const double dt = T / N;
  // The projected solves of an American put run from the last row.
  const bool rev = american && !call;
  ItOperators op;
  if (const int err = build_operators(s, v, {r, q, sigma, rho, kappa, theta}, dt, rev, &op))
    return err;
  const std::vector<Line> &lines = op.lines;
  const bool anti = op.anti;
  // A node of the bottom row over half a step of its reaction share, each way.
  const double bottom_decay = (1 - dt * r / 6) / (1 + dt * r / 6);
  std::vector<double> far(NV + 1);  // boundary prices at s_m per variance node

  for (int step = 0; step < N; step++) {
    const double t = step * dt;
    for (int j = 0; j <= NV; j++) far[j] = bs_boundary(call, s[m], K, t, r, q, std::sqrt(v[j]));
    if (american)
      for (int j = 0; j <= NV; j++)
        for (int i = 0; i <= m; i++) U(i, j) = std::max(U(i, j), g[i]);
    // Rows of constant variance: 1 .. NV-1, then 0.
    for (int jj = 1; jj <= NV; jj++) {
      const int j = jj < NV ? jj : 0;
      op.rows[j].step(&U(0, j), 1, far[j], american ? g.data() : nullptr, 1, y);
    }
    // Mixed-derivative lines: the stride between a node and the next one on
    // its line is w + 1 for (i + 1, j + 1), 1 - w for (i + 1, j - 1).
    for (size_t k = 0; k < lines.size(); k++) {
      const int ie = lines[k].ie, je = lines[k].je, n = lines[k].n;
      if (!anti) {
        const double last = ie == m ? far[je] : U(ie, je - 1);
        op.diags[k].step(&U(ie - n + 1, je - n + 1), w + 1, last, nullptr, 0, y);
      } else {
        const double last = ie == m ? far[je] : bottom_decay * U(ie, je);
        op.diags[k].step(&U(ie - n + 1, je + n - 1), 1 - w, last, nullptr, 0, y);
      }
    }
    if (anti)
      for (int i = 1; i < m; i++) U(i, NV) = U(i, NV - 1);
    // Columns of constant spot: 1 .. m-1, zero slope in v at v = 1.
    for (int i = 1; i < m; i++) op.cols[i].step(&U(i, 0), w, 0.0, american ? &g[i] : nullptr, 0, y);
    // The columns s = 0 and s = s_m.
    for (int j = 0; j <= NV; j++) {
      U(0, j) = call ? 0.0 : K * std::exp(-r * t);
      U(m, j) = far[j];
    }
  }
  return read_off(u, s, v, S0, V0, price, delta);
}

}  // namespace

int FDIkonenToivanen_Heston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price,
                            double *delta) {
  const double S0 = m.S, V0 = m.V0, r = m.r, q = m.q, kappa = m.kappa, theta = m.theta,
               sigma = m.sigma, rho = m.rho, K = o.K, T = o.T;
  const int N = o.N, NS = o.NS, NV = o.NV;
  if (N < 2 || NS < 2 || NV < 2) {
    Fprintf(0, "FD_IkonenToivanen_Heston: the three step numbers must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  for (double x : {K, S0, V0, T, r, q, sigma, rho, kappa, theta})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_IkonenToivanen_Heston: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(S0 > 0.0) || !(K >= 0.0) || !(V0 >= 0.0) || !(T > 0.0) || !(sigma > 0.0)) {
    Fprintf(0,
            "FD_IkonenToivanen_Heston: spot, maturity and volatility of variance must be "
            "positive, strike and variance not negative\n");
    return COMPUTATION_FAILED;
  }
  // The grids cover the inputs: spot up to kSpotRange times the larger of
  // spot and strike, variance up to hes1d_variance_grid_end.
  const double s_end = kSpotRange * std::max(S0, K);
  const double v_end = hes1d_variance_grid_end(V0, kappa, theta, sigma, T, kVarianceWidth);
  if (!(v_end > V0) || !std::isfinite(v_end)) {
    Fprintf(0,
            "FD_IkonenToivanen_Heston: \"Current Variance\" and \"Long-Run Variance\" must not "
            "both be 0\n");
    return COMPUTATION_FAILED;
  }
  // The variance step within the bound of the variance's standard deviation
  // at maturity that the grid's end counts kVarianceWidth of (coarser steps
  // leave the call 3 to 8 %, most at short maturities).
  {
    const double sd_v = (v_end - std::max(V0, theta)) / kVarianceWidth;
    const long long least = quorvel_grid_min_intervals(v_end, sd_v, 1.0, 2);
    if (int err = quorvel_grid_count_check("FD_IkonenToivanen_Heston", "SpaceStepNumber V", NV,
                                           least, std::max(least, 100000000LL), 1.0,
                                           "the variance's standard deviation at maturity", sd_v))
      return err;
  }
  const double dv = v_end / NV;
  if (!(std::fabs(rho) * dv / sigma < 1.0)) {
    Fprintf(0,
            "FD_IkonenToivanen_Heston: |Rho| x variance step / Volatility of Variance must be "
            "below 1: raise \"SpaceStepNumber V\"\n");
    return COMPUTATION_FAILED;
  }
  return quorvel_guard([&]() -> int {
    // Size the spot grid within the memory budget before allocating.
    const long long per_node =
        quorvel_bytes(static_cast<long long>(NV) + 1, kArraysPerNode * sizeof(double));
    const long long max_nodes = static_cast<long long>(quorvel_memory_budget() / per_node);
    const std::vector<double> s =
        hes1d_it_spot_grid(K, NS, dv, s_end, sigma, rho, kFirstSpot * s_end, max_nodes);
    if (s.empty()) {
      Fprintf(0, "FD_IkonenToivanen_Heston: the spot grid exceeds the memory budget\n");
      return MEMORY_ALLOCATION_FAILURE;
    }
    return ikonen_toivanen(m, o, s, v_end, price, delta);
  });
}

int CALC_HES1D_STD_FD_IkonenToivanen_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return hes1d_fd_compute(FDIkonenToivanen_Heston, in, kTimeStep(met->Par), kSpaceStepS(met->Par),
                          kSpaceStepV(met->Par), met);
}

PricingMethod HES1D_STD_FD_IkonenToivanen_Heston =
    quorvel_method("FD_IkonenToivanen_Heston", kParams, CALC_HES1D_STD_FD_IkonenToivanen_Heston,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put>, CHK_ok,
                   quorvel_method_init<kParams>);
