// European and American calls and puts by the Douglas alternating-direction
// scheme on sinh-stretched grids in spot and variance. The operator is split
// into the mixed derivative A0 (always explicit), the spot part A1 (implicit
// along spot lines, tridiagonal) and the variance part A2 (implicit along
// variance lines, two sub- and two super-diagonals). Time runs forward in the
// time to maturity.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/math/nonuniform_fd.h"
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

// Stencil entries: the neighbour (dj along S, di along v) each multiplies.
constexpr int kEntries = 11;
constexpr int kDj[kEntries] = {0, -1, 1, 0, 0, 0, 0, -1, 1, -1, 1};
constexpr int kDi[kEntries] = {0, 0, 0, -2, -1, 1, 2, -1, -1, 1, 1};
// Largest v grid end and its stretching: V_i = kVd sinh(i asinh(kVmax / kVd) / m2).
constexpr double kVmax = 5.0, kVd = 0.01;

struct HoutGrid {
  int m1, m2;
  std::vector<double> S, V;
  int idx(int j, int i) const { return j * (m2 + 1) + i; }
};

// The entries of node (j, i) that a boundary condition takes over: they enter
// neither the products nor the implicit matrices.
bool excluded(const HoutGrid &g, int j, int i, int k) {
  if (j == 1 && (k == 1 || k == 7 || k == 9)) return true;
  if (j == g.m1 && (k == 2 || k == 8 || k == 10)) return true;
  if (i == g.m2 - 1 && (k == 5 || k == 9 || k == 10)) return true;
  if (i == 0 && (k == 3 || k == 4 || k == 7 || k == 8)) return true;
  if (i == 1 && k == 3) return true;
  if (i >= g.m2 - 2 && k == 6) return true;
  return false;
}

struct HoutModel {
  double r, q, kappa, theta, sigma, rho;
};

// The three stencils of every solved node (j = 1..m1, i = 0..m2-1), with the
// ghost point beyond S_m1 folded in and the boundary entries cleared, and for
// each stencil the weight w of the boundary vector: b(tau) = w e^(-q tau)
// for a call, w K e^(-r tau) for a put.
struct HoutOperator {
  std::vector<double> A[3];  // kEntries per node
  std::vector<double> w[3];  // one per node
  std::vector<int> nb;       // flat neighbour index per entry (the node itself when excluded)
};

void build_operator(const HoutGrid &g, const HoutModel &p, bool call, HoutOperator *op) {
  const int nodes = (g.m1 + 1) * (g.m2 + 1);
  for (int s = 0; s < 3; s++) {
    op->A[s].assign(static_cast<size_t>(nodes) * kEntries, 0.0);
    op->w[s].assign(nodes, 0.0);
  }
  op->nb.assign(static_cast<size_t>(nodes) * kEntries, 0);
  for (int j = 1; j <= g.m1; j++) {
    const double Sj = g.S[j];
    const double hm = Sj - g.S[j - 1];
    const double hp = j < g.m1 ? g.S[j + 1] - Sj : hm;
    const Weights bS = first_central(hm, hp), dS = second_central(hm, hp);
    for (int i = 0; i < g.m2; i++) {
      const double v = g.V[i];
      double st[3][kEntries] = {};
      const double mu = p.kappa * (p.theta - v);
      // Mixed derivative: central weights in both directions; zero at v = 0.
      if (i > 0) {
        const Weights bV = first_central(v - g.V[i - 1], g.V[i + 1] - v);
        const double c0 = p.rho * p.sigma * Sj * v;
        const double ws[3] = {bS.m1, bS.z, bS.p1}, wv[3] = {bV.m1, bV.z, bV.p1};
        const int ent[3][3] = {{7, 4, 8}, {1, 0, 2}, {9, 5, 10}};  // [t + 1][s + 1]
        for (int t = 0; t < 3; t++)
          for (int s = 0; s < 3; s++) st[0][ent[t][s]] = c0 * ws[s] * wv[t];
      }
      // Spot direction.
      const double dif = 0.5 * Sj * Sj * v, conv = (p.r - p.q) * Sj;
      st[1][0] = dif * dS.z + conv * bS.z - 0.5 * p.r;
      st[1][1] = dif * dS.m1 + conv * bS.m1;
      st[1][2] = dif * dS.p1 + conv * bS.p1;
      // Variance direction: forward at v = 0, central at i = 1, upwind
      // (backward) where the drift is negative, backward at the last line.
      double w3 = 0, w4 = 0, w0 = 0, w5 = 0, w6 = 0;
      if (i == 0) {
        const double b = g.V[1] - g.V[0], e = g.V[2] - g.V[1];
        w0 = -(2 * b + e) / (b * (b + e));
        w5 = (b + e) / (b * e);
        w6 = -b / (e * (b + e));
      } else {
        const double a = v - g.V[i - 1];
        const bool backward = i >= 2 && (i == g.m2 - 1 || mu < 0.0);
        if (backward) {
          const double c = g.V[i - 1] - g.V[i - 2];
          w3 = a / (c * (c + a));
          w4 = -(c + a) / (c * a);
          w0 = (c + 2 * a) / (a * (c + a));
        } else {
          const Weights bV = first_central(a, g.V[i + 1] - v);
          w4 = bV.m1;
          w0 = bV.z;
          w5 = bV.p1;
        }
      }
      st[2][0] = mu * w0 - 0.5 * p.r;
      st[2][3] = mu * w3;
      st[2][4] = mu * w4;
      st[2][5] = mu * w5;
      st[2][6] = mu * w6;
      if (i > 0) {
        const Weights dV = second_central(v - g.V[i - 1], g.V[i + 1] - v);
        const double dv = 0.5 * p.sigma * p.sigma * v;
        st[2][0] += dv * dV.z;
        st[2][4] += dv * dV.m1;
        st[2][5] += dv * dV.p1;
      }
      // Boundary conditions: each entry by the first rule that fits.
      const int node = g.idx(j, i);
      double folded[3][kEntries];
      std::memcpy(folded, st, sizeof st);
      for (int k = 0; k < kEntries; k++) {
        double value = 0.0;  // per unit of e^(-q tau) (call) or K e^(-r tau) (put)
        bool boundary = true;
        if (j == 1 && (k == 1 || k == 7 || k == 9)) {
          value = call ? 0.0 : 1.0;
        } else if (j == g.m1 && (k == 2 || k == 8 || k == 10)) {
          value = call ? hm : 0.0;
          const int to = k == 2 ? 0 : (k == 8 ? 4 : 5);
          for (int s = 0; s < 3; s++) folded[s][to] += st[s][k];
        } else if (i == g.m2 - 1 && (k == 5 || k == 9 || k == 10)) {
          value = call ? g.S[j + kDj[k]] : 1.0;
        } else {
          boundary = false;
        }
        if (boundary)
          for (int s = 0; s < 3; s++) op->w[s][node] += st[s][k] * value;
      }
      for (int k = 0; k < kEntries; k++) {
        const bool out = excluded(g, j, i, k);
        op->nb[static_cast<size_t>(node) * kEntries + k] =
            out ? node : g.idx(j + kDj[k], i + kDi[k]);
        for (int s = 0; s < 3; s++)
          op->A[s][static_cast<size_t>(node) * kEntries + k] = out ? 0.0 : folded[s][k];
      }
    }
  }
}

int hout(int american, bool call, double K, int N, int m1, int m2, double S0, double V0, double T,
         const HoutModel &p, double *price, double *delta) {
  const long long nodes = (static_cast<long long>(m1) + 1) * (static_cast<long long>(m2) + 1);
  // Per node: four value arrays, three stencils and their boundary weights,
  // the neighbour table and the two banded factors.
  quorvel_reserve(quorvel_bytes(nodes, (20 + 4 * kEntries) * sizeof(double)));
  HoutGrid g;
  g.m1 = m1;
  g.m2 = m2;
  g.S.resize(m1 + 1);
  g.V.resize(m2 + 1);
  const double c = K / 5.0, xmin = kova_asinh(-K / c), xmax = kova_asinh((8.0 * S0 - K) / c);
  g.S[0] = 0.0;
  for (int j = 1; j <= m1; j++) g.S[j] = K + c * std::sinh(xmin + j * (xmax - xmin) / m1);
  g.V[0] = 0.0;
  const double vstretch = kova_asinh(kVmax / kVd);
  for (int i = 1; i <= m2; i++) g.V[i] = kVd * std::sinh(i * vstretch / m2);

  HoutOperator op;
  build_operator(g, p, call, &op);
  const double dt = T / N, half = 0.5 * dt;
  const double phi = call ? 1.0 : -1.0;
  std::vector<double> payoff(nodes), U(nodes), Y0(nodes), Y1(nodes);
  for (int j = 0; j <= m1; j++)
    for (int i = 0; i <= m2; i++) payoff[g.idx(j, i)] = std::max(phi * (g.S[j] - K), 0.0);
  U = payoff;

  // The implicit matrices do not change over time: factor them once.
  std::vector<Band5> T1(m2), T2(m1);
  for (int i = 0; i < m2; i++) {
    Band5 &b = T1[i];
    b.resize(m1);
    for (int j = 1; j <= m1; j++) {
      const double *a = &op.A[1][static_cast<size_t>(g.idx(j, i)) * kEntries];
      b.at(j - 1, j - 1) = 1.0 - half * a[0];
      if (j > 1) b.at(j - 1, j - 2) = -half * a[1];
      if (j < m1) b.at(j - 1, j) = -half * a[2];
    }
    if (b.factor()) return COMPUTATION_FAILED;
  }
  for (int j = 1; j <= m1; j++) {
    Band5 &b = T2[j - 1];
    b.resize(m2);
    for (int i = 0; i < m2; i++) {
      const double *a = &op.A[2][static_cast<size_t>(g.idx(j, i)) * kEntries];
      b.at(i, i) = 1.0 - half * a[0];
      if (i >= 2) b.at(i, i - 2) = -half * a[3];
      if (i >= 1) b.at(i, i - 1) = -half * a[4];
      if (i <= m2 - 2) b.at(i, i + 1) = -half * a[5];
      if (i <= m2 - 3) b.at(i, i + 2) = -half * a[6];
    }
    if (b.factor()) return COMPUTATION_FAILED;
  }

  // The entries each stencil can hold (after the ghost-point folding too).
  static constexpr int kUsed0[] = {0, 1, 2, 4, 5, 7, 8, 9, 10}, kUsed1[] = {0, 1, 2},
                       kUsed2[] = {0, 3, 4, 5, 6};
  auto apply_used = [&](const std::vector<double> &A, const int *used, int count, int node) {
    const double *a = &A[static_cast<size_t>(node) * kEntries];
    const int *n = &op.nb[static_cast<size_t>(node) * kEntries];
    double sum = 0.0;
    for (int e = 0; e < count; e++) sum += a[used[e]] * U[n[used[e]]];
    return sum;
  };
  auto apply = [&](int s, int node) {
    if (s == 0) return apply_used(op.A[0], kUsed0, 9, node);
    if (s == 1) return apply_used(op.A[1], kUsed1, 3, node);
    return apply_used(op.A[2], kUsed2, 5, node);
  };
  // The boundary data's scale at time to maturity tau.
  auto scale = [&](double tau) { return call ? std::exp(-p.q * tau) : K * std::exp(-p.r * tau); };

  for (int n = 0; n < N; n++) {
    if (american)
      for (long long k = 0; k < nodes; k++) U[k] = std::max(U[k], payoff[k]);
    const double e0 = scale(n * dt), e1 = scale((n + 1) * dt);
    for (int j = 1; j <= m1; j++)
      for (int i = 0; i < m2; i++) {
        const int node = g.idx(j, i);
        const double a1 = apply(1, node) + op.w[1][node] * e0;
        const double a2 = apply(2, node) + op.w[2][node] * e0;
        const double all = apply(0, node) + op.w[0][node] * e0 + a1 + a2;
        Y1[node] = U[node] + dt * all - half * a1 + half * op.w[1][node] * e1;
        // Y0 keeps the explicit part of the variance correction.
        Y0[node] = -half * a2 + half * op.w[2][node] * e1;
      }
    for (int i = 0; i < m2; i++) T1[i].solve(&Y1[g.idx(1, i)], m2 + 1);
    for (int j = 1; j <= m1; j++) {
      double *row = &U[g.idx(j, 0)];
      for (int i = 0; i < m2; i++) row[i] = Y1[g.idx(j, i)] + Y0[g.idx(j, i)];
      T2[j - 1].solve(row, 1);
    }
  }

  // Bilinear read-off on the cell holding (S0, V0).
  auto cell = [](const std::vector<double> &x, double x0) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(x.size()); k++)
      if (std::fabs(x[k] - x0) <= std::fabs(x[best] - x0)) best = k;
    return x[best] > x0 ? best - 1 : best;
  };
  const int ja = cell(g.S, S0), ia = cell(g.V, V0);
  const double hS = g.S[ja + 1] - g.S[ja];
  const double wS = (S0 - g.S[ja]) / hS, wV = (V0 - g.V[ia]) / (g.V[ia + 1] - g.V[ia]);
  const double uL = U[g.idx(ja, ia)] + wV * (U[g.idx(ja, ia + 1)] - U[g.idx(ja, ia)]);
  const double uH = U[g.idx(ja + 1, ia)] + wV * (U[g.idx(ja + 1, ia + 1)] - U[g.idx(ja + 1, ia)]);
  *delta = (uH - uL) / hS;
  *price = uL + wS * (uH - uL);
  return quorvel_finite({*price, *delta});
}

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int FDHoutHeston(int american, int is_call, double K, int N, int m1, int m2, double S0, double V0,
                 double T, double r, double q, double kappa, double theta, double sigma, double rho,
                 double *price, double *delta) {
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
  const HoutModel p{r, q, kappa, theta, sigma, rho};
  return quorvel_guard(
      [&] { return hout(american, is_call != 0, K, N, m1, m2, S0, V0, T, p, price, delta); });
}

int CALC_HES1D_STD_FD_Hout_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  double price = 0.0, delta = 0.0;
  const int err =
      FDHoutHeston(in.american, in.is_call(), in.K(), met->Par[TIME_STEP].Vvalue.V_INT,
                   met->Par[SPACE_STEP_S].Vvalue.V_INT, met->Par[SPACE_STEP_V].Vvalue.V_INT, in.S,
                   in.V0, in.T, in.r, in.q, in.kappa, in.theta, in.sigma, in.rho, &price, &delta);
  if (err) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_HES1D_STD_FD_Hout_Heston(Option *opt, Model *) {
  for (const char *name : {"CallEuro", "PutEuro", "CallAmer", "PutAmer"})
    if (std::strcmp(opt->Name, name) == 0) return 0;
  return 1;
}

PricingMethod HES1D_STD_FD_Hout_Heston =
    quorvel_method("FD_Hout_Heston", kParams, CALC_HES1D_STD_FD_Hout_Heston, quorvel_price_delta,
                   CHK_OPT_HES1D_STD_FD_Hout_Heston, CHK_ok, HES1D_STD_Init);
