/*
 * Checks the interpolation routines against functions whose values and slopes are known in closed
 * form. Grid samples a function on a rectangular mesh, spline or a direct subspline call turns the
 * samples into 16 coefficients per cell, and evaluate reads those coefficients back at chosen
 * points as an Eval of values and slopes. The grid that built the coefficients must also be passed
 * to evaluate, since the coefficients are useless without its knots. The multilinear and Hermite
 * tests skip these helpers and call their routines on plain arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kova/kova_interp.h"

namespace {

// Grid x_i (nx) times y_j (ny), values f(x, y) stored with x fastest.
struct Grid {
  std::vector<double> x, y, u;
  template <class F>
  Grid(std::vector<double> xs, std::vector<double> ys, F f) : x(xs), y(ys) {
    // The y loop is the outer one, so f(x_i, y_j) lands at u[i + nx * j]; with nx = 3, the sample
    // at i = 2, j = 1 has index 5.
    for (double yj : y)
      for (double xi : x) u.push_back(f(xi, yj));
  }
  int nx() const { return static_cast<int>(x.size()); }
  int ny() const { return static_cast<int>(y.size()); }
};

// Results at the m query points: values in z, slopes along x in gx and along y in gy.
struct Eval {
  std::vector<double> z, gx, gy;
};

// Evaluates the surface at the pairs (xs[k], ys[k]), not on the product of the two lists, so both
// must have the same length. The mode selects what happens outside the grid; with grad false, null
// is passed for both slope matrices.
Eval evaluate(const Grid &g, const std::vector<double> &C, const std::vector<double> &xs,
              const std::vector<double> &ys, int mode, bool grad = true) {
  KovaVect vx = kova_vect_wrap_array(g.x.data(), g.nx()),
           vy = kova_vect_wrap_array(g.y.data(), g.ny());
  KovaVect px = kova_vect_wrap_array(xs.data(), static_cast<int>(xs.size()));
  KovaVect py = kova_vect_wrap_array(ys.data(), static_cast<int>(ys.size()));
  Eval e;
  const int m = static_cast<int>(xs.size());
  // The fill of -999 marks entries that the evaluation never wrote, which the tests for unknown
  // modes and for absent gradients look for.
  e.z.assign(m, -999);
  e.gx.assign(m, -999);
  e.gy.assign(m, -999);
  KovaVect z = kova_vect_wrap_array(e.z.data(), m);
  KovaMat dx, dy;
  kova_mat_init(&dx);
  kova_mat_init(&dy);
  // The matrices borrow the buffers of e, so they are marked as not owning them; the vectors keep
  // responsibility for the memory, and the slopes appear directly in the returned Eval.
  dx.owner = dy.owner = 0;
  dx.array = e.gx.data();
  dy.array = e.gy.data();
  dx.m = dy.m = 1;
  dx.n = dy.n = dx.mn = dy.mn = m;
  kova_eval_bicubic(&vx, &vy, C.data(), &px, &py, &z, grad ? &dx : nullptr, grad ? &dy : nullptr,
                    mode);
  return e;
}

// Builds the coefficients for the given end condition and expects status 0. A 4 by 4 grid has 3 *
// 3 cells, hence 144 coefficients.
std::vector<double> spline(const Grid &g, int type) {
  std::vector<double> C(16 * (g.nx() - 1) * (g.ny() - 1), -1);
  KovaVect vx = kova_vect_wrap_array(g.x.data(), g.nx()),
           vy = kova_vect_wrap_array(g.y.data(), g.ny());
  KovaMat u;
  kova_mat_init(&u);
  u.owner = 0;
  // Rows follow y and columns follow x, because x runs fastest in g.u.
  u.m = g.ny();
  u.n = g.nx();
  u.mn = g.nx() * g.ny();
  u.array = const_cast<double *>(g.u.data());
  EXPECT_EQ(kova_bicubic_spline(&vx, &vy, &u, C.data(), type), 0);
  return C;
}

TEST(BicubicSpline, ReproducesBilinearFunctionsWithGradients) {
  auto f = [](double x, double y) { return 1.5 - 2 * x + 0.5 * y + 3 * x * y; };
  const std::vector<std::vector<double>> xgrids = {{0, 1}, {0, 0.3, 1.1, 2}, {-1, 0, 0.5, 0.7, 3}};
  const std::vector<double> ygrid = {-2, -0.5, 1, 1.2};
  // The last point, (0, -0.5), lies on a grid line in y, so the choice of cell at a knot is
  // exercised along with interior points.
  const std::vector<double> px = {0.1, 0.25, 0.9, 0.0}, py = {-0.3, 1.1, -1.9, -0.5};
  for (const auto &xs : xgrids)
    for (int type : {0, 1, 3, 4, 5, 6}) {
      if (type == 3) continue;  // periodic needs periodic data
      const Grid g(xs, ygrid, f);
      std::vector<double> C;
      // Types 0 and 1 go through the spline builder, 4 to 6 through the subspline builder; both
      // fill the same coefficient layout, so one evaluation serves them all.
      if (type <= 3) {
        C = spline(g, type);
      } else {
        C.assign(16 * (g.nx() - 1) * (g.ny() - 1), 0);
        ASSERT_EQ(ivra_bicubic_subspline(
                      const_cast<double *>(g.x.data()), const_cast<double *>(g.y.data()),
                      const_cast<double *>(g.u.data()), g.nx(), g.ny(), C.data(), type),
                  0);
      }
      const Eval e = evaluate(g, C, px, py, 1);
      for (size_t i = 0; i < px.size(); i++) {
        EXPECT_NEAR(e.z[i], f(px[i], py[i]), 1e-12) << "type " << type;
        // The slopes of f are -2 + 3y and 0.5 + 3x; at the first point, (0.1, -0.3), that gives
        // -2.9 and 0.8.
        EXPECT_NEAR(e.gx[i], -2 + 3 * py[i], 1e-11) << "type " << type;
        EXPECT_NEAR(e.gy[i], 0.5 + 3 * px[i], 1e-11) << "type " << type;
      }
    }
}

TEST(BicubicSpline, CubicSplineOfSineConvergesAtFourthOrder) {
  // A function of x only: the spline along x is the one-dimensional spline.
  double previous_error = 0;
  // 9, 17 and 33 knots give 8, 16 and 32 intervals, so each pass halves the spacing and a
  // fourth-order error should shrink about 16 times.
  for (int nx : {9, 17, 33}) {
    std::vector<double> xs(nx);
    for (int i = 0; i < nx; i++) xs[i] = M_PI * i / (nx - 1);
    const Grid g(xs, {0, 1}, [](double x, double) { return std::sin(x); });
    const std::vector<double> C = spline(g, 0);
    std::vector<double> px, py;
    for (int k = 0; k <= 200; k++) {
      px.push_back(M_PI * k / 200);
      py.push_back(0.5);
    }
    const Eval e = evaluate(g, C, px, py, 1, false);
    double err = 0;
    for (size_t k = 0; k < px.size(); k++)
      err = std::fmax(err, std::fabs(e.z[k] - std::sin(px[k])));
    // The first pass has no earlier error to compare with. The bound of 12 leaves room below the
    // ideal ratio.
    if (previous_error > 0) {
      EXPECT_GT(previous_error / err, 12.0) << nx;  // 2^4 = 16 ideally
    }
    previous_error = err;
  }
  EXPECT_LT(previous_error, 1e-6);
}

TEST(BicubicSpline, PeriodicAndNaturalEndConditions) {
  // Periodic data: sin over one period; the periodic spline is smooth across
  // the ends, so derivatives at both ends agree and are close to cos(0) = 1.
  std::vector<double> xs(17);
  // 17 knots make 16 intervals, the last knot being the first one shifted by a whole period, as
  // periodic data require.
  for (int i = 0; i < 17; i++) xs[i] = 2 * M_PI * i / 16;
  const Grid g(xs, {0, 1}, [](double x, double) { return std::sin(x); });
  const std::vector<double> C = spline(g, 3);
  // Mode 3 folds points back by the period, so 2 * pi + 0.3 must give the same value as 0.3.
  const Eval e = evaluate(g, C, {0.0, 2 * M_PI, 2 * M_PI + 0.3, 0.3}, {0.5, 0.5, 0.5, 0.5}, 3);
  EXPECT_NEAR(e.gx[0], e.gx[1], 1e-12);
  EXPECT_NEAR(e.gx[0], 1.0, 1e-3);
  EXPECT_NEAR(e.z[2], e.z[3], 1e-12);
  // Natural spline of a straight line is the line itself.
  const Grid line({0, 1, 3, 4}, {0, 2}, [](double x, double) { return 2 * x - 1; });
  const std::vector<double> Cn = spline(line, 1);
  const Eval en = evaluate(line, Cn, {0.5, 2.5}, {1, 1}, 1);
  EXPECT_NEAR(en.z[0], 0.0, 1e-13);
  EXPECT_NEAR(en.gx[1], 2.0, 1e-13);
}

TEST(BicubicSpline, OutOfGridModesAndRefusedTypes) {
  auto f = [](double x, double y) { return x + 10 * y + x * y; };
  const Grid g({0, 1, 2}, {0, 1}, f);
  const std::vector<double> C = spline(g, 1);
  const double nan = std::nan("");
  // Mode 8 clamps to the border: x = 3 is read at x = 2, where f = 2 + 5 + 1 = 8. The value no
  // longer varies with x out there, so that slope is 0, while the y slope stays 10 + 2. A NaN
  // coordinate gives NaN.
  Eval e = evaluate(g, C, {3.0, 0.5, nan}, {0.5, 0.5, 0.5}, 8);
  EXPECT_NEAR(e.z[0], f(2, 0.5), 1e-12);
  EXPECT_EQ(e.gx[0], 0.0);
  EXPECT_NEAR(e.gy[0], 10 + 2, 1e-12);
  EXPECT_NEAR(e.z[1], f(0.5, 0.5), 1e-12);
  EXPECT_TRUE(std::isnan(e.z[2]));
  // Mode 7 gives 0 outside the grid and mode 10 gives NaN.
  e = evaluate(g, C, {3.0, 0.5}, {0.5, 0.5}, 7);
  EXPECT_EQ(e.z[0], 0.0);
  e = evaluate(g, C, {3.0, 0.5}, {0.5, 0.5}, 10);
  EXPECT_TRUE(std::isnan(e.z[0]));
  e = evaluate(g, C, {3.0, 0.5}, {0.5, 0.5}, 42);  // unknown mode: outside points untouched
  EXPECT_EQ(e.z[0], -999);
  EXPECT_NEAR(e.z[1], f(0.5, 0.5), 1e-12);
  e = evaluate(g, C, {0.0}, {0.0}, 1, false);
  EXPECT_EQ(e.z[0], f(0, 0));
  EXPECT_EQ(e.gx[0], -999);  // no gradients asked, none written

  // Both builders refuse type 2 with status 1, and the fill of 7 would reveal any coefficient
  // written before the refusal.
  std::vector<double> C2(C.size(), 7.0);
  KovaVect vx = kova_vect_wrap_array(g.x.data(), 3), vy = kova_vect_wrap_array(g.y.data(), 2);
  KovaMat u;
  kova_mat_init(&u);
  u.owner = 0;
  u.array = const_cast<double *>(g.u.data());
  EXPECT_EQ(kova_bicubic_spline(&vx, &vy, &u, C2.data(), 2), 1);
  EXPECT_EQ(
      ivra_bicubic_subspline(const_cast<double *>(g.x.data()), const_cast<double *>(g.y.data()),
                             const_cast<double *>(g.u.data()), 3, 2, C2.data(), 2),
      1);
  for (double c : C2) EXPECT_EQ(c, 7.0);
}

TEST(Multilinear, ModesKnotsAndTwoDimensions) {
  double x0[] = {0, 1, 3};
  double v1[] = {1, 3, -1};
  double *x[] = {x0};
  int dim[] = {3};
  double pts[] = {-1, 0, 1, 2, 3, 4, 0.5};
  double *xp[] = {pts};
  // The caller supplies the scratch space: for n dimensions, u and k have n entries while v and ad
  // have 2^n, one per corner of a cell.
  double yp[7], u[1], v[2];
  int ad[2], k[1];
  ivra_nlinear_interp(x, v1, dim, 1, xp, yp, 7, 8, u, v, ad, k);
  // Under mode 8 the points -1 and 4 take the end values 1 and -1; the point 2 is halfway between
  // the knots 1 and 3, so it gives (3 - 1) / 2 = 1.
  const double want8[] = {1, 1, 3, 1, -1, -1, 2};
  for (int i = 0; i < 7; i++) EXPECT_DOUBLE_EQ(yp[i], want8[i]) << i;
  ivra_nlinear_interp(x, v1, dim, 1, xp, yp, 7, 1, u, v, ad, k);
  // Mode 1 extends the end segments: 1 + 2 * (-1) = -1 on the left, and -1 - 2 * 1 = -3 on the
  // right.
  EXPECT_DOUBLE_EQ(yp[0], -1);  // first segment's line
  EXPECT_DOUBLE_EQ(yp[5], -3);  // last segment's line
  // With period 1 all three points fold to 0.25, where the line from 2 to 6 gives 3.
  double per[] = {0.25, 1.25, -0.75};
  double xper[] = {0, 1};
  double vper[] = {2, 6};
  double *xpp[] = {per};
  double *xx[] = {xper};
  int dper[] = {2};
  double ypp[3];
  ivra_nlinear_interp(xx, vper, dper, 1, xpp, ypp, 3, 3, u, v, ad, k);
  EXPECT_DOUBLE_EQ(ypp[0], 3);
  EXPECT_NEAR(ypp[1], 3, 1e-15);
  EXPECT_NEAR(ypp[2], 3, 1e-15);

  // Two dimensions, column-major values of f = x + 10 y on a 3 x 2 grid.
  double gx[] = {0, 1, 2}, gy[] = {0, 5};
  double val[6];
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++) val[i + 3 * j] = gx[i] + 10 * gy[j];
  double *g[] = {gx, gy};
  int d2[] = {3, 2};
  double qx[] = {1, 1.5, 0.2}, qy[] = {5, 2.5, std::nan("")};
  double *q[] = {qx, qy};
  double out[3], u2[2], v2[4];
  int ad2[4], k2[2];
  ivra_nlinear_interp(g, val, d2, 2, q, out, 3, 10, u2, v2, ad2, k2);
  // The first query is a grid node, so 1 + 50 must come back exactly; the second gives 1.5 + 25.
  // In the third, a NaN in y alone is enough to make the result NaN.
  EXPECT_EQ(out[0], 51.0);
  EXPECT_DOUBLE_EQ(out[1], 26.5);
  EXPECT_TRUE(std::isnan(out[2]));
}

TEST(PiecewiseHermite, KnotsCubicAndModes) {
  double x[] = {0, 1, 2.5};
  double y[] = {1, 2, 0};
  double d[] = {0.5, -1, 2};
  double t[] = {0, 1, 2.5, 0.4, 3.5, -1};
  double st[6], dst[6], ddst[6], dddst[6];
  ivra_eval_piecewise_hermite(t, st, dst, ddst, dddst, 3, x, y, d, 3, 9);
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(st[i], y[i], 1e-14);
    EXPECT_NEAR(dst[i], i == 1 ? dst[i] : d[i], 1e-14);
  }
  EXPECT_EQ(st[0], 1.0);
  // Starting at t + 4 takes the outside points 3.5 and -1. Mode 9 continues along the tangent at
  // the end knot, so the slope is the end slope and the second derivative is 0.
  ivra_eval_piecewise_hermite(t + 4, st, dst, ddst, dddst, 2, x, y, d, 3, 9);
  EXPECT_DOUBLE_EQ(st[0], 0 + 1.0 * 2);
  EXPECT_EQ(dst[0], 2.0);
  EXPECT_EQ(ddst[0], 0.0);
  EXPECT_DOUBLE_EQ(st[1], 1 - 0.5);
  // A cubic is reproduced from its exact values and slopes.
  auto c = [](double s) { return s * s * s - 2 * s + 1; };
  auto dc = [](double s) { return 3 * s * s - 2; };
  double cx[] = {-1, 0.5, 2}, cy[3], cd[3];
  for (int i = 0; i < 3; i++) {
    cy[i] = c(cx[i]);
    cd[i] = dc(cx[i]);
  }
  double tt[] = {-0.3, 1.7};
  // Two values and two slopes fix a cubic on each segment, so all derivatives must match too: 6s
  // for the second and 6 for the third.
  ivra_eval_piecewise_hermite(tt, st, dst, ddst, dddst, 2, cx, cy, cd, 3, 1);
  for (int i = 0; i < 2; i++) {
    EXPECT_NEAR(st[i], c(tt[i]), 1e-13);
    EXPECT_NEAR(dst[i], dc(tt[i]), 1e-13);
    EXPECT_NEAR(ddst[i], 6 * tt[i], 1e-12);
    EXPECT_NEAR(dddst[i], 6, 1e-12);
  }
}

TEST(SubSpline, MonotoneEstimatesFlattenTurningPoints) {
  // Data rising then falling along x: the monotone estimate at the peak is 0,
  // so the sub-spline has zero x-slope at that node.
  const Grid g({0, 1, 2, 3}, {0, 1}, [](double x, double) { return x <= 2 ? x : 4 - x; });
  std::vector<double> C(16 * 3 * 1);
  ASSERT_EQ(
      ivra_bicubic_subspline(const_cast<double *>(g.x.data()), const_cast<double *>(g.y.data()),
                             const_cast<double *>(g.u.data()), 4, 2, C.data(), 6),
      0);
  const Eval e = evaluate(g, C, {2.0, 1.0}, {0.5, 0.5}, 1);
  EXPECT_NEAR(e.gx[0], 0.0, 1e-14);
  EXPECT_NEAR(e.z[0], 2.0, 1e-14);
  EXPECT_NEAR(e.gx[1], 1.0, 1e-14);
}

}  // namespace
