// Intervals, boxes and time grids of the sparse-grid solvers.
#include "common/math/pde/pde_box_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// For n <= 0 the result is a valid object with size 0 and null bounds, so loops over its size do
// nothing.
PdeDimBoundary *dim_boundary_alloc(int n) {
  PdeDimBoundary *b = static_cast<PdeDimBoundary *>(std::calloc(1, sizeof(PdeDimBoundary)));
  if (b == nullptr) return nullptr;
  if (n > 0) {
    b->bounds =
        static_cast<PdeBoundary *>(std::calloc(static_cast<std::size_t>(n), sizeof(PdeBoundary)));
    if (b->bounds == nullptr) {
      std::free(b);
      return nullptr;
    }
    b->size = n;
  }
  return b;
}

// A grid of n steps holds n + 1 times. For n <= 0 the times stay null, which last_index reports as
// -1.
PdeTimeGrid *time_grid_alloc(int n) {
  PdeTimeGrid *tg = static_cast<PdeTimeGrid *>(std::calloc(1, sizeof(PdeTimeGrid)));
  if (tg == nullptr) return nullptr;
  if (n > 0) {
    // n + 1 must stay in the int range of a vector size.
    if (n == std::numeric_limits<int>::max() ||
        (tg->times = kova_vect_create_from_zero(n + 1)) == nullptr) {
      std::free(tg);
      return nullptr;
    }
  }
  return tg;
}

int last_index(const PdeTimeGrid *tg) { return tg->times == nullptr ? -1 : tg->times->size - 1; }

}  // namespace

// Keeps the reciprocal of the width, so mapping to the unit interval is a multiplication: [2, 6]
// is stored as 2 and 0.25, and 0.5 maps back to 2 + 0.5 / 0.25 = 4. The bounds must differ.
PdeBoundary quorvel_pde_boundary_create(double lower, double upper) {
  return PdeBoundary{lower, 1.0 / (upper - lower)};
}

double quorvel_pde_boundary_real_variable(PdeBoundary b, double x) {
  return b.lower + x / b.inv_width;
}

double quorvel_pde_boundary_unit_interval(PdeBoundary b, double x) {
  const double r = (x - b.lower) * b.inv_width;
  // Equivalent to 0 <= r <= 1, ends included; the negated form also rejects a NaN. On [2, 6], x =
  // 7 gives r = 1.25 and |2r - 1| = 1.5, hence the error.
  if (!(std::fabs(2.0 * r - 1.0) <= 1.0)) {
    std::printf("error on boundary Unit_Interval");
    std::fflush(stdout);
    return kNaN;
  }
  return r;
}

PdeDimBoundary *quorvel_pde_dim_boundary_create(const KovaVect *lower, const KovaVect *upper) {
  // The dimension is that of lower; surplus entries of upper are ignored.
  if (lower == nullptr || upper == nullptr || upper->size < lower->size) return nullptr;
  PdeDimBoundary *b = dim_boundary_alloc(lower->size);
  if (b == nullptr) return nullptr;
  for (int i = 0; i < b->size; i++)
    b->bounds[i] = quorvel_pde_boundary_create(lower->array[i], upper->array[i]);
  return b;
}

PdeDimBoundary *quorvel_pde_dim_boundary_create_from_int(int n) {
  PdeDimBoundary *b = dim_boundary_alloc(n);
  if (b == nullptr) return nullptr;
  for (int i = 0; i < b->size; i++) b->bounds[i] = PdeBoundary{0.0, 1.0};
  return b;
}

void quorvel_pde_dim_boundary_free(PdeDimBoundary **b) {
  if (b == nullptr || *b == nullptr) return;
  std::free((*b)->bounds);
  std::free(*b);
  *b = nullptr;
}

// Calls f on a mapped copy, leaving u unchanged. The copy is freed on return, so f must not keep
// its pointer. u may have fewer coordinates than b, but not more.
double quorvel_pde_dim_boundary_eval_from_unit(double (*f)(const KovaVect *),
                                               const PdeDimBoundary *b, const KovaVect *u) {
  if (f == nullptr || b == nullptr || u == nullptr || u->size > b->size) return kNaN;
  KovaVect *v = kova_vect_create(u->size);
  if (v == nullptr) return kNaN;
  for (int i = 0; i < u->size; i++)
    v->array[i] = quorvel_pde_boundary_real_variable(b->bounds[i], u->array[i]);
  const double y = f(v);
  kova_vect_free(&v);
  return y;
}

void quorvel_pde_dim_boundary_from_unit_to_real_variable(const PdeDimBoundary *b, KovaVect *x) {
  if (b == nullptr || x == nullptr) return;
  // Works in place on the dimensions both share; further coordinates of x keep their unit values.
  const int n = x->size < b->size ? x->size : b->size;
  for (int i = 0; i < n; i++)
    x->array[i] = quorvel_pde_boundary_real_variable(b->bounds[i], x->array[i]);
}

double quorvel_pde_dim_boundary_get_step(const PdeDimBoundary *b, int i) {
  if (b == nullptr || i < 0 || i >= b->size) return kNaN;
  return b->bounds[i].inv_width;
}

double standard_time_repartition(int i, int n) {
  return static_cast<double>(i) / static_cast<double>(n);
}

// The repartition gives the fraction of T reached at step i: with standard_time_repartition, n = 4
// and T = 2 the times are 0, 0.5, 1, 1.5 and 2. The caller owns the grid.
PdeTimeGrid *quorvel_pde_time_grid(int n, double (*repartition)(int, int), double T) {
  if (repartition == nullptr) return nullptr;
  PdeTimeGrid *tg = time_grid_alloc(n);
  if (tg == nullptr || n <= 0) return tg;
  for (int i = 0; i <= n; i++) tg->times->array[i] = repartition(i, n) * T;
  // Makes quorvel_pde_time_grid_increase recompute the step at each move.
  tg->variable_step = 1;
  tg->index = 0;
  tg->step = tg->times->array[1] - tg->times->array[0];
  return tg;
}

PdeTimeGrid *quorvel_pde_time_homogen_grid(int n, double T) {
  PdeTimeGrid *tg = time_grid_alloc(n);
  if (tg == nullptr || n <= 0) return tg;
  for (int i = 0; i <= n; i++)
    tg->times->array[i] = (static_cast<double>(i) / static_cast<double>(n)) * T;
  // Equal spacing lets the first step serve for the whole walk, so advancing leaves it alone.
  tg->variable_step = 0;
  tg->index = 0;
  tg->step = tg->times->array[1] - tg->times->array[0];
  return tg;
}

void quorvel_pde_time_start(PdeTimeGrid *tg) {
  if (tg == nullptr) return;
  tg->index = 0;
  // A step needs two times; a grid without them gets 0.
  tg->step = last_index(tg) >= 1 ? tg->times->array[1] - tg->times->array[0] : 0.0;
}

// Returns 1 while the new index still designates a time, and 0 once it has passed the last. With n
// = 2, successive calls from the start return 1, 1, 0 and leave the index at 1, 2, 3.
int quorvel_pde_time_grid_increase(PdeTimeGrid *tg) {
  if (tg == nullptr) return 0;
  const int n = last_index(tg);
  // Once past the last time the index stays there: a loop that keeps calling
  // cannot walk the index out of the int range.
  if (tg->index > n) return 0;
  // Computed before the index moves, so afterwards the step is the length of the interval just
  // crossed: arriving at index 2 gives times[2] - times[1]. Moving past the end keeps the last
  // step.
  if (tg->variable_step == 1 && tg->index + 1 <= n)
    tg->step = tg->times->array[tg->index + 1] - tg->times->array[tg->index];
  tg->index++;
  return tg->index < n + 1 ? 1 : 0;
}

double quorvel_pde_time_grid_step(const PdeTimeGrid *tg) { return tg == nullptr ? kNaN : tg->step; }

double quorvel_pde_time_grid_time(const PdeTimeGrid *tg) {
  if (tg == nullptr) return kNaN;
  const int n = last_index(tg);
  if (n < 0) return 0.0;
  // The index may stand one past the end after a finished walk; clamping then yields the final
  // time.
  const int i = tg->index < 0 ? 0 : (tg->index > n ? n : tg->index);
  return tg->times->array[i];
}

void quorvel_pde_time_grid_free(PdeTimeGrid **tg) {
  if (tg == nullptr || *tg == nullptr) return;
  kova_vect_free(&(*tg)->times);
  std::free(*tg);
  *tg = nullptr;
}
