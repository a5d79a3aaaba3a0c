// The space discretisation of the alternating-direction method: difference
// weights, the stencil map, the operators against the differential operator
// on quadratics (which second-order stencils differentiate exactly), the
// boundary sources and the grids.
#include <gtest/gtest.h>

#include <cmath>

#include "common/math/finite_difference/nonuniform_fd.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_hout.h"

namespace {

// Every weight set differentiates 1, x and x^2 exactly on a non-uniform
// grid, and reduces to the classical weights on a uniform one.
TEST(HoutStencil, WeightsAreExactOnQuadraticsAndClassicalOnUniformGrids) {
  const double x0 = 0.3, x1 = 0.5, x2 = 1.1;  // spacings 0.2 and 0.6
  auto sum = [](const Weights &w, double f0, double f1, double f2) {
    return w.m1 * f0 + w.z * f1 + w.p1 * f2;
  };
  for (int deg = 0; deg <= 2; deg++) {
    SCOPED_TRACE(deg);
    auto f = [deg](double x) { return std::pow(x, deg); };
    auto df = [deg](double x) { return deg == 0 ? 0.0 : deg * std::pow(x, deg - 1); };
    const double d2 = deg == 2 ? 2.0 : 0.0;
    EXPECT_NEAR(sum(first_central(x1 - x0, x2 - x1), f(x0), f(x1), f(x2)), df(x1), 1e-12);
    EXPECT_NEAR(sum(second_central(x1 - x0, x2 - x1), f(x0), f(x1), f(x2)), d2, 1e-12);
    EXPECT_NEAR(sum(first_forward(x1 - x0, x2 - x1), f(x0), f(x1), f(x2)), df(x0), 1e-12);
    EXPECT_NEAR(sum(first_backward(x2 - x1, x1 - x0), f(x0), f(x1), f(x2)), df(x2), 1e-12);
  }
  const double h = 0.25;
  const struct {
    Weights w;
    double m1, z, p1;
  } uniform[] = {
      {first_central(h, h), -0.5 / h, 0.0, 0.5 / h},
      {second_central(h, h), 1 / (h * h), -2 / (h * h), 1 / (h * h)},
      {first_forward(h, h), -1.5 / h, 2.0 / h, -0.5 / h},
      {first_backward(h, h), 0.5 / h, -2.0 / h, 1.5 / h},
  };
  for (const auto &c : uniform) {
    EXPECT_NEAR(c.w.m1, c.m1, 1e-12);
    EXPECT_NEAR(c.w.z, c.z, 1e-12);
    EXPECT_NEAR(c.w.p1, c.p1, 1e-12);
  }
}

TEST(HoutStencil, PointOfStencilFollowsTheTable) {
  const int expected[kHoutPoints][3] = {
      {0, 0, 0},   {-1, 0, 0},  {1, 0, 0},   {0, -2, 0}, {0, -1, 0},   {0, 1, 0},
      {0, 2, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 0}, {1, 1, 0},    {0, 0, -1},
      {-1, 0, -1}, {1, 0, -1},  {0, -1, -1}, {0, 1, -1}, {-1, -1, -1}, {1, -1, -1},
      {-1, 1, -1}, {1, 1, -1},  {0, 0, 1},   {-1, 0, 1}, {1, 0, 1},    {0, -1, 1},
      {0, 1, 1},   {-1, -1, 1}, {1, -1, 1},  {-1, 1, 1}, {1, 1, 1}};
  for (int p = 0; p < kHoutPoints; p++) {
    int i = -9, j = -9, k = -9;
    point_of_stencil(5, 6, 7, p, &i, &j, &k);
    EXPECT_EQ(i - 5, expected[p][0]) << p;
    EXPECT_EQ(j - 6, expected[p][1]) << p;
    EXPECT_EQ(k - 7, expected[p][2]) << p;
  }
  int i = -9, j = -9, k = -9;
  point_of_stencil(5, 6, 7, kHoutPoints, &i, &j, &k);
  point_of_stencil(5, 6, 7, -1, &i, &j, &k);
  EXPECT_EQ(i, -9);
  EXPECT_EQ(j, -9);
  EXPECT_EQ(k, -9);
}

struct Fixture {
  HoutGrids g;
  HoutModel m{100.0, 0.03, 0.3, 2.0, 0.1, 0.2, 1.0, -0.5, -0.4, 0.3, 1};
  double tau = 0.4, t = 0.6, Theta = 0.04;
  HoutOperators op;
  explicit Fixture(int omega) {
    m.omega = omega;
    make_hout_grids(12, 8, 6, m.K, 1.0, 0.1, 0.04, &g);
    op.resize(g.nodes());
    build_all_matrix(g, m, tau, t, Theta, true, &op);
  }
  // The operator d applied at (i, j, k) to the grid function f.
  template <typename F>
  double apply(int d, int i, int j, int k, F f) const {
    const double *w = op.A[d].data() + g.node(i, j, k) * kHoutPoints;
    double s = 0.0;
    for (int p = 0; p < kHoutPoints; p++) {
      int i2 = 0, j2 = 0, k2 = 0;
      point_of_stencil(i, j, k, p, &i2, &j2, &k2);
      if (w[p] != 0.0) s += w[p] * f(g.S[i2], g.V[j2], g.r[k2]);
    }
    return s;
  }
};

// Away from the boundary planes each operator applied to a quadratic in
// (S, V, r) is its part of the differential operator exactly, with a third
// of the discount term each; so on constants each directional operator
// gives -r/3 and the mixed one 0.
TEST(HoutStencil, InteriorOperatorsMatchTheEquationOnQuadratics) {
  const Fixture fx(1);
  const HoutModel &m = fx.m;
  const double drift_r =
      fx.Theta + m.sigma_r * m.sigma_r * (1 - std::exp(-2 * m.kappa_r * fx.t)) / (2 * m.kappa_r);
  // u = 1 + 2S + 3V - r + S^2/50 + 4 V^2 + 5 r^2 + S V/7 - S r/3 + 2 V r.
  auto u = [](double S, double V, double r) {
    return 1 + 2 * S + 3 * V - r + S * S / 50 + 4 * V * V + 5 * r * r + S * V / 7 - S * r / 3 +
           2 * V * r;
  };
  for (int i = 2; i <= fx.g.NS - 1; i++)
    for (int j = 1; j <= fx.g.NV - 2; j++)
      for (int k = 1; k <= fx.g.Nr - 1; k++) {
        const double S = fx.g.S[i], V = fx.g.V[j], r = fx.g.r[k], U = u(S, V, r);
        const double uS = 2 + S / 25 + V / 7 - r / 3, uV = 3 + 8 * V + S / 7 + 2 * r,
                     ur = -1 + 10 * r - S / 3 + 2 * V;
        const double L1 = 0.5 * S * S * V / 25 + (r - m.q) * S * uS - r / 3 * U;
        const double L2 =
            0.5 * m.sigma_V * m.sigma_V * V * 8 + m.kappa_V * (m.theta_V - V) * uV - r / 3 * U;
        const double L3 =
            0.5 * m.sigma_r * m.sigma_r * 10 + (drift_r - m.kappa_r * r) * ur - r / 3 * U;
        const double L0 = m.rho_SV * m.sigma_V * S * V / 7 -
                          m.rho_Sr * m.sigma_r * S * std::sqrt(V) / 3 +
                          m.rho_rV * m.sigma_V * m.sigma_r * std::sqrt(V) * 2;
        const double L[4] = {L0, L1, L2, L3};
        for (int d = 0; d < 4; d++) {
          EXPECT_NEAR(fx.apply(d, i, j, k, u), L[d], 1e-9 * (1 + std::fabs(L[d])))
              << d << " at " << i << " " << j << " " << k;
          EXPECT_EQ(fx.op.g[d][fx.g.node(i, j, k)], 0.0);
        }
        const auto one = [](double, double, double) { return 1.0; };
        for (int d = 1; d < 4; d++) EXPECT_NEAR(fx.apply(d, i, j, k, one), -r / 3, 1e-9);
        EXPECT_NEAR(fx.apply(0, i, j, k, one), 0.0, 1e-9);
      }
}

// The sources of the known boundary values: the spot slope at S_max (a
// call's e^(-q tau), a put's 0), the value at S = 0 (a put's K e^(-r tau)
// at the node's rate), and at V = 0 only drift terms remain.
TEST(HoutStencil, BoundarySources) {
  for (int omega : {1, -1}) {
    SCOPED_TRACE(omega);
    const Fixture fx(omega);
    const HoutGrids &g = fx.g;
    const double eq = std::exp(-fx.m.q * fx.tau);
    for (int j : {0, 3}) {
      const int k = 2;
      const double S = g.S[g.NS], V = g.V[j], r = g.r[k], h = S - g.S[g.NS - 1];
      const double a_S = 0.5 * S * S * V, b_S = (r - fx.m.q) * S;
      EXPECT_NEAR(fx.op.g[1][g.node(g.NS, j, k)], omega > 0 ? a_S * eq / h + b_S * eq / 2 : 0.0,
                  1e-12);
      // At i = 1 the S = 0 point's weight times the boundary value.
      const double S1 = g.S[1], h1 = S1, h2 = g.S[2] - S1;
      const Weights d1 = first_central(h1, h2), d2 = second_central(h1, h2);
      const double w = 0.5 * S1 * S1 * V * d2.m1 + (r - fx.m.q) * S1 * d1.m1;
      EXPECT_NEAR(fx.op.g[1][g.node(1, j, k)], omega > 0 ? 0.0 : w * fx.m.K * std::exp(-r * fx.tau),
                  1e-9);
      EXPECT_EQ(fx.op.A[1][g.node(1, j, k) * kHoutPoints + 1], 0.0);
    }
    // V = 0: no S diffusion (A1 on S^2 is then the drift part only) and no
    // mixed terms.
    const int i = 5, k = 3;
    const double S = g.S[i], r = g.r[k];
    auto sq = [](double s, double, double) { return s * s; };
    EXPECT_NEAR(fx.apply(1, i, 0, k, sq), (r - fx.m.q) * S * 2 * S - r / 3 * S * S, 1e-8);
    for (int p = 0; p < kHoutPoints; p++)
      EXPECT_EQ(fx.op.A[0][g.node(i, 0, k) * kHoutPoints + p], 0.0) << p;
  }
}

// V0 is a node for every variance step count; the grids span their ends.
TEST(HoutStencil, GridsHoldTheInitialVarianceAsANode) {
  for (int NV : {4, 5, 10, 17, 40})
    for (double V0 : {0.01, 0.1, 0.5}) {
      HoutGrids g;
      make_hout_grids(20, NV, 8, 100.0, 1.0, V0, 0.03, &g);
      int found = 0;
      for (double v : g.V) found += v == V0;
      EXPECT_EQ(found, 1) << NV << " " << V0;
      EXPECT_EQ(g.V.front(), 0.0);
      EXPECT_EQ(g.V.back(), 10 * V0);
      for (int j = 1; j <= NV; j++) EXPECT_GT(g.V[j], g.V[j - 1]);
      EXPECT_EQ(g.S.front(), 0.0);
      EXPECT_EQ(g.S.back(), 500.0);
      EXPECT_NEAR(g.r.front(), -0.5, 1e-12);
      EXPECT_NEAR(g.r.back(), 0.5, 1e-12);
    }
}

}  // namespace
