// Grid rules of the explicit-implicit PIDE methods: the barrier-aligned
// step, the ends of the three grids and the refusal of grids that cannot
// hold the spot.
#include "common/math/levy_pide/pide_family.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "mod/jump_pide/pide_measures.h"

namespace {

TEST(PideFamily, BarrierAlignedStep) {
  struct Case {
    double l, h0, h;
  };
  const double l2 = std::log(0.5);
  const Case cases[] = {
      {l2, 0.001, std::log(2.0) / std::ceil(std::log(2.0) / 0.001)},
      {-l2, 0.001, std::log(2.0) / std::ceil(std::log(2.0) / 0.001)},
      {-0.0015, 0.001, 0.00075},  // closer than two steps: h = |l|/2
      {0.0015, 0.001, 0.00075},
      {-0.01, 0.004, 0.01 / 3.0},
  };
  for (const Case &c : cases) {
    double h = 0.0;
    ASSERT_EQ(pide_barrier_step(c.l, c.h0, &h), 0);
    EXPECT_NEAR(h, c.h, 1e-15) << c.l << " " << c.h0;
    // The barrier on the grid, at least two steps from the spot.
    const double steps = std::fabs(c.l) / h;
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_GE(std::round(steps), 2.0);
  }
  double h = 0.0;
  EXPECT_EQ(pide_barrier_step(0.0, 0.001, &h), UNTREATED_CASE);
  EXPECT_EQ(pide_barrier_step(NAN, 0.001, &h), UNTREATED_CASE);
  EXPECT_EQ(pide_barrier_step(-0.1, 0.0, &h), UNTREATED_CASE);
}

TEST(PideFamily, GridEnds) {
  const double r = 0.05, T = 1.0, m1 = -0.03, m2 = 0.05;
  const double l = std::log(0.5);
  double h = 0.0;
  ASSERT_EQ(pide_barrier_step(l, 0.001, &h), 0);
  PideFamilyGrid g;
  ASSERT_EQ(pide_down_out_grid(l, h, r, T, m2, &g), 0);
  const double U = r * T + std::log(2.0) + 3.0 * std::sqrt(m2 * T);
  EXPECT_DOUBLE_EQ(g.xl, l + h);  // first node one step above the barrier
  EXPECT_EQ(g.n, static_cast<int>(std::ceil((U - l) / h)));
  EXPECT_DOUBLE_EQ(g.xr, l + g.n * h);
  EXPECT_NEAR((g.xr - g.xl) / (g.n - 1), h, 1e-12);
  // Up-and-out: the last node one step below the barrier.
  ASSERT_EQ(pide_up_out_grid(-l, h, T, m1, m2, &g), 0);
  const double D = m1 * T + std::log(2.0 / 3.0) - 3.0 * std::sqrt(m2 * T);
  EXPECT_DOUBLE_EQ(g.xr, -l - h);
  EXPECT_EQ(g.n, static_cast<int>(std::ceil((-l - D) / h)));
  // Standard grid: ends on multiples of h0 around the spot.
  ASSERT_EQ(pide_standard_grid(0.001, r, T, m1, m2, &g), 0);
  const int nl = static_cast<int>(std::ceil(-D / 0.001)),
            nr = static_cast<int>(std::ceil(U / 0.001));
  EXPECT_EQ(g.n, nl + nr);
  EXPECT_DOUBLE_EQ(g.xl, -nl * 0.001);
  EXPECT_DOUBLE_EQ(g.xr, nr * 0.001);
  // Ends capped at 30 in the log-price.
  ASSERT_EQ(pide_standard_grid(0.5, r, 1e4, m1, m2, &g), 0);
  EXPECT_DOUBLE_EQ(g.xl, -30.0);
  EXPECT_DOUBLE_EQ(g.xr, 30.0);
}

TEST(PideFamily, GridsThatMissTheSpotAreRefused) {
  PideFamilyGrid g;
  // Strongly negative rates put the upper end below the spot.
  EXPECT_EQ(pide_standard_grid(0.001, -5.0, 1.0, -0.02, 0.04, &g), UNTREATED_CASE);
  EXPECT_EQ(pide_down_out_grid(-0.1, 0.001, -5.0, 1.0, 0.04, &g), UNTREATED_CASE);
  // A strong drift puts the lower end above it.
  EXPECT_EQ(pide_up_out_grid(0.1, 0.001, 1.0, 5.0, 0.04, &g), UNTREATED_CASE);
}

// The step the grid takes at most resolves the law: a fifth of the
// log-return's standard deviation over the maturity and of the size of a
// typical jump. A step above it is refused (no price written); one just
// below it prices within a few percent of a grid six times finer, for
// laws of different scales.
TEST(PideFamily, StepsCoarserThanTheLawAreRefused) {
  struct Case {
    const char *what;
    PideMeasureFactory measure;
    double T;
    PideProduct product;
  };
  const Case cases[] = {
      {"NIG put", nig_measure_factory(-0.33, 0.12, 0.16), 1.0, PideProduct::Put},
      {"NIG call, short", nig_measure_factory(-0.33, 0.12, 0.16), 0.25, PideProduct::Call},
      {"Kou put", kou_measure_factory(7.0, 50.0, 25.0, 0.6, 0.3), 1.0, PideProduct::Put},
      {"Kou put, low volatility", kou_measure_factory(7.0, 50.0, 25.0, 0.6, 0.1), 1.0,
       PideProduct::Put},
      {"Merton put, short", merton_measure_factory(0.0, 0.16, 0.1, 0.1), 0.25, PideProduct::Put},
      {"tempered stable put", ts_measure_factory(0.5, 0.5, 6.0, 4.0, 1.0, 1.0), 1.0,
       PideProduct::Put},
  };
  for (const Case &c : cases) {
    PideFamilyRequest req;
    req.product = c.product;
    req.r = 0.05;
    req.S0 = req.K = 100.0;
    req.T = c.T;
    req.steps = 100;
    req.method = "FD_ImpExp";
    const double most = pide_resolving_step(*c.measure(0.01), c.T);
    ASSERT_TRUE(most > 0.0 && most < 0.2) << c.what << " " << most;
    double price = -777, delta = -777;
    req.h0 = 1.5 * most;
    EXPECT_EQ(pide_family_price(req, c.measure, &price, &delta), COMPUTATION_FAILED) << c.what;
    EXPECT_EQ(price, -777) << c.what;
    req.h0 = 0.98 * most;
    ASSERT_EQ(pide_family_price(req, c.measure, &price, &delta), 0) << c.what;
    double fine = 0.0;
    req.h0 = most / 6.0;
    ASSERT_EQ(pide_family_price(req, c.measure, &fine, &delta), 0) << c.what;
    EXPECT_NEAR(price, fine, 0.05 * fine) << c.what << " at step " << 0.98 * most;
  }
}

// The size of a typical jump is the jumps' second moment over their first
// absolute moment: against the sums over the measure's cells on a fine
// grid (every jump is in the table of the finite-activity measures).
TEST(PideFamily, TypicalJumpSizeMatchesTheMeasuresCells) {
  const double dx = 0.0005;
  const std::unique_ptr<Levy_measure> measures[] = {
      kou_measure_factory(7.0, 50.0, 25.0, 0.6, 0.3)(dx),
      merton_measure_factory(-0.1, 0.04, 0.5, 0.2)(dx),
  };
  for (const std::unique_ptr<Levy_measure> &m : measures) {
    ASSERT_EQ(m->status, 0);
    double second = 0.0, first = 0.0;
    for (int k = m->kmin; k <= m->kmax; k++) {
      const double w = (*m->weights)[k - m->kmin], y = k * dx;
      second += w * y * y;
      first += w * std::fabs(y);
    }
    EXPECT_NEAR(m->jump_scale, second / first, 1e-3 * m->jump_scale);
  }
  // Infinitely many small jumps of infinite variation: no finite size.
  EXPECT_TRUE(std::isinf(nig_measure_factory(-0.33, 0.12, 0.16)(0.01)->jump_scale));
}

}  // namespace
