/*
 * Exercises the tridiagonal matrix code: creation, entry access, resizing, arithmetic, products,
 * LU solves, the constant-coefficient sweep and printing. Results are compared with small systems
 * worked out by hand or with a dense copy of the same matrix, handled by the dense_ref helpers.
 * Order matters in the solver tests: the direct solve overwrites its matrix, so a copy, a dense
 * snapshot or an LU factorisation has to be taken first. The message switch is global, so the test
 * that turns it on also turns it off.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kova/kova_tridiag.h"
#include "tests/kova/sparse/dense_ref.h"

namespace {

using dense_ref::Dense;

// The two pointers cannot convert to double, so the braces pick the iterator-range constructor and
// copy size entries.
std::vector<double> to_std(const KovaVect *v) { return {v->array, v->array + v->size}; }

// Expands the three diagonals into a full matrix for the dense reference routines. The copy shares
// no storage with M, so it keeps the original values after a solve has overwritten M.
Dense to_dense(const KovaTridiagMat *M) {
  Dense A(M->size, M->size);
  for (int i = 0; i < M->size; i++) {
    A(i, i) = M->D[i];
    // The off-diagonals hold size - 1 entries, so the last row must not read them. DU[i] sits to
    // the right of D[i], DL[i] directly below it.
    if (i + 1 < M->size) {
      A(i, i + 1) = M->DU[i];
      A(i + 1, i) = M->DL[i];
    }
  }
  return A;
}

// Diagonally dominant random tridiagonal matrix of order n.
KovaTridiagMat *random_tridiag(int n, std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  KovaTridiagMat *M = kova_tridiag_mat_create(n);
  // D falls in [2, 4) while a row has at most two neighbours of magnitude up to 1, so elimination
  // without row exchanges meets no zero pivot.
  for (int i = 0; i < n; i++) M->D[i] = 3.0 + u(g);
  for (int i = 0; i < n - 1; i++) {
    M->DU[i] = u(g);
    M->DL[i] = u(g);
  }
  return M;
}

TEST(KovaTridiag, HeaderAndLifecycle) {
  KovaTridiagMat *M = kova_tridiag_mat_new();
  KovaTridiagMat *O = kova_tridiag_mat_object_new();
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_new();
  KovaTridiagMatLU *LO = kova_tridiag_mat_lu_object_new();
  // The concrete kinds carry type 12 and 14 and name the plain object kinds, 11 and 13, as their
  // parents.
  EXPECT_EQ(M->object.type, 12);
  EXPECT_EQ(M->object.parent_type, 11);
  EXPECT_STREQ(M->object.label, "KovaTridiagMat");
  EXPECT_EQ(M->object.nref, 0);
  EXPECT_EQ(O->object.type, 11);
  EXPECT_STREQ(O->object.label, "KovaTridiagMatObject");
  EXPECT_EQ(O->object.copy, nullptr);
  EXPECT_EQ(LU->object.type, 14);
  EXPECT_EQ(LU->object.parent_type, 13);
  EXPECT_STREQ(LU->object.label, "KovaTridiagMatLU");
  EXPECT_EQ(LO->object.type, 13);
  EXPECT_STREQ(LO->object.label, "KovaTridiagMatLUObject");
  EXPECT_EQ(M->size, 0);
  EXPECT_EQ(M->D, nullptr);
  // Generic destruction through the header nulls the pointer as well.
  M->object.destroy(&M);
  EXPECT_EQ(M, nullptr);
  kova_tridiag_mat_object_free(&O);
  EXPECT_EQ(O, nullptr);
  kova_tridiag_mat_lu_free(&LU);
  EXPECT_EQ(LU, nullptr);
  kova_tridiag_mat_lu_object_free(&LO);
  EXPECT_EQ(LO, nullptr);
  kova_tridiag_mat_free(&M);  // null is ignored
}

TEST(KovaTridiag, EntryAccessAndCreation) {
  // Written out, the rows are (1, 7) and (5, 2). The off-diagonals differ, so swapping DL and DU
  // would show.
  const double DL[] = {5}, D[] = {1, 2}, DU[] = {7};
  KovaTridiagMat *M = kova_tridiag_mat_create_from_ptr(2, DL, D, DU);
  KovaMat *A = kova_tridiag_mat_to_mat(M);
  EXPECT_EQ(kova_mat_get(A, 0, 0), 1);
  EXPECT_EQ(kova_mat_get(A, 0, 1), 7);
  EXPECT_EQ(kova_mat_get(A, 1, 0), 5);
  EXPECT_EQ(kova_mat_get(A, 1, 1), 2);
  KovaTridiagMat *B = kova_tridiag_mat_create_from_mat(A);
  EXPECT_EQ(B->DL[0], 5);
  EXPECT_EQ(B->DU[0], 7);
  kova_tridiag_mat_free(&B);
  kova_mat_free(&A);

  KovaTridiagMat *T = kova_tridiag_mat_create_from_two_scalar(5, 2, -1);
  T->DL[2] = 9;
  // The selector picks the diagonal relative to the row: -1 below, 0 on, 1 above. Row 3 with -1
  // therefore reads DL[2].
  EXPECT_EQ(kova_tridiag_mat_get(T, 3, -1), 9);
  EXPECT_EQ(kova_tridiag_mat_get(T, 1, 2), 0);
  kova_tridiag_mat_set(T, 1, 2, 42.0);  // other selectors do nothing
  EXPECT_EQ(kova_tridiag_mat_lget(T, 1, 2), nullptr);
  kova_tridiag_mat_set(T, 4, 0, 8.0);
  kova_tridiag_mat_set(T, 0, 1, 6.0);
  EXPECT_EQ(T->D[4], 8);
  EXPECT_EQ(T->DU[0], 6);
  // The scalar fills the off-diagonals too, so this is not a multiple of the identity.
  KovaTridiagMat *S = kova_tridiag_mat_create_from_scalar(3, 4.0);
  EXPECT_EQ(S->DL[1], 4.0);
  // The destination comes first. Its old order need not match: S goes from 3 to 5.
  kova_tridiag_mat_clone(S, T);
  EXPECT_EQ(S->size, 5);
  EXPECT_EQ(S->DL[2], 9);
  KovaTridiagMat *C = kova_tridiag_mat_copy(T);
  EXPECT_EQ(C->D[4], 8);
  kova_tridiag_mat_free(&C);
  kova_tridiag_mat_free(&S);
  kova_tridiag_mat_free(&T);
  kova_tridiag_mat_free(&M);
  EXPECT_EQ(M, nullptr);
  // A negative order gives an empty matrix, not null, and it still has to be freed.
  KovaTridiagMat *E = kova_tridiag_mat_create(-3);
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->size, 0);
  kova_tridiag_mat_free(&E);
}

TEST(KovaTridiag, Resize) {
  KovaTridiagMat *M = kova_tridiag_mat_create_from_two_scalar(4, 2, -1);
  EXPECT_EQ(kova_tridiag_mat_resize(M, -1), 1);
  EXPECT_EQ(M->size, 4);
  double *d = M->D;
  EXPECT_EQ(kova_tridiag_mat_resize(M, 2), 0);
  EXPECT_EQ(M->size, 2);
  // Shrinking keeps the storage, so a pointer to D taken earlier still matches.
  EXPECT_EQ(M->D, d);
  EXPECT_EQ(M->D[1], 2);
  EXPECT_EQ(kova_tridiag_mat_resize(M, 6), 0);
  EXPECT_EQ(M->size, 6);
  EXPECT_EQ(kova_tridiag_mat_resize(M, 0), 0);
  EXPECT_EQ(M->D, nullptr);
  EXPECT_EQ(M->size, 0);
  kova_tridiag_mat_free(&M);
}

TEST(KovaTridiag, ArithmeticAndMapOrder) {
  KovaTridiagMat *A = kova_tridiag_mat_create_from_two_scalar(3, 2, -1);
  KovaTridiagMat *B = kova_tridiag_mat_create_from_scalar(3, 4);
  kova_tridiag_mat_plus_tridiag_mat(A, B);  // D 6, off -> 3
  kova_tridiag_mat_mult_scalar(A, 2);       // D 12, off 6
  kova_tridiag_mat_minus_scalar(A, 1);      // 11, 5
  // The division runs entry by entry over the stored diagonals; no linear system is solved.
  kova_tridiag_mat_div_tridiag_mat_term(A, B);
  EXPECT_DOUBLE_EQ(A->D[2], 11.0 / 4);
  EXPECT_DOUBLE_EQ(A->DU[1], 5.0 / 4);
  EXPECT_DOUBLE_EQ(A->DL[0], 5.0 / 4);
  // The maps visit D[i], DL[i], DU[i] for i < n-1, then D[n-1].
  const double DL[] = {2, 5}, D[] = {1, 4, 7}, DU[] = {3, 6};
  KovaTridiagMat *M = kova_tridiag_mat_create_from_ptr(3, DL, D, DU);
  // Static storage lets the lambda append without a capture, which keeps it convertible to a plain
  // function pointer.
  static std::vector<double> seen;
  // Needed when the test is repeated within one process, since the vector outlives the test body.
  seen.clear();
  kova_tridiag_mat_map_inplace(M, [](double x) {
    seen.push_back(x);
    return -x;
  });
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(M->DU[1], -6);
  // The first map left D[2] at -7 and B holds 4, so the result is -7 * 4 + 1 = -27.
  kova_tridiag_mat_map_tridiag_mat_inplace(M, B, [](double a, double b) { return a * b + 1; });
  EXPECT_EQ(M->D[2], -27);
  KovaTridiagMat *E = kova_tridiag_mat_new();  // empty matrices are left alone
  kova_tridiag_mat_plus_scalar(E, 1.0);
  KovaVect *v0 = kova_vect_new();
  EXPECT_EQ(kova_tridiag_mat_scalar_prod(E, v0, v0), 0.0);
  kova_vect_free(&v0);
  kova_tridiag_mat_free(&E);
  kova_tridiag_mat_free(&M);
  kova_tridiag_mat_free(&A);
  kova_tridiag_mat_free(&B);
}

TEST(KovaTridiag, SolvesTheTwoMinusOneSystem) {
  const double rhs[] = {1, 0, 1};
  KovaVect *b = kova_vect_create_from_ptr(3, rhs);
  KovaVect *x = kova_vect_new();
  KovaTridiagMat *M = kova_tridiag_mat_create_from_two_scalar(3, 2, -1);
  // Taken before the first solve, because the factorisation below needs the original coefficients.
  KovaTridiagMat *keep = kova_tridiag_mat_copy(M);
  // x starts empty and is sized by the solve. The rows give 2 - 1 = 1, -1 + 2 - 1 = 0 and -1 + 2 =
  // 1, so the solution is all ones.
  ASSERT_EQ(kova_tridiag_mat_syslin(x, M, b), 0);
  ASSERT_EQ(x->size, 3);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(x->array[i], 1.0, 1e-15);
  EXPECT_NE(M->D[1], 2.0);  // the solve spends the matrix

  // Factor once, solve repeatedly; the matrix stays as it was.
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_new();
  ASSERT_EQ(kova_tridiag_mat_lu_compute(LU, keep), 0);
  EXPECT_EQ(keep->D[1], 2.0);
  // The second pass would fail if solving altered LU or b.
  for (int rep = 0; rep < 2; rep++) {
    ASSERT_EQ(kova_tridiag_mat_lu_syslin(x, LU, b), 0);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(x->array[i], 1.0, 1e-15);
  }
  const double rhs2[] = {0, 0, 4};  // solution (1, 2, 3)
  KovaVect *b2 = kova_vect_create_from_ptr(3, rhs2);
  ASSERT_EQ(kova_tridiag_mat_lu_syslin(x, LU, b2), 0);
  EXPECT_NEAR(x->array[0], 1.0, 1e-14);
  EXPECT_NEAR(x->array[1], 2.0, 1e-14);
  EXPECT_NEAR(x->array[2], 3.0, 1e-14);
  KovaTridiagMatLU *LU2 = kova_tridiag_mat_lu_copy(LU);
  // The solution replaces the right-hand side, so b2 no longer holds rhs2 afterwards.
  ASSERT_EQ(kova_tridiag_mat_lu_syslin_inplace(LU2, b2), 0);
  EXPECT_NEAR(b2->array[2], 3.0, 1e-14);

  // The right-hand side comes first and the solution second, the reverse of syslin. The constants
  // are those below, on and above the diagonal.
  kova_progonka(b, x, -1, 2, -1);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(x->array[i], 1.0, 1e-15);
  KovaVect *same = kova_vect_copy(b);  // x may be the right-hand side itself
  kova_progonka(same, same, -1, 2, -1);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(same->array[i], 1.0, 1e-15);
  KovaVect *empty = kova_vect_new();
  kova_progonka(empty, x, -1, 2, -1);  // nothing to solve

  kova_vect_free(&empty);
  kova_vect_free(&same);
  kova_tridiag_mat_lu_free(&LU2);
  kova_tridiag_mat_lu_free(&LU);
  kova_vect_free(&b2);
  kova_tridiag_mat_free(&keep);
  kova_tridiag_mat_free(&M);
  kova_vect_free(&x);
  kova_vect_free(&b);
}

TEST(KovaTridiag, RandomSystemsAgreeWithDenseElimination) {
  std::mt19937 g(7);
  // Order 1 has no off-diagonals and order 2 has one entry on each side, which tests the ends of
  // the loops apart from the general case.
  for (int n : {1, 2, 3, 50}) {
    KovaTridiagMat *M = random_tridiag(n, g);
    const Dense A = to_dense(M);
    const std::vector<double> rhs = dense_ref::random_vector(n, g);
    const std::vector<double> ref = dense_ref::solve(A, rhs);
    KovaVect *b = kova_vect_create_from_ptr(n, rhs.data());
    KovaVect *x = kova_vect_new();
    KovaTridiagMatLU *LU = kova_tridiag_mat_lu_create(n);
    // Factoring leaves M intact, so it goes before the direct solve; the other way round it would
    // factor overwritten values.
    ASSERT_EQ(kova_tridiag_mat_lu_compute(LU, M), 0);
    ASSERT_EQ(kova_tridiag_mat_lu_syslin(x, LU, b), 0);
    EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-13) << n;
    ASSERT_EQ(kova_tridiag_mat_syslin(x, M, b), 0);
    EXPECT_LT(dense_ref::max_rel_diff(to_std(x), ref), 1e-13) << n;
    kova_tridiag_mat_lu_free(&LU);
    kova_tridiag_mat_free(&M);
    kova_vect_free(&x);
    kova_vect_free(&b);
  }
  // The sweep against elimination on a constant-coefficient system.
  const int n = 40;
  Dense A(n, n);
  for (int i = 0; i < n; i++) {
    A(i, i) = 2.5;
    // The constants below and above differ, so swapped arguments would give another solution.
    // Since 0.7 + 1.1 = 1.8 is less than 2.5, the diagonal dominates.
    if (i > 0) A(i, i - 1) = -0.7;
    if (i + 1 < n) A(i, i + 1) = -1.1;
  }
  const std::vector<double> rhs = dense_ref::random_vector(n, g);
  KovaVect *b = kova_vect_create_from_ptr(n, rhs.data());
  KovaVect *x = kova_vect_create(n);
  kova_progonka(b, x, -0.7, 2.5, -1.1);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(x), dense_ref::solve(A, rhs)), 1e-13);
  kova_vect_free(&x);
  kova_vect_free(&b);
}

TEST(KovaTridiag, SingularSystemsReportFailure) {
  const double four = 4, zero = 0;
  // A matrix of order 1 has no off-diagonal entries, so null is accepted for both.
  KovaTridiagMat *M = kova_tridiag_mat_create_from_ptr(1, nullptr, &four, nullptr);
  KovaTridiagMatLU *LU = kova_tridiag_mat_lu_new();
  KovaVect *b = kova_vect_create_from_scalar(1, 8.0);
  KovaVect *x = kova_vect_new();
  ASSERT_EQ(kova_tridiag_mat_lu_compute(LU, M), 0);
  ASSERT_EQ(kova_tridiag_mat_lu_syslin(x, LU, b), 0);
  EXPECT_EQ(x->array[0], 2.0);
  M->D[0] = zero;
  EXPECT_EQ(kova_tridiag_mat_lu_compute(LU, M), 1);
  EXPECT_EQ(kova_tridiag_mat_syslin(x, M, b), 1);
  // A soft error prints only when the messages are switched on.
  testing::internal::CaptureStderr();
  kova_tridiag_mat_lu_compute(LU, M);
  kova_message_on();
  kova_tridiag_mat_lu_compute(LU, M);
  kova_message_off();
  // Both calls fail, yet the text is expected once, because the first ran with the messages off.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "LU decomposition cannot be computed in function kova_tridiag_mat_lu_compute \n");
  kova_vect_free(&x);
  kova_vect_free(&b);
  kova_tridiag_mat_lu_free(&LU);
  kova_tridiag_mat_free(&M);
}

TEST(KovaTridiag, ProductsAgreeWithDense) {
  std::mt19937 g(11);
  const int n = 9;
  KovaTridiagMat *M = random_tridiag(n, g);
  const Dense A = to_dense(M);
  const std::vector<double> xs = dense_ref::random_vector(n, g),
                            ys = dense_ref::random_vector(n, g);
  const std::vector<double> Ax = dense_ref::mult(A, xs);
  KovaVect *x = kova_vect_create_from_ptr(n, xs.data());
  KovaVect *y = kova_vect_new();
  kova_tridiag_mat_mult_vect_inplace(y, M, x);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(y), Ax), 1e-15);
  KovaVect *z = kova_tridiag_mat_mult_vect(M, x);
  EXPECT_LT(dense_ref::max_rel_diff(to_std(z), Ax), 1e-15);
  struct Case {
    double l, mu;
  };
  // The call forms l * M * x + mu * w in w. The pairs cover general factors, a dropped product (l
  // = 0), dropped old contents (mu = 0), plain addition and a negative factor.
  for (const Case c : {Case{2, 3}, Case{0, 3}, Case{1, 0}, Case{1, 1}, Case{-0.5, 1}, Case{0, 0}}) {
    KovaVect *w = kova_vect_create_from_ptr(n, ys.data());
    // Cut to two entries, w has to be brought back to n = 9 by the call itself.
    if (c.mu == 0) kova_vect_resize(w, 2);  // old contents and size do not matter
    kova_tridiag_mat_lAxpby(c.l, M, x, c.mu, w);
    ASSERT_EQ(w->size, n);
    std::vector<double> ref(n);
    for (int i = 0; i < n; i++) ref[i] = c.l * Ax[i] + c.mu * ys[i];
    EXPECT_LT(dense_ref::max_rel_diff(to_std(w), ref), 1e-14) << c.l << " " << c.mu;
    kova_vect_free(&w);
  }
  double ref = 0;
  // Here x goes with the rows and y with the columns. M is not symmetric, so exchanging them would
  // change the sum.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) ref += xs[i] * A(i, j) * ys[j];
  KovaVect *yv = kova_vect_create_from_ptr(n, ys.data());
  EXPECT_NEAR(kova_tridiag_mat_scalar_prod(M, x, yv), ref, 1e-13);
  KovaVect *e0 = kova_vect_create_from_zero(n);
  e0->array[0] = 1;
  EXPECT_EQ(kova_tridiag_mat_scalar_prod(M, e0, e0), M->D[0]);
  kova_vect_free(&e0);
  kova_vect_free(&yv);
  kova_vect_free(&z);
  kova_vect_free(&y);
  kova_vect_free(&x);
  kova_tridiag_mat_free(&M);
}

TEST(KovaTridiag, PrintLayout) {
  const double DL[] = {1}, D[] = {2, 3}, DU[] = {4};
  KovaTridiagMat *M = kova_tridiag_mat_create_from_ptr(2, DL, D, DU);
  testing::internal::CaptureStdout();
  kova_tridiag_mat_print(M);
  // The diagonals are printed in the order DL, D, DU. The match is exact, down to the spaces
  // before the line ends of D and DU.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1.000000\n2.000000 , 3.000000 \n4.000000 \n");
  KovaTridiagMat *E = kova_tridiag_mat_new();
  testing::internal::CaptureStdout();
  kova_tridiag_mat_print(E);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n\n");
  kova_tridiag_mat_free(&E);
  kova_tridiag_mat_free(&M);
}

using KovaTridiagDeathTest = testing::Test;

// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST_F(KovaTridiagDeathTest, ProgonkaZeroPivotIsFatal) {
  KovaVect *rhs = kova_vect_create_from_scalar(2, 1.0);
  KovaVect *x = kova_vect_create(2);
  // The statement runs in a child process, so both vectors survive here and are freed below. A
  // zero diagonal makes the first pivot zero.
  EXPECT_DEATH(kova_progonka(rhs, x, -1, 0, -1), "division by zero in function kova_progonka \n");
  // The first pivot is 1 and the second is 1 - 1 * 1 / 1 = 0, so this failure arises inside the
  // sweep.
  EXPECT_DEATH(kova_progonka(rhs, x, 1, 1, 1), "division by zero in function kova_progonka \n");
  kova_vect_free(&x);
  kova_vect_free(&rhs);
}

}  // namespace
