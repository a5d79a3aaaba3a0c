// The Heston finite-difference methods against Heston's formula, against each
// other for American puts, and their grid and solver pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_tridiag.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

struct Case {
  double S, K, T, r, q, V0, kappa, theta, sigma, rho;
};
// The model's defaults in continuous rates, strike 100, one year: V0 = 0.01
// lies inside the first variance cell of the coarser grids.
const Case kDefaults{100, 100, 1, std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5};
// A moderate case with the variance well inside the grids.
const Case kModerate{100, 100, 1, 0.03, 0, 0.04, 1.5, 0.04, 0.3, 0.5};

Hes1dFormulaInputs formula_inputs(const Case &c) {
  return {.S = c.S,
          .K = c.K,
          .T = c.T,
          .r = c.r,
          .divid = c.q,
          .v = c.V0,
          .kappa = c.kappa,
          .theta = c.theta,
          .sigma = c.sigma,
          .rho = c.rho};
}

double cf(bool call, const Case &c) {
  double p = NAN, d = NAN;
  const Hes1dFormulaInputs f = formula_inputs(c);
  const int err = call ? CFCallHeston(f, &p, &d) : CFPutHeston(f, &p, &d);
  EXPECT_EQ(err, 0);
  return p;
}

struct Out {
  int err;
  double price, delta;
};
Hes1dModelInputs model(const Case &c) {
  return {.S = c.S,
          .r = c.r,
          .q = c.q,
          .V0 = c.V0,
          .kappa = c.kappa,
          .theta = c.theta,
          .sigma = c.sigma,
          .rho = c.rho,
          .t0 = 0.0};
}
Out hout(int american, bool call, const Case &c, int N, int m1, int m2) {
  Out o{0, NAN, NAN};
  o.err = FDHoutHeston(
      model(c),
      {.american = american, .is_call = call, .K = c.K, .T = c.T, .N = N, .NS = m1, .NV = m2},
      &o.price, &o.delta);
  return o;
}
Out ikonen(int american, bool call, const Case &c, int N, int NS, int NV) {
  Out o{0, NAN, NAN};
  o.err = FDIkonenToivanen_Heston(
      model(c),
      {.american = american, .is_call = call, .K = c.K, .T = c.T, .N = N, .NS = NS, .NV = NV},
      &o.price, &o.delta);
  return o;
}
Out natalini(bool call, const Case &c, int NS, int NV) {
  Out o{0, NAN, NAN};
  o.err = FDNataliniBrianiHeston(
      model(c), {.is_call = call, .K = c.K, .T = c.T, .NS = NS, .NV = NV}, &o.price, &o.delta);
  return o;
}

// ---- Alternating-direction method ----------------------------------------

// Refining every step count shrinks the European error: the explicit mixed
// derivative leaves the Douglas scheme first order in time, so each doubling
// divides it by at least two (measured 2.7 and 4.2 at the model's defaults).
TEST(Hes1dFdHout, EuropeanErrorShrinksWithTheGrid) {
  for (bool call : {true, false}) {
    const double ref = cf(call, kDefaults);
    double prev = NAN;
    for (int f : {1, 2, 4}) {
      const Out o = hout(0, call, kDefaults, 25 * f, 24 * f, 10 * f);
      ASSERT_EQ(o.err, 0);
      const double err = std::fabs(o.price - ref);
      if (f > 1) {
        EXPECT_LT(2 * err, prev) << (call ? "call" : "put") << " grid x" << f;
      }
      prev = err;
    }
  }
}

// European prices and deltas at the method's default grid (100 / 80 / 40)
// against Heston's formula: prices within 0.25 % (0.0002 under 0.08), deltas
// within 0.005, on both correlation signs, with dividends, off the strike
// and at three years. At the model's defaults (a low variance that often
// nears 0) the put came out 1.65 % low, its delta 0.014 off, on a spot grid
// that stays fixed while the payoff's kink travels with the discounted
// strike; now +0.09 % and 0.001, on nodes that move with the forward and the
// payoff averaged over the strike node's cell. Measured worst: +0.19 % (the
// out-of-the-money call with a volatility of variance of 0.6).
TEST(Hes1dFdHout, EuropeanNearHestonFormula) {
  const Case cases[] = {
      kDefaults,
      kModerate,
      {100, 90, 0.5, 0.03, 0.02, 0.04, 1.5, 0.04, 0.5, -0.7},
      {80, 100, 2, 0.05, 0.01, 0.09, 3, 0.06, 0.4, 0.3},
      {100, 110, 0.5, 0.02, 0.0, 0.04, 1.0, 0.09, 0.6, -0.6},
      {100, 100, 3, 0.01, 0.05, 0.02, 1.0, 0.03, 0.3, 0.0},
  };
  for (const Case &c : cases)
    for (bool call : {true, false}) {
      const Out o = hout(0, call, c, 100, 80, 40);
      ASSERT_EQ(o.err, 0);
      double ref = NAN, d = NAN;
      if (call)
        CFCallHeston(formula_inputs(c), &ref, &d);
      else
        CFPutHeston(formula_inputs(c), &ref, &d);
      const std::string label = std::string(call ? "call" : "put") + " S=" + std::to_string(c.S) +
                                " K=" + std::to_string(c.K) + " T=" + std::to_string(c.T);
      EXPECT_NEAR(o.price, ref, std::max(0.0025 * ref, 2e-4)) << label;
      EXPECT_NEAR(o.delta, d, 0.005) << label;
    }
}

// The put of the model's defaults on 100 spot and 50 variance nodes, 100
// time steps: within 0.12 % of Heston's formula (measured +0.08 %), where the
// fixed spot grid needed 200 x 200 nodes.
TEST(Hes1dFdHout, PutOnAHundredSpotNodes) {
  const double ref = cf(false, kDefaults);
  const Out o = hout(0, false, kDefaults, 100, 100, 50);
  ASSERT_EQ(o.err, 0);
  EXPECT_NEAR(o.price, ref, 0.0012 * ref);
}

// The American put against the splitting method, and both above the
// European price (6.1374). Measured: 6.4323 (6.4360 on the grid refined
// four times) and 6.4453. With rho < 0 and a dividend above the rate the
// early exercise of the call matters: measured 5.8409 / 5.8540 and
// 9.2093 / 9.2162 for the put.
TEST(Hes1dFdAmerican, PutsAgreeAndExceedTheEuropean) {
  const double euro = cf(false, kModerate);
  const Out h = hout(1, false, kModerate, 100, 80, 40);
  const Out it = ikonen(1, false, kModerate, 200, 401, 50);
  ASSERT_EQ(h.err, 0);
  ASSERT_EQ(it.err, 0);
  EXPECT_NEAR(h.price, it.price, 0.005 * it.price);
  EXPECT_GT(h.price, euro + 0.1);
  EXPECT_GT(it.price, euro + 0.1);
  const Case div{100, 100, 1, 0.02, 0.06, 0.04, 1.5, 0.04, 0.3, -0.5};
  for (bool call : {true, false}) {
    const Out hd = hout(1, call, div, 100, 80, 40), itd = ikonen(1, call, div, 200, 401, 50);
    ASSERT_EQ(hd.err, 0);
    ASSERT_EQ(itd.err, 0);
    EXPECT_NEAR(hd.price, itd.price, 0.005 * hd.price) << (call ? "call" : "put");
    // European: call 5.3661, put 9.2095.
    EXPECT_GT(itd.price, cf(call, div) + (call ? 0.3 : 0.0)) << (call ? "call" : "put");
  }
  // Deep in the money the American put is its intrinsic value (up to the
  // last step, which is not projected).
  Case deep = kModerate;
  deep.S = 60;
  EXPECT_NEAR(hout(1, false, deep, 100, 80, 40).price, 40.0, 0.05);
  // An American call without dividends is worth the European call.
  const Out ac = hout(1, true, kModerate, 100, 80, 40), ec = hout(0, true, kModerate, 100, 80, 40);
  EXPECT_NEAR(ac.price, ec.price, 1e-9);
}

// Inputs the grids cannot hold are refused with an error index.
TEST(Hes1dFdHout, RefusesInputsOutsideTheGrids) {
  struct Bad {
    const char *label;
    Case c;
    int N, m1, m2, expected;
  };
  auto with = [](double Case::*field, double value) {
    Case c = kDefaults;
    c.*field = value;
    return c;
  };
  const Bad cases[] = {
      {"m2 = 3", kDefaults, 100, 80, 3, STEP_NUMBER_TOO_SMALL},
      {"m1 = 1", kDefaults, 100, 1, 40, STEP_NUMBER_TOO_SMALL},
      {"N = 0", kDefaults, 0, 80, 40, STEP_NUMBER_TOO_SMALL},
      {"V0 = 5", with(&Case::V0, 5.0), 100, 80, 40, COMPUTATION_FAILED},
      {"V0 < 0", with(&Case::V0, -0.01), 100, 80, 40, COMPUTATION_FAILED},
      {"S0 = 0", with(&Case::S, 0.0), 100, 80, 40, COMPUTATION_FAILED},
      {"K = 0", with(&Case::K, 0.0), 100, 80, 40, COMPUTATION_FAILED},
      {"T = 0", with(&Case::T, 0.0), 100, 80, 40, COMPUTATION_FAILED},
      {"rho NaN", with(&Case::rho, NAN), 100, 80, 40, COMPUTATION_FAILED},
      // Counts beyond a minute's work, and spot steps too coarse for the
      // log-price's law (8 left the put 10% low), are
      // refused with their ranges before any work.
      {"grid beyond a minute", kDefaults, 10, 1 << 30, 1 << 30, COMPUTATION_FAILED},
      {"m1 = 2", kDefaults, 100, 2, 40, COMPUTATION_FAILED},
      {"m1 = 8", kDefaults, 100, 8, 40, COMPUTATION_FAILED},
      {"m2 = 6", kDefaults, 100, 80, 6, COMPUTATION_FAILED},
      {"N = 4", kDefaults, 4, 80, 40, COMPUTATION_FAILED},
      {"forward beyond range", with(&Case::r, 800.0), 100, 80, 40, COMPUTATION_FAILED},
  };
  testing::internal::CaptureStdout();
  for (const Bad &b : cases) {
    const Out o = hout(0, false, b.c, b.N, b.m1, b.m2);
    EXPECT_EQ(o.err, b.expected) << b.label;
    EXPECT_TRUE(std::isnan(o.price)) << b.label;
  }
  testing::internal::GetCapturedStdout();
}

// ---- Componentwise splitting --------------------------------------------

// The splitting is first order: the European error shrinks with the grids
// (measured 0.019 and 0.008 on the moderate put).
TEST(Hes1dFdIkonenToivanen, EuropeanConvergesToHestonFormula) {
  for (bool call : {true, false}) {
    const double ref = cf(call, kModerate);
    const Out coarse = ikonen(0, call, kModerate, 100, 201, 25);
    const Out fine = ikonen(0, call, kModerate, 200, 401, 50);
    ASSERT_EQ(coarse.err, 0);
    ASSERT_EQ(fine.err, 0);
    EXPECT_LT(std::fabs(fine.price - ref), 0.002 * ref) << (call ? "call" : "put");
    EXPECT_LT(2 * std::fabs(fine.price - ref), std::fabs(coarse.price - ref))
        << (call ? "call" : "put");
  }
}

// A negative correlation splits the mixed derivative along the lines
// i + j constant: European prices of both signs against Heston's formula on
// a small grid, with parity between call and put (measured errors 0.3 % and
// below), and first-order convergence at the model's defaults with rho < 0.
TEST(Hes1dFdIkonenToivanen, BothCorrelationSigns) {
  const Case cases[] = {
      kModerate,
      {100, 90, 0.5, 0.03, 0.02, 0.04, 1.5, 0.04, 0.5, -0.7},
      {100, 100, 1, 0.03, 0, 0.04, 1.5, 0.04, 0.3, -0.5},
      {80, 100, 2, 0.05, 0.01, 0.09, 3, 0.06, 0.4, -0.3},
  };
  for (const Case &c : cases) {
    const std::string label = "K=" + std::to_string(c.K) + " rho=" + std::to_string(c.rho);
    const Out call = ikonen(0, true, c, 100, 201, 25), put = ikonen(0, false, c, 100, 201, 25);
    ASSERT_EQ(call.err, 0) << label;
    ASSERT_EQ(put.err, 0) << label;
    EXPECT_NEAR(call.price, cf(true, c), 0.005 * cf(true, c)) << label;
    EXPECT_NEAR(put.price, cf(false, c), 0.005 * cf(false, c)) << label;
    EXPECT_NEAR(call.price - put.price, c.S * std::exp(-c.q * c.T) - c.K * std::exp(-c.r * c.T),
                0.002 * c.S)
        << label;
  }
  Case neg = kDefaults;
  neg.rho = -0.5;
  const double ref = cf(false, neg);
  const Out coarse = ikonen(0, false, neg, 100, 201, 25),
            fine = ikonen(0, false, neg, 200, 401, 50);
  ASSERT_EQ(coarse.err, 0);
  ASSERT_EQ(fine.err, 0);
  EXPECT_LT(std::fabs(fine.price - ref), 0.01 * ref);
  EXPECT_LT(3 * std::fabs(fine.price - ref), std::fabs(coarse.price - ref));
}

TEST(Hes1dFdIkonenToivanen, RefusesInputsItCannotPrice) {
  struct Bad {
    const char *label;
    Case c;
    int N, NS, NV, expected;
  };
  auto with = [](double Case::*field, double value) {
    Case c = kModerate;
    c.*field = value;
    return c;
  };
  Case flat = kModerate;  // no variance now or later
  flat.V0 = flat.theta = 0;
  const Bad cases[] = {
      {"N = 1", kModerate, 1, 21, 10, STEP_NUMBER_TOO_SMALL},
      {"NV = 1", kModerate, 10, 21, 1, STEP_NUMBER_TOO_SMALL},
      {"S0 = 0", with(&Case::S, 0.0), 10, 21, 10, COMPUTATION_FAILED},
      {"K < 0", with(&Case::K, -1.0), 10, 21, 10, COMPUTATION_FAILED},
      {"V0 < 0", with(&Case::V0, -0.01), 10, 21, 10, COMPUTATION_FAILED},
      {"V0 = theta = 0", flat, 10, 21, 10, COMPUTATION_FAILED},
      // |rho| dv / sigma = 2.6: the variance step is too coarse for sigma.
      {"rho dv / sigma > 1", with(&Case::sigma, 0.01), 10, 21, 2, COMPUTATION_FAILED},
      {"T NaN", with(&Case::T, NAN), 10, 21, 10, COMPUTATION_FAILED},
      {"spot grid over the memory budget", with(&Case::rho, 0.0), 10, 1 << 30, 25,
       MEMORY_ALLOCATION_FAILURE},
      // Fewer variance steps than one per standard deviation of the variance.
      {"NV = 10 below its 12", kModerate, 10, 21, 10, COMPUTATION_FAILED},
  };
  testing::internal::CaptureStdout();
  for (const Bad &b : cases) {
    const Out o = ikonen(0, false, b.c, b.N, b.NS, b.NV);
    EXPECT_EQ(o.err, b.expected) << b.label;
    EXPECT_TRUE(std::isnan(o.price)) << b.label;
  }
  testing::internal::GetCapturedStdout();
  // Spot and strike beyond the former fixed end 800 are priced: the grids
  // scale with the inputs (the same option in units of 10 costs 10 times
  // as much).
  Case big = kModerate;
  big.S *= 10;
  big.K *= 10;
  const Out o = ikonen(0, false, big, 100, 201, 25),
            unit = ikonen(0, false, kModerate, 100, 201, 25);
  ASSERT_EQ(o.err, 0);
  EXPECT_NEAR(o.price, 10 * unit.price, 1e-9 * o.price);
}

// The variance grid takes a step of at most the standard deviation of the
// variance at maturity that its end counts ten of: the least count holds
// the call within 5 % of the formula at short and long maturities and at a
// small volatility of variance (5 steps left 5 to 8 %).
TEST(Hes1dFdIkonenToivanen, VarianceGridResolvesTheLawOrIsRefused) {
  Case short_T = kDefaults, long_T = kDefaults, calm = kModerate;
  short_T.T = 0.25;
  long_T.T = 3;
  calm.sigma = 0.05;
  for (const Case &c : {kDefaults, short_T, long_T, calm}) {
    SCOPED_TRACE(testing::Message() << c.T << " " << c.sigma);
    int NV = 2;
    testing::internal::CaptureStdout();
    while (NV < 200 && ikonen(0, true, c, 50, 201, NV).err != 0) NV++;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("\"SpaceStepNumber V\" is 2; it takes from"), std::string::npos) << said;
    const Out o = ikonen(0, true, c, 50, 201, NV);
    ASSERT_EQ(o.err, 0);
    EXPECT_NEAR(o.price / cf(true, c), 1.0, 0.05) << NV << " variance steps";
  }
}

// With rho = 0 the spot grid is the arctangent grid: every step is
// c ((s - K)^2 + a^2), from s_1 to the first node at or beyond the end.
// With rho != 0 the steps are bounded by multiples of |rho| dv s / sigma.
TEST(Hes1dFdIkonenToivanen, SpotGrid) {
  const double K = 100, dv = 1.0 / 50, end = 800, first = 0.1;
  const int NS = 101;
  const std::vector<double> s = hes1d_it_spot_grid(K, NS, dv, end, 0.2, 0.0, first, 1 << 20);
  ASSERT_GT(s.size(), 3u);
  const double a = (end - K) / 2;
  const double c = (std::atan(2 * K / (end - K)) + std::atan(2.0)) * (2 / (end - K)) / (NS - 1);
  EXPECT_EQ(s[0], 0.0);
  EXPECT_DOUBLE_EQ(s[1], first);
  for (size_t k = 1; k + 1 < s.size(); k++)
    EXPECT_NEAR(s[k + 1] - s[k], c * ((s[k] - K) * (s[k] - K) + a * a), 1e-12 * s[k + 1]);
  EXPECT_GE(s.back(), end);
  EXPECT_LT(s[s.size() - 2], end);
  // Denser with NS, same end points.
  const std::vector<double> coarse = hes1d_it_spot_grid(K, 2, dv, end, 0.2, 0.0, first, 1 << 20);
  EXPECT_LT(coarse.size(), s.size());
  EXPECT_GE(coarse.back(), end);

  const double sigma = 0.2;
  for (double rho : {0.5, -0.5}) {
    const std::vector<double> t = hes1d_it_spot_grid(K, NS, dv, end, sigma, rho, first, 1 << 20);
    const double ar = std::fabs(rho);
    for (size_t k = 1; k + 1 < t.size(); k++) {
      const double h = t[k + 1] - t[k];
      EXPECT_LE(h, 0.9 * dv * t[k] / (sigma * ar) * (1 + 1e-12));
      EXPECT_GE(h, dv * t[k] * 1.1 * (ar / sigma) / (1 - dv * ar / sigma) * (1 - 1e-12));
    }
  }
  // Impossible inputs give no grid; so does a grid over the node limit.
  EXPECT_TRUE(hes1d_it_spot_grid(end, NS, dv, end, sigma, 0.5, first, 1 << 20).empty());
  EXPECT_TRUE(hes1d_it_spot_grid(K, NS, 0.5, end, 0.2, 0.5, first, 1 << 20).empty());
  EXPECT_TRUE(hes1d_it_spot_grid(K, NS, dv, end, sigma, 0.5, 0.0, 1 << 20).empty());
  EXPECT_TRUE(hes1d_it_spot_grid(K, NS, dv, end, sigma, 0.5, first, 20).empty());
}

// Line operators: with rho = 0 the diagonal operator is the reaction share
// r/3 alone (0 on the last node and on a first node at s = 0); on the bottom
// row the spot operator is pure convection, forward for r > 0 and backward
// for r <= 0.
TEST(Hes1dFdIkonenToivanen, LineOperators) {
  const std::vector<double> s = hes1d_it_spot_grid(100, 11, 0.1, 800, 0.2, 0.5, 0.01, 1 << 20);
  const int m = static_cast<int>(s.size()) - 1, NV = 10;
  std::vector<double> v(NV + 1);
  for (int j = 0; j <= NV; j++) v[j] = j / 10.0;
  const int n = std::min(m, NV) + 1;
  std::vector<double> DL(m + 1, 7), D(m + 1, 7), DU(m + 1, 7);
  const double r = 0.06;
  const Hes1dItGrid grid{m, s.data(), NV, v.data()};
  const Hes1dItLine line{DL.data(), D.data(), DU.data()};
  construction_Axy_coefficients(grid, 0, 0, n, {r, 0.0, 0.2, 0.0, 0.0, 0.0}, line);
  EXPECT_EQ(D[0], 0.0);
  EXPECT_EQ(D[n - 1], 0.0);
  for (int k = 1; k < n - 1; k++) EXPECT_DOUBLE_EQ(D[k], r / 3);
  for (int k = 0; k < n - 1; k++) {
    EXPECT_EQ(DL[k], 0.0);
    EXPECT_EQ(DU[k], 0.0);
  }
  for (double rate : {0.05, 0.0, -0.01}) {
    const double q = 0.02;
    construction_Ax_coefficients(grid, 0, {rate, q, 0.2, 0.5, 0.0, 0.0}, line);
    for (int i = 1; i < m; i++) {
      const double hm = s[i] - s[i - 1], hp = s[i + 1] - s[i], b = -(rate - q) * s[i];
      if (rate > 0) {  // forward
        EXPECT_NEAR(DL[i - 1], 0.0, 1e-12);
        EXPECT_NEAR(D[i], -b / hp + rate / 3, 1e-12);
        EXPECT_NEAR(DU[i], b / hp, 1e-12);
      } else {  // backward
        EXPECT_NEAR(DL[i - 1], -b / hm, 1e-12);
        EXPECT_NEAR(D[i], b / hm + rate / 3, 1e-12);
        EXPECT_NEAR(DU[i], 0.0, 1e-12);
      }
    }
  }
}

// The step matrices' last-row rules.
TEST(Hes1dFdIkonenToivanen, StepMatrixLastRows) {
  const double DL[3] = {1, 2, 3}, D[4] = {4, 5, 6, 7}, DU[3] = {8, 9, 10};
  KovaTridiagMat *M = kova_tridiag_mat_create(1);
  ASSERT_NE(M, nullptr);
  using Builder = void (*)(const double *, const double *, const double *, int, KovaTridiagMat *,
                           double, double);
  struct Rule {
    const char *label;
    Builder build;
    double c, last_d, last_dl;
  };
  const Rule rules[] = {
      {"dirichlet explicit", construction_splitting_matrix_dirichlet, -0.5, 0, 0},
      {"dirichlet implicit", construction_splitting_matrix_dirichlet, 0.5, 1, 0},
      {"neumann explicit", construction_splitting_matrix_neumann, -0.5, 0, 0},
      {"neumann implicit", construction_splitting_matrix_neumann, 0.5, 1, -1},
      {"diagonal implicit", construction_splitting_matrix_diagonal_dirichlet, 0.5, 1, 0},
      {"diagonal explicit", construction_splitting_matrix_diagonal_neumann, -0.5, 0, 0},
  };
  const double dt = 0.1;
  for (const Rule &rule : rules) {
    rule.build(DL, D, DU, 4, M, rule.c, dt);
    ASSERT_EQ(M->size, 4) << rule.label;
    for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(M->D[k], 1 + rule.c * dt * D[k]) << rule.label;
    EXPECT_DOUBLE_EQ(M->DL[0], rule.c * dt * DL[0]) << rule.label;
    EXPECT_DOUBLE_EQ(M->DU[2], rule.c * dt * DU[2]) << rule.label;
    EXPECT_EQ(M->D[3], rule.last_d) << rule.label;
    EXPECT_EQ(M->DL[2], rule.last_dl) << rule.label;
  }
  // A one-node diagonal keeps its value through both halves.
  for (double c : {0.5, -0.5}) {
    construction_splitting_matrix_diagonal_dirichlet(DL, D, DU, 1, M, c, dt);
    EXPECT_EQ(M->D[0], 1.0);
  }
  kova_tridiag_mat_free(&M);
}

// Projected SOR on the same obstacle problem, to convergence.
std::vector<double> psor(const KovaTridiagMat *A, const std::vector<double> &b,
                         const std::vector<double> &g) {
  const int n = A->size;
  std::vector<double> x = g;
  for (int it = 0; it < 200000; it++) {
    double change = 0.0;
    for (int i = 0; i < n; i++) {
      double r = b[i];
      if (i > 0) r -= A->DL[i - 1] * x[i - 1];
      if (i + 1 < n) r -= A->DU[i] * x[i + 1];
      const double xi = std::max(g[i], x[i] + 1.5 * (r / A->D[i] - x[i]));
      change = std::max(change, std::fabs(xi - x[i]));
      x[i] = xi;
    }
    if (change < 1e-15) break;
  }
  return x;
}

// Brennan-Schwartz against projected SOR on one implicit Euler step of an
// American option under Black-Scholes from its payoff (uniform spot grid,
// last row kept at the payoff): a put (exercise at low spots) with the put
// variant, a call with a dividend above the rate (exercise at high spots)
// with the call variant. The result may overwrite the right side.
TEST(Hes1dFdIkonenToivanen, BrennanSchwartzMatchesProjectedSor) {
  const double K = 100, h = 4, sigma = 0.3, dt = 0.1;
  const int n = 51, m = n - 1;
  KovaTridiagMat *A = kova_tridiag_mat_create(n);
  for (bool call : {false, true}) {
    const double r = call ? 0.01 : 0.1, q = call ? 0.1 : 0.0;
    for (int i = 0; i < n; i++) {
      const double x = i * h, a = 0.5 * sigma * sigma * x * x / (h * h), c = (r - q) * x / (2 * h);
      A->D[i] = i < m ? 1 + dt * (2 * a + r) : 1.0;
      if (i > 0) A->DL[i - 1] = i < m ? -dt * (a - c) : 0.0;
      if (i < m) A->DU[i] = -dt * (a + c);
    }
    std::vector<double> g(n), b(n);
    for (int i = 0; i < n; i++) g[i] = b[i] = std::max(call ? i * h - K : K - i * h, 0.0);
    KovaVect *vb = kova_vect_create_from_ptr(n, b.data());
    KovaVect *vg = kova_vect_create_from_ptr(n, g.data());
    KovaVect *x = kova_vect_create(n);
    const int err = call ? brennan_schwartz_tridiag_call(A, n, vb, vg, x)
                         : brennan_schwartz_tridiag_put(A, n, vb, vg, x);
    ASSERT_EQ(err, 0);
    const std::vector<double> ref = psor(A, b, g);
    int active = 0;
    for (int i = 0; i < n; i++) {
      EXPECT_NEAR(x->array[i], ref[i], 1e-10) << (call ? "call " : "put ") << i;
      active += x->array[i] == g[i] && g[i] > 0;
    }
    EXPECT_GT(active, 0) << "the obstacle binds somewhere";
    // In place, and the obstacle untouched.
    ASSERT_EQ(call ? brennan_schwartz_tridiag_call(A, n, vb, vg, vb)
                   : brennan_schwartz_tridiag_put(A, n, vb, vg, vb),
              0);
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(vb->array[i], x->array[i]);
      EXPECT_EQ(vg->array[i], g[i]);
    }
    kova_vect_free(&vb);
    kova_vect_free(&vg);
    kova_vect_free(&x);
  }
  kova_tridiag_mat_free(&A);
}

// A routine that fails says why on standard error: a singular obstacle
// system, a grid that does not fit its vectors, a Rannacher step on too
// small a grid.
TEST(Hes1dFdLineKits, FailuresNameTheirReason) {
  const int n = 4;
  KovaTridiagMat *A = kova_tridiag_mat_create(n);
  for (int i = 0; i < n; i++) A->D[i] = i == 1 ? 0.0 : 1.0;  // the second pivot is 0
  for (int i = 0; i + 1 < n; i++) A->DL[i] = A->DU[i] = 0.0;
  KovaVect *b = kova_vect_create(n), *g = kova_vect_create(n), *x = kova_vect_create(n);
  const std::vector<double> s = {0, 1, 2, 3}, v = {0, 1, 2};
  struct Case {
    const char *what, *message;
    std::function<int()> run;
  };
  const Case cases[] = {
      {"obstacle solve", "zero or non-finite pivot",
       [&] { return brennan_schwartz_tridiag_call(A, n, b, g, x); }},
      {"reversed obstacle solve", "zero or non-finite pivot",
       [&] { return brennan_schwartz_tridiag_put(A, n, b, g, x); }},
      {"Neumann data on a grid larger than its vectors", "does not fit",
       [&] {
         return modify_solution_with_neumann_boundary_condition(1, {3, s.data(), 2, v.data()}, b,
                                                                0.05, 0.0, 0.1, -0.05, x);
       }},
      {"Rannacher step on too small a grid", "Rannacher step",
       [&] {
         return do_rannacher_iteration_new(1, {1, s.data(), 1, v.data()}, b,
                                           {0.05, 0.0, 2.0, 0.04, 0.3, -0.5}, 0.1, -0.1, x);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    int err = 0;
    {
      const QuorvelMessageScope messages;  // messages go to standard error
      err = c.run();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(err, 0);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  kova_vect_free(&b);
  kova_vect_free(&g);
  kova_vect_free(&x);
  kova_tridiag_mat_free(&A);
}

// ---- Routines of the non-uniform full-operator scheme --------------------

// K = 0: a pure sinh grid from 0 to Smax.
TEST(Hes1dFdRannacher, SinhGridWithZeroStrike) {
  const int N = 20;
  const double Smax = 500, c = 30;
  std::vector<double> S(N + 1, -1);
  grid_generation_HF_spot(S.data(), N, Smax, 0.0, c);
  const double xmax = std::asinh(Smax / c);
  for (int i = 0; i <= N; i++) EXPECT_NEAR(S[i], c * std::sinh(i * xmax / N), 1e-9 * Smax);
  EXPECT_NEAR(S[N], Smax, 1e-9 * Smax);
  // Stretched around a strike: dense there, still ending at Smax.
  grid_generation_HF_spot(S.data(), N, Smax, 100, 10);
  EXPECT_EQ(S[0], 0.0);
  EXPECT_NEAR(S[N], Smax, 1e-9 * Smax);
  for (int i = 0; i < N; i++) EXPECT_LT(S[i], S[i + 1]);
}

// A call's value S (no dividend) solves the equation with the far-spot
// slope 1 exactly: the two half steps keep it, zero rows included. A put
// gets no far-spot correction.
TEST(Hes1dFdRannacher, HalfStepsKeepTheLinearCallValue) {
  const int NS = 12, NV = 6;
  std::vector<double> s(NS + 1), v(NV + 1);
  grid_generation_HF_spot(s.data(), NS, 400, 100, 20);
  for (int j = 0; j <= NV; j++) v[j] = 2.0 * std::pow(j / double(NV), 2);
  const int n = (NS + 1) * (NV + 1);
  KovaVect *u = kova_vect_create(n), *out = kova_vect_create(n);
  for (int j = 0; j <= NV; j++)
    for (int i = 0; i <= NS; i++) u->array[j * (NS + 1) + i] = s[i];
  const Hes1dRannacherGrid g{NS, s.data(), NV, v.data()};
  ASSERT_EQ(do_rannacher_iteration_new(1, g, u, {0.05, 0.0, 2.0, 0.04, 0.3, -0.6}, 0.1, -0.1, out),
            0);
  for (int k = 0; k < n; k++) EXPECT_NEAR(out->array[k], u->array[k], 1e-9 * 400) << k;

  // Put: the far-spot column is not corrected; a zero row keeps its value.
  for (int j = 0; j <= NV; j++)
    for (int i = 0; i <= NS; i++) u->array[j * (NS + 1) + i] = std::max(100 - s[i], 0.0);
  kova_vect_set_all(out, -1);
  ASSERT_EQ(modify_solution_with_neumann_boundary_condition(-1, g, u, 0.05, 0.0, 0.1, -0.05, out),
            0);
  for (int j = 0; j <= NV; j++) EXPECT_EQ(out->array[j * (NS + 1) + NS], 0.0);
  EXPECT_EQ(out->array[0], -1.0);  // other entries untouched
  ASSERT_EQ(do_rannacher_iteration_new(-1, g, u, {0.05, 0.0, 2.0, 0.04, 0.3, 0.5}, 0.1, -0.1, out),
            0);
  for (int j = 0; j <= NV; j++) EXPECT_EQ(out->array[j * (NS + 1)], 100.0);
  for (int i = 0; i <= NS; i++)
    EXPECT_EQ(out->array[NV * (NS + 1) + i], u->array[NV * (NS + 1) + i]);
  kova_vect_free(&u);
  kova_vect_free(&out);
}

// ---- Tensor-grid method ---------------------------------------------------

// The grid: v = 0 is node 1 (the equation is solved there, node 0 stands
// outside the stencil), V0 and S0 are nodes, the spot axis holds S0 and K.
TEST(Hes1dFdNataliniBriani, GridPutsSpotAndVarianceOnNodes) {
  Hes1dNbGrid g{};
  ASSERT_EQ(hes1d_nb_grid(401, 51, 100, 100, 0.01, 0.109, 1.0, &g), 0);
  EXPECT_NEAR(g.v_min + g.h_v, 0.0, 1e-15);
  EXPECT_NEAR(g.v_min + g.i_V * g.h_v, 0.01, 1e-12);
  // The stretched ends cover the requested ones.
  EXPECT_GE(g.v_min + (g.n_V - 1) * g.h_v, 0.109);
  EXPECT_LT(g.v_min + (g.n_V - 1) * g.h_v, 0.109 * 1.3);
  EXPECT_NEAR(g.x_min, 100 * std::exp(-1.0), 1e-9);
  EXPECT_NEAR(g.x_min + g.i_S * g.h_x, 100, 1e-9);
  EXPECT_GE(g.x_max, 100 * std::exp(1.0) - 1e-9);
  EXPECT_LT(g.x_max, 100 * std::exp(1.0) * 1.05);
  // An even count is raised by one; V0 = 0 is the node v = 0.
  Hes1dNbGrid e{};
  ASSERT_EQ(hes1d_nb_grid(400, 50, 100, 100, 0.0, 0.109, 1.0, &e), 0);
  EXPECT_EQ(e.n_S, 401u);
  EXPECT_EQ(e.n_V, 51u);
  EXPECT_EQ(e.i_V, 1);
  // A strike far from the spot is inside the spot axis.
  ASSERT_EQ(hes1d_nb_grid(401, 51, 100, 300, 0.01, 0.109, 1.0, &e), 0);
  EXPECT_GT(e.x_max, 300 * std::exp(1.0) - e.h_x);
  // Too few points for S0 and its neighbours, or for V0.
  EXPECT_NE(hes1d_nb_grid(3, 51, 100, 100, 0.01, 0.109, 1.0, &e), 0);
  EXPECT_NE(hes1d_nb_grid(401, 5, 100, 100, 0.01, 0.109, 1.0, &e), 0);
  EXPECT_NE(hes1d_nb_grid(401, 51, 100, 100, 0.2, 0.109, 1.0, &e), 0);  // V0 beyond the end
}

// European prices against Heston's formula on a small grid, both
// correlation signs, within the house tolerance (1 %, 0.01 under 1). At the
// model's defaults the put (0.5675) was 35 % low on a grid that stopped at
// 8 V0 with intrinsic values at both variance ends; solving the degenerate
// equation at v = 0 and covering the variance puts it within 0.0072 here
// (-0.0016 at the default grid).
TEST(Hes1dFdNataliniBriani, EuropeanNearHestonFormula) {
  Case negative = kDefaults;
  negative.rho = -0.5;
  for (const Case &c : {kDefaults, negative}) {
    const Out call = natalini(true, c, 121, 21), put = natalini(false, c, 121, 21);
    ASSERT_EQ(call.err, 0);
    ASSERT_EQ(put.err, 0);
    const std::string label = "rho=" + std::to_string(c.rho);
    EXPECT_NEAR(call.price, cf(true, c), 0.01 * cf(true, c)) << label;
    EXPECT_NEAR(put.price, cf(false, c), std::max(0.01 * cf(false, c), 0.01)) << label;
    EXPECT_NEAR(call.price - put.price, c.S * std::exp(-c.q * c.T) - c.K * std::exp(-c.r * c.T),
                1e-3 * c.S)
        << label;
  }
}

// The spot grid's step follows S0 times the log-spot's standard deviation:
// 20 nodes are refused at the defaults (6 % low), and the least count taken
// holds the call within 5 % of the formula at short and long maturities and
// at a larger variance.
TEST(Hes1dFdNataliniBriani, SpotGridResolvesTheLawOrIsRefused) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(natalini(true, kDefaults, 20, 31).err, COMPUTATION_FAILED);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("\"SpaceStepNumber S\" is 20; it takes from 103"), std::string::npos) << said;
  Case short_T = kDefaults, long_T = kDefaults;
  short_T.T = 0.25;
  long_T.T = 3;
  for (const Case &c : {kDefaults, short_T, long_T, kModerate}) {
    SCOPED_TRACE(testing::Message() << c.T << " " << c.V0);
    int NS = 2;
    testing::internal::CaptureStdout();
    while (NS < 400 && natalini(true, c, NS, 31).err != 0) NS++;
    testing::internal::GetCapturedStdout();
    const Out o = natalini(true, c, NS, 31);
    ASSERT_EQ(o.err, 0);
    EXPECT_NEAR(o.price / cf(true, c), 1.0, 0.05) << NS << " nodes";
  }
}

TEST(Hes1dFdNataliniBriani, RefusesWhatItCannotPrice) {
  testing::internal::CaptureStdout();
  const struct {
    const char *label;
    double Case::*field;
    double value;
  } bad[] = {{"S0 = 0", &Case::S, 0.0},          {"V0 < 0", &Case::V0, -0.01},
             {"theta < 0", &Case::theta, -0.01}, {"rho > 1", &Case::rho, 1.2},
             {"T = 0", &Case::T, 0.0},           {"K NaN", &Case::K, NAN}};
  for (const auto &b : bad) {
    Case c = kDefaults;
    c.*b.field = b.value;
    const Out o = natalini(false, c, 101, 31);
    EXPECT_EQ(o.err, COMPUTATION_FAILED) << b.label;
    EXPECT_TRUE(std::isnan(o.price)) << b.label;
  }
  EXPECT_EQ(natalini(true, kDefaults, 101, 5).err, COMPUTATION_FAILED);  // V0 not a node
  EXPECT_EQ(natalini(true, kDefaults, 1 << 20, 1 << 20).err, MEMORY_ALLOCATION_FAILURE);
  testing::internal::GetCapturedStdout();
}

// ---- Catalogue records ------------------------------------------------------

class Hes1dFdMethods : public Hes1dHarness {};

// The guard on a zero volatility of variance, and the options each method
// takes.
TEST_F(Hes1dFdMethods, GuardAndOptionChecks) {
  PricingMethod *methods[] = {&HES1D_STD_FD_Hout_Heston, &HES1D_STD_FD_IkonenToivanen_Heston,
                              &HES1D_STD_FD_NataliniBriani_Heston1};
  model_value("Volatility of Variance") = 0.0;
  testing::internal::CaptureStdout();
  for (PricingMethod *m : methods) {
    const Run r = run(*m, &STD_PutEuro);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << m->Name;
    EXPECT_EQ(r.price, -777) << m->Name;
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("BLACK-SCHOLES MODEL"), std::string::npos);
  for (PricingMethod *m : methods)
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_CallAmer, &STD_PutAmer}) {
      const bool amer = o == &STD_CallAmer || o == &STD_PutAmer;
      const bool takes = !(amer && m == &HES1D_STD_FD_NataliniBriani_Heston1);
      EXPECT_EQ(m->ChkOpt(o, &HES1D_model) == 0, takes) << m->Name << " " << o->Name;
    }
}

// Through the method record: the American put by the alternating-direction
// method at its defaults is above the European one.
TEST_F(Hes1dFdMethods, HoutRecordPricesAmericanPut) {
  const double amer = price(HES1D_STD_FD_Hout_Heston, &STD_PutAmer);
  const double euro = price(HES1D_STD_FD_Hout_Heston, &STD_PutEuro);
  EXPECT_GT(amer, euro + 0.5);
  EXPECT_GT(euro, 0.5);
}

}  // namespace
