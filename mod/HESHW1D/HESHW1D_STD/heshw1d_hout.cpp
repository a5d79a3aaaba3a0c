#include "mod/HESHW1D/HESHW1D_STD/heshw1d_hout.h"

#include <algorithm>
#include <cmath>

#include "common/math/finite_difference/nonuniform_fd.h"

namespace {

constexpr int kDi[kHoutPoints] = {0, -1, 1, 0,  0, 0, 0,  -1, 1, -1, 1,  0, -1, 1, 0,
                                  0, -1, 1, -1, 1, 0, -1, 1,  0, 0,  -1, 1, -1, 1};
constexpr int kDj[kHoutPoints] = {0, 0,  0,  -2, -1, 1, 2, -1, -1, 1, 1,  0,  0, 0, -1,
                                  1, -1, -1, 1,  1,  0, 0, 0,  -1, 1, -1, -1, 1, 1};
constexpr int kDk[kHoutPoints] = {0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1,  1,  1};

// Positions of the offsets (-1, 0, +1) x (-1, 0, +1) in two directions:
// S-V, S-r and V-r.
constexpr int kSV[3][3] = {{7, 1, 9}, {4, 0, 5}, {8, 2, 10}};
constexpr int kSr[3][3] = {{12, 1, 21}, {11, 0, 20}, {13, 2, 22}};
constexpr int kVr[3][3] = {{14, 4, 23}, {11, 0, 20}, {15, 5, 24}};

// The nine products of two central first-derivative weights, added with the
// factor c at the positions pos[offset a + 1][offset b + 1].
void add_mixed(double c, const Weights &wa, const Weights &wb, const int (&pos)[3][3], double *st) {
  const double a[3] = {wa.m1, wa.z, wa.p1}, b[3] = {wb.m1, wb.z, wb.p1};
  for (int x = 0; x < 3; x++)
    for (int y = 0; y < 3; y++) st[pos[x][y]] += c * a[x] * b[y];
}

}  // namespace

void point_of_stencil(int i, int j, int k, int p, int *i2, int *j2, int *k2) {
  if (p < 0 || p >= kHoutPoints) return;
  *i2 = i + kDi[p];
  *j2 = j + kDj[p];
  *k2 = k + kDk[p];
}

void HoutOperators::resize(std::size_t nodes) {
  for (int d = 0; d < 4; d++) {
    A[d].assign(nodes * kHoutPoints, 0.0);
    g[d].assign(nodes, 0.0);
  }
}

void build_all_matrix(const HoutGrids &g, const HoutModel &m, double tau, double t, double Theta,
                      bool with_mixed, HoutOperators *op) {
  const int NS = g.NS, NV = g.NV, Nr = g.Nr;
  const double eq = std::exp(-m.q * tau);
  // The known value at a point of the plane S = 0 (taken first) or V = V_max.
  auto boundary = [&](int i2, int k2) {
    const double disc = m.K * std::exp(-g.r[k2] * tau);
    if (i2 == 0) return m.omega > 0 ? 0.0 : disc;
    return m.omega > 0 ? g.S[i2] * eq : disc;
  };
  const double slope = m.omega > 0 ? eq : 0.0;  // du/dS at S_max
  // sigma_r^2 (1 - exp(-2 kappa_r t)) / (2 kappa_r), sigma_r^2 t at kappa_r = 0.
  const double convexity =
      m.sigma_r * m.sigma_r *
      (m.kappa_r == 0.0 ? t : -std::expm1(-2.0 * m.kappa_r * t) / (2.0 * m.kappa_r));
  const double a_r = 0.5 * m.sigma_r * m.sigma_r;

  for (int i = 1; i <= NS; i++) {
    const double S = g.S[i];
    const double hS1 = S - g.S[i - 1], hS2 = i < NS ? g.S[i + 1] - S : hS1;
    const Weights d1S = first_central(hS1, hS2), d2S = second_central(hS1, hS2);
    for (int j = 0; j < NV; j++) {
      const double V = g.V[j], sV = std::sqrt(V);
      const double a_S = 0.5 * S * S * V;
      const double a_V = 0.5 * m.sigma_V * m.sigma_V * V, b_V = m.kappa_V * (m.theta_V - V);
      const Weights d1V = j >= 1 ? first_central(V - g.V[j - 1], g.V[j + 1] - V) : Weights{};
      for (int k = 0; k <= Nr; k++) {
        const double r = g.r[k];
        const double b_S = (r - m.q) * S;
        const double b_r = Theta + convexity - m.kappa_r * r;
        double st[4][kHoutPoints] = {};

        // S direction.
        if (i < NS) {
          st[1][1] = a_S * d2S.m1 + b_S * d1S.m1;
          st[1][0] = a_S * d2S.z + b_S * d1S.z;
          st[1][2] = a_S * d2S.p1 + b_S * d1S.p1;
        } else {
          // A ghost point at S_NS + h holding U_NS + h slope.
          const double h = hS1;
          st[1][1] = a_S / (h * h) - b_S / (2.0 * h);
          st[1][0] = -a_S / (h * h) + b_S / (2.0 * h);
        }
        // V direction: no condition at V = 0 (the equation holds with a
        // forward difference); upwind where the variance exceeds theta_V.
        if (j == 0) {
          const Weights f = first_forward(g.V[1] - g.V[0], g.V[2] - g.V[1]);
          st[2][0] = b_V * f.m1;
          st[2][5] = b_V * f.z;
          st[2][6] = b_V * f.p1;
        } else {
          const Weights d2V = second_central(V - g.V[j - 1], g.V[j + 1] - V);
          st[2][4] = a_V * d2V.m1;
          st[2][0] = a_V * d2V.z;
          st[2][5] = a_V * d2V.p1;
          if (j >= 2 && (j == NV - 1 || b_V < 0.0)) {
            const Weights bw = first_backward(V - g.V[j - 1], g.V[j - 1] - g.V[j - 2]);
            st[2][3] += b_V * bw.m1;
            st[2][4] += b_V * bw.z;
            st[2][0] += b_V * bw.p1;
          } else {
            st[2][4] += b_V * d1V.m1;
            st[2][0] += b_V * d1V.z;
            st[2][5] += b_V * d1V.p1;
          }
        }
        // r direction: zero slope at both ends through a ghost point.
        if (k == 0) {
          const double h = g.r[1] - g.r[0];
          st[3][0] = -a_r / (h * h) - b_r / (2.0 * h);
          st[3][20] = a_r / (h * h) + b_r / (2.0 * h);
        } else if (k == Nr) {
          const double h = g.r[Nr] - g.r[Nr - 1];
          st[3][11] = a_r / (h * h) - b_r / (2.0 * h);
          st[3][0] = -a_r / (h * h) + b_r / (2.0 * h);
        } else {
          const double h1 = r - g.r[k - 1], h2 = g.r[k + 1] - r;
          const Weights d1 = first_central(h1, h2), d2 = second_central(h1, h2);
          st[3][11] = a_r * d2.m1 + b_r * d1.m1;
          st[3][0] = a_r * d2.z + b_r * d1.z;
          st[3][20] = a_r * d2.p1 + b_r * d1.p1;
        }
        for (int d = 1; d <= 3; d++) st[d][0] -= r / 3.0;

        // Mixed terms, central in both directions, away from the planes
        // where a direction is one-sided.
        if (with_mixed) {
          const bool rin = k >= 1 && k <= Nr - 1;
          const Weights d1r = rin ? first_central(r - g.r[k - 1], g.r[k + 1] - r) : Weights{};
          if (j >= 1 && i <= NS - 1) add_mixed(m.rho_SV * m.sigma_V * S * V, d1S, d1V, kSV, st[0]);
          if (rin && i <= NS - 1) add_mixed(m.rho_Sr * m.sigma_r * S * sV, d1S, d1r, kSr, st[0]);
          if (j >= 1 && rin) add_mixed(m.rho_rV * m.sigma_V * m.sigma_r * sV, d1V, d1r, kVr, st[0]);
        }

        // Points on the planes S = 0 and V = V_max move to the sources.
        double src[4] = {0.0, 0.0, 0.0, 0.0};
        if (i == NS) src[1] = a_S * slope / hS1 + b_S * slope / 2.0;
        for (int d = with_mixed ? 0 : 1; d <= 3; d++)
          for (int p = 1; p < kHoutPoints; p++) {
            if (st[d][p] == 0.0) continue;
            const int i2 = i + kDi[p], j2 = j + kDj[p], k2 = k + kDk[p];
            if (i2 == 0 || j2 == NV) {
              src[d] += st[d][p] * boundary(i2, k2);
              st[d][p] = 0.0;
            }
          }
        const std::size_t n = g.node(i, j, k);
        for (int d = with_mixed ? 0 : 1; d <= 3; d++) {
          std::copy(st[d], st[d] + kHoutPoints, op->A[d].begin() + n * kHoutPoints);
          op->g[d][n] = src[d];
        }
      }
    }
  }
}

// Index of the grid point nearest to x (the later one on a tie).
int hout_nearest(const std::vector<double> &x, double v) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(x.size()); i++)
    if (std::fabs(x[i] - v) <= std::fabs(x[best] - v)) best = i;
  return best;
}

// The left end of the cell holding v: the nearest point, or the one before
// it when v lies below it.
int hout_cell(const std::vector<double> &x, double v) {
  const int i = hout_nearest(x, v);
  return v < x[i] ? i - 1 : i;
}

void make_hout_grids(int NS, int NV, int Nr, double K, double T, double V0, double y,
                     HoutGrids *g, double V_level) {
  g->NS = NS;
  g->NV = NV;
  g->Nr = Nr;
  const double S_max = 5.0 * K, S_left = std::exp(-T / 4.0) * K, c = K / 20.0;
  const double xi_min = std::asinh(-S_left / c), a = (K - S_left) / c;
  const double xi_max = std::asinh((S_max - K) / c) + a;
  g->S.assign(NS + 1, 0.0);
  for (int i = 1; i <= NS; i++) {
    const double xi = xi_min + i * (xi_max - xi_min) / NS;
    g->S[i] = xi < 0.0 ? S_left + c * std::sinh(xi)
                       : (xi <= a ? S_left + c * xi : K + c * std::sinh(xi - a));
  }
  g->S[NS] = S_max;

  const double V_max = 10.0 * std::fmax(V0, V_level), d = V_max / 500.0;
  g->V.assign(NV + 1, 0.0);
  for (int j = 0; j <= NV; j++) g->V[j] = d * std::sinh(j * std::asinh(V_max / d) / NV);
  g->V[0] = 0.0;
  g->V[NV] = V_max;
  const int jv = hout_nearest(g->V, V0);
  g->V[g->V[jv] > V0 ? jv - 1 : jv] = V0;

  const double e = 0.00125, z_min = std::asinh((-0.5 - y) / e), z_max = std::asinh((0.5 - y) / e);
  g->r.assign(Nr + 1, 0.0);
  for (int k = 0; k <= Nr; k++) g->r[k] = y + e * std::sinh(z_min + k * (z_max - z_min) / Nr);
}
