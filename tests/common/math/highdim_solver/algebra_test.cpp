// Vectors, sparse matrices and the lazy expression algebra.
#include <cmath>

#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

using AlgebraTest = SparseTest;

TEST_F(AlgebraTest, VectorIndexAndKindChecks) {
  Vector v;
  V_Constr(&v, "v", 3, Persistent, 1);
  V_SetAllCmp(&v, 1.0);
  for (size_t bad : {size_t(0), size_t(4)}) {
    V_SetCmp(&v, bad, 9.0);
    EXPECT_EQ(LASResult(), LASRangeErr);
    EXPECT_EQ(ErrDescr(), "in V_SetCmp for v:\nIndices are out of range.\n");
    LASReset();
  }
  Vector t;  // a Temporary and a vector without own components refuse writes
  V_Constr(&t, "t", 3, Temporary, 1);
  V_AddCmp(&t, 1, 1.0);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  Vector w;
  V_Constr(&w, "w", 3, Persistent, 0);
  V_SetCmp(&w, 1, 1.0);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  EXPECT_EQ(GetV(&v), (std::vector<double>{0, 1, 1, 1}));

  // The stored component, not the scaled one.
  Vector *s = Mul_SV(&v, 2.0);
  EXPECT_EQ(V_GetCmp(s, 2), 1.0);
  V_Unlock(s);  // a Temporary not passed on is released by its receiver

  // A Persistent vector is never released by unlocking.
  V_Unlock(&v);
  EXPECT_EQ(v.Locks, -1);
  V_Destr(&v);
  V_Destr(&t);
  V_Destr(&w);
}

TEST_F(AlgebraTest, NestedExpressionGivesValueAndLeavesNothing) {
  Vector a, b, x;
  V_Constr(&a, "a", 3, Persistent, 1);
  V_Constr(&b, "b", 3, Persistent, 1);
  V_Constr(&x, "x", 3, Persistent, 1);
  SetV(&a, {0, 1, 2, 3});
  SetV(&b, {0, 10, 20, 30});
  V_SetAllCmp(&x, 0.0);
  EXPECT_EQ(Asgn_VV(&x, Mul_SV(Add_VV(&a, &b), 2.0)), &x);
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, 22, 44, 66}));
  EXPECT_EQ(x.Factor, 1.0);
  // A lazy multiple of a Persistent vector is copied with its factor.
  Asgn_VV(&x, Sub_VV(Mul_SV(&a, -1.0), &b));
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, -11, -22, -33}));
  Asgn_VV(&x, Mul_SV(&x, 0.5));
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, -5.5, -11, -16.5}));
  EXPECT_DOUBLE_EQ(Mul_VV(Mul_SV(&a, 2.0), &b), 2.0 * 140);
  EXPECT_DOUBLE_EQ(l1Norm_V(Mul_SV(&a, -1.0)), -6.0);
  EXPECT_DOUBLE_EQ(l2Norm_V(Mul_SV(&a, -1.0)), std::sqrt(14.0));
  EXPECT_DOUBLE_EQ(MaxNorm_V(&b), 30.0);
  EXPECT_EQ(LASResult(), 0);

  // A Temporary target and unequal dimensions are refused; the Temporary
  // arguments are still released (the leak check covers this).
  Asgn_VV(Add_VV(&a, &b), &a);
  EXPECT_EQ(LASResult(), LASLValErr);
  LASReset();
  Vector c;
  V_Constr(&c, "c", 2, Persistent, 1);
  V_SetAllCmp(&c, 1.0);
  Asgn_VV(&x, Mul_SV(&c, 3.0));
  EXPECT_EQ(ErrDescr(),
            "in Asgn_VV for x,  3.00000e+00 * (c):\nObjects have incompatible dimensions.\n");
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, -5.5, -11, -16.5}));
  // While the error stands, operations return nothing and release temporaries.
  EXPECT_EQ(Add_VV(Mul_SV(&a, 2.0), Add_VV(&a, &b)), nullptr);
  EXPECT_EQ(Mul_VV(&a, &b), 1.0);
  for (Vector *v : {&a, &b, &x, &c}) V_Destr(v);
}

// The storage forms of a QMatrix: (symmetric, order).
struct Storage {
  int sym;
  ElOrderType order;
};
const Storage kStorages[] = {{0, ByRows}, {0, ByColumns}, {1, ByRows}, {1, ByColumns}};

// A small symmetric matrix with a full pattern in its 2x2 blocks.
std::vector<Triplet> SmallSym() {
  return {{1, 1, 4}, {1, 2, -1}, {2, 1, -1}, {2, 2, 5}, {2, 4, 2},   {4, 2, 2},
          {3, 3, 6}, {3, 4, 1},  {4, 3, 1},  {4, 4, 7}, {1, 4, 0.5}, {4, 1, 0.5}};
}

TEST_F(AlgebraTest, ProductsAndTriangularSolvesInEveryStorage) {
  const size_t n = 4;
  const auto t = SmallSym();
  const std::vector<double> v = {0, 1, -2, 3, 0.5};
  std::vector<Triplet> D, U, L;
  for (const Triplet &e : t) (e.i == e.j ? D : e.i < e.j ? U : L).push_back(e);
  for (const Storage &s : kStorages) {
    SCOPED_TRACE(testing::Message() << "sym " << s.sym << " order " << s.order);
    QMatrix A;
    Vector x, w;
    Q_Constr(&A, "A", n, s.sym, s.order, Persistent, 1);
    FillQ(&A, t);
    V_Constr(&x, "x", n, Persistent, 1);
    V_Constr(&w, "w", n, Persistent, 1);
    SetV(&x, v);
    auto expect = [&](const std::vector<double> &ref) {
      const auto got = GetV(&w);
      for (size_t i = 1; i <= n; i++) EXPECT_NEAR(got[i], ref[i], 1e-13) << "i " << i;
    };
    // Plain product, scaled product, parts and a splitting (2D + L).
    Asgn_VV(&w, Mul_QV(&A, &x));
    expect(DenseMul(n, t, v));
    Asgn_VV(&w, Mul_QV(Mul_SQ(&A, 3.0), Mul_SV(&x, 2.0)));
    auto r6 = DenseMul(n, t, v);
    for (double &y : r6) y *= 6;
    expect(r6);
    Asgn_VV(&w, Mul_QV(Upper_Q(&A), &x));
    expect(DenseMul(n, U, v));
    Asgn_VV(&w, Mul_QV(Transp_Q(Upper_Q(&A)), &x));
    expect(DenseMul(n, L, v));
    std::vector<Triplet> twoDL = L;
    for (const Triplet &e : D) twoDL.push_back({e.i, e.j, 2 * e.v});
    Asgn_VV(&w, Mul_QV(Add_QQ(Mul_SQ(Diag_Q(&A), 2.0), Lower_Q(&A)), &x));
    expect(DenseMul(n, twoDL, v));
    // Solves with (2D + L) and (D + 0.5 U) against the dense solve.
    Asgn_VV(&w, MulInv_QV(Add_QQ(Mul_SQ(Diag_Q(&A), 2.0), Lower_Q(&A)), &x));
    expect(DenseSolve(n, twoDL, v));
    std::vector<Triplet> DhU = D;
    for (const Triplet &e : U) DhU.push_back({e.i, e.j, 0.5 * e.v});
    Asgn_VV(&w, MulInv_QV(Add_QQ(Diag_Q(&A), Mul_SQ(Upper_Q(&A), 0.5)), &x));
    expect(DenseSolve(n, DhU, v));
    Asgn_VV(&w, MulInv_QV(Mul_SQ(Diag_Q(&A), 2.0), &x));
    expect({0, 1.0 / 8, -2.0 / 10, 3.0 / 12, 0.5 / 14});
    EXPECT_EQ(LASResult(), 0);
    // Element access through the views.
    EXPECT_EQ(Q_GetEl(&A, 4, 2), 2.0);
    EXPECT_EQ(LASResult(), 0);
    Q_Destr(&A);
    V_Destr(&x);
    V_Destr(&w);
  }
}

TEST_F(AlgebraTest, CombinationAndInverseErrors) {
  const auto t = SmallSym();
  QMatrix A, B;
  Vector x;
  Q_Constr(&A, "A", 4, 0, ByRows, Persistent, 1);
  Q_Constr(&B, "B", 4, 0, ByRows, Persistent, 1);
  FillQ(&A, t);
  FillQ(&B, t);
  V_Constr(&x, "x", 4, Persistent, 1);
  V_SetAllCmp(&x, 1.0);

  Vector *r = MulInv_QV(&A, &x);  // full matrix: not triangular
  EXPECT_EQ(LASResult(), LASMulInvErr);
  EXPECT_EQ(ErrDescr(), "in MulInv_QV for A, x:\nInverse multiplication can not be carried out.\n");
  V_Unlock(r);
  LASReset();
  V_Unlock(MulInv_QV(Add_QQ(Upper_Q(&A), Lower_Q(&A)), &x));
  EXPECT_EQ(LASResult(), LASMulInvErr);
  LASReset();

  EXPECT_EQ(Add_QQ(Diag_Q(&A), Diag_Q(&B)), nullptr);
  EXPECT_EQ(LASResult(), LASMatrCombErr);
  EXPECT_EQ(ErrDescr(), "in Add_QQ for Diag(A), Diag(B):\nMatrices can not be combined.\n");
  LASReset();

  // A missing diagonal entry: row 2 of C has none.
  QMatrix C;
  Q_Constr(&C, "C", 3, 0, ByRows, Persistent, 1);
  FillQ(&C, {{1, 1, 1}, {2, 1, 1}, {2, 3, 1}, {3, 3, 1}});
  Q_SortEl(&C);
  Q_AllocInvDiagEl(&C);
  EXPECT_EQ(*C.DiagMissing, 1);
  EXPECT_EQ(C.DiagEl[2], &ZeroEl);
  Vector y;
  V_Constr(&y, "y", 3, Persistent, 1);
  V_SetAllCmp(&y, 1.0);
  V_Unlock(MulInv_QV(Diag_Q(&C), &y));
  EXPECT_EQ(LASResult(), LASZeroInDiagErr);
  LASReset();

  // Lower-triangle entries of a symmetric matrix are refused at the first
  // product; the same entries in a general matrix are accepted.
  QMatrix S;
  Q_Constr(&S, "S", 2, 1, ByRows, Persistent, 1);
  Q_SetLen(&S, 1, 1);
  Q_SetEntry(&S, 1, 0, 1, 1.0);
  Q_SetLen(&S, 2, 2);
  Q_SetEntry(&S, 2, 0, 1, 1.0);
  Q_SetEntry(&S, 2, 1, 2, 1.0);
  Vector z;
  V_Constr(&z, "z", 2, Persistent, 1);
  V_SetAllCmp(&z, 1.0);
  V_Unlock(Mul_QV(&S, &z));
  EXPECT_EQ(LASResult(), LASSymStorErr);
  LASReset();

  // Range checks of the entry access.
  Q_SetEntry(&A, 1, A.Len[1], 1, 0.0);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  Q_SetEntry(&A, 1, 0, 0, 0.0);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  for (QMatrix *q : {&A, &B, &C, &S}) Q_Destr(q);
  for (Vector *v : {&x, &y, &z}) V_Destr(v);
}

TEST_F(AlgebraTest, SymmetricElementAccessAndNullVectors) {
  QMatrix A;
  Q_Constr(&A, "A", 3, 1, ByRows, Persistent, 1);
  FillQ(&A, {{1, 1, 2}, {1, 3, 5}, {2, 2, 2}, {3, 3, 2}});
  EXPECT_EQ(Q_GetEl(&A, 3, 1), 5.0);
  QMatrix *v = Mul_SQ(Lower_Q(&A), 3.0);
  EXPECT_EQ(Q_GetEl(v, 3, 1), 15.0);
  EXPECT_EQ(Q_GetEl(v, 1, 3), 0.0);
  Q_Unlock(v);

  Vector k;
  V_Constr(&k, "k", 3, Persistent, 1);
  V_SetAllCmp(&k, 2.0);
  Q_SetKer(&A, &k, nullptr);
  EXPECT_EQ(A.RightKerConst, 1);
  EXPECT_EQ(A.RightKer, nullptr);
  EXPECT_EQ(Q_KerDefined(&A), 1);
  QMatrix *d = Diag_Q(&A);
  EXPECT_EQ(Q_KerDefined(d), 0);  // a part of the matrix has no null vector
  Q_Unlock(d);
  SetV(&k, {0, 1, -1, 0});
  Q_SetKer(&A, &k, nullptr);
  ASSERT_NE(A.RightKer, nullptr);
  EXPECT_DOUBLE_EQ(A.RightKer[1], 1 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(A.RightKer[2], -1 / std::sqrt(2.0));
  V_SetAllCmp(&k, 0.0);
  Q_SetKer(&A, &k, nullptr);
  EXPECT_EQ(A.RightKerConst, 0);
  EXPECT_EQ(A.RightKer, nullptr);

  // Projection of a vector onto the complement of the constant vector.
  V_SetAllCmp(&k, 1.0);
  Q_SetKer(&A, &k, nullptr);
  SetV(&k, {0, 1, 2, 6});
  OrthoRightKer_VQ(&k, &A);
  EXPECT_EQ(GetV(&k), (std::vector<double>{0, -2, -1, 3}));
  Q_Destr(&A);
  V_Destr(&k);
}

TEST_F(AlgebraTest, ResizingAListAfterUseRebuildsTheDiagonal) {
  // The diagonal pointers of a used matrix point into its lists; replacing a
  // list must not leave them dangling.
  QMatrix A;
  Vector x;
  Q_Constr(&A, "A", 2, 0, ByRows, Persistent, 1);
  FillQ(&A, {{1, 1, 2}, {2, 2, 3}});
  V_Constr(&x, "x", 2, Persistent, 1);
  V_SetAllCmp(&x, 1.0);
  Asgn_VV(&x, MulInv_QV(Diag_Q(&A), &x));
  FillQ(&A, {{1, 1, 4}, {1, 2, 1}, {2, 2, 5}});
  SetV(&x, {0, 1, 1});
  Asgn_VV(&x, Mul_QV(Diag_Q(&A), &x));
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, 4, 5}));
  Asgn_VV(&x, MulInv_QV(Diag_Q(&A), &x));
  EXPECT_EQ(GetV(&x), (std::vector<double>{0, 1, 1}));
  EXPECT_EQ(LASResult(), 0);
  Q_Destr(&A);
  V_Destr(&x);
}

TEST_F(AlgebraTest, RectangularMatrixProductsAndTranspose) {
  // M = [[1 0 2], [0 3 0]] in both orders.
  for (ElOrderType order : {ByRows, ByColumns}) {
    Matrix M;
    M_Constr(&M, "M", 2, 3, order, Persistent, 1);
    const std::vector<Triplet> t = {{1, 3, 2}, {1, 1, 1}, {2, 2, 3}};
    std::vector<std::vector<Entry>> lists(4);
    for (const Triplet &e : t)
      lists[order == ByRows ? e.i : e.j].push_back({order == ByRows ? e.j : e.i, e.v});
    const size_t nl = order == ByRows ? 2 : 3;
    for (size_t i = 1; i <= nl; i++) {
      M_SetLen(&M, i, lists[i].size());
      for (size_t k = 0; k < lists[i].size(); k++)
        M_SetEntry(&M, i, k, lists[i][k].Pos, lists[i][k].Val);
    }
    M_SortEl(&M);
    EXPECT_EQ(M_GetEl(&M, 1, 3), 2.0);
    Vector x, y;
    V_Constr(&x, "x", 3, Persistent, 1);
    V_Constr(&y, "y", 2, Persistent, 1);
    SetV(&x, {0, 1, 2, 3});
    Asgn_VV(&y, Mul_MV(Mul_SM(&M, 2.0), &x));
    EXPECT_EQ(GetV(&y), (std::vector<double>{0, 14, 12}));
    SetV(&y, {0, 1, -1});
    Asgn_VV(&x, Mul_MV(Transp_M(&M), &y));
    EXPECT_EQ(GetV(&x), (std::vector<double>{0, 1, -3, 2}));
    Asgn_VV(&x, Mul_MV(&M, &y));
    EXPECT_EQ(LASResult(), LASDimErr);
    LASReset();
    Matrix T;
    M_Constr(&T, "T", 2, 2, ByRows, Temporary, 1);
    M_SetLen(&T, 1, 1);
    EXPECT_EQ(LASResult(), LASLValErr);
    LASReset();
    M_SetLen(&M, 0, 1);
    EXPECT_EQ(LASResult(), LASRangeErr);
    LASReset();
    M_Destr(&T);
    M_Destr(&M);
    V_Destr(&x);
    V_Destr(&y);
  }
}

}  // namespace
