// CIR++ trinomial tree: branching moments, x0 on a node, the curve fitted
// by the shift (a unit bond rolled back), the shift vanishing on the
// factor's own curve, time grids and refused inputs.
#include "common/math/credit/cirpp_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/credit/cirpp.h"

namespace {

struct Tree {
  TreeCIRpp1D tree;
  ~Tree() { DeleteTreeCIRpp1D(&tree); }
};

// A curve given point by point (linear in the price between points).
struct Curve {
  ZCMarketData zc;
  Curve(const std::vector<double> &t, const std::vector<double> &P) {
    zc.from_file = 1;
    zc.Nvalue = static_cast<int>(t.size());
    zc.tm = kova_vect_create_from_zero(zc.Nvalue);
    zc.Pm = kova_vect_create_from_zero(zc.Nvalue);
    for (int k = 0; k < zc.Nvalue; ++k) {
      zc.tm->array[k] = t[k];
      zc.Pm->array[k] = P[k];
    }
  }
  ~Curve() { DeleteZCMarketData(&zc); }
};

// Unit bond paid at step N, rolled back through the tree to step 0.
double rolled_back_bond(const TreeCIRpp1D &tree, const double *params) {
  const double a = params[0], sigma = params[1], theta = params[2];
  const double dt = tree.t->array[1] - tree.t->array[0];
  KovaVect *P = kova_vect_create_from_zero(3);
  auto count = [&](int i) {
    return static_cast<int>((tree.xmax->array[i] - tree.xmin->array[i]) / tree.dx + 0.1) + 1;
  };
  std::vector<double> V(count(tree.N), 1.0);
  for (int i = tree.N - 1; i >= 0; --i) {
    std::vector<double> W(count(i));
    for (int j = 0; j < count(i); ++j) {
      const double x = x_value(i, j, &tree);
      const double centre = MiddleNode(&tree, P, a, theta, sigma, x, std::sqrt(dt));
      const long first = std::lround((centre - tree.dx - tree.xmin->array[i + 1]) / tree.dx);
      double sum = 0;
      for (int m = 0; m < 3; ++m) sum += P->array[m] * V.at(first + m);
      W[j] = std::exp(-(R(x, sigma) + tree.alpha->array[i]) * dt) * sum;
    }
    V.swap(W);
  }
  kova_vect_free(&P);
  return V.at(0);
}

}  // namespace

TEST(CirppTree, RateOfState) {
  EXPECT_DOUBLE_EQ(R(2.0, 0.1), 0.01);
  EXPECT_EQ(R(0.0, 0.1), 0.0);
  EXPECT_EQ(R(-1.0, 0.1), 0.0);
}

TEST(CirppTree, BranchingMatchesTheDriftAndVarianceOfTheFactor) {
  // The mean move of x over dt is its drift times dt and the second moment
  // of the move (in units of dx) is 1/lam^2 + (mean)^2 up to the offset
  // J - mean; the probabilities sum to 1.
  const double a = 0.5, theta = 0.04, sigma = 0.15, dt = 0.01, sqrtdt = std::sqrt(dt);
  TreeCIRpp1D tree{};
  tree.lam = std::sqrt(1.5);
  tree.dx = tree.lam * sqrtdt;
  KovaVect *P = kova_vect_create_from_zero(3);
  for (double x : {0.5, 1.0, 2.67, 4.0, 9.0}) {
    int J = 0;
    const double centre = MiddleNode(&tree, P, a, theta, sigma, x, sqrtdt, &J);
    EXPECT_DOUBLE_EQ(centre, x + J * tree.dx);
    const double *p = P->array;
    EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-14);
    for (int m = 0; m < 3; ++m) EXPECT_GE(p[m], 0.0) << x;
    const double drift = (2 * a * theta / (sigma * sigma) - 0.5) / x - a * x / 2;
    const double mean = ((J - 1) * p[0] + J * p[1] + (J + 1) * p[2]) * tree.dx;
    EXPECT_NEAR(mean, drift * dt, 1e-14) << x;
    const double m = drift * dt / tree.dx;
    const double second = (J - 1) * (J - 1) * p[0] + J * J * p[1] + (J + 1) * (J + 1) * p[2];
    EXPECT_NEAR(second, 1 / 1.5 + m * m - (m - J) * (m - J), 1e-12) << x;
  }
  // At x = 0 the node jumps up K steps: P = (1 - q, 0, q).
  int K = 0;
  const double centre = MiddleNode(&tree, P, a, theta, sigma, 0.0, sqrtdt, &K);
  EXPECT_EQ(
      K,
      std::max(1, static_cast<int>(std::ceil(2 * std::sqrt(a * theta) / (tree.lam * sigma) - 1))));
  EXPECT_DOUBLE_EQ(centre, K * tree.dx);
  const double q = dt * a * theta / R((K + 1) * tree.dx, sigma);
  EXPECT_DOUBLE_EQ(P->array[0], 1 - q);
  EXPECT_EQ(P->array[1], 0.0);
  EXPECT_DOUBLE_EQ(P->array[2], q);
  kova_vect_free(&P);
}

TEST(CirppTree, FitsTheCurveWithX0OnANode) {
  ZCMarketData flat;
  SetInitYieldCurve(0, &flat, 0.04);
  struct Case {
    int N;
    double T, a, sigma, theta, r0;
  } cases[] = {{50, 5.0, 0.5, 0.15, 0.04, 0.03},
               {40, 2.0, 1.2, 0.08, 0.02, 0.05},
               {200, 10.0, 0.2, 0.1, 0.06, 0.01}};
  for (const Case &c : cases) {
    Tree t{};
    ASSERT_EQ(SetTimegridCIRpp1D(&t.tree, c.N, 0.0, c.T), 0);
    const double params[4] = {c.a, c.sigma, c.theta, 2 * std::sqrt(c.r0) / c.sigma};
    ASSERT_EQ(SetTreeCIRpp1D(&t.tree, params, &flat), 0);
    const TreeCIRpp1D &tree = t.tree;
    const double dt = c.T / c.N;
    EXPECT_NEAR(tree.dx, tree.lam * std::sqrt(dt), 1e-15);
    EXPECT_NEAR(tree.lam, std::sqrt(1.5), 0.5);
    for (int i = 0; i <= c.N; ++i) {
      const double j = (params[3] - tree.xmin->array[i]) / tree.dx;
      EXPECT_NEAR(j, std::round(j), 1e-8) << i;
      EXPECT_LE(tree.xmin->array[i], tree.xmax->array[i]);
    }
    EXPECT_NEAR(tree.alpha->array[0], -std::log(BondPrice(&flat, dt)) / dt - c.r0, 1e-12);
    // A unit bond paid at step N rolls back to the curve's price.
    const double bond = rolled_back_bond(tree, params);
    EXPECT_NEAR(bond, BondPrice(&flat, tree.t->array[c.N]), 1e-12) << c.N;
  }
}

// Every node of the tree branches with probabilities in [0, 1], or the tree
// is refused with its message; where the spread nearest to sqrt(1.5) would
// exceed sqrt(2) (the lower probability below 0), another count of steps
// from 0 to x0 is taken, and the tree still reprices the curve.
TEST(CirppTree, BranchingProbabilitiesStayInTheUnitInterval) {
  ZCMarketData flat;
  SetInitYieldCurve(0, &flat, 0.04);
  int built = 0;
  for (double a : {0.1, 2.0})
    for (double sigma : {0.05, 0.4})
      for (double r0 : {0.001, 0.01, 0.04})
        for (int N : {10, 50, 200}) {
          SCOPED_TRACE(testing::Message()
                       << "a " << a << " sigma " << sigma << " r0 " << r0 << " N " << N);
          Tree t{};
          ASSERT_EQ(SetTimegridCIRpp1D(&t.tree, N, 0.0, 5.0), 0);
          const double params[4] = {a, sigma, 0.04, 2 * std::sqrt(r0) / sigma};
          testing::internal::CaptureStdout();
          const int status = SetTreeCIRpp1D(&t.tree, params, &flat);
          const std::string said = testing::internal::GetCapturedStdout();
          if (status != 0) {
            EXPECT_EQ(status, COMPUTATION_FAILED);
            EXPECT_NE(said.find("refine the time grid"), std::string::npos);
            continue;
          }
          ++built;
          const TreeCIRpp1D &tree = t.tree;
          EXPECT_GE(tree.lam, 1.0);
          EXPECT_LE(tree.lam, std::sqrt(2.0) + 1e-12);
          const double sqrtdt = std::sqrt(5.0 / N);
          KovaVect *P = kova_vect_create_from_zero(3);
          for (int i = 0; i <= N; ++i) {
            const int count =
                static_cast<int>((tree.xmax->array[i] - tree.xmin->array[i]) / tree.dx + 0.1) + 1;
            for (int j = 0; j < count; ++j) {
              MiddleNode(&tree, P, a, 0.04, sigma, x_value(i, j, &tree), sqrtdt);
              for (int m = 0; m < 3; ++m) {
                EXPECT_GE(P->array[m], -1e-14) << i << " " << j;
                EXPECT_LE(P->array[m], 1.0 + 1e-14) << i << " " << j;
              }
            }
          }
          kova_vect_free(&P);
          EXPECT_NEAR(rolled_back_bond(tree, params), BondPrice(&flat, tree.t->array[N]), 1e-12);
        }
  // The spread the count rule alone would give here is 1.58.
  EXPECT_GE(built, 12);
}

TEST(CirppTree, ShiftVanishesOnTheFactorsOwnCurve) {
  // The curve of the CIR factor itself needs no shift: alpha goes to 0 as
  // the step shrinks, at first order.
  const double a = 0.6, sigma = 0.12, theta = 0.05, r0 = 0.03, T = 4.0;
  double previous = 1.0;
  for (int N : {40, 80, 160}) {
    std::vector<double> dates, prices;
    for (int k = 1; k <= N + 1; ++k) {
      dates.push_back(k * T / N);
      prices.push_back(cirpp_zero_coupon(a, theta, sigma, r0, k * T / N));
    }
    Curve curve(dates, prices);
    Tree t{};
    ASSERT_EQ(SetTimegridCIRpp1D(&t.tree, N, 0.0, T), 0);
    const double params[4] = {a, sigma, theta, 2 * std::sqrt(r0) / sigma};
    ASSERT_EQ(SetTreeCIRpp1D(&t.tree, params, &curve.zc), 0);
    double worst = 0;
    for (int i = 0; i <= N; ++i) worst = std::fmax(worst, std::fabs(t.tree.alpha->array[i]));
    EXPECT_LT(worst, 0.06 * r0 * 40.0 / N) << N;
    EXPECT_LT(worst, 0.65 * previous) << N;
    previous = worst;
  }
}

TEST(CirppTree, TimeGridsAndLookup) {
  Tree t{};
  EXPECT_EQ(SetTimegridCIRpp1D(&t.tree, 10, 0.35, 1.0), 3);
  EXPECT_DOUBLE_EQ(t.tree.t->array[3], 0.35);
  EXPECT_EQ(indiceTimeCIRpp1D(&t.tree, 0.36), 3);
  EXPECT_EQ(indiceTimeCIRpp1D(&t.tree, 0.0), 0);
  EXPECT_EQ(indiceTimeCIRpp1D(&t.tree, 5.0), 10);
  EXPECT_EQ(indiceTimeCIRpp1D(&t.tree, -0.1), -1);
  EXPECT_EQ(SetTimegridZCbondCIRpp1D(&t.tree, 10, 0.35, 0.72, 1.0), 4);
  EXPECT_DOUBLE_EQ(t.tree.t->array[4], 0.35);
  EXPECT_DOUBLE_EQ(t.tree.t->array[8], 0.72);
  EXPECT_EQ(SetTimegridCapCIRpp1D(&t.tree, 4, 0.5, 0.5, 2.0, 0.5), 4);
  EXPECT_EQ(DeleteTimegridCIRpp1D(&t.tree), 1);
  EXPECT_EQ(t.tree.t, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(indiceTimeCIRpp1D(&t.tree, 0.5), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
  EXPECT_EQ(SetTimegridCIRpp1D(&t.tree, 0, 0.0, 1.0), -1);
  EXPECT_EQ(t.tree.t, nullptr);
}

TEST(CirppTree, RefusedInputs) {
  ZCMarketData flat;
  SetInitYieldCurve(0, &flat, 0.04);
  const double sigma = 0.1;
  struct Case {
    double a, sigma, theta, x0;
  } cases[] = {
      {0.5, sigma, 0.04, 0.05},  // x0 below sqrt(1.5 dt): no spread puts it on a node
      {0.5, 0.0, 0.04, 2.0},     // no volatility
      {0.5, sigma, 0.04, -1.0},  // negative start
      {NAN, sigma, 0.04, 2.0},   // not a number
      {0.5, sigma, -0.04, 2.0},  // negative long-run level
  };
  for (const Case &c : cases) {
    Tree t{};
    ASSERT_EQ(SetTimegridCIRpp1D(&t.tree, 10, 0.0, 1.0), 0);
    const double params[4] = {c.a, c.sigma, c.theta, c.x0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetTreeCIRpp1D(&t.tree, params, &flat), COMPUTATION_FAILED) << c.x0;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CIR++ tree:"), std::string::npos);
    EXPECT_NE(t.tree.t, nullptr);  // the grid stays
  }
  Tree none{};
  const double params[4] = {0.5, sigma, 0.04, 2.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetTreeCIRpp1D(&none.tree, params, &flat), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}
