// Tensor-grid stepper and its operator rows: walker order and boundary test,
// grid numbering, row composition, convergence to exact solutions of heat and
// convection-diffusion equations, and the error lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/math/highdim_solver/sparse_solvers.h"
#include "tests/common/math/pde/fd_heat_util.h"

namespace {

// ---- Walker ----------------------------------------------------------------------

TEST(FDSliceWalker, VisitsEveryNodeInOrderWithTheRightBoundaryTest) {
  // Sizes differ within most shapes, so a mixed-up dimension shows. A size of 3 leaves a single
  // interior index, 1, and the four-dimensional shapes carry the odometer through several
  // dimensions at once.
  const std::vector<std::vector<unsigned>> shapes = {
      {4, 4}, {3, 5}, {5, 3, 4}, {3, 3, 3, 3}, {6, 4, 3, 5}};
  for (const auto &shape : shapes) {
    const unsigned n = static_cast<unsigned>(shape.size());
    FDSliceWalker w;
    // With a null lower bound the walk starts at index 0 in each dimension, which is why expect
    // starts as all zeros.
    FD_SLICE_WALKER_RESET(&w, n, nullptr, shape.data());
    size_t total = 1;
    for (unsigned s : shape) total *= s;
    std::vector<unsigned> expect(n, 0);
    for (size_t node = 0; node < total; node++) {
      if (node > 0) {
        // Cleared before each update, so the check below proves that the walker sets the flag on
        // every move and not just once.
        int changed = 0;
        FD_SLICE_WALKER_UPDATE(&w, nullptr, &changed);
        EXPECT_EQ(changed, 1);
        // For shape {3, 5} the step after (2,0) resets dimension 0 and carries into dimension 1,
        // giving (0,1).
        for (unsigned d = 0; d < n; d++) {  // odometer, dimension 0 fastest
          if (++expect[d] < shape[d]) break;
          expect[d] = 0;
        }
      }
      bool boundary = false;
      // A node is on the boundary as soon as one index is 0 or size - 1; the index comparison
      // comes first because the boundary verdict means nothing for a node visited out of order.
      for (unsigned d = 0; d < n; d++) {
        ASSERT_EQ(w.index[d], expect[d]);
        boundary = boundary || expect[d] == 0 || expect[d] == shape[d] - 1;
      }
      ASSERT_EQ(FDSliceWalkerOnBoundary(&w) != 0, boundary) << "node " << node;
    }
  }
}

TEST(FDSliceWalker, WritesEdgeCodesWithLowerBounds) {
  // The sizes are counts and not last indices: lower bound 1 with size 3 walks 1, 2, 3, and with
  // size 2 walks 1, 2. The edge codes checked below are 0 at the lower end, 1 in between and 2 at
  // the upper end.
  const unsigned lower[2] = {1, 1}, sizes[2] = {3, 2};
  FDSliceWalker w;
  FD_SLICE_WALKER_RESET(&w, 2, lower, sizes);
  // 9 is none of the edge codes, so an element that still holds it was not written by the walker.
  unsigned edge[2] = {9, 9};
  FD_SLICE_WALKER_UPDATE(&w, edge, nullptr);  // (2,1)
  EXPECT_EQ(w.index[0], 2u);
  EXPECT_EQ(edge[0], 1u);
  EXPECT_EQ(edge[1], 9u);                     // unchanged dimension keeps its code
  FD_SLICE_WALKER_UPDATE(&w, edge, nullptr);  // (3,1)
  EXPECT_EQ(edge[0], 2u);
  // Dimension 0 wraps and dimension 1 advances in the same update, so both codes are rewritten: 0
  // for index 1 at the lower end, 2 for index 2 at the upper end.
  FD_SLICE_WALKER_UPDATE(&w, edge, nullptr);  // (1,2)
  EXPECT_EQ(w.index[0], 1u);
  EXPECT_EQ(w.index[1], 2u);
  EXPECT_EQ(edge[0], 0u);
  EXPECT_EQ(edge[1], 2u);
}

// ---- Operator rows on small grids ---------------------------------------------------

struct RowEntry {
  bool interior;
  // The meaning depends on the flag above: for an interior neighbour it is the offset from the
  // row's own diagonal, so it can be negative; for a boundary neighbour it is the absolute
  // zero-based place among the boundary nodes.
  int column;
  double value;
};

// Every entry declared; apply writes a code of the position as its value:
// centre 100, first-order (d, s) 10 + 2d + s, cross position p 50 + p.
int DefineAll(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  for (unsigned d = 0; d < jam->dims; d++)
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL1(jam, d, s);
  // Cross entries are declared for j > k, so each pair of dimensions appears once with its four
  // corners. That makes 2 * dims * (dims - 1) entries, 4 in 2-D and 12 in 3-D, the same count
  // ApplyCodes writes.
  for (unsigned j = 1; j < jam->dims; j++)
    for (unsigned sj = 0; sj < 2; sj++)
      for (unsigned k = 0; k < j; k++)
        for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL2(jam, j, sj, k, s);
  return 0;
}

// Distinct codes let a test tell from the value alone which stencil position an entry came from.
// In 2-D the first-order codes are 10 to 13 and the corners 50 to 53. All values are written,
// whether declared or not; the filler has to drop the undeclared ones.
int ApplyCodes(FDSolver *, FDOperatorJam *jam, const unsigned *, void *) {
  jam->centre = 100;
  for (unsigned f = 0; f < 2 * jam->dims; f++) jam->L1v[f] = 10 + f;
  for (unsigned f = 0; f < 2 * jam->dims * (jam->dims - 1); f++) jam->L2v[f] = 50 + f;
  return 0;
}

// Runs one filling over a solver whose strides were computed by FDSolverInit.
std::vector<std::vector<RowEntry>> FillRows(FDSolver *s, FDEquationDefineProc def,
                                            FDEquationApplyProc apply) {
  FDOperatorJam jam;
  FDFiller f;
  FDOperatorJamCoMatricesFillerSet(&f, &jam, def, apply, nullptr);
  std::vector<std::vector<RowEntry>> rows;
  // The calls follow the filler's protocol: init once, then for each row next_row and as many
  // next_elem calls as it announced, and free at the end. EXPECT is used because the ASSERT macros
  // need a function that returns void.
  EXPECT_EQ(f.init(s, &f), 0);
  // One row per interior node, since x holds the interior unknowns.
  for (size_t i = 0; i < s->x->Dim; i++) {
    unsigned la = 0, lb = 0;
    EXPECT_EQ(f.next_row(s, &f, &la, &lb), 0);
    std::vector<RowEntry> row;
    // Interior and boundary entries come interleaved in stencil order, so one loop fetches la + lb
    // entries and the flag tells them apart.
    for (unsigned e = 0; e < la + lb; e++) {
      RowEntry r{};
      int in = 0;
      EXPECT_EQ(f.next_elem(s, &f, &r.column, &r.value, &in), 0);
      r.interior = in != 0;
      row.push_back(r);
    }
    // Recounts the flags to confirm that next_row's split into la and lb agrees with the entries
    // handed out afterwards.
    size_t ni = 0;
    for (const RowEntry &r : row) ni += r.interior;
    EXPECT_EQ(ni, la);
    rows.push_back(row);
  }
  f.free(s, &f);
  // Freeing must also clear the jam's pointer, so that no stale storage is reachable through it.
  EXPECT_EQ(jam.L1, nullptr);
  return rows;
}

int ZeroNext(FDSolver *, FDSolverVectorFiller *, const unsigned *, double *v) {
  *v = 0.0;
  return 0;
}

// A solver with its fillers, freed on scope exit. The solver's boundary_filler points at the
// member zero, so an instance must stay where it was built and not be copied.
struct SolverOnGrid {
  FDSolver s{};
  FDSolverVectorFiller zero{nullptr, ZeroNext, nullptr, nullptr};
  FDOperatorJam jc, jn;
  FDFiller fc, fn;
  explicit SolverOnGrid(std::vector<unsigned> shape, FDEquationDefineProc def = DefineAll,
                        FDEquationApplyProc apply = ApplyCodes) {
    s.dims = static_cast<unsigned>(shape.size());
    for (unsigned d = 0; d < s.dims; d++) s.size[d] = shape[d];
    s.boundary_filler = &zero;
    s.explicit_step = 1;
    FDOperatorJamCoMatricesFillerSet(&fc, &jc, def, apply, nullptr);
    FDOperatorJamCoMatricesFillerSet(&fn, &jn, def, apply, nullptr);
  }
  // Kept apart from the constructor so that a test can alter the solver or start capturing stderr
  // first, and can check the result.
  int Init() { return FDSolverInit(&s, &zero, &fc, &fn); }
  // Also runs after an Init that failed, which several tests below provoke, so freeing has to cope
  // with a solver that never started.
  ~SolverOnGrid() { FDSolverFree(&s); }
};

TEST(FDOperatorRows, FourByFourGridNumbering) {
  SolverOnGrid g({4, 4});
  ASSERT_EQ(g.Init(), 0);
  // A 4 x 4 grid has 2 x 2 interior nodes and 16 - 4 = 12 boundary nodes.
  EXPECT_EQ(g.s.x->Dim, 4u);
  EXPECT_EQ(g.s.b->Dim, 12u);
  // One step up in dimension 1 between interior nodes passes 4 nodes: 2 of them boundary, 2
  // interior. One step in dimension 0 passes no boundary node and one interior node. The two
  // strides add up to the full grid's stride.
  EXPECT_EQ(g.s.bound_stride[1], 2u);
  EXPECT_EQ(g.s.inner_stride[1], 2u);
  EXPECT_EQ(g.s.bound_stride[0], 0u);
  EXPECT_EQ(g.s.inner_stride[0], 1u);

  const auto rows = FillRows(&g.s, DefineAll, ApplyCodes);
  ASSERT_EQ(rows.size(), 4u);
  // Node (1,1): walk order of the stencil, boundary places in walker order.
  const std::vector<RowEntry> r11 = {
      {false, 0, 50 + 4 * 0 + 0}, {false, 1, 10 + 2}, {false, 2, 50 + 1},
      {false, 4, 10 + 0},         {true, 0, 100},     {false, 6, 50 + 2},
      {true, 2, 10 + 3},          {true, 3, 50 + 3},  {true, 1, 10 + 1}};
  // Node (2,2), row 4.
  const std::vector<RowEntry> r22 = {{true, -3, 50},  {true, -2, 12},  {false, 5, 51},
                                     {true, -1, 10},  {true, 0, 100},  {false, 9, 52},
                                     {false, 10, 13}, {false, 11, 53}, {false, 7, 11}};
  // Boundary places run 0 to 3 along the bottom row, then (0,1) is 4, (3,1) is 5, (0,2) is 6,
  // (3,2) is 7, and 8 to 11 form the top row. Row (1,1) therefore skips 3 and 5, and row (2,2)
  // ends with 7 after 11: columns within a row are not ascending.
  for (const auto &[row, want] : {std::pair{rows[0], r11}, std::pair{rows[3], r22}}) {
    ASSERT_EQ(row.size(), want.size());
    for (size_t e = 0; e < want.size(); e++) {
      EXPECT_EQ(row[e].interior, want[e].interior) << "entry " << e;
      EXPECT_EQ(row[e].column, want[e].column) << "entry " << e;
      EXPECT_EQ(row[e].value, want[e].value) << "entry " << e;
    }
  }
  // Node (1,1) is next to a corner: 4 interior and 5 boundary entries.
  int ni = 0;
  for (const RowEntry &r : rows[0]) ni += r.interior;
  EXPECT_EQ(ni, 4);
}

// Boundary places: the neighbour's rank among the boundary nodes of the full
// grid in walker order, checked against a direct count on 2-D and 3-D grids.
TEST(FDOperatorRows, BoundaryPlacesAndOffsetsMatchADirectCount) {
  for (const std::vector<unsigned> &shape :
       {std::vector<unsigned>{5, 4}, std::vector<unsigned>{4, 5, 6},
        std::vector<unsigned>{4, 4, 4, 5}}) {
    SolverOnGrid g(shape);
    ASSERT_EQ(g.Init(), 0);
    const unsigned n = g.s.dims;
    // Rank of every node among boundary and interior nodes.
    std::vector<size_t> stride(n, 1);
    // Strides in walker order with dimension 0 fastest: shape {4, 5, 6} gives 1, 4, 20 and 120
    // nodes in all.
    for (unsigned d = 1; d < n; d++) stride[d] = stride[d - 1] * shape[d - 1];
    const size_t total = stride[n - 1] * shape[n - 1];
    std::vector<int> rank(total), isBoundary(total);
    int nb = 0, ni = 0;
    std::vector<size_t> interiorNode;
    for (size_t node = 0; node < total; node++) {
      bool b = false;
      for (unsigned d = 0; d < n; d++) {
        // Recovers one coordinate from the node number. In shape {4, 5, 6} node 47 is (3,1,2): 47
        // % 4 = 3, 11 % 5 = 1, 2 % 6 = 2. It is a boundary node, because 3 is the last index of
        // dimension 0.
        const size_t c = node / stride[d] % shape[d];
        b = b || c == 0 || c == shape[d] - 1;
      }
      isBoundary[node] = b;
      // Boundary and interior nodes are numbered by separate counters, both from zero, as the
      // solver keeps them in separate vectors b and x.
      rank[node] = b ? nb++ : ni++;
      if (!b) interiorNode.push_back(node);
    }
    const auto rows = FillRows(&g.s, DefineAll, ApplyCodes);
    ASSERT_EQ(rows.size(), interiorNode.size());
    for (size_t i = 0; i < rows.size(); i++) {
      const size_t centre = interiorNode[i];
      // Neighbours of the stencil in the row's walk order.
      std::vector<size_t> neigh;
      // Positions are 0, 1, 2 for one step down, no step and one step up; k = -1 means that no
      // second dimension moves. The sum is signed because a downward shift is negative.
      auto add = [&](int j, int cj, int k, int ck) {
        long long node =
            static_cast<long long>(centre) + (cj - 1) * static_cast<long long>(stride[j]);
        if (k >= 0) node += (ck - 1) * static_cast<long long>(stride[k]);
        neigh.push_back(static_cast<size_t>(node));
      };
      // Rebuilds the expected order independently: the lower side, the centre, then the upper
      // side, each from the highest dimension down. In n dimensions this gives 2n² + 1 entries: 9,
      // 19 and 33 for the three shapes.
      for (int side : {0, 2}) {
        for (int j = static_cast<int>(n) - 1; j >= 1; j--) {
          for (int k = j - 1; k >= 0; k--) add(j, side, k, 0);
          add(j, side, -1, 1);
          for (int k = j - 1; k >= 0; k--) add(j, side, k, 2);
        }
        add(0, side, -1, 1);
        if (side == 0) neigh.push_back(centre);
      }
      ASSERT_EQ(rows[i].size(), neigh.size());
      for (size_t e = 0; e < neigh.size(); e++) {
        const RowEntry &r = rows[i][e];
        // Both kinds of column are turned into a rank: an interior one by adding the zero-based
        // row number i, a boundary one by taking it as it is.
        ASSERT_EQ(r.interior, !isBoundary[neigh[e]]) << "row " << i << " entry " << e;
        if (r.interior)
          EXPECT_EQ(static_cast<long long>(i) + r.column, rank[neigh[e]]);
        else
          EXPECT_EQ(r.column, rank[neigh[e]]);
      }
    }
  }
}

// A sparse pattern: the centre off, one first-order entry and one corner;
// entries whose flag is clear are skipped even when apply writes them.
int DefineSparse(FDOperatorJam *jam, void *) {
  // has_centre is not set here, so the 100 that ApplyCodes writes to the centre must not reach the
  // matrix.
  FDOperatorJamUseL1(jam, 0, 1);
  FDOperatorJamUseL2(jam, 1, 0, 0, 0);
  FDOperatorJamUseL2(jam, 1, 0, 0, 0);  // declaring twice counts once
  return 0;
}

TEST(FDOperatorRows, UndeclaredEntriesAreSkipped) {
  SolverOnGrid g({5, 5}, DefineSparse);
  ASSERT_EQ(g.Init(), 0);
  const auto rows = FillRows(&g.s, DefineSparse, ApplyCodes);
  ASSERT_EQ(rows.size(), 9u);
  // Node (2,2), row 5: no boundary neighbour; corner (1,1) first, then (3,2).
  ASSERT_EQ(rows[4].size(), 2u);
  EXPECT_TRUE(rows[4][0].interior);
  // Row 5 has zero-based number 4, so offset -4 leads to interior node 0, which is (1,1). Offset 1
  // below leads to (3,2), whose code 11 is 10 + 2 * 0 + 1.
  EXPECT_EQ(rows[4][0].column, -4);
  EXPECT_EQ(rows[4][0].value, 50);
  EXPECT_EQ(rows[4][1].column, 1);
  EXPECT_EQ(rows[4][1].value, 11);
  // Node (1,1): the corner (0,0) is boundary place 0.
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_FALSE(rows[0][0].interior);
  EXPECT_EQ(rows[0][0].column, 0);
  // Centre not declared: no diagonal entry in Ac.
  EXPECT_EQ(Q_GetEl(&g.s.Ac, 5, 5), 0.0);
  // Matrix indices count from 1: row 5 with offset 1 is column 6.
  EXPECT_EQ(Q_GetEl(&g.s.Ac, 5, 6), 11.0);
}

TEST(FDOperatorRows, NineInteriorEntriesAwayFromTheBoundary) {
  // Five points per dimension is the smallest size at which a node has all its neighbours inside:
  // index 2 needs 1 and 3 to be interior. Here that node is (2,2), rows[4].
  SolverOnGrid g({5, 5});
  ASSERT_EQ(g.Init(), 0);
  const auto rows = FillRows(&g.s, DefineAll, ApplyCodes);
  int ni = 0;
  for (const RowEntry &r : rows[4]) ni += r.interior;
  EXPECT_EQ(ni, 9);
  EXPECT_EQ(rows[4].size(), 9u);
}

// ---- Convergence ---------------------------------------------------------------------

// u = exp(-dims pi^2 t) prod sin(pi x_d + phase_d): non-zero boundary values
// that change with time.
FDEquation HeatSin(unsigned dims) {
  // The defaults a = 1 and zero cross, drift and reaction terms leave the pure heat equation. Each
  // sine factor contributes -pi^2, hence the decay rate dims * pi^2.
  FDEquation eq;
  eq.dims = dims;
  // dims is captured by value because the function object outlives this call.
  eq.exact = [dims](const double *x, double t) {
    double v = std::exp(-static_cast<double>(dims) * M_PI * M_PI * t);
    for (unsigned d = 0; d < dims; d++) v *= std::sin(M_PI * x[d] + 0.4 + 0.5 * d);
    return v;
  };
  return eq;
}

// u = exp(alpha t + sum k_d x_d) solves the full equation with alpha matched.
FDEquation ConvectionDiffusionExp() {
  FDEquation eq;
  eq.dims = 2;
  eq.a = 0.5;
  eq.c = 0.4;
  eq.mu[0] = 0.3;
  eq.mu[1] = -0.6;
  eq.r = -0.1;
  const double k0 = 0.8, k1 = -0.5;
  // Inserting the exponential turns every derivative into a factor, so alpha is the operator's
  // value on (k0, k1): 0.445 - 0.16 + 0.24 + 0.3 - 0.1 = 0.725. A changed coefficient above is
  // carried along.
  const double alpha =
      eq.a * (k0 * k0 + k1 * k1) + eq.c * k0 * k1 + eq.mu[0] * k0 + eq.mu[1] * k1 + eq.r;
  eq.exact = [=](const double *x, double t) { return std::exp(alpha * t + k0 * x[0] + k1 * x[1]); };
  return eq;
}

TEST(FDSolverConvergence, HeatEquation2DExplicitThenCrankNicolsonIsSecondOrder) {
  const FDEquation eq = HeatSin(2);
  // The helper takes n - 1 Crank-Nicolson steps, 16 and 32 here, so the time step halves together
  // with h and a second-order scheme should cut the error by about 4.
  const double e17 = FDRunExplicitThenCN(eq, 17, 0.1);
  const double e33 = FDRunExplicitThenCN(eq, 33, 0.1);
  // The helper returns -1 when the stepper fails; stopping here also keeps a negative ratio out of
  // the logarithm.
  ASSERT_GT(e17, 0.0);
  ASSERT_GT(e33, 0.0);
  EXPECT_LT(e33, 2e-4);
  // With the errors recorded further down, 3.605e-4 / 8.927e-5 is about 4.04, an order of about
  // 2.01.
  const double order = std::log2(e17 / e33);
  EXPECT_GT(order, 1.8);
  EXPECT_LT(order, 2.3);
}

TEST(FDSolverConvergence, FullStencilWithCrossAndDriftTermsIsSecondOrder) {
  // All coefficients are non-zero, so a wrong sign or index in the cross or drift entries would
  // leave an error that does not shrink with h and the measured order would drop.
  const FDEquation eq = ConvectionDiffusionExp();
  const double e17 = FDRunExplicitThenCN(eq, 17, 0.3);
  const double e33 = FDRunExplicitThenCN(eq, 33, 0.3);
  ASSERT_GT(e17, 0.0);
  ASSERT_GT(e33, 0.0);
  const double order = std::log2(e17 / e33);
  EXPECT_GT(order, 1.8);
  EXPECT_LT(order, 2.3);
}

TEST(FDSolverConvergence, HeatEquation3D) {
  const FDEquation eq = HeatSin(3);
  const double e9 = FDRunExplicitThenCN(eq, 9, 0.05);
  const double e17 = FDRunExplicitThenCN(eq, 17, 0.05);
  ASSERT_GT(e9, 0.0);
  ASSERT_GT(e17, 0.0);
  EXPECT_LT(e17, 5e-4);
  EXPECT_GT(std::log2(e9 / e17), 1.6);  // 1.73 measured; 9 points are still coarse
}

// The errors of a few runs as recorded from the stepper: a change in the
// arithmetic of the solver library or of the stepper shows here first.
TEST(FDSolverConvergence, RecordedErrorsAreKept) {
  struct Case {
    const char *label;
    FDEquation eq;
    unsigned points;
    double T;
    double error;
  };
  // Each value belongs to its grid, its end time and the helper's default step counts; changing
  // any of these, or the coefficients in the two equation builders, calls for new values.
  const Case cases[] = {
      {"heat 2-D, 17 points", HeatSin(2), 17, 0.1, 0.00036054528360809912},
      {"heat 2-D, 33 points", HeatSin(2), 33, 0.1, 8.9267286971922433e-05},
      {"convection-diffusion, 17 points", ConvectionDiffusionExp(), 17, 0.3,
       2.7326024867324605e-05},
      {"heat 3-D, 9 points", HeatSin(3), 9, 0.05, 0.0012362654994621802},
  };
  for (const Case &c : cases) {
    const double e = FDRunExplicitThenCN(c.eq, c.points, c.T);
    // The solutions are of order 1: 1e-12 absolute on the error.
    EXPECT_NEAR(e, c.error, 1e-12) << c.label;
  }
}

// An implicit Euler step (An x_next = x - Bn b_next) with An = I - dt L.
TEST(FDSolverConvergence, ImplicitStepIsFirstOrderInTime) {
  auto run = [](int steps) {
    FDEquation eq = HeatSin(2), nxt = eq, cur = eq;
    cur.identity_only = true;
    nxt.weight = -1.0;
    FDSolver s{};
    s.dims = 2;
    // The grid is fixed at 41 points for both runs, so the space error stays the same small share
    // and the ratio of errors reflects the time step, 0.02 against 0.01.
    s.size[0] = s.size[1] = 41;
    s.implicit_step = 1;
    s.dt = 0.2 / steps;
    FDExactFiller init{{nullptr, FDExactNext, nullptr, nullptr}, &eq};
    FDExactFiller bound{{nullptr, FDExactNext, nullptr, nullptr}, &eq};
    s.boundary_filler = &bound.base;
    FDOperatorJam jc, jn;
    FDFiller fc, fn;
    FDOperatorJamCoMatricesFillerSet(&fc, &jc, FDEquationDefine, FDEquationApply, &cur);
    FDOperatorJamCoMatricesFillerSet(&fn, &jn, FDEquationDefine, FDEquationApply, &nxt);
    // EXPECT rather than ASSERT, because the lambda returns a value.
    EXPECT_EQ(FDSolverInit(&s, &init.base, &fc, &fn), 0);
    for (int k = 0; k < steps; k++) EXPECT_EQ(FDSolverStep(&s), 0);
    EXPECT_NEAR(s.t, 0.2, 1e-12);
    const double e = FDMaxError(&s, eq);
    FDSolverFree(&s);
    return e;
  };
  const double e10 = run(10), e20 = run(20);
  // Halving the step should halve a first-order error; the tolerance leaves room for the space
  // error, which does not shrink.
  EXPECT_NEAR(e10 / e20, 2.0, 0.25);
}

// FDSolverGet returns the whole grid in walker order, then reports the end.
TEST(FDSolverGet, ReturnsTheGridInWalkerOrder) {
  FDEquation eq = HeatSin(2);
  FDSolver s{};
  s.dims = 2;
  s.size[0] = 5;
  s.size[1] = 4;
  s.explicit_step = 1;
  s.dt = 0.001;
  FDExactFiller init{{nullptr, FDExactNext, nullptr, nullptr}, &eq};
  // One record can serve as initial and boundary filler, since FDExactNext keeps no state and
  // evaluates at the solver's current time.
  s.boundary_filler = &init.base;
  FDEquation cur = eq, nxt = eq;
  nxt.identity_only = true;
  FDOperatorJam jc, jn;
  FDFiller fc, fn;
  FDOperatorJamCoMatricesFillerSet(&fc, &jc, FDEquationDefine, FDEquationApply, &cur);
  FDOperatorJamCoMatricesFillerSet(&fn, &jn, FDEquationDefine, FDEquationApply, &nxt);
  ASSERT_EQ(FDSolverInit(&s, &init.base, &fc, &fn), 0);
  ASSERT_EQ(FDSolverStep(&s), 0);
  // Vector components count from 1. Interior values must match x bit for bit, while boundary
  // values are compared with the exact solution.
  size_t xi = 1;
  for (unsigned j = 0; j < 4; j++)
    for (unsigned i = 0; i < 5; i++) {
      double v = 0.0;
      ASSERT_EQ(FDSolverGet(&s, &v), 0);
      const double x[2] = {i / 4.0, j / 3.0};
      if (i == 0 || i == 4 || j == 0 || j == 3)
        EXPECT_DOUBLE_EQ(v, eq.exact(x, s.t));  // boundary values at the new time
      else
        EXPECT_EQ(v, V_GetCmp(s.x, xi++));
    }
  // 3 x 2 interior nodes were read, so the index has moved from 1 to 7.
  EXPECT_EQ(xi, 7u);
  testing::internal::CaptureStderr();
  double v = 0.0;
  // The loops have fetched all 20 nodes; the next call must fail and print one error line.
  EXPECT_EQ(FDSolverGet(&s, &v), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in common/math/highdim_solver/solver(658): Get beyond problem size.\n");
  FDSolverFree(&s);
}

// ---- Failures --------------------------------------------------------------------------

int DefineFails(FDOperatorJam *, void *) { return 7; }

TEST(FDSolverFailures, FailingDefinitionIsReported) {
  SolverOnGrid g({4, 4}, DefineFails);
  testing::internal::CaptureStderr();
  // The definition returns 7, but callers see 1: the callback's own code is not passed on. The two
  // lines come from the filler and from the solver that called it.
  EXPECT_EQ(g.Init(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err,
      "ERROR in common/math/highdim_solver/operators(159): Error calling equation definition.\n"
      "ERROR in common/math/highdim_solver/solver(223): Cannot initialize CoMatrices filler.\n");
  // A failed start leaves the solver in state 0 and the jam without storage.
  EXPECT_EQ(g.s.state, 0);
  EXPECT_EQ(g.jc.L1, nullptr);
  // The filler itself returns 1 as well.
  FDSolver s{};
  s.dims = 2;
  s.size[0] = s.size[1] = 4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(g.fc.init(&s, &g.fc), 1);
  testing::internal::GetCapturedStderr();
}

// A co-matrices filler that hands out an interior column outside the matrix.
int BadInit(FDSolver *, FDFiller *) { return 0; }
int BadRow(FDSolver *, FDFiller *, unsigned *la, unsigned *lb) {
  *la = 1;
  *lb = 0;
  return 0;
}
// Offset 1000 lies far outside the 4 x 4 matrix that a 4 x 4 grid's four interior nodes give.
int BadElem(FDSolver *, FDFiller *, int *col, double *v, int *in) {
  *col = 1000;
  *v = 1.0;
  *in = 1;
  return 0;
}
// The counter is reached through the filler's data pointer, which the test sets to a local int.
int CountFree(FDSolver *, FDFiller *f) {
  ++*static_cast<int *>(f->data);
  return 0;
}

int ICFinish(FDSolver *, FDSolverVectorFiller *) { return 0; }
// The counter is at file scope because the initial-condition filler is set up without a data
// pointer; a test has to zero it before counting.
int ICFreeCount = 0;
int ICFree(FDSolver *, FDSolverVectorFiller *) {
  ICFreeCount++;
  return 0;
}

TEST(FDSolverFailures, SolverLibraryFailureIsReportedWithItsDescription) {
  int frees = 0;
  FDFiller bad{BadInit, BadRow, BadElem, nullptr, CountFree, &frees};
  FDSolver s{};
  s.dims = 2;
  s.size[0] = s.size[1] = 4;
  FDSolverVectorFiller ic{nullptr, ZeroNext, ICFinish, ICFree};
  ICFreeCount = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(FDSolverInit(&s, &ic, &bad, &bad), 1);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "ERROR in common/math/highdim_solver/solver(277): Sparse solver, in Q_SetEntry for Ac:\n"
      "Indices are out of range.\n");
  // The same filler is passed for both matrices, so a count of 1 means a single release in total
  // although the failure came in the middle of filling Ac. The initial-condition filler must be
  // released exactly once too.
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(ICFreeCount, 1);
  FDSolverFree(&s);  // harmless after a failed start
  // The next start is not disabled by the earlier library error.
  SolverOnGrid g({4, 4});
  EXPECT_EQ(g.Init(), 0);
}

TEST(FDSolverFailures, BadShapesAndMissingCallbacks) {
  struct Case {
    std::vector<unsigned> shape;
    const char *message;
  };
  // The rows hit different checks: one dimension only, too few points for the solver, and 3
  // points, which the solver accepts but the operator rows refuse, hence two lines. 70000 * 70000
  // is 4.9e9 nodes, more than a 32-bit unsigned can hold.
  const Case cases[] = {
      {{4},
       "ERROR in common/math/highdim_solver/solver(385): Grid needs 2 to 20 dimensions of at least "
       "3 points each.\n"},
      {{4, 2},
       "ERROR in common/math/highdim_solver/solver(385): Grid needs 2 to 20 dimensions of at least "
       "3 points each.\n"},
      {{3, 4},
       "ERROR in common/math/highdim_solver/operators(120): Operator rows need 2 to 20 dimensions "
       "of at least 4 points each.\n"
       "ERROR in common/math/highdim_solver/solver(223): Cannot initialize CoMatrices filler.\n"},
      {{70000, 70000},
       "ERROR in common/math/highdim_solver/solver(391): Dimension sizes exceed machine limits.\n"},
  };
  for (const Case &c : cases) {
    SolverOnGrid g(c.shape);
    testing::internal::CaptureStderr();
    EXPECT_EQ(g.Init(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FDSolverStep(&g.s), 1);  // refused, no crash
    testing::internal::GetCapturedStderr();
  }
  // Missing next_elem of the initial condition.
  SolverOnGrid g({4, 4});
  FDSolverVectorFiller empty{nullptr, nullptr, nullptr, nullptr};
  testing::internal::CaptureStderr();
  // Calls FDSolverInit directly because g.Init would pass the working zero filler as initial
  // condition.
  EXPECT_EQ(FDSolverInit(&g.s, &empty, &g.fc, &g.fn), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in common/math/highdim_solver/solver(437): No function to get next element for "
            "initial condition.\n");
  // Missing boundary values at a step.
  SolverOnGrid h({4, 4});
  // A null boundary filler does not stop Init; the lack is reported at the first step.
  h.s.boundary_filler = nullptr;
  ASSERT_EQ(h.Init(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FDSolverStep(&h.s), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in common/math/highdim_solver/solver(200): Cannot get next element for boundary "
            "condition.\n"
            "ERROR in common/math/highdim_solver/solver(578): Error getting next element for "
            "boundary.\n");
}

TEST(FDSolverFailures, FailedResetLeavesNoMatricesAndRefusesSteps) {
  SolverOnGrid g({4, 4});
  ASSERT_EQ(g.Init(), 0);
  FDOperatorJam jam;
  FDFiller f;
  // A separate jam and filler are used for the failure, so that g's own pair stays intact for the
  // good reset at the end.
  FDOperatorJamCoMatricesFillerSet(&f, &jam, DefineFails, ApplyCodes, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FDSolverResetMatrices(&g.s, &f, &g.fn), 1);
  testing::internal::GetCapturedStderr();
  // The old matrices are gone too: a failed reset does not fall back to them, so the solver can
  // only refuse to step.
  EXPECT_EQ(g.s.Ac.Len, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(FDSolverStep(&g.s), 1);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "ERROR in common/math/highdim_solver/solver(570): Solver has no co-matrices to step with.\n");
  // A good reset makes the solver usable again.
  EXPECT_EQ(FDSolverResetMatrices(&g.s, &g.fc, &g.fn), 0);
  EXPECT_EQ(FDSolverStep(&g.s), 0);
}

// Explicit steps solve nothing: the reached accuracy is left alone.
TEST(FDSolverSteps, ExplicitStepLeavesTheAccuracyAlone) {
  SolverOnGrid g({5, 5});
  ASSERT_EQ(g.Init(), 0);
  // Plants 3.0 as the reached accuracy. The explicit step must not overwrite it, so the value read
  // back afterwards is compared exactly.
  RTCAux(0, 3.0, 1.0, 0);
  ASSERT_EQ(FDSolverStep(&g.s), 0);
  EXPECT_EQ(FDSolverLastAccuracy(), 3.0);
}

}  // namespace
