/*
 * Times the sparse-grid operations: building a grid, changing between nodal values and
 * hierarchical surpluses, applying the heat operator and solving the heat equation. Each case
 * takes the dimension and level as its two arguments. The data cases sample a sine product at the
 * grid points, and the heat cases turn it into surpluses before the loop. All report the number of
 * points and the time per point, so that grids of different sizes can be compared.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/math/sparse_grid/sparse_grid_ops.h"

// Sparse grids at the sizes the variance-swap method uses (dimension 4,
// level 7: 7,938 points) and a two-dimensional grid of comparable size.

static double sin_product(const KovaVect *x) {
  // Vanishes, up to rounding, wherever a coordinate is 0 or 1.
  double v = 1.0;
  for (int k = 0; k < x->size; k++) v *= std::sin(M_PI * x->array[k]);
  return v;
}

// The rate flag multiplies the points by the iterations and divides by the elapsed time; the
// invert flag turns that into seconds per point. An iteration of 1 ms on 7,938 points gives about
// 126 ns.
static void set_points(benchmark::State &state, const GridSparse *g) {
  state.counters["points"] = g->nb_points;
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(g->nb_points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Building the grid: numbering, fathers and neighbours.
static void BM_GridSparseCreate(benchmark::State &state) {
  const int d = static_cast<int>(state.range(0)), L = static_cast<int>(state.range(1));
  GridSparse *g = nullptr;
  for (auto _ : state) {
    g = grid_sparse_create01(d, L);
    benchmark::DoNotOptimize(g);
    // Counters and freeing are kept out of the timing. The counters come first because they read
    // nb_points from the grid.
    state.PauseTiming();
    set_points(state, g);
    GridSparse_free(&g);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GridSparseCreate)
    ->Args({4, 7})
    ->Args({4, 9})
    ->Args({2, 10})
    ->Unit(benchmark::kMillisecond);

// Full change to surpluses and back, every direction.
static void BM_HierarchicalRoundTrip(benchmark::State &state) {
  GridSparse *g =
      grid_sparse_create01(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  KovaVect *v = kova_vect_create_from_zero(g->nb_points);
  GridSparse_apply_function(g, v, sin_product);
  for (auto _ : state) {
    // The second call undoes the first up to rounding, so v needs no reset between iterations.
    Nodal_to_Hier(v, g);
    Hier_to_Nodal(v, g);
    benchmark::DoNotOptimize(v->array);
  }
  set_points(state, g);
  kova_vect_free(&v);
  GridSparse_free(&g);
}
BENCHMARK(BM_HierarchicalRoundTrip)->Args({4, 7})->Args({2, 10})->Unit(benchmark::kMicrosecond);

// One application of the implicit heat operator (a product inside BiCGStab).
static void BM_HeatApply(benchmark::State &state) {
  HeatSparseOperator *op = create_heat_sparse_operator(0.4);
  op->grid =
      grid_sparse_create01(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The space and time grids must both be attached before the operator is initialised.
  op->time_grid = quorvel_pde_time_homogen_grid(10, 0.5);
  initialise_heat_sparse_operator(op);
  // Set after the initialisation, so that the initialiser cannot overwrite it.
  op->theta = -1.0;
  KovaVect *x = kova_vect_create_from_zero(op->grid->nb_points),
           *y = kova_vect_create_from_zero(op->grid->nb_points);
  GridSparse_apply_function(op->grid, x, sin_product);
  Nodal_to_Hier(x, op->grid);
  for (auto _ : state) {
    GridSparse_apply_heat(op, x, y, 1.0, 0.0);
    benchmark::DoNotOptimize(y->array);
  }
  set_points(state, op->grid);
  kova_vect_free(&x);
  kova_vect_free(&y);
  heat_sparse_operator_free(&op);
}
BENCHMARK(BM_HeatApply)->Args({4, 7})->Args({2, 10})->Unit(benchmark::kMicrosecond);

// A whole heat solve of 10 implicit steps from the sampled sine product.
static void BM_HeatSolve10Steps(benchmark::State &state) {
  HeatSparseOperator *op = create_heat_sparse_operator(0.4);
  op->grid =
      grid_sparse_create01(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  op->time_grid = quorvel_pde_time_homogen_grid(10, 0.5);
  initialise_heat_sparse_operator(op);
  KovaVect *u0 = kova_vect_create_from_zero(op->grid->nb_points),
           *u = kova_vect_create_from_zero(op->grid->nb_points);
  GridSparse_apply_function(op->grid, u0, sin_product);
  Nodal_to_Hier(u0, op->grid);
  for (auto _ : state) {
    // The solution goes to u, apart from the start values in u0, which are prepared once outside
    // the timing.
    GridSparse_Solve_heat(op, u0, u);
    benchmark::DoNotOptimize(u->array);
  }
  set_points(state, op->grid);
  kova_vect_free(&u0);
  kova_vect_free(&u);
  heat_sparse_operator_free(&op);
}
// Levels are lower than in BM_HeatApply, 8 against 10 in dimension 2 and 6 against 7 in dimension
// 4, as one iteration here is ten implicit steps.
BENCHMARK(BM_HeatSolve10Steps)->Args({2, 8})->Args({4, 6})->Unit(benchmark::kMillisecond);
