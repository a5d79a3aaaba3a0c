// Intervals, boxes and time grids of the sparse-grid solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/math/pde/pde_box_time.h"

namespace {

TEST(PdeBoundary, MapsToAndFromTheUnitInterval) {
  const PdeBoundary b = quorvel_pde_boundary_create(-2.0, 6.0);
  EXPECT_DOUBLE_EQ(b.lower, -2.0);
  // The inverse of the width is stored, 1 / 8 here, so mapping a point to the unit interval is a
  // product: (0 + 2) * 0.125 = 0.25.
  EXPECT_DOUBLE_EQ(b.inv_width, 0.125);
  EXPECT_DOUBLE_EQ(quorvel_pde_boundary_unit_interval(b, -2.0), 0.0);
  EXPECT_DOUBLE_EQ(quorvel_pde_boundary_unit_interval(b, 6.0), 1.0);
  EXPECT_DOUBLE_EQ(quorvel_pde_boundary_unit_interval(b, 0.0), 0.25);
  for (double u : {0.0, 0.3, 0.5, 1.0})
    EXPECT_NEAR(quorvel_pde_boundary_unit_interval(b, quorvel_pde_boundary_real_variable(b, u)), u,
                1e-15);
}

TEST(PdeBoundary, PointOutsideIsReportedNotFatal) {
  const PdeBoundary b = quorvel_pde_boundary_create(0.0, 1.0);
  // NaN is in the list because it fails every ordered comparison, so a test such as x < lower || x
  // > upper would let it through.
  for (double x : {-0.01, 1.01, std::nan("")}) {
    testing::internal::CaptureStdout();
    const double r = quorvel_pde_boundary_unit_interval(b, x);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error on boundary Unit_Interval");
    EXPECT_TRUE(std::isnan(r));
  }
}

TEST(PdeDimBoundary, UnitBoxAndBoxFromBounds) {
  PdeDimBoundary *unit = quorvel_pde_dim_boundary_create_from_int(3);
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->size, 3);
  KovaVect *x = kova_vect_create_from_scalar(3, 0.375);
  // The vector is converted in place, so x holds real coordinates afterwards.
  quorvel_pde_dim_boundary_from_unit_to_real_variable(unit, x);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(unit->bounds[i].lower, 0.0);
    EXPECT_EQ(quorvel_pde_dim_boundary_get_step(unit, i), 1.0);
    EXPECT_EQ(x->array[i], 0.375);  // unit and real coordinates coincide
  }
  quorvel_pde_dim_boundary_free(&unit);
  EXPECT_EQ(unit, nullptr);

  const double lo[] = {-2.0, 10.0}, hi[] = {2.0, 30.0};
  KovaVect *lower = kova_vect_create_from_ptr(2, lo), *upper = kova_vect_create_from_ptr(2, hi);
  PdeDimBoundary *box = quorvel_pde_dim_boundary_create(lower, upper);
  ASSERT_NE(box, nullptr);
  // Despite its name, get_step returns the inverse width of the interval: 1 / (30 - 10) = 0.05.
  EXPECT_DOUBLE_EQ(quorvel_pde_dim_boundary_get_step(box, 1), 0.05);
  // The box has intervals 0 and 1, so index 2 is out of range and gives NaN.
  EXPECT_TRUE(std::isnan(quorvel_pde_dim_boundary_get_step(box, 2)));
  const double uv[] = {0.25, 0.5};
  KovaVect *u = kova_vect_create_from_ptr(2, uv);
  // The function receives real coordinates: 0.25 of [-2, 2] is -1 and 0.5 of [10, 30] is 20, so
  // the value is -100 + 20 = -80.
  const double v = quorvel_pde_dim_boundary_eval_from_unit(
      [](const KovaVect *p) { return p->array[0] * 100.0 + p->array[1]; }, box, u);
  EXPECT_DOUBLE_EQ(v, -1.0 * 100.0 + 20.0);
  // A point with more coordinates than the box has intervals is refused.
  KovaVect *u3 = kova_vect_create_from_scalar(3, 0.5);
  EXPECT_TRUE(std::isnan(
      quorvel_pde_dim_boundary_eval_from_unit([](const KovaVect *) { return 1.0; }, box, u3)));
  // Shorter upper bounds than lower ones: no box.
  KovaVect *upper1 = kova_vect_create_from_scalar(1, 1.0);
  EXPECT_EQ(quorvel_pde_dim_boundary_create(lower, upper1), nullptr);
  // The box does not own the vectors of bounds: they are freed here by the caller, before the box
  // itself.
  for (KovaVect **p : {&x, &lower, &upper, &u, &u3, &upper1}) kova_vect_free(p);
  quorvel_pde_dim_boundary_free(&box);
}

TEST(PdeTimeGrid, HomogeneousGridWalk) {
  PdeTimeGrid *tg = quorvel_pde_time_homogen_grid(4, 1.0);
  ASSERT_NE(tg, nullptr);
  // n steps need n + 1 dates, from 0 to the end.
  ASSERT_EQ(tg->times->size, 5);
  for (int i = 0; i <= 4; i++) EXPECT_DOUBLE_EQ(tg->times->array[i], 0.25 * i);
  EXPECT_EQ(tg->variable_step, 0);
  quorvel_pde_time_start(tg);
  EXPECT_EQ(tg->index, 0);
  EXPECT_DOUBLE_EQ(quorvel_pde_time_grid_step(tg), 0.25);
  // Increase moves to the next date and returns 1 while there is one, so four calls succeed from
  // index 0 and the fifth returns 0.
  for (int i = 1; i <= 4; i++) {
    EXPECT_EQ(quorvel_pde_time_grid_increase(tg), 1) << i;
    EXPECT_DOUBLE_EQ(quorvel_pde_time_grid_time(tg), 0.25 * i);
  }
  EXPECT_EQ(tg->index, 4);
  EXPECT_EQ(quorvel_pde_time_grid_increase(tg), 0);
  // Past the end the time reached stays the last one.
  EXPECT_DOUBLE_EQ(quorvel_pde_time_grid_time(tg), 1.0);
  EXPECT_EQ(quorvel_pde_time_grid_increase(tg), 0);
  // A loop over the grid runs n steps, and it can be run again.
  for (int pass = 0; pass < 2; pass++) {
    int steps = 0;
    double t = 0.0;
    // The previous walk left the grid at its end; without this call the loop would not run at all.
    quorvel_pde_time_start(tg);
    while (quorvel_pde_time_grid_increase(tg)) {
      steps++;
      // After an increase the step read is the one just taken, so the steps add up to the full
      // length 1.
      t += quorvel_pde_time_grid_step(tg);
    }
    EXPECT_EQ(steps, 4);
    EXPECT_DOUBLE_EQ(t, 1.0);
  }
  quorvel_pde_time_grid_free(&tg);
  EXPECT_EQ(tg, nullptr);
}

TEST(PdeTimeGrid, VariableStepsFollowTheTimes) {
  // The function gives the fraction of the horizon reached at date i, here (i / n)^2, and the grid
  // scales it by 2: the dates are 0, 0.08, 0.32, 0.72, 1.28 and 2.
  PdeTimeGrid *tg = quorvel_pde_time_grid(
      5, [](int i, int n) { return static_cast<double>(i * i) / (n * n); }, 2.0);
  ASSERT_NE(tg, nullptr);
  EXPECT_EQ(tg->variable_step, 1);
  quorvel_pde_time_start(tg);
  std::vector<double> steps;
  while (quorvel_pde_time_grid_increase(tg)) {
    steps.push_back(quorvel_pde_time_grid_step(tg));
    // One step is recorded per increase, so steps.size() equals the index of the current date.
    EXPECT_DOUBLE_EQ(quorvel_pde_time_grid_time(tg), 2.0 * (steps.size() * steps.size()) / 25.0);
  }
  ASSERT_EQ(steps.size(), 5u);
  // Differences of successive squares, (i + 1)^2 - i^2 = 2i + 1, give steps of 0.08, 0.24, 0.4,
  // 0.56 and 0.72.
  for (int i = 0; i < 5; i++) EXPECT_NEAR(steps[i], 2.0 * (2 * i + 1) / 25.0, 1e-15);
  quorvel_pde_time_grid_free(&tg);

  PdeTimeGrid *std_grid = quorvel_pde_time_grid(8, standard_time_repartition, 1.0);
  // The standard repartition is uniform: 3 / 8 = 0.375.
  EXPECT_DOUBLE_EQ(std_grid->times->array[3], 0.375);
  quorvel_pde_time_grid_free(&std_grid);
}

TEST(PdeTimeGrid, EmptyGrids) {
  for (int n : {0, -3}) {
    PdeTimeGrid *tg = quorvel_pde_time_homogen_grid(n, 1.0);
    // Zero or negative step counts still give a grid object, with no times. Walking it must do
    // nothing, and it has to be freed like any other.
    ASSERT_NE(tg, nullptr);
    EXPECT_EQ(tg->times, nullptr);
    EXPECT_EQ(tg->variable_step, 0);
    quorvel_pde_time_start(tg);
    // Returning 0 at once makes a loop over the empty grid run no steps.
    EXPECT_EQ(quorvel_pde_time_grid_increase(tg), 0);
    EXPECT_EQ(quorvel_pde_time_grid_time(tg), 0.0);
    quorvel_pde_time_grid_free(&tg);
    PdeTimeGrid *vg = quorvel_pde_time_grid(n, standard_time_repartition, 1.0);
    ASSERT_NE(vg, nullptr);
    EXPECT_EQ(vg->times, nullptr);
    quorvel_pde_time_grid_free(&vg);
  }
}

}  // namespace
