// Sparse-grid transforms, stencils and operators. The transforms are checked
// against a direct evaluation of the hierarchical interpolant, the stencils
// against exact differences of quadratics, and the heat step against the
// exact separable solution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/sparse_grid/sparse_grid_ops.h"

namespace {

KovaVect *zeros(const GridSparse *g) { return kova_vect_create_from_zero(g->nb_points); }

// Hat function of the one-dimensional index n at the unit coordinate x.
double hat(int n, double x) {
  const int l = log2int(n);
  const double h = std::ldexp(1.0, -(l + 1));
  return std::fmax(0.0, 1.0 - std::fabs(x - grid_sparse_unit_coordinate(n)) / h);
}

// The interpolant of the surpluses s at the unit point x, summed directly.
double interpolant(const GridSparse *g, const KovaVect *s, const std::vector<double> &x) {
  double sum = 0.0;
  for (int q = 1; q < g->nb_points; q++) {
    double phi = s->array[q];
    for (int k = 0; k < g->dim && phi != 0.0; k++) phi *= hat(grid_sparse_index(g, q, k), x[k]);
    sum += phi;
  }
  return sum;
}

std::vector<double> unit_point(const GridSparse *g, int p) {
  std::vector<double> x(g->dim);
  for (int k = 0; k < g->dim; k++) x[k] = grid_sparse_unit_coordinate(grid_sparse_index(g, p, k));
  return x;
}

struct Case {
  int d, L;
};
class Transforms : public testing::TestWithParam<Case> {};

TEST_P(Transforms, MatchTheDirectInterpolantAndRoundTrip) {
  GridSparse *g = grid_sparse_create01(GetParam().d, GetParam().L);
  ASSERT_NE(g, nullptr);
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  KovaVect *s = zeros(g);
  for (int p = 1; p < g->nb_points; p++) s->array[p] = U(gen);

  // Nodal values of the surpluses, directly and by the transform.
  KovaVect *direct = zeros(g);
  for (int p = 1; p < g->nb_points; p++) direct->array[p] = interpolant(g, s, unit_point(g, p));
  KovaVect *nodal = V_Hier_to_Nodal(s, g);
  ASSERT_NE(nodal, nullptr);
  for (int p = 0; p < g->nb_points; p++) EXPECT_NEAR(nodal->array[p], direct->array[p], 1e-13) << p;

  // Back to the surpluses, in place and one direction at a time.
  EXPECT_EQ(Nodal_to_Hier(nodal, g), 0);
  for (int p = 0; p < g->nb_points; p++) EXPECT_NEAR(nodal->array[p], s->array[p], 1e-13) << p;
  KovaVect *tmp = zeros(g), *back = kova_vect_copy(direct);
  for (int k = 0; k < g->dim; k++) {
    EXPECT_EQ(Nodal_to_Hier_in_dir(k, back, tmp, g), 0);
    std::swap(back, tmp);
  }
  for (int p = 0; p < g->nb_points; p++) EXPECT_NEAR(back->array[p], s->array[p], 1e-13) << p;

  // Round trip of arbitrary values.
  KovaVect *v = zeros(g);
  for (int p = 1; p < g->nb_points; p++) v->array[p] = U(gen);
  KovaVect *w = kova_vect_copy(v);
  EXPECT_EQ(Nodal_to_Hier(w, g), 0);
  EXPECT_EQ(Hier_to_Nodal(w, g), 0);
  for (int p = 0; p < g->nb_points; p++) EXPECT_NEAR(w->array[p], v->array[p], 1e-13);

  for (KovaVect **x : {&s, &direct, &nodal, &tmp, &back, &v, &w}) kova_vect_free(x);
  GridSparse_free(&g);
}

INSTANTIATE_TEST_SUITE_P(Grids, Transforms,
                         testing::Values(Case{1, 1}, Case{1, 6}, Case{2, 5}, Case{3, 4},
                                         Case{4, 3}));

// A function linear on each half and zero at both ends of a 1-D grid is the
// root hat: its only surplus is the root's.
TEST(Transforms, HalfLinearFunctionHasOnlyTheRootSurplus) {
  GridSparse *g = grid_sparse_create01(1, 6);
  KovaVect *v = zeros(g);
  for (int p = 1; p < g->nb_points; p++) {
    const double x = GridSparse_real_value_at_points(g, 0, p);
    v->array[p] = x <= 0.5 ? 3.7 * 2 * x : 3.7 * 2 * (1 - x);
  }
  EXPECT_EQ(Nodal_to_Hier(v, g), 0);
  EXPECT_DOUBLE_EQ(v->array[1], 3.7);
  for (int p = 2; p < g->nb_points; p++) EXPECT_NEAR(v->array[p], 0.0, 1e-15) << p;
  kova_vect_free(&v);
  GridSparse_free(&g);
}

TEST(Transforms, EntryZeroPassesThroughAndBadArgumentsAreReported) {
  GridSparse *g = grid_sparse_create01(2, 3);
  KovaVect *v = zeros(g), *w = zeros(g);
  v->array[0] = 5.0;  // not the boundary value: the transforms still use 0
  v->array[1] = 1.0;
  EXPECT_EQ(Hier_to_Nodal(v, g), 0);
  EXPECT_EQ(v->array[0], 5.0);
  EXPECT_EQ(v->array[2], 0.5);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Nodal_to_Hier_in_dir(2, v, w, g), COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in dimension");
  KovaVect *short_v = kova_vect_create_from_zero(3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Hier_to_Nodal(short_v, g), COMPUTATION_FAILED);
  EXPECT_EQ(V_Hier_to_Nodal(short_v, g), nullptr);
  testing::internal::GetCapturedStdout();
  for (KovaVect **x : {&v, &w, &short_v}) kova_vect_free(x);
  GridSparse_free(&g);
}

// ---- stencils

TEST(Stencils, RootOfALevelOneGrid) {
  const double lo = 1.0, hi = 3.0;  // w = 1/2
  KovaVect *lower = kova_vect_create_from_scalar(1, lo),
           *upper = kova_vect_create_from_scalar(1, hi);
  GridSparse *g = grid_sparse_create(lower, upper, 1);
  KovaVect *u = zeros(g);
  u->array[1] = 1.3;
  EXPECT_DOUBLE_EQ(FD_Lap_Stencil_Center(1, 0, u, g, 0, 0), -2 * 1.3 * 4 * 0.25);
  EXPECT_DOUBLE_EQ(FD_Lap_Center(1, 0, u, g), -2 * 1.3 * 4 * 0.25);
  EXPECT_DOUBLE_EQ(FD_Conv_Center(1, 0, u, g), 0.0);
  // Velocity 0 takes the left neighbour with the factor -1.
  EXPECT_DOUBLE_EQ(FD_Conv_DeCenter(1, 0, u, g, 0.0), -(1.3 * 2 * 0.5));
  EXPECT_DOUBLE_EQ(FD_Conv_DeCenter(1, 0, u, g, 1.0), 1.3 * 2 * 0.5);
  kova_vect_free(&u);
  kova_vect_free(&lower);
  kova_vect_free(&upper);
  GridSparse_free(&g);
}

// On nodal samples of q(x) q(y) with q(t) = (t - a)(b - t), the centred
// differences along x are exact at every point: second difference
// -2 q(y), first difference q'(x) q(y); the one-sided ones differ from
// q'(x) q(y) by -/+ h q(y) with h the distance to the neighbour.
TEST(Stencils, ExactOnQuadraticsAtEveryPoint) {
  const double a0 = -2.0, b0 = 2.0, a1 = 0.0, b1 = 0.5;
  KovaVect *lower = kova_vect_create(2), *upper = kova_vect_create(2);
  lower->array[0] = a0, lower->array[1] = a1, upper->array[0] = b0, upper->array[1] = b1;
  GridSparse *g = grid_sparse_create(lower, upper, 6);
  KovaVect *u = zeros(g);
  auto q0 = [&](double t) { return (t - a0) * (b0 - t); };
  auto q1 = [&](double t) { return (t - a1) * (b1 - t); };
  for (int p = 1; p < g->nb_points; p++)
    u->array[p] =
        q0(GridSparse_real_value_at_points(g, 0, p)) * q1(GridSparse_real_value_at_points(g, 1, p));
  for (int p = 1; p < g->nb_points; p++) {
    const double x = GridSparse_real_value_at_points(g, 0, p),
                 y = GridSparse_real_value_at_points(g, 1, p);
    const double qy = q1(y), dq = (a0 + b0 - 2 * x) * qy;
    EXPECT_NEAR(FD_Lap_Center(p, 0, u, g), -2.0 * qy, 1e-9) << p;
    EXPECT_NEAR(FD_Conv_Center(p, 0, u, g), dq, 1e-11) << p;
    const int l = grid_sparse_neighbour(g, 0, p, 0), r = grid_sparse_neighbour(g, 0, p, 1);
    const double xl = l ? GridSparse_real_value_at_points(g, 0, l) : a0;
    const double xr = r ? GridSparse_real_value_at_points(g, 0, r) : b0;
    EXPECT_NEAR(x - xl, xr - x, 1e-14);  // symmetric neighbours
    EXPECT_NEAR(-FD_Conv_DeCenter(p, 0, u, g, -1.0), dq + (x - xl) * qy, 1e-11) << p;
    EXPECT_NEAR(FD_Conv_DeCenter(p, 0, u, g, 1.0), -(dq - (xr - x) * qy), 1e-11) << p;
    // Along y: the same with the roles swapped.
    EXPECT_NEAR(FD_Lap_Center(p, 1, u, g), -2.0 * q0(x), 1e-9) << p;
  }
  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isnan(FD_Lap_Center(1, 2, u, g)));
  EXPECT_TRUE(std::isnan(FD_Conv_Center(0, 0, u, g)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error in dimensionerror in log2int ");
  kova_vect_free(&u);
  kova_vect_free(&lower);
  kova_vect_free(&upper);
  GridSparse_free(&g);
}

// ---- sampling and printing

TEST(Sampling, ApplyFunctionAndPrint) {
  KovaVect *lower = kova_vect_create_from_scalar(2, -1.0),
           *upper = kova_vect_create_from_scalar(2, 1.0);
  GridSparse *g = grid_sparse_create(lower, upper, 2);
  KovaVect *v = zeros(g);
  EXPECT_EQ(GridSparse_apply_function(
                g, v, [](const KovaVect *x) { return x->array[0] + 10 * x->array[1]; }),
            0);
  for (int p = 1; p < g->nb_points; p++)
    EXPECT_DOUBLE_EQ(v->array[p], GridSparse_real_value_at_points(g, 0, p) +
                                      10 * GridSparse_real_value_at_points(g, 1, p));
  char buf[512] = {};
  FILE *f = fmemopen(buf, sizeof buf, "w");
  EXPECT_EQ(GridSparse_fprint(f, g, v), 0);
  std::fclose(f);
  EXPECT_EQ(std::string(buf),
            " 0.0000  0.0000  0.0000\n"
            "-0.5000  0.0000 -0.5000\n"
            " 0.5000  0.0000  0.5000\n"
            " 0.0000 -0.5000 -5.0000\n"
            " 0.0000  0.5000  5.0000\n");
  kova_vect_free(&v);
  kova_vect_free(&lower);
  kova_vect_free(&upper);
  GridSparse_free(&g);
}

// ---- operators

double sin_product(const KovaVect *x) {
  double v = 1.0;
  for (int k = 0; k < x->size; k++) v *= std::sin(M_PI * x->array[k]);
  return v;
}

HeatSparseOperator *heat_operator(int d, int L, int steps, double sigma, double T) {
  HeatSparseOperator *op = create_heat_sparse_operator(sigma);
  op->grid = grid_sparse_create01(d, L);
  op->time_grid = quorvel_pde_time_homogen_grid(steps, T);
  EXPECT_EQ(initialise_heat_sparse_operator(op), 0);
  return op;
}

TEST(HeatOperator, ThetaZeroIsTheIdentityPart) {
  HeatSparseOperator *op = heat_operator(2, 4, 10, 0.3, 1.0);
  EXPECT_EQ(op->theta, 1.0);
  op->theta = 0.0;
  const GridSparse *g = op->grid;
  KovaVect *x = zeros(g), *y = zeros(g);
  for (int p = 1; p < g->nb_points; p++) x->array[p] = std::sin(p), y->array[p] = std::cos(p);
  EXPECT_EQ(GridSparse_apply_heat(op, x, y, 2.0, -0.5), 0);
  for (int p = 1; p < g->nb_points; p++)
    EXPECT_DOUBLE_EQ(y->array[p], 2.0 * std::sin(p) - 0.5 * std::cos(p));
  kova_vect_free(&x);
  kova_vect_free(&y);
  heat_sparse_operator_free(&op);
  EXPECT_EQ(op, nullptr);
}

// The Laplacian applied to the surpluses of sin(pi x) sin(pi y), back in
// nodal values, approaches -2 pi^2 sin sin at second order.
TEST(LaplacienOperator, ConvergesOnASmoothFunction) {
  double prev = 0.0;
  for (int L = 4; L <= 8; L++) {
    LaplacienSparseOperator *op = create_laplacien_sparse_operator();
    op->grid = grid_sparse_create01(2, L);
    ASSERT_EQ(initialise_laplacien_sparse_operator(op), 0);
    const GridSparse *g = op->grid;
    KovaVect *u = zeros(g), *y = zeros(g), *f = zeros(g);
    GridSparse_apply_function(g, u, sin_product);
    GridSparse_apply_function(g, f, sin_product);
    Nodal_to_Hier(u, g);
    EXPECT_EQ(GridSparse_apply_Laplacien(op, u, y, 1.0, 0.0), 0);
    Hier_to_Nodal(y, g);
    double err = 0.0;
    for (int p = 1; p < g->nb_points; p++)
      err = std::fmax(err, std::fabs(y->array[p] + 2 * M_PI * M_PI * f->array[p]));
    // Second order up to the sparse grid's logarithmic factor.
    if (L > 4) {
      EXPECT_GT(std::log2(prev / err), 1.6) << L;
    }
    prev = err;

    // Solving back: Laplacian(x) = y recovers the surpluses of u.
    KovaVect *rhs = kova_vect_copy(y), *x = zeros(g);
    Nodal_to_Hier(rhs, g);
    if (L <= 6) {
      EXPECT_EQ(GridSparse_Solve_Laplacien(op, rhs, x), 0);
      for (int p = 1; p < g->nb_points; p++) EXPECT_NEAR(x->array[p], u->array[p], 1e-5);
    }
    for (KovaVect **v : {&u, &y, &f, &rhs, &x}) kova_vect_free(v);
    laplacien_sparse_operator_free(&op);
  }
}

// Maximum nodal error of the heat step started from sin(pi x) sin(pi y)
// against a reference factor: u(T) = factor * sin sin.
double heat_error(int L, int steps, double sigma, double T, double factor) {
  HeatSparseOperator *op = heat_operator(2, L, steps, sigma, T);
  const GridSparse *g = op->grid;
  KovaVect *u0 = zeros(g), *u = zeros(g), *f = zeros(g);
  GridSparse_apply_function(g, u0, sin_product);
  GridSparse_apply_function(g, f, sin_product);
  Nodal_to_Hier(u0, g);
  EXPECT_EQ(GridSparse_Solve_heat(op, u0, u), 0);
  Hier_to_Nodal(u, g);
  double err = 0.0;
  for (int p = 1; p < g->nb_points; p++)
    err = std::fmax(err, std::fabs(u->array[p] - factor * f->array[p]));
  for (KovaVect **v : {&u0, &u, &f}) kova_vect_free(v);
  heat_sparse_operator_free(&op);
  return err;
}

// Against the implicit Euler solution of the exact equation, (1 + lambda
// dt)^-N sin sin, the error is the space error alone: second order in the
// finest mesh width up to the sparse grid's logarithmic factor (observed
// orders 1.58, 1.66, 1.72, 1.76 from level 3 to 7).
TEST(HeatOperator, SpaceErrorConvergesAtSecondOrder) {
  const double sigma = 0.4, T = 0.5;
  const int N = 8;
  const double lambda = 0.5 * sigma * sigma * 2 * M_PI * M_PI, dt = T / N;
  const double factor = std::pow(1 + lambda * dt, -N);
  std::vector<double> err;
  for (int L = 3; L <= 7; L++) err.push_back(heat_error(L, N, sigma, T, factor));
  for (std::size_t i = 1; i < err.size(); i++) {
    const double order = std::log2(err[i - 1] / err[i]);
    EXPECT_GT(order, 1.5) << "level " << i + 3 << " errors " << err[i - 1] << " " << err[i];
  }
  EXPECT_LT(err.back(), 2e-3);
}

// Against the exact heat solution exp(-lambda T) sin sin, with the time step
// shrinking with the mesh width squared: the error falls with the level.
TEST(HeatOperator, ConvergesToTheExactSolution) {
  const double sigma = 0.4, T = 0.5;
  const double exact = std::exp(-0.5 * sigma * sigma * 2 * M_PI * M_PI * T);
  std::vector<double> err;
  for (int L = 3; L <= 6; L++) err.push_back(heat_error(L, 1 << (2 * (L - 2)), sigma, T, exact));
  for (std::size_t i = 1; i < err.size(); i++) EXPECT_LT(err[i], err[i - 1] / 3.0) << i;
  EXPECT_LT(err.back(), 2e-3);
}

// A solve that cannot converge is reported, and the process goes on.
TEST(Operators, NonConvergenceIsAnError) {
  GridSparse *g = grid_sparse_create01(2, 3);
  KovaVect *rhs = zeros(g), *x = zeros(g);
  rhs->array[1] = 1.0;
  auto zero_op = [](void *, const KovaVect *, KovaVect *y, double, double b) {
    for (int i = 0; i < y->size; i++) y->array[i] *= b;
    return 0;
  };
  auto identity_pc = [](void *, const KovaVect *in, KovaVect *out) {
    for (int i = 0; i < in->size; i++) out->array[i] = in->array[i];
    return 0;
  };
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(GridSparse_Solve_Operator(nullptr, rhs, x, zero_op, identity_pc), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bicg breakdown"), std::string::npos);
  // The identity solves at once.
  auto identity_op = [](void *, const KovaVect *in, KovaVect *y, double a, double b) {
    for (int i = 0; i < y->size; i++) y->array[i] = a * in->array[i] + b * y->array[i];
    return 0;
  };
  EXPECT_EQ(GridSparse_Solve_Operator(nullptr, rhs, x, identity_op, identity_pc), 0);
  EXPECT_NEAR(x->array[1], 1.0, 1e-12);

  // A heat operator whose vectors do not match its grid refuses to solve.
  HeatSparseOperator *op = heat_operator(2, 3, 4, 0.2, 1.0);
  KovaVect *wrong = kova_vect_create_from_zero(4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(GridSparse_Solve_heat(op, wrong, wrong), COMPUTATION_FAILED);
  HeatSparseOperator *bare = create_heat_sparse_operator(0.2);
  EXPECT_EQ(GridSparse_Solve_heat(bare, rhs, x), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  heat_sparse_operator_free(&bare);
  heat_sparse_operator_free(&op);
  for (KovaVect **v : {&rhs, &x, &wrong}) kova_vect_free(v);
  GridSparse_free(&g);
}

}  // namespace
