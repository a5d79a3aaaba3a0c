/*
 * Checks the conjugate gradient, BiCGStab and restarted GMRES solvers on small linear systems,
 * against dense reference solutions or values worked out by hand. The solvers see the matrix and
 * the preconditioner either through callbacks that compute y := a x + b y, or through adapters
 * taking dense matrices. A solve returns 0 on convergence, 1 at the iteration limit and 2 on a
 * breakdown, and leaves the same code in iter->info. The vector x is both starting guess and
 * result, so tests that reuse it reset it when they need a fresh start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kova/kova_iterative.h"
#include "kova/kova_sparse.h"
#include "tests/kova/sparse/dense_ref.h"

namespace {

// Operator data: a sparse matrix and a count of the calls.
struct Op {
  // Owned by the test, which fills it from grid_matrix and releases it with kova_sp_mat_free; Op
  // itself frees nothing.
  KovaSpMat *A = nullptr;
  int calls = 0;
};

void sparse_op(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  Op *op = static_cast<Op *>(data);
  op->calls++;
  // The scalars change places here: the callback receives x, a, b, y, while the sparse product
  // takes a, A, x, b, y.
  kova_sp_mat_lAxpby(a, op->A, x, b, y);
}

// Identity preconditioner, y := a x + b y, counting its calls.
void identity_op(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  // Null data means that the caller does not want a count.
  if (data != nullptr) ++*static_cast<int *>(data);
  kova_vect_resize(y, x->size);
  // The test on b keeps the old contents of y out of the result. Multiplying by zero would not do,
  // since 0 times a NaN left in y is still NaN.
  for (int k = 0; k < x->size; k++) y->array[k] = a * x->array[k] + (b == 0 ? 0 : b * y->array[k]);
}

// Jacobi preconditioner: data holds the inverse diagonal.
void jacobi_op(void *data, const KovaVect *x, double a, double b, KovaVect *y) {
  // Unlike identity_op, this does not resize y, so y and dinv must already hold at least x->size
  // entries.
  const KovaVect *dinv = static_cast<const KovaVect *>(data);
  for (int k = 0; k < x->size; k++)
    y->array[k] = a * dinv->array[k] * x->array[k] + (b == 0 ? 0 : b * y->array[k]);
}

// Five-point matrix on a g x g grid: 4 + c on the diagonal, -1 -/+ p for the
// west/east neighbours, -1 for north/south. p = 0 gives the symmetric Poisson
// matrix, p != 0 a non-symmetric convection-diffusion matrix.
KovaSpMat *grid_matrix(int g, double p, dense_ref::Dense *D) {
  const int n = g * g;
  // A row has at most five entries, so 5 n bounds the total. Cells on the border have fewer: for g
  // = 3 the bound is 45 and 33 values are set.
  KovaSpMat *A = kova_sp_mat_create(n, n, 5 * n);
  *D = dense_ref::Dense(n, n);
  for (int i = 0; i < g; i++)
    for (int j = 0; j < g; j++) {
      // Unknowns are numbered along the grid rows. With g = 12, cell (1, 2) is unknown 14 and its
      // neighbours are 2, 13, 15 and 26.
      const int r = i * g + j;
      // Writing each value to both matrices in one place keeps the dense reference identical to
      // the sparse matrix under test.
      auto put = [&](int c, double v) {
        kova_sp_mat_set(A, r, c, v);
        (*D)(r, c) = v;
      };
      // Neighbours outside the grid are dropped. Without the test on j, the first cell of a grid
      // row would be coupled to the last cell of the row before, because their numbers are
      // consecutive.
      if (i > 0) put(r - g, -1.0);
      if (j > 0) put(r - 1, -1.0 - p);
      put(r, 4.0);
      if (j + 1 < g) put(r + 1, -1.0 + p);
      if (i + 1 < g) put(r + g, -1.0);
    }
  return A;
}

// Two pointers cannot convert to double, so the braces select the iterator-range constructor and
// the values are copied.
std::vector<double> to_std(const KovaVect *v) { return {v->array, v->array + v->size}; }

// Computes |b - A x| / |b| afresh from the dense matrix, so the check does not depend on the
// residual the solver tracks itself. b must not be zero, or the quotient is undefined.
double true_residual(const dense_ref::Dense &D, const KovaVect *x, const std::vector<double> &b) {
  const std::vector<double> Ax = dense_ref::mult(D, to_std(x));
  double num = 0, den = 0;
  for (std::size_t k = 0; k < b.size(); k++) {
    num += (b[k] - Ax[k]) * (b[k] - Ax[k]);
    den += b[k] * b[k];
  }
  return std::sqrt(num / den);
}

enum class Method { Cg, Bicg, Gmres };

// One solve with a fresh solver; returns the code and fills x.
int run(Method m, Op *op, KovaOperatorFunc pre, void *pre_data, KovaVect *x, const KovaVect *b,
        int max_iter, double tol, int restart = 20, int *iterations = nullptr) {
  // Only GMRES reads restart, so the other methods may be given 0. For GMRES it must be at least
  // 1, because creation returns null below that and the solver is dereferenced here.
  const int n = b->size;
  int code = -1;
  switch (m) {
    case Method::Cg: {
      KovaCgSolver *s = kova_cg_solver_create(n, max_iter, tol);
      code = kova_cg_solver_solve(&sparse_op, op, pre, pre_data, x, b, s);
      // The count has to be read before the solver is freed, as it lives in the solver's own
      // iteration record.
      if (iterations) *iterations = s->iter->iteration;
      EXPECT_EQ(s->iter->info, code);
      kova_cg_solver_free(&s);
      break;
    }
    case Method::Bicg: {
      KovaBicgSolver *s = kova_bicg_solver_create(n, max_iter, tol);
      code = kova_bicg_solver_solve(&sparse_op, op, pre, pre_data, x, b, s);
      if (iterations) *iterations = s->iter->iteration;
      EXPECT_EQ(s->iter->info, code);
      kova_bicg_solver_free(&s);
      break;
    }
    case Method::Gmres: {
      KovaGmresSolver *s = kova_gmres_solver_create(n, max_iter, restart, tol);
      code = kova_gmres_solver_solve(&sparse_op, op, pre, pre_data, x, b, s);
      if (iterations) *iterations = s->iter->iteration;
      EXPECT_EQ(s->iter->info, code);
      kova_gmres_solver_free(&s);
      break;
    }
  }
  return code;
}

TEST(KovaIterative, SolversAgreeWithDenseSolve) {
  std::mt19937 gen(41);
  const int g = 12, n = g * g;
  struct Case {
    Method m;
    double p;
    int restart;
    bool jacobi;
  };
  // Conjugate gradient appears only with p = 0, since it needs a symmetric positive definite
  // matrix. With p = 0.6 the west and east entries are -1.6 and -0.4. Restart 1 is the shortest
  // cycle GMRES accepts.
  const Case cases[] = {
      {Method::Cg, 0.0, 0, false},     {Method::Cg, 0.0, 0, true},
      {Method::Bicg, 0.0, 0, false},   {Method::Bicg, 0.6, 0, false},
      {Method::Bicg, 0.6, 0, true},    {Method::Gmres, 0.0, 30, false},
      {Method::Gmres, 0.6, 30, false}, {Method::Gmres, 0.6, 5, true},
      {Method::Gmres, 0.6, 1, false},
  };
  for (const Case &c : cases) {
    // An empty placeholder; grid_matrix assigns the full n x n matrix.
    dense_ref::Dense D(0, 0);
    Op op;
    op.A = grid_matrix(g, c.p, &D);
    const std::vector<double> bs = dense_ref::random_vector(n, gen);
    const std::vector<double> ref = dense_ref::solve(D, bs);
    KovaVect *b = kova_vect_create_from_ptr(n, bs.data());
    KovaVect *x = kova_vect_create_from_zero(n);
    // 0.25 is the inverse of the constant diagonal 4 set by grid_matrix.
    KovaVect *dinv = kova_vect_create_from_scalar(n, 0.25);
    const double tol = 1e-10;
    const int code = c.jacobi ? run(c.m, &op, &jacobi_op, dinv, x, b, 5000, tol, c.restart)
                              : run(c.m, &op, &identity_op, nullptr, x, b, 5000, tol, c.restart);
    const int label = static_cast<int>(c.m);
    EXPECT_EQ(code, 0) << label << " p=" << c.p << " restart=" << c.restart;
    // Jacobi with a constant diagonal is a scaling: the preconditioned
    // residual of left-preconditioned GMRES is a quarter of the plain one.
    EXPECT_LT(true_residual(D, x, bs), (c.jacobi ? 4.5 : 1.5) * tol) << label << " p=" << c.p;
    // The bound is looser than tol because the error in x can exceed the relative residual by up
    // to the condition number of the matrix.
    EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-8) << label << " p=" << c.p;
    kova_vect_free(&dinv);
    kova_vect_free(&x);
    kova_vect_free(&b);
    kova_sp_mat_free(&op.A);
  }
}

TEST(KovaIterative, DenseAdaptersOnTheOneDimensionalLaplacian) {
  const int n = 30;
  KovaMat *A = kova_mat_create_from_zero(n, n);
  KovaMat *P = kova_mat_create_from_zero(n, n);
  kova_mat_set_id(P);
  dense_ref::Dense D(n, n);
  for (int i = 0; i < n; i++) {
    kova_mat_set(A, i, i, 2.0);
    if (i > 0) kova_mat_set(A, i, i - 1, -1.0);
    if (i + 1 < n) kova_mat_set(A, i, i + 1, -1.0);
  }
  // The raw copy is independent of row or column storage order because this matrix is symmetric.
  D.a.assign(A->array, A->array + A->mn);
  std::vector<double> bs(n, 1.0);
  const std::vector<double> ref = dense_ref::solve(D, bs);
  KovaVect *b = kova_vect_create_from_ptr(n, bs.data());
  KovaVect *x = kova_vect_create_from_zero(n);
  KovaCgSolver *cg = kova_cg_solver_create(n, 200, 1e-12);
  EXPECT_EQ(kova_mat_cg_solver_solve(A, P, x, b, cg), 0);
  EXPECT_LE(cg->iter->iteration, n);  // CG ends within n steps up to rounding
  EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-9);
  // Without this reset the next solver would start from the solution just found and prove nothing.
  kova_vect_set_zero(x);
  KovaBicgSolver *bi = kova_bicg_solver_create(n, 200, 1e-12);
  EXPECT_EQ(kova_mat_bicg_solver_solve(A, P, x, b, bi), 0);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-9);
  kova_vect_set_zero(x);
  KovaGmresSolver *gm = kova_gmres_solver_create(n, 200, 100, 1e-12);
  // The requested restart of 100 is reduced to 49. V still needs a vector at index m, since a
  // cycle of m steps builds m + 1 basis vectors.
  EXPECT_EQ(gm->m, 49);
  EXPECT_NE(gm->V[49], nullptr);
  EXPECT_EQ(kova_mat_gmres_solver_solve(A, P, x, b, gm), 0);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-9);
  kova_gmres_solver_free(&gm);
  kova_bicg_solver_free(&bi);
  kova_cg_solver_free(&cg);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_mat_free(&P);
  kova_mat_free(&A);
}

TEST(KovaIterative, ZeroRightHandSideGivesZero) {
  dense_ref::Dense D(0, 0);
  Op op;
  op.A = grid_matrix(4, 0.3, &D);
  KovaVect *b = kova_vect_create_from_zero(16);
  for (Method m : {Method::Cg, Method::Bicg, Method::Gmres}) {
    // The nonzero start matters: a solver that returned without touching x would leave 3.0 and
    // fail the check below.
    KovaVect *x = kova_vect_create_from_scalar(16, 3.0);
    EXPECT_EQ(run(m, &op, &identity_op, nullptr, x, b, 10, 1e-8), 0);
    EXPECT_TRUE(kova_vect_eq_all(x, 0.0));
    kova_vect_free(&x);
  }
  kova_vect_free(&b);
  kova_sp_mat_free(&op.A);
}

TEST(KovaIterative, LimitIsReportedAndDoesNotStickToTheSolver) {
  std::mt19937 gen(43);
  const int g = 10, n = g * g;
  dense_ref::Dense D(0, 0);
  Op op;
  op.A = grid_matrix(g, 0.4, &D);
  const std::vector<double> bs = dense_ref::random_vector(n, gen);
  KovaVect *b = kova_vect_create_from_ptr(n, bs.data());
  KovaVect *x = kova_vect_create_from_zero(n);
  testing::internal::CaptureStdout();
  KovaBicgSolver *bi = kova_bicg_solver_create(n, 2, 1e-10);
  EXPECT_EQ(kova_bicg_solver_solve(&sparse_op, &op, &identity_op, nullptr, x, b, bi), 1);
  EXPECT_EQ(bi->iter->info, 1);
  // The same solver is used again with a higher limit, so a code left over from the failed solve
  // would show up in the result or in info.
  bi->iter->max_iter = 1000;
  kova_vect_set_zero(x);
  EXPECT_EQ(kova_bicg_solver_solve(&sparse_op, &op, &identity_op, nullptr, x, b, bi), 0);
  EXPECT_EQ(bi->iter->info, 0);
  KovaGmresSolver *gm = kova_gmres_solver_create(n, 0, 3, 1e-10);  // one cycle allowed
  kova_vect_set_zero(x);
  EXPECT_EQ(kova_gmres_solver_solve(&sparse_op, &op, &identity_op, nullptr, x, b, gm), 1);
  // With a limit of 0 the count still reaches 3, the restart length: the cycle is completed before
  // the limit ends the solve.
  EXPECT_EQ(gm->iter->iteration, 3);
  gm->iter->max_iter = 2000;
  // x is not reset here, so this solve goes on from the result of the single cycle.
  EXPECT_EQ(kova_gmres_solver_solve(&sparse_op, &op, &identity_op, nullptr, x, b, gm), 0);
  KovaCgSolver *cg = kova_cg_solver_create(n, 0, 1e-10);
  kova_vect_set_zero(x);
  EXPECT_EQ(kova_cg_solver_solve(&sparse_op, &op, &identity_op, nullptr, x, b, cg), 1);
  // One step is counted even with a limit of 0.
  EXPECT_EQ(cg->iter->iteration, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // Only the fixed part of the message is searched for, as the residual value printed after it
  // depends on rounding.
  EXPECT_NE(out.find("iterative Solver not converged in last iterations with residu = "),
            std::string::npos);
  kova_cg_solver_free(&cg);
  kova_gmres_solver_free(&gm);
  kova_bicg_solver_free(&bi);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_sp_mat_free(&op.A);
}

TEST(KovaIterative, ExactStartReturnsAtOnce) {
  dense_ref::Dense D(0, 0);
  Op op;
  op.A = grid_matrix(3, 0.0, &D);
  // Small integers and p = 0 make every product and sum exact, so the starting residual is exactly
  // zero. Row 0, for instance, gives 4*1 - 2 - 4 = -2.
  std::vector<double> xs(9);
  for (int k = 0; k < 9; k++) xs[k] = k + 1.0;
  const std::vector<double> bs = dense_ref::mult(D, xs);
  KovaVect *b = kova_vect_create_from_ptr(9, bs.data());
  for (Method m : {Method::Cg, Method::Bicg, Method::Gmres}) {
    KovaVect *x = kova_vect_create_from_ptr(9, xs.data());
    op.calls = 0;
    int pre_calls = 0, iterations = -1;
    EXPECT_EQ(run(m, &op, &identity_op, &pre_calls, x, b, 10, 1e-12, 5, &iterations), 0);
    // The single operator call forms the starting residual; a second one would mean that an
    // iteration had begun.
    EXPECT_EQ(op.calls, 1);
    // GMRES is preconditioned from the left, so it applies the preconditioner to the starting
    // residual before testing it. The other two stop before needing it.
    EXPECT_EQ(pre_calls, m == Method::Gmres ? 1 : 0);
    EXPECT_EQ(iterations, 0);
    kova_vect_free(&x);
  }
  kova_vect_free(&b);
  kova_sp_mat_free(&op.A);
}

TEST(KovaIterative, SmallSystemsAndBreakdowns) {
  // SPD 2 x 2: conjugate gradient ends in at most two steps.
  KovaMat *A = kova_mat_create_from_zero(2, 2);
  kova_mat_set(A, 0, 0, 4);
  kova_mat_set(A, 0, 1, 1);
  kova_mat_set(A, 1, 0, 1);
  kova_mat_set(A, 1, 1, 3);
  KovaMat *P = kova_mat_create_from_zero(2, 2);
  kova_mat_set_id(P);
  const double bb[] = {1, 2};
  KovaVect *b = kova_vect_create_from_ptr(2, bb);
  KovaVect *x = kova_vect_create_from_zero(2);
  KovaCgSolver *cg = kova_cg_solver_create(2, 10, 1e-12);
  EXPECT_EQ(kova_mat_cg_solver_solve(A, P, x, b, cg), 0);
  EXPECT_LE(cg->iter->iteration, 2);
  // The determinant is 4*3 - 1*1 = 11, so x = ((3*1 - 1*2)/11, (4*2 - 1*1)/11) = (1/11, 7/11).
  EXPECT_NEAR(x->array[0], 1.0 / 11, 1e-14);
  EXPECT_NEAR(x->array[1], 7.0 / 11, 1e-14);
  // A skew-symmetric operator makes <A p, r~> vanish: BiCGStab reports a
  // breakdown and the process goes on.
  kova_mat_set(A, 0, 0, 0);
  kova_mat_set(A, 1, 1, 0);
  kova_mat_set(A, 1, 0, -1);
  // Starting from zero makes the first residual equal to b = (1, 2). The matrix now maps it to (2,
  // -1), and 1*2 - 2*1 = 0 is the divisor of the first step length.
  kova_vect_set_zero(x);
  KovaBicgSolver *bi = kova_bicg_solver_create(2, 10, 1e-12);
  // The breakdown message goes to stderr, whereas the iteration limit is reported on stdout.
  testing::internal::CaptureStderr();
  EXPECT_EQ(kova_mat_bicg_solver_solve(A, P, x, b, bi), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bicg breakdown #1 in function iterative solver \n");
  EXPECT_EQ(bi->iter->info, 2);
  // A restart below 1 is refused; an empty record cannot be solved with but
  // can be freed.
  EXPECT_EQ(kova_gmres_solver_create(2, 10, 0, 1e-8), nullptr);
  EXPECT_EQ(kova_gmres_solver_create(2, 10, -3, 1e-8), nullptr);
  KovaGmresSolver *e = kova_gmres_solver_new();
  EXPECT_EQ(e->object.type, 32);
  EXPECT_EQ(e->object.parent_type, 1);
  EXPECT_STREQ(e->object.label, "KovaGmresSolver");
  EXPECT_EQ(e->object.destroy, nullptr);
  kova_gmres_solver_free(&e);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(cg->object.type, 30);
  EXPECT_EQ(bi->object.type, 31);
  EXPECT_EQ(cg->iter->object.type, 29);
  EXPECT_STREQ(cg->iter->object.label, "KovaIterationBase");
  kova_bicg_solver_free(&bi);
  kova_cg_solver_free(&cg);
  EXPECT_EQ(cg, nullptr);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_mat_free(&P);
  kova_mat_free(&A);
}

}  // namespace

namespace {

// A preconditioner that is the exact inverse makes rho fall by many orders
// of magnitude in one step; that is convergence, not a breakdown.
TEST(KovaIterative, FastDecreaseIsNotABreakdown) {
  const int n = 20;
  KovaMat *A = kova_mat_create_from_zero(n, n);
  dense_ref::Dense D(n, n);
  for (int i = 0; i < n; i++) {
    D(i, i) = 2.0;
    if (i > 0) D(i, i - 1) = -1.0;
    if (i + 1 < n) D(i, i + 1) = -1.0;
  }
  // Copying by flat index is valid in either storage order because the matrix is symmetric.
  for (int k = 0; k < A->mn; k++) A->array[k] = D.a[k];
  KovaMat *P = kova_mat_create_from_zero(n, n);
  for (int j = 0; j < n; j++) {
    std::vector<double> e(n, 0.0);
    e[j] = 1.0;
    // Solving against the unit vector e_j gives column j of the inverse, so after the loop P is
    // the inverse of A up to rounding.
    const std::vector<double> col = dense_ref::solve(D, e);
    for (int i = 0; i < n; i++) kova_mat_set(P, i, j, col[i]);
  }
  std::mt19937 gen(47);
  const std::vector<double> bs = dense_ref::random_vector(n, gen);
  KovaVect *b = kova_vect_create_from_ptr(n, bs.data());
  KovaVect *x = kova_vect_create_from_zero(n);
  KovaCgSolver *cg = kova_cg_solver_create(n, 50, 1e-15);
  testing::internal::CaptureStdout();
  const int code = kova_mat_cg_solver_solve(A, P, x, b, cg);
  const std::string out = testing::internal::GetCapturedStdout();
  // The captured solver output becomes the failure message, so a reported breakdown or limit is
  // visible when the code is not 0.
  EXPECT_EQ(code, 0) << out;
  // The first step leaves a residual above the tolerance; the second one,
  // with beta far below 1e-9, finishes the solve.
  EXPECT_GE(cg->iter->iteration, 2);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(x), dense_ref::solve(D, bs)), 1e-12);
  kova_cg_solver_free(&cg);
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_mat_free(&P);
  kova_mat_free(&A);
}

}  // namespace
