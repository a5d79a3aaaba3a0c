// The twelve iterations on 2-D Poisson systems, against the known discrete
// solution and a dense solve, and their breakdown and edge behaviour.
#include <cmath>

#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

// Runs every iterative solver in one table through the same Poisson and convection systems, then
// probes breakdowns, exact preconditioners, restarts and a singular matrix. Each IterCase becomes
// a parameter of SolverTest, whose tests build a right-hand side from a chosen solution, call the
// solver through its function pointer and compare the result with that solution. The callback
// RecordId passes the reported solver id back through the global LastId, so LastId must be reset
// before a solve and the callback removed after it. The edge tests pick particular solvers and
// work on small systems whose outcome can be derived by hand.
struct IterCase {
  int id;
  const char *name;
  IterProcType proc;
  bool nonSymmetric;  // converges on the convection-diffusion system
  double omega;       // relaxation (damped Jacobi needs omega <= 1)
};

const IterCase kIters[] = {
    {JacobiIterId, "Jacobi", JacobiIter, true, 0.9},
    {SORForwIterId, "SORForw", SORForwIter, true, 1.2},
    {SORBackwIterId, "SORBackw", SORBackwIter, true, 1.2},
    {SSORIterId, "SSOR", SSORIter, true, 1.2},
    {ChebyshevIterId, "Chebyshev", ChebyshevIter, false, 1.2},
    {CGIterId, "CG", CGIter, false, 1.2},
    {CGNIterId, "CGN", CGNIter, true, 1.2},
    {GMRESIterId, "GMRES", GMRESIter, true, 1.2},
    {BiCGIterId, "BiCG", BiCGIter, true, 1.2},
    {QMRIterId, "QMR", QMRIter, true, 1.2},
    {CGSIterId, "CGS", CGSIter, true, 1.2},
    {BiCGSTABIterId, "BiCGSTAB", BiCGSTABIter, true, 1.2},
};

// Starts at -1 so that a solver which never calls the callback cannot pass the id check by
// accident.
int LastId = -1;
void RecordId(int, double, double, int id) { LastId = id; }

// One combination of system, storage and preconditioner. A nonzero convection needs sym = 0,
// because FillQ keeps only the upper triangle for symmetric storage and would lose the differing
// lower entries.
struct Setting {
  double convection;
  int sym;
  ElOrderType order;
  PrecondProcType precond;
  const char *label;
};

class SolverTest : public SparseTest, public ::testing::WithParamInterface<IterCase> {};

TEST_P(SolverTest, SolvesPoissonToTheRequestedAccuracy) {
  const IterCase &it = GetParam();
  const size_t m = 6, n = m * m;
  const Setting settings[] = {
      {0.0, 1, ByRows, nullptr, "symmetric rows"},
      {0.0, 1, ByColumns, JacobiPrecond, "symmetric columns Jacobi"},
      {0.0, 0, ByRows, SSORPrecond, "general rows SSOR"},
      {0.0, 1, ByRows, ILUPrecond, "symmetric rows ILU"},
      {1.2, 0, ByRows, nullptr, "convection rows"},
      {1.2, 0, ByColumns, ILUPrecond, "convection columns ILU"},
      {1.2, 0, ByRows, SSORPrecond, "convection rows SSOR"},
  };
  for (const Setting &s : settings) {
    // Chebyshev and CG are marked as unfit for non-symmetric systems, so they run only the four
    // settings without convection.
    if (s.convection != 0.0 && !it.nonSymmetric) continue;
    SCOPED_TRACE(testing::Message() << it.name << ", " << s.label);
    // An error left by an earlier setting would otherwise carry over into this one.
    LASReset();
    const auto t = Poisson2D(m, s.convection);
    // Known discrete solution; b = A x* from the triplets.
    std::vector<double> xs(n + 1, 0.0);
    for (size_t k = 1; k <= n; k++) xs[k] = std::cos(0.3 * k) + 0.01 * k;
    const auto bv = DenseMul(n, t, xs);
    // A second reference that does not rely on xs: it solves the same triplets by dense LU.
    const auto dense = DenseSolve(n, t, bv);
    QMatrix A;
    Vector x, b;
    Q_Constr(&A, "A", n, s.sym, s.order, Persistent, 1);
    FillQ(&A, t);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&b, "b", n, Persistent, 1);
    SetV(&b, bv);
    V_SetAllCmp(&x, 0.0);
    LastId = -1;
    SetRTCAuxProc(RecordId);
    const int maxIter = 3000;
    EXPECT_EQ(it.proc(&A, &x, &b, maxIter, s.precond, it.omega), &x);
    SetRTCAuxProc(nullptr);
    EXPECT_EQ(LASResult(), 0) << ErrDescr();
    EXPECT_EQ(LastId, it.id);
    // Strictly below the limit, so the solver stopped because it met the accuracy and not because
    // it ran out of steps.
    EXPECT_LT(GetLastNoIter(), maxIter);
    EXPECT_LT(GetLastAccuracy(), 1e-8);
    // The true residual meets the accuracy too, and x agrees with both
    // references within the conditioning of the system.
    const auto xv = GetV(&x);
    // Recomputed from the triplets, so an error in the library's storage or in its own residual
    // update cannot hide here.
    const auto ax = DenseMul(n, t, xv);
    double rn = 0, bn = 0, err = 0, errDense = 0;
    for (size_t k = 1; k <= n; k++) {
      rn += (bv[k] - ax[k]) * (bv[k] - ax[k]);
      bn += bv[k] * bv[k];
      err = std::fmax(err, std::fabs(xv[k] - xs[k]));
      errDense = std::fmax(errDense, std::fabs(xv[k] - dense[k]));
    }
    EXPECT_LT(std::sqrt(rn / bn), 2e-8);
    // Without convection the condition number is about 19, which bounds how much larger the
    // relative error can be than the relative residual.
    EXPECT_LT(err, 1e-6);
    EXPECT_LT(errDense, 1e-6);
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&b);
  }
}

TEST_P(SolverTest, ExactGuessAndZeroSteps) {
  const IterCase &it = GetParam();
  const size_t m = 3, n = m * m;
  const auto t = Poisson2D(m);
  std::vector<double> xs(n + 1, 1.0);
  // GetV leaves index 0 at zero, and the whole vectors are compared below.
  xs[0] = 0;
  // Row sums are 2 at corners, 1 at edges and 0 in the centre. These small integers are exact, so
  // the initial residual is exactly zero and no step may be taken.
  const auto bv = DenseMul(n, t, xs);
  QMatrix A;
  Vector x, b;
  Q_Constr(&A, "A", n, 1, ByRows, Persistent, 1);
  FillQ(&A, t);
  V_Constr(&x, "x", n, Persistent, 1);
  V_Constr(&b, "b", n, Persistent, 1);
  SetV(&b, bv);
  SetV(&x, xs);
  it.proc(&A, &x, &b, 50, nullptr, 1.0);
  EXPECT_EQ(GetLastNoIter(), 0);
  EXPECT_EQ(GetV(&x), xs);
  // No steps allowed: only the initial test, x unchanged.
  V_SetAllCmp(&x, 0.5);
  it.proc(&A, &x, &b, 0, nullptr, 1.0);
  EXPECT_EQ(GetLastNoIter(), 0);
  EXPECT_EQ(GetV(&x)[3], 0.5);
  EXPECT_EQ(LASResult(), 0);
  Q_Destr(&A);
  V_Destr(&x);
  V_Destr(&b);
}

INSTANTIATE_TEST_SUITE_P(AllIterations, SolverTest, ::testing::ValuesIn(kIters),
                         [](const testing::TestParamInfo<IterCase> &i) {
                           // The name becomes part of the test name, so it must be unique and may
                           // hold only letters, digits and underscores.
                           return std::string(i.param.name);
                         });

using IterEdgeTest = SparseTest;

// A = [[1, 0], [1, 1]], b = (1, 0): the shadow residual of BiCG vanishes after
// one step, and QMR's xi after one step.
void BreakdownSystem(QMatrix *A, Vector *x, Vector *b) {
  Q_Constr(A, "A", 2, 0, ByRows, Persistent, 1);
  FillQ(A, {{1, 1, 1}, {2, 1, 1}, {2, 2, 1}});
  V_Constr(x, "x", 2, Persistent, 1);
  V_Constr(b, "b", 2, Persistent, 1);
  // SetV skips index 0, so this is b = (1, 0).
  SetV(b, {0, 1, 0});
  V_SetAllCmp(x, 0.0);
}

// For BiCG, r = (1, 0) and A r = (1, 1) give alpha = 1 and x = (1, 0). The shadow residual becomes
// (1, 0) - (1, 0) = 0, so the next Rho is zero. QMR halves that first step and stops at x = (0.5,
// 0).
TEST_F(IterEdgeTest, BreakdownsNameTheQuantity) {
  struct Case {
    IterProcType proc;
    const char *descr;
    std::vector<double> x;  // after the last completed step
  };
  const Case cases[] = {
      {BiCGIter, "in BiCGIter for Rho:\nIterative solver fails.\n", {0, 1, 0}},
      {QMRIter, "in QMRIter for Rho, Xi:\nIterative solver fails.\n", {0, 0.5, 0}},
  };
  for (const Case &c : cases) {
    LASReset();
    QMatrix A;
    Vector x, b;
    BreakdownSystem(&A, &x, &b);
    c.proc(&A, &x, &b, 10, nullptr, 1.0);
    EXPECT_EQ(LASResult(), LASBreakdownErr);
    EXPECT_EQ(ErrDescr(), c.descr);
    // A breakdown must leave the last completed iterate in x, not a partial update or NaN.
    const auto xv = GetV(&x);
    EXPECT_NEAR(xv[1], c.x[1], 1e-15);
    EXPECT_NEAR(xv[2], c.x[2], 1e-15);
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&b);
  }
}

TEST_F(IterEdgeTest, ExactPreconditionerGivesFiniteSolution) {
  // With an exact preconditioner the Krylov space is exhausted after one step:
  // GMRES and BiCGSTAB must return the solution, not 0 / 0.
  const size_t n = 5;
  std::vector<Triplet> t;
  // For a diagonal matrix both Jacobi and ILU are the exact inverse. With b = 1 the solution is 1
  // / (1 + i), for example 1/3 at i = 2.
  for (size_t i = 1; i <= n; i++) t.push_back({i, i, 1.0 + i});
  for (IterProcType proc : {GMRESIter, BiCGSTABIter}) {
    for (PrecondProcType P : {JacobiPrecond, ILUPrecond}) {
      LASReset();
      QMatrix A;
      Vector x, b;
      Q_Constr(&A, "A", n, 0, ByRows, Persistent, 1);
      FillQ(&A, t);
      V_Constr(&x, "x", n, Persistent, 1);
      V_Constr(&b, "b", n, Persistent, 1);
      V_SetAllCmp(&b, 1.0);
      V_SetAllCmp(&x, 0.0);
      proc(&A, &x, &b, 20, P, 1.0);
      EXPECT_EQ(LASResult(), 0);
      const auto xv = GetV(&x);
      for (size_t i = 1; i <= n; i++) EXPECT_NEAR(xv[i], 1.0 / (1.0 + i), 1e-14);
      Q_Destr(&A);
      V_Destr(&x);
      V_Destr(&b);
    }
  }
}

TEST_F(IterEdgeTest, GMRESRestartsAndStationaryFinalTest) {
  const size_t m = 5, n = m * m;
  const auto t = Poisson2D(m, 0.5);
  std::vector<double> xs(n + 1);
  for (size_t k = 1; k <= n; k++) xs[k] = std::sin(0.2 * k);
  const auto bv = DenseMul(n, t, xs);
  QMatrix A;
  Vector x, b;
  Q_Constr(&A, "A", n, 0, ByRows, Persistent, 1);
  FillQ(&A, t);
  V_Constr(&x, "x", n, Persistent, 1);
  V_Constr(&b, "b", n, Persistent, 1);
  SetV(&b, bv);
  // Restart length 4 with 12 steps: three cycles, the step count is n.
  SetGMRESRestart(4);
  // Tight enough that the accuracy test does not end the run before the 12 steps are used up.
  SetRTCAccuracy(1e-14);
  V_SetAllCmp(&x, 0.0);
  GMRESIter(&A, &x, &b, 12, nullptr, 1.0);
  EXPECT_EQ(GetLastNoIter(), 12);
  // Jacobi with one step reports the residual of the initial guess.
  V_SetAllCmp(&x, 0.0);
  JacobiIter(&A, &x, &b, 1, nullptr, 1.0);
  EXPECT_EQ(GetLastNoIter(), 1);
  double bn = 0;
  for (size_t k = 1; k <= n; k++) bn += bv[k] * bv[k];
  // From x = 0 the residual is b itself, so its relative norm is 1. A value below 1 would mean the
  // residual was taken after the update.
  EXPECT_DOUBLE_EQ(GetLastAccuracy(), 1.0);
  EXPECT_EQ(LASResult(), 0);
  Q_Destr(&A);
  V_Destr(&x);
  V_Destr(&b);
}

TEST_F(IterEdgeTest, SingularSystemWithConstantNullVector) {
  // Neumann-like 1-D Laplacian: rows sum to zero, null vector constant. CG
  // finds the solution orthogonal to the constants.
  const size_t n = 12;
  std::vector<Triplet> t;
  for (size_t i = 1; i <= n; i++) {
    // The end rows have one neighbour, so a diagonal of 1 makes them sum to zero like the inner
    // rows, -1 + 2 - 1.
    const double d = (i == 1 || i == n) ? 1.0 : 2.0;
    t.push_back({i, i, d});
    if (i > 1) t.push_back({i, i - 1, -1.0});
    if (i < n) t.push_back({i, i + 1, -1.0});
  }
  std::vector<double> xs(n + 1, 0.0);
  double mean = 0;
  for (size_t k = 1; k <= n; k++) mean += (xs[k] = std::cos(0.4 * k)) / n;
  // Removing the mean picks the one solution orthogonal to the constants. As b is computed from
  // it, the singular system is consistent.
  for (size_t k = 1; k <= n; k++) xs[k] -= mean;
  const auto bv = DenseMul(n, t, xs);
  for (IterProcType proc : {CGIter, GMRESIter, BiCGSTABIter}) {
    LASReset();
    QMatrix A;
    Vector x, b, k;
    Q_Constr(&A, "A", n, 1, ByRows, Persistent, 1);
    FillQ(&A, t);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&b, "b", n, Persistent, 1);
    V_Constr(&k, "k", n, Persistent, 1);
    V_SetAllCmp(&k, 1.0);
    Q_SetKer(&A, &k, nullptr);
    SetV(&b, bv);
    // A constant start lies wholly in the null space and does not show in the residual, so the
    // comparison with xs passes only if the solver removes it.
    V_SetAllCmp(&x, 3.0);
    // Longer than the 12 unknowns, so GMRES can span the whole space without a restart.
    SetGMRESRestart(20);
    proc(&A, &x, &b, 200, SSORPrecond, 1.2);
    EXPECT_EQ(LASResult(), 0);
    const auto xv = GetV(&x);
    for (size_t i = 1; i <= n; i++) EXPECT_NEAR(xv[i], xs[i], 1e-6);
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&b);
    V_Destr(&k);
  }
}

}  // namespace
