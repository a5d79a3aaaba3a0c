// Krylov solvers for nine-point grid matrices, against dense products and a
// dense LU solve of the same system.
#include "common/math/finite_difference/nine_point_krylov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

// A nine-point grid matrix on m x m unknowns with owned diagonals.
struct GridMatrix {
  int m, N;
  std::vector<std::vector<double>> diag;  // diag[k], k = 0..9, N + 1 entries
  NineDiagonalMatrix A;

  GridMatrix(int m_, double convection) : m(m_), N(m_ * m_), diag(10) {
    for (auto &d : diag) d.assign(N + 1, 0.0);
    // The nine-point Laplacian (centre 20, sides -4, corners -1) plus a
    // skew convection term so that the matrix is not symmetric.
    const int di[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    const int dj[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    const double c[9] = {-1, -4 - convection, -1, -4 - convection, 20, -4 + convection,
                         -1, -4 + convection, -1};
    for (int r = 0; r < m; ++r)
      for (int s = 0; s < m; ++s) {
        const int i = r * m + s + 1;
        for (int k = 0; k < 9; ++k) {
          const int rr = r + di[k], ss = s + dj[k];
          if (rr < 0 || rr >= m || ss < 0 || ss >= m) continue;  // boundary neighbour
          diag[k + 1][i] = c[k];
        }
      }
    A = {diag[0].data(), diag[1].data(), diag[2].data(), diag[3].data(), diag[4].data(),
         diag[5].data(), diag[6].data(), diag[7].data(), diag[8].data(), diag[9].data()};
  }

  // Dense copy (0-based) read from the diagonals with the grid offsets.
  KovaMat *dense() const {
    KovaMat *D = kova_mat_create_from_zero(N, N);
    const int off[9] = {-(m + 1), -m, -(m - 1), -1, 0, 1, m - 1, m, m + 1};
    for (int i = 1; i <= N; ++i)
      for (int k = 0; k < 9; ++k) {
        const int j = i + off[k];
        if (j >= 1 && j <= N) *kova_mat_lget(D, i - 1, j - 1) += diag[k + 1][i];
      }
    return D;
  }
};

std::vector<double> random_vector(int N, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(N + 1, 0.0);
  for (int i = 1; i <= N; ++i) v[i] = u(gen);
  return v;
}

std::vector<double> dense_solve(const GridMatrix &G, const std::vector<double> &b) {
  KovaMat *D = G.dense();
  KovaVect *x = kova_vect_create_from_zero(G.N);
  KovaVect *rhs = kova_vect_create_from_ptr(G.N, b.data() + 1);
  EXPECT_EQ(kova_mat_syslin(x, D, rhs), 0);
  std::vector<double> out(G.N + 1, 0.0);
  for (int i = 0; i < G.N; ++i) out[i + 1] = x->array[i];
  kova_mat_free(&D);
  kova_vect_free(&x);
  kova_vect_free(&rhs);
  return out;
}

double relative_residual(const GridMatrix &G, const std::vector<double> &x,
                         const std::vector<double> &b) {
  std::vector<double> Ax(G.N + 1);
  mv_product(G.N, &G.A, Ax.data(), x.data());
  double r = 0, nb = 0;
  for (int i = 1; i <= G.N; ++i) {
    r += (b[i] - Ax[i]) * (b[i] - Ax[i]);
    nb += b[i] * b[i];
  }
  return std::sqrt(r) / (nb > 0 ? std::sqrt(nb) : 1.0);
}

std::vector<double> preconditioner(const GridMatrix &G, int type) {
  std::vector<double> d(G.N + 1, 0.0);
  if (type == 1)
    Diagonal_Precond(&G.A, G.N, d.data());
  else
    ILU_Precond(&G.A, G.N, d.data());
  return d;
}

// Hessenberg work matrix of m + 1 rows of m + 1 doubles.
struct Hessenberg {
  std::vector<std::vector<double>> rows;
  std::vector<double *> ptr;
  explicit Hessenberg(int m) : rows(m + 1, std::vector<double>(m + 1, 0.0)) {
    for (auto &r : rows) ptr.push_back(r.data());
  }
};

TEST(NinePointProduct, MatchesDenseProduct) {
  for (int N : {1, 2, 9, 10, 49, 50}) {  // perfect squares and not
    const int m = static_cast<int>(std::sqrt(N));
    GridMatrix G(m, 0.7);
    // Fill every diagonal entry, also across row boundaries, so that every
    // offset of the product is exercised.
    std::mt19937 gen(N);
    std::uniform_real_distribution<double> u(-1, 1);
    G.N = N;
    for (auto &d : G.diag) d.assign(N + 1, 0.0);
    for (int k = 1; k <= 9; ++k)
      for (int i = 1; i <= N; ++i) G.diag[k][i] = u(gen);
    G.A = {G.diag[0].data(), G.diag[1].data(), G.diag[2].data(), G.diag[3].data(),
           G.diag[4].data(), G.diag[5].data(), G.diag[6].data(), G.diag[7].data(),
           G.diag[8].data(), G.diag[9].data()};
    const std::vector<double> x = random_vector(N, 3u + N);
    std::vector<double> y(N + 1, 99.0);
    mv_product(N, &G.A, y.data(), x.data());
    KovaMat *D = G.dense();
    for (int i = 1; i <= N; ++i) {
      double s = 0.0;
      for (int j = 1; j <= N; ++j) s += kova_mat_get(D, i - 1, j - 1) * x[j];
      EXPECT_NEAR(y[i], s, 1e-13) << N << " " << i;
    }
    kova_mat_free(&D);
    if (N == 1) {
      // m' = 1: the offsets -(m' - 1) and m' - 1 coincide with the diagonal.
      EXPECT_DOUBLE_EQ(y[1], (G.diag[3][1] + G.diag[5][1] + G.diag[7][1]) * x[1]);
    }
  }
}

TEST(NinePointPreconditioners, DiagonalAndIlu) {
  GridMatrix G(4, 0.5);
  G.diag[5][6] = 0.0;
  std::vector<double> d = preconditioner(G, 1);
  EXPECT_EQ(d[6], 1.0);  // zero pivot stored as 1
  EXPECT_DOUBLE_EQ(d[1], 1.0 / 20.0);

  // With only lower couplings the diagonal ILU is exact (D + L): the
  // forward sweep solves it and the backward sweep has nothing to do.
  GridMatrix T(5, 0.8);
  for (int k : {6, 7, 8, 9})
    for (double &v : T.diag[k]) v = 0.0;
  std::vector<double> p = preconditioner(T, 2);
  for (int i = 1; i <= T.N; ++i) EXPECT_DOUBLE_EQ(p[i], 1.0 / 20.0);
  const std::vector<double> b = random_vector(T.N, 11);
  std::vector<double> z(T.N + 1, 0.0);
  ASSERT_EQ(solve_ILU(T.N, p.data(), &T.A, b.data(), z.data()), 0);
  const std::vector<double> x = dense_solve(T, b);
  for (int i = 1; i <= T.N; ++i) EXPECT_NEAR(z[i], x[i], 1e-12) << i;
}

struct SolverCase {
  const char *name;
  bool use_gmres;
  int type;
};

class NinePointSolvers : public testing::TestWithParam<SolverCase> {};

int run_solver(const SolverCase &c, const GridMatrix &G, std::vector<double> &x,
               const std::vector<double> &b, const std::vector<double> &d, int max_iter, double tol,
               int restart = 20) {
  if (!c.use_gmres) return bicgstab(&G.A, x.data(), b.data(), G.N, max_iter, c.type, tol, d.data());
  Hessenberg H(restart);
  return gmres(H.ptr.data(), &G.A, x.data(), b.data(), restart, c.type, tol, G.N, max_iter,
               d.data());
}

TEST_P(NinePointSolvers, ConvergeToDenseSolution) {
  const SolverCase c = GetParam();
  for (double convection : {0.0, 1.5}) {
    GridMatrix G(14, convection);
    const std::vector<double> d = preconditioner(G, c.type);
    const std::vector<double> b = random_vector(G.N, 5);
    std::vector<double> x(G.N + 1, 0.0);
    const double tol = 1e-10;
    ASSERT_EQ(run_solver(c, G, x, b, d, 1000, tol), 0) << convection;
    EXPECT_LT(relative_residual(G, x, b), 50 * tol);
    const std::vector<double> ref = dense_solve(G, b);
    for (int i = 1; i <= G.N; ++i) EXPECT_NEAR(x[i], ref[i], 1e-9) << i;
  }
}

TEST_P(NinePointSolvers, ExactStartAndZeroRightHandSide) {
  const SolverCase c = GetParam();
  GridMatrix G(8, 1.0);
  const std::vector<double> d = preconditioner(G, c.type);
  // b = A x*: starting from x* returns at once, x unchanged.
  const std::vector<double> xs = random_vector(G.N, 9);
  std::vector<double> b(G.N + 1, 0.0);
  mv_product(G.N, &G.A, b.data(), xs.data());
  std::vector<double> x = xs;
  EXPECT_EQ(run_solver(c, G, x, b, d, 0, 1e-12), 0);
  EXPECT_EQ(x, xs);

  // b = 0: the norm of b is taken as 1, so the tolerance is absolute.
  std::vector<double> zero(G.N + 1, 0.0);
  x = zero;
  EXPECT_EQ(run_solver(c, G, x, zero, d, 10, 1e-12), 0);
  EXPECT_EQ(x, zero);
  x = xs;
  EXPECT_EQ(run_solver(c, G, x, zero, d, 500, 1e-9), 0);
  std::vector<double> Ax(G.N + 1);
  mv_product(G.N, &G.A, Ax.data(), x.data());
  double r = 0;
  for (int i = 1; i <= G.N; ++i) r += Ax[i] * Ax[i];
  EXPECT_LT(std::sqrt(r), 1e-7);
}

TEST_P(NinePointSolvers, IterationLimitIsReported) {
  const SolverCase c = GetParam();
  GridMatrix G(12, 1.0);
  const std::vector<double> d = preconditioner(G, c.type);
  const std::vector<double> b = random_vector(G.N, 21);
  std::vector<double> x(G.N + 1, 0.0);
  EXPECT_EQ(run_solver(c, G, x, b, d, 2, 1e-14), 1);
  for (int i = 1; i <= G.N; ++i) ASSERT_TRUE(std::isfinite(x[i]));
  EXPECT_LT(relative_residual(G, x, b), 1.0);
  std::vector<double> untouched(G.N + 1, 0.0);
  EXPECT_EQ(run_solver(c, G, untouched, b, d, 0, 1e-14), 1);
  EXPECT_EQ(untouched, std::vector<double>(G.N + 1, 0.0));
}

INSTANTIATE_TEST_SUITE_P(All, NinePointSolvers,
                         testing::Values(SolverCase{"BicgstabDiagonal", false, 1},
                                         SolverCase{"BicgstabIlu", false, 2},
                                         SolverCase{"GmresDiagonal", true, 1},
                                         SolverCase{"GmresIlu", true, 2}),
                         [](const testing::TestParamInfo<SolverCase> &i) { return i.param.name; });

TEST(NinePointSolvers, InvalidSizes) {
  GridMatrix G(3, 0.0);
  const std::vector<double> d = preconditioner(G, 1);
  std::vector<double> x(G.N + 1, 0.0), b(G.N + 1, 1.0);
  EXPECT_EQ(bicgstab(&G.A, x.data(), b.data(), 0, 10, 1, 1e-8, d.data()), 2);
  Hessenberg H(1);
  // A restart length of 0 would never advance: refused.
  EXPECT_EQ(gmres(H.ptr.data(), &G.A, x.data(), b.data(), 0, 1, 1e-8, G.N, 10, d.data()), 2);
}

// When the iteration limit cuts a restart cycle short, the update uses only
// the columns built in that cycle: the residual keeps decreasing.
TEST(NinePointSolvers, GmresPartialCycleUpdate) {
  GridMatrix G(12, 1.0);
  const std::vector<double> d = preconditioner(G, 1);
  const std::vector<double> b = random_vector(G.N, 33);
  std::vector<double> x7(G.N + 1, 0.0), x10(G.N + 1, 0.0);
  Hessenberg H(7);
  EXPECT_EQ(gmres(H.ptr.data(), &G.A, x7.data(), b.data(), 7, 1, 1e-15, G.N, 7, d.data()), 1);
  Hessenberg H2(7);
  EXPECT_EQ(gmres(H2.ptr.data(), &G.A, x10.data(), b.data(), 7, 1, 1e-15, G.N, 10, d.data()), 1);
  EXPECT_LT(relative_residual(G, x10, b), relative_residual(G, x7, b));
}

TEST(PlaneRotations, ZeroTheSecondComponent) {
  for (auto [dx, dy] : {std::pair{3.0, 4.0}, {4.0, -3.0}, {-1e-3, 2.0}, {5.0, 0.0}}) {
    double cs, sn, a = dx, b = dy;
    GeneratePlaneRotation(&cs, &sn, dx, dy);
    ApplyPlaneRotation(&a, &b, cs, sn);
    EXPECT_NEAR(b, 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(a), std::hypot(dx, dy), 1e-14);
    EXPECT_NEAR(cs * cs + sn * sn, 1.0, 1e-15);
  }
  double v[4] = {0, 3, 4, 0}, w[4] = {0, 1, 2, 2};
  EXPECT_DOUBLE_EQ(norm2(3, v), 5.0);
  EXPECT_DOUBLE_EQ(dot(3, v, w), 11.0);
  cp_vector(3, w, v);
  EXPECT_EQ(w[2], 4.0);
}

}  // namespace
