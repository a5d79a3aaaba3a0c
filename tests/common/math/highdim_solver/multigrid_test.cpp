// Multigrid iterations on a 1-D Poisson hierarchy, against the known discrete
// solution, a dense solve and the cycle structure; contraction factors over
// the number of levels; edge cases and error handling.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/math/highdim_solver/multigrid.h"
#include "tests/common/math/highdim_solver/sparse_test_util.h"

namespace {

// Levels k = 0 .. L-1 of the unit interval with n_k = 2^(k+2) - 1 interior
// points. The finest matrix is T = tridiag(-1, 2, -1) (the -u'' stencil times
// h^2); R[k] has rows (1/2, 1, 1/2), so that its transpose is linear
// interpolation, and the coarse matrices are the Galerkin products
// R A R^T = T / 2^(L-1-k).
struct Hierarchy1D {
  int L;
  std::vector<size_t> n;
  std::vector<QMatrix> A;
  std::vector<Vector> x, b;
  std::vector<Matrix> R, P;  // P[0] unused
  bool withP;

  explicit Hierarchy1D(int levels, bool explicitP = false)
      : L(levels),
        n(levels),
        A(levels),
        x(levels),
        b(levels),
        R(std::max(levels - 1, 0)),
        P(levels),
        withP(explicitP) {
    for (int k = 0; k < L; k++) {
      n[k] = (size_t{1} << (k + 2)) - 1;
      const double c = std::ldexp(1.0, -(L - 1 - k));
      Q_Constr(&A[k], "A", n[k], 1, ByRows, Persistent, 1);
      for (size_t i = 1; i <= n[k]; i++) {
        Q_SetLen(&A[k], i, i < n[k] ? 2 : 1);
        Q_SetEntry(&A[k], i, 0, i, 2.0 * c);
        if (i < n[k]) Q_SetEntry(&A[k], i, 1, i + 1, -c);
      }
      V_Constr(&x[k], "x", n[k], Persistent, 1);
      V_Constr(&b[k], "b", n[k], Persistent, 1);
      V_SetAllCmp(&x[k], 0.0);
      V_SetAllCmp(&b[k], 0.0);
    }
    for (int k = 0; k + 1 < L; k++) {
      M_Constr(&R[k], "R", n[k], n[k + 1], ByRows, Persistent, 1);
      for (size_t i = 1; i <= n[k]; i++) {
        M_SetLen(&R[k], i, 3);
        M_SetEntry(&R[k], i, 0, 2 * i - 1, 0.5);
        M_SetEntry(&R[k], i, 1, 2 * i, 1.0);
        M_SetEntry(&R[k], i, 2, 2 * i + 1, 0.5);
      }
    }
    if (withP)
      for (int k = 1; k < L; k++) {
        // P[k] = R[k-1]^T stored by rows of the fine level.
        M_Constr(&P[k], "P", n[k], n[k - 1], ByRows, Persistent, 1);
        for (size_t j = 1; j <= n[k]; j++) {
          if (j % 2 == 0) {
            M_SetLen(&P[k], j, 1);
            M_SetEntry(&P[k], j, 0, j / 2, 1.0);
          } else {
            std::vector<size_t> cols;
            if (j > 1) cols.push_back((j - 1) / 2);
            if (j < n[k]) cols.push_back((j + 1) / 2);
            M_SetLen(&P[k], j, cols.size());
            for (size_t e = 0; e < cols.size(); e++) M_SetEntry(&P[k], j, e, cols[e], 0.5);
          }
        }
      }
  }
  ~Hierarchy1D() {
    for (int k = 0; k < L; k++) {
      Q_Destr(&A[k]);
      V_Destr(&x[k]);
      V_Destr(&b[k]);
    }
    for (int k = 0; k + 1 < L; k++) M_Destr(&R[k]);
    if (withP)
      for (int k = 1; k < L; k++) M_Destr(&P[k]);
  }
  Matrix *Pr() { return withP ? P.data() : nullptr; }
  int f() const { return L - 1; }
  size_t nf() const { return n[L - 1]; }
  // Triplets of the finest matrix (both triangles).
  std::vector<Triplet> FineTriplets() const {
    std::vector<Triplet> t;
    for (size_t i = 1; i <= nf(); i++) {
      t.push_back({i, i, 2.0});
      if (i > 1) t.push_back({i, i - 1, -1.0});
      if (i < nf()) t.push_back({i, i + 1, -1.0});
    }
    return t;
  }
  // b on every level: the finest given, the coarser ones restricted.
  void SetRhs(const std::vector<double> &bf) {
    SetV(&b[f()], bf);
    for (int k = L - 2; k >= 0; k--) Asgn_VV(&b[k], Mul_MV(&R[k], &b[k + 1]));
  }
};

// Counting wrappers around the library's iterations.
int SmoothCalls = 0, CoarseCalls = 0;
Vector *CountedGS(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double w) {
  SmoothCalls++;
  return SORForwIter(A, x, b, MaxIter, P, w);
}
Vector *CountedCG(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType P, double w) {
  CoarseCalls++;
  return CGIter(A, x, b, MaxIter, P, w);
}

// Residual norms reported by the outer iteration with the given identifier.
int WatchedId = -1;
std::vector<double> Residuals;
void RecordResidual(int, double r, double, int id) {
  if (id == WatchedId) Residuals.push_back(r);
}
int BreakAt = -1;
void BreakAtIteration(int iter, double, double, int id) {
  if (id == MGPCGIterId && iter == BreakAt) LASBreak();
}

class MultigridTest : public SparseTest {
 protected:
  void SetUp() override {
    SparseTest::SetUp();
    SmoothCalls = CoarseCalls = 0;
    Residuals.clear();
    WatchedId = -1;
  }
};

// b = 2 h^2 has the exact discrete solution x_i = x_i (1 - x_i): the second
// difference of a quadratic is exact.
std::vector<double> QuadraticRhs(size_t n) {
  const double h = 1.0 / static_cast<double>(n + 1);
  return std::vector<double>(n + 1, 2.0 * h * h);
}
double QuadraticErr(Vector *x) {
  const double h = 1.0 / static_cast<double>(x->Dim + 1);
  double e = 0.0;
  for (size_t i = 1; i <= x->Dim; i++) {
    const double t = i * h;
    e = std::max(e, std::fabs(x->Cmp[i] * x->Factor - t * (1.0 - t)));
  }
  return e;
}

std::vector<double> PseudoRandom(size_t n, unsigned seed) {
  std::vector<double> v(n + 1, 0.0);
  unsigned s = seed;
  for (size_t i = 1; i <= n; i++) {
    s = s * 1103515245u + 12345u;
    v[i] = static_cast<double>((s >> 8) & 0xffff) / 65536.0 - 0.5;
  }
  return v;
}

TEST_F(MultigridTest, MGIterReachesTheKnownDiscreteSolutionAndTheDenseSolve) {
  for (int gamma : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "Gamma " << gamma);
    Hierarchy1D h(5);
    h.SetRhs(QuadraticRhs(h.nf()));
    SetRTCAccuracy(1e-12);
    Vector *r = MGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 50, gamma, 1,
                       1, {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
    EXPECT_EQ(r, &h.x[h.f()]);
    EXPECT_EQ(LASResult(), 0) << ErrDescr();
    EXPECT_LT(GetLastNoIter(), 20);
    EXPECT_LT(GetLastAccuracy(), 1e-12);
    EXPECT_LT(QuadraticErr(&h.x[h.f()]), 1e-12);
  }
  // A rough right-hand side against a dense LU solve.
  Hierarchy1D h(4);
  const auto bv = PseudoRandom(h.nf(), 7);
  h.SetRhs(bv);
  SetRTCAccuracy(1e-12);
  MGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 50, 1, 2, 2,
         {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  EXPECT_EQ(LASResult(), 0) << ErrDescr();
  const auto dense = DenseSolve(h.nf(), h.FineTriplets(), bv);
  const auto xv = GetV(&h.x[h.f()]);
  for (size_t i = 1; i <= h.nf(); i++) EXPECT_NEAR(xv[i], dense[i], 1e-9) << i;
}

// The V-cycle with Gauss-Seidel smoothing contracts the residual by a factor
// that does not depend on the mesh size.
TEST_F(MultigridTest, ContractionFactorIsIndependentOfTheMeshSize) {
  std::vector<double> rho;
  for (int L = 3; L <= 7; L++) {
    Hierarchy1D h(L);
    h.SetRhs(PseudoRandom(h.nf(), 11));
    SetRTCAccuracy(1e-30);  // run all the cycles
    WatchedId = MGIterId;
    Residuals.clear();
    SetRTCAuxProc(RecordResidual);
    const int cycles = 6;
    MGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, cycles, 1, 1, 1,
           {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
    SetRTCAuxProc(nullptr);
    ASSERT_EQ(LASResult(), 0) << ErrDescr();
    ASSERT_EQ(Residuals.size(), static_cast<size_t>(cycles + 1));
    // Mean contraction over the last four cycles.
    rho.push_back(std::pow(Residuals[cycles] / Residuals[2], 1.0 / (cycles - 2)));
  }
  for (size_t k = 0; k < rho.size(); k++) {
    SCOPED_TRACE(testing::Message() << "L = " << k + 3 << ": " << rho[k]);
    EXPECT_GT(rho[k], 0.05);  // measured 0.11 (L = 3) to 0.14
    EXPECT_LT(rho[k], 0.25);
  }
  const auto [lo, hi] = std::minmax_element(rho.begin(), rho.end());
  EXPECT_LT(*hi / *lo, 1.5);
}

TEST_F(MultigridTest, CycleStructureAndOneLevel) {
  // A V-cycle visits the coarse solver once, a W-cycle 2^(L-1) times; each
  // finer level smooths twice.
  for (int gamma : {1, 2}) {
    Hierarchy1D h(4);
    h.SetRhs(QuadraticRhs(h.nf()));
    SmoothCalls = CoarseCalls = 0;
    MGStep({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, h.f(), gamma, 1, 1,
           {CountedGS, nullptr, 1.0, CountedCG, 10, nullptr, 1.0});
    EXPECT_EQ(CoarseCalls, gamma == 1 ? 1 : 8);
    EXPECT_EQ(SmoothCalls, gamma == 1 ? 6 : 2 * (1 + 2 + 4));
  }
  // One level: MGStep is one coarse solve, NestedMGIter solves and tests once.
  Hierarchy1D h(1);
  h.SetRhs(QuadraticRhs(h.nf()));
  SmoothCalls = CoarseCalls = 0;
  Vector *r = MGStep({1, h.A.data(), h.x.data(), h.b.data(), nullptr, nullptr}, 0, 1, 1, 1,
                     {CountedGS, nullptr, 1.0, CountedCG, 10, nullptr, 1.0});
  EXPECT_EQ(r, &h.x[0]);
  EXPECT_EQ(CoarseCalls, 1);
  EXPECT_EQ(SmoothCalls, 0);
  EXPECT_LT(QuadraticErr(&h.x[0]), 1e-14);

  V_SetAllCmp(&h.x[0], 5.0);
  CoarseCalls = 0;
  WatchedId = NestedMGIterId;
  SetRTCAuxProc(RecordResidual);
  NestedMGIter({1, h.A.data(), h.x.data(), h.b.data(), nullptr, nullptr}, 1, 1, 1,
               {CountedGS, nullptr, 1.0, CountedCG, 10, nullptr, 1.0});
  SetRTCAuxProc(nullptr);
  EXPECT_EQ(CoarseCalls, 1);
  EXPECT_EQ(Residuals.size(), 1u);
  EXPECT_EQ(GetLastNoIter(), 1);
  EXPECT_LT(QuadraticErr(&h.x[0]), 1e-14);

  // MGIter on one level repeats the coarse solve until the test is met: an
  // exact coarse solver needs one.
  V_SetAllCmp(&h.x[0], 0.0);
  CoarseCalls = 0;
  MGIter({1, h.A.data(), h.x.data(), h.b.data(), nullptr, nullptr}, 20, 1, 1, 1,
         {CountedGS, nullptr, 1.0, CountedCG, 10, nullptr, 1.0});
  EXPECT_EQ(CoarseCalls, 1);
  EXPECT_EQ(GetLastNoIter(), 1);
  // An inexact one (a single Gauss-Seidel sweep) takes several, at most MaxIter.
  V_SetAllCmp(&h.x[0], 0.0);
  SmoothCalls = 0;
  MGIter({1, h.A.data(), h.x.data(), h.b.data(), nullptr, nullptr}, 4, 1, 1, 1,
         {CountedCG, nullptr, 1.0, CountedGS, 1, nullptr, 1.0});
  EXPECT_EQ(SmoothCalls, 4);
  EXPECT_EQ(GetLastNoIter(), 4);
  EXPECT_EQ(LASResult(), 0) << ErrDescr();
}

// An explicit P[k] = R[k-1]^T gives the same iterates as no P.
TEST_F(MultigridTest, ExplicitTransposedProlongationEqualsNone) {
  Hierarchy1D a(5, false), b(5, true);
  const auto bv = PseudoRandom(a.nf(), 3);
  a.SetRhs(bv);
  b.SetRhs(bv);
  SetRTCAccuracy(1e-30);
  const int runs = 3;
  for (int run = 0; run < runs; run++) {
    Hierarchy1D *hs[2] = {&a, &b};
    for (Hierarchy1D *h : hs) {
      Vector *x = h->x.data(), *bb = h->b.data();
      switch (run) {
        case 0:
          MGIter({h->L, h->A.data(), x, bb, h->R.data(), h->Pr()}, 3, 2, 1, 2,
                 {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
          break;
        case 1:
          V_SetAllCmp(&x[h->f()], 0.0);
          h->SetRhs(bv);
          NestedMGIter({h->L, h->A.data(), x, bb, h->R.data(), h->Pr()}, 1, 1, 1,
                       {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
          break;
        case 2:
          V_SetAllCmp(&x[h->f()], 0.0);
          BPXPCGIter({h->L, h->A.data(), x, bb, h->R.data(), h->Pr()}, 4, 1,
                     {JacobiIter, nullptr, 0.6, CGIter, 10, nullptr, 1.0});
          break;
      }
    }
    ASSERT_EQ(LASResult(), 0) << ErrDescr();
    const auto xa = GetV(&a.x[a.f()]), xb = GetV(&b.x[b.f()]);
    for (size_t i = 1; i <= a.nf(); i++) EXPECT_EQ(xa[i], xb[i]) << "run " << run << ", " << i;
  }
}

TEST_F(MultigridTest, NestedMGIterFromCoarseRightHandSides) {
  Hierarchy1D h(6);
  h.SetRhs(QuadraticRhs(h.nf()));
  NestedMGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 1, 2, 2,
               {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  EXPECT_EQ(LASResult(), 0) << ErrDescr();
  EXPECT_EQ(GetLastNoIter(), 1);
  // One full multigrid pass reaches the discretisation error level (h^2).
  const double hf = 1.0 / static_cast<double>(h.nf() + 1);
  EXPECT_LT(QuadraticErr(&h.x[h.f()]), hf * hf);
  EXPECT_LT(GetLastAccuracy(), 0.1);
}

// Preconditioned CG with multigrid cycles or BPX: right solution, far fewer
// steps than plain CG, and the finest right-hand side handed back unchanged.
// CG wants a symmetric preconditioner: symmetric Gauss-Seidel (SSOR with
// omega 1) as smoother makes the V-cycle symmetric, and so does one damped
// Jacobi step from zero in BPX.
TEST_F(MultigridTest, PreconditionedCGKeepsTheRightHandSide) {
  struct Case {
    const char *name;
    int id;
  } cases[] = {{"MGPCG", MGPCGIterId}, {"BPXPCG", BPXPCGIterId}};
  for (const Case &c : cases) {
    for (int L : {3, 6}) {
      SCOPED_TRACE(testing::Message() << c.name << ", L = " << L);
      LASReset();
      Hierarchy1D h(L);
      const auto bv = PseudoRandom(h.nf(), 5);
      h.SetRhs(bv);
      SetRTCAccuracy(1e-10);
      WatchedId = c.id;
      Residuals.clear();
      SetRTCAuxProc(RecordResidual);
      Vector *r;
      if (c.id == MGPCGIterId)
        r = MGPCGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 100, 1, 1, 1,
                      1, {SSORIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
      else
        r = BPXPCGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 200, 1,
                       {JacobiIter, nullptr, 0.6, CGIter, 10, nullptr, 1.0});
      SetRTCAuxProc(nullptr);
      EXPECT_EQ(r, &h.x[h.f()]);
      EXPECT_EQ(LASResult(), 0) << ErrDescr();
      EXPECT_LT(GetLastAccuracy(), 1e-10);
      // Multigrid-preconditioned CG converges in a handful of steps; BPX in a
      // number that grows slowly (plain CG needs n / 2 = 127 at L = 6).
      EXPECT_LT(GetLastNoIter(), c.id == MGPCGIterId ? 10 : 40);
      EXPECT_EQ(Residuals.back() / Residuals.front(), GetLastAccuracy());
      const auto bAfter = GetV(&h.b[h.f()]);
      for (size_t i = 1; i <= h.nf(); i++) ASSERT_EQ(bAfter[i], bv[i]) << i;
      const auto dense = DenseSolve(h.nf(), h.FineTriplets(), bv);
      const auto xv = GetV(&h.x[h.f()]);
      for (size_t i = 1; i <= h.nf(); i++) EXPECT_NEAR(xv[i], dense[i], 1e-7) << i;
    }
  }
}

// A failure in the middle of MGPCGIter still hands back the right-hand side
// and the conjugate-gradient iterate, not the last preconditioned residual.
TEST_F(MultigridTest, MGPCGIterAfterAnErrorKeepsTheRightHandSide) {
  Hierarchy1D h(5);
  const auto bv = PseudoRandom(h.nf(), 9);
  h.SetRhs(bv);
  SetRTCAccuracy(1e-14);
  BreakAt = 2;
  SetRTCAuxProc(BreakAtIteration);
  MGPCGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 100, 1, 1, 1, 1,
            {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  SetRTCAuxProc(nullptr);
  EXPECT_EQ(LASResult(), LASUserBreak);
  const auto bAfter = GetV(&h.b[h.f()]);
  for (size_t i = 1; i <= h.nf(); i++) ASSERT_EQ(bAfter[i], bv[i]) << i;
  // Two CG steps: close to the solution already.
  LASReset();
  const auto dense = DenseSolve(h.nf(), h.FineTriplets(), bv);
  const auto xv = GetV(&h.x[h.f()]);
  double err = 0.0, scale = 0.0;
  for (size_t i = 1; i <= h.nf(); i++) {
    err = std::max(err, std::fabs(xv[i] - dense[i]));
    scale = std::max(scale, std::fabs(dense[i]));
  }
  EXPECT_LT(err, 1e-2 * scale);
}

TEST_F(MultigridTest, BadArgumentsAndIncompatibleLevels) {
  Hierarchy1D h(3);
  h.SetRhs(QuadraticRhs(h.nf()));
  // No level, a level outside the hierarchy, no restriction, no coarse solver.
  EXPECT_EQ(MGIter({0, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 5, 1, 1, 1,
                   {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0}),
            nullptr);
  EXPECT_EQ(LASResult(), LASRangeErr);
  EXPECT_NE(ErrDescr().find("MGIter"), std::string::npos);
  LASReset();
  EXPECT_EQ(MGStep({3, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 3, 1, 1, 1,
                   {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0}),
            nullptr);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  EXPECT_EQ(MGPCGIter({3, h.A.data(), h.x.data(), h.b.data(), nullptr, nullptr}, 5, 1, 1, 1, 1,
                      {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0}),
            &h.x[2]);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();
  EXPECT_EQ(BPXPrecond({3, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 1, 1,
                       {JacobiIter, nullptr, 0.6, nullptr, 10, nullptr, 1.0}),
            &h.x[1]);
  EXPECT_EQ(LASResult(), LASRangeErr);
  LASReset();

  // Restrictions that skip a level: the product reports incompatible
  // dimensions and the iteration stops with x as far as it got.
  Matrix Rbad[2] = {h.R[0], h.R[0]};
  V_SetAllCmp(&h.x[2], 0.0);
  MGIter({3, h.A.data(), h.x.data(), h.b.data(), Rbad, nullptr}, 5, 1, 1, 1,
         {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  EXPECT_EQ(LASResult(), LASDimErr);
  for (size_t i = 1; i <= h.nf(); i++) EXPECT_TRUE(std::isfinite(h.x[2].Cmp[i]));
  // While the error is recorded nothing runs, and the finest b is left alone.
  const auto before = GetV(&h.b[2]);
  MGPCGIter({3, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 5, 1, 1, 1, 1,
            {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  EXPECT_EQ(LASResult(), LASDimErr);
  const auto after = GetV(&h.b[2]);
  for (size_t i = 1; i <= h.nf(); i++) EXPECT_EQ(after[i], before[i]);
}

// No preconditioning at all (zero multigrid cycles) is a breakdown of CG, not
// a division by zero.
TEST_F(MultigridTest, MGPCGIterWithoutCyclesBreaksDown) {
  Hierarchy1D h(3);
  const auto bv = PseudoRandom(h.nf(), 1);
  h.SetRhs(bv);
  MGPCGIter({h.L, h.A.data(), h.x.data(), h.b.data(), h.R.data(), nullptr}, 10, 0, 1, 1, 1,
            {SORForwIter, nullptr, 1.0, CGIter, 10, nullptr, 1.0});
  EXPECT_EQ(LASResult(), LASBreakdownErr);
  EXPECT_NE(ErrDescr().find("MGPCGIter"), std::string::npos);
  const auto bAfter = GetV(&h.b[h.f()]);
  for (size_t i = 1; i <= h.nf(); i++) EXPECT_EQ(bAfter[i], bv[i]);
  for (size_t i = 1; i <= h.nf(); i++) EXPECT_EQ(h.x[h.f()].Cmp[i], 0.0);
}

}  // namespace
