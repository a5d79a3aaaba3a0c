// Basis evaluation, derivatives, reduction, extra functions, least-squares
// fit and printing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_matrix_ops.h"

namespace {

// The returned KovaVect is a view of the vector's own storage, not a copy, so v has to outlive it
// and must not be resized while it is in use. Results written through the view land in v, which
// the fit tests below rely on.
KovaVect vec(std::vector<double> &v) {
  return kova_vect_wrap_array(v.data(), static_cast<int>(v.size()));
}

}  // namespace

// Takes 1 + 2x + 3x^2 through the plain basis, then through a domain, then through a directly
// given centre and width. The numbers are exact in binary, so the comparisons use EXPECT_EQ.
TEST(BasisEval, CanonicalQuadraticPlainAndReduced) {
  KovaBasis *B = kova_basis_create(0, 3, 1);  // 1, x, x^2
  std::vector<double> c = {1, 2, 3};
  KovaVect coef = vec(c);
  double x = 2.0;
  // At x = 2 the sum is 1 + 2*2 + 3*4 = 17, the slope is 2 + 6*2 = 14 and the second derivative is
  // 6.
  EXPECT_EQ(kova_basis_eval(B, &coef, &x), 17.0);
  EXPECT_EQ(kova_basis_eval_D(B, &coef, &x, 0), 14.0);
  EXPECT_EQ(kova_basis_eval_D2(B, &coef, &x, 0, 0), 6.0);
  // Centre 2, scale 0.5: the argument 4 becomes 1, derivatives carry 0.5 per order.
  std::vector<double> lo = {0}, hi = {4};
  KovaVect vlo = vec(lo), vhi = vec(hi);
  kova_basis_set_domain(B, &vlo, &vhi);
  // For the domain [0, 4] the centre is the midpoint, 2, and the scale is 2 / (4 - 0) = 0.5, which
  // maps the domain onto [-1, 1].
  EXPECT_EQ(B->center[0], 2.0);
  EXPECT_EQ(B->scale[0], 0.5);
  x = 4.0;
  // With the reduced argument u = 0.5 * (4 - 2) = 1 the value is 1 + 2 + 3 = 6. The chain rule
  // gives (2 + 6) * 0.5 = 4 for the slope and 6 * 0.25 = 1.5 for the second derivative.
  EXPECT_EQ(kova_basis_eval(B, &coef, &x), 6.0);
  EXPECT_EQ(kova_basis_eval_D(B, &coef, &x, 0), 4.0);
  EXPECT_EQ(kova_basis_eval_D2(B, &coef, &x, 0, 0), 1.5);
  // set_reduced: centre 2, width 2 gives scale 0.5 as well; set again replaces it.
  std::vector<double> ce = {2}, wi = {2};
  KovaVect vce = vec(ce), vwi = vec(wi);
  kova_basis_set_reduced(B, &vce, &vwi);
  // If the second reduction were applied on top of the first, u = 1 would be mapped again to -0.5
  // and the value would be 1 - 1 + 0.75 = 0.75, not 6.
  EXPECT_EQ(kova_basis_eval(B, &coef, &x), 6.0);
  std::vector<double> xv = {4.0};
  KovaVect vx = vec(xv);
  EXPECT_EQ(kova_basis_eval_vect(B, &coef, &vx), 6.0);
  EXPECT_EQ(kova_basis_eval_D_vect(B, &coef, &vx, 0), 4.0);
  EXPECT_EQ(kova_basis_eval_D2_vect(B, &coef, &vx, 0, 0), 1.5);
  // A shorter coefficient vector leaves the last functions out; an empty one gives 0.
  KovaVect two = kova_vect_wrap_array(c.data(), 2);
  // x is still 4 and the reduction still applies, so the two remaining functions give 1 + 2*1 = 3.
  EXPECT_EQ(kova_basis_eval(B, &two, &x), 3.0);
  KovaVect none = kova_vect_wrap_array(c.data(), 0);
  EXPECT_EQ(kova_basis_eval(B, &none, &x), 0.0);
  EXPECT_EQ(kova_basis_eval_D(B, &none, &x, 0), 0.0);
  kova_basis_free(&B);
}

// Checks single factors, whole rows and their derivatives against plain powers for the total
// degree 3 in three variates. The coordinates are non-zero, because the derivative formula below
// divides by x[j].
TEST(BasisEval, SingleFunctionsAndTheirZeros) {
  KovaBasis *B = kova_basis_create_from_degree(0, 3, 3);
  const double x[3] = {2.0, -1.5, 0.5};
  // Row 0 is the constant: 1 even at a NaN point.
  const double nan_x[3] = {std::nan(""), std::nan(""), std::nan("")};
  EXPECT_EQ(kova_basis_i(B, nan_x, 0), 1.0);
  for (int i = 0; i < B->len_T; i++) {
    // The tensor is stored row by row, so row i starts at 3 * i and t[k] is the exponent of
    // variate k.
    const int *t = B->T->array + 3 * i;
    double prod = 1.0;
    for (int k = 0; k < 3; k++) {
      const double factor = std::pow(x[k], t[k]);
      // The coordinates are small binary fractions and the exponents stay at 3 or below, so the
      // powers are exact and can be compared without a tolerance.
      EXPECT_EQ(kova_basis_ik(B, x, i, k), factor);
      prod *= factor;
    }
    EXPECT_DOUBLE_EQ(kova_basis_i(B, x, i), prod);
    for (int j = 0; j < 3; j++) {
      if (t[j] == 0) {
        EXPECT_EQ(kova_basis_i_D(B, x, i, j), 0.0);
      }
      // Exponents 0 and 1 leave nothing after two differentiations in the same variate, and the
      // result has to be an exact zero.
      if (t[j] < 2) {
        EXPECT_EQ(kova_basis_i_D2(B, x, i, j, j), 0.0);
      }
      // D(x^t) = t x^(t-1) times the other factors.
      EXPECT_DOUBLE_EQ(kova_basis_i_D(B, x, i, j), t[j] == 0 ? 0.0 : t[j] * prod / x[j]);
    }
  }
  // Indices outside the basis give NaN, not a read outside it.
  EXPECT_TRUE(std::isnan(kova_basis_i(B, x, B->nb_func)));
  EXPECT_TRUE(std::isnan(kova_basis_i(B, x, -1)));
  // Variates run from 0 to 2 here, so 3 is the first index past the end. The calls below probe the
  // same limits for the derivative functions, with the remaining indices valid so that one bad
  // index is enough.
  EXPECT_TRUE(std::isnan(kova_basis_ik(B, x, 0, 3)));
  EXPECT_TRUE(std::isnan(kova_basis_i_D(B, x, B->len_T, 0)));
  EXPECT_TRUE(std::isnan(kova_basis_i_D2(B, x, 1, 0, -1)));
  kova_basis_free(&B);
}

TEST(BasisEval, DerivsOfXY) {
  // One row of two ones is the single function x*y. The basis takes the matrix over, which is why
  // T is not freed here and goes away with B.
  KovaMatInt *T = kova_mat_int_create_from_scalar(1, 2, 1);
  KovaBasis *B = kova_basis_create_from_tensor(0, T);
  std::vector<double> c = {1.0};
  KovaVect coef = vec(c);
  const double x[2] = {2.0, 3.0};
  double val = 0;
  // The outputs start empty, so the sizes asserted below show that the call gives them their
  // dimensions.
  KovaVect *grad = kova_vect_create(0);
  KovaMat *hes = kova_mat_create(0, 0);
  kova_basis_eval_derivs(B, &coef, x, &val, grad, hes);
  EXPECT_EQ(val, 6.0);
  ASSERT_EQ(grad->size, 2);
  // For x*y at (2, 3) the gradient is (y, x) = (3, 2), and the swapped order would show a mix-up
  // of the variates.
  EXPECT_EQ(grad->array[0], 3.0);
  EXPECT_EQ(grad->array[1], 2.0);
  ASSERT_EQ(hes->m, 2);
  ASSERT_EQ(hes->n, 2);
  // x*y is linear in each variate, so the diagonal of the Hessian is 0 and both mixed entries are
  // 1.
  EXPECT_EQ(kova_mat_get(hes, 0, 0), 0.0);
  EXPECT_EQ(kova_mat_get(hes, 0, 1), 1.0);
  EXPECT_EQ(kova_mat_get(hes, 1, 0), 1.0);
  EXPECT_EQ(kova_mat_get(hes, 1, 1), 0.0);
  EXPECT_EQ(kova_basis_i_D2(B, x, 0, 0, 1), 1.0);
  kova_vect_free(&grad);
  kova_mat_free(&hes);
  kova_basis_free(&B);
}

namespace {

// Counts the calls that reach counting_f. It is a plain global because a family function receives
// just x and n and has no place for a context pointer.
int family_calls = 0;
// Returns the same powers as the canonical family, so values stay predictable while the calls are
// counted.
double counting_f(double x, int n) {
  family_calls++;
  return kova_pow_i(x, n);
}

}  // namespace

// Pins down a shortcut that must be kept with its limit: a term with a zero coefficient is left
// out before its functions are called, but a NaN coefficient is not zero and must reach the
// result.
TEST(BasisEval, ZeroCoefficientsCallNoFamilyFunctionNaNIsKept) {
  // The registry belongs to the process and may already hold other families, so the test uses the
  // identifier it gets back instead of a fixed number. The derivatives are the built-in ones and
  // do not touch the counter.
  const int id = kova_basis_type_register("Counting", &counting_f, &DCanonicalD1, &D2CanonicalD1);
  KovaBasis *B = kova_basis_create_from_degree(id, 3, 2);
  std::vector<double> c(B->nb_func, 0.0);
  KovaVect coef = vec(c);
  const double x[2] = {0.3, 0.7};
  // Reset directly before the evaluations, so that the count covers these calls and nothing done
  // while the basis was built.
  family_calls = 0;
  EXPECT_EQ(kova_basis_eval(B, &coef, x), 0.0);
  EXPECT_EQ(kova_basis_eval_D(B, &coef, x, 1), 0.0);
  EXPECT_EQ(kova_basis_eval_D2(B, &coef, x, 0, 1), 0.0);
  // Starts away from zero, so that the check below proves the call stored a result.
  double val = 1;
  KovaVect *grad = kova_vect_create(0);
  KovaMat *hes = kova_mat_create(0, 0);
  kova_basis_eval_derivs(B, &coef, x, &val, grad, hes);
  EXPECT_EQ(val, 0.0);
  // One check covers the four evaluations above, since the counter was not reset between them.
  EXPECT_EQ(family_calls, 0);
  // One non-zero coefficient on x^2 y: one call per active variate.
  int row = -1;
  // The row is looked up by its exponents (2, 1), which keeps the test free of assumptions about
  // the order of the builder.
  for (int i = 0; i < B->len_T; i++)
    if (B->T->array[2 * i] == 2 && B->T->array[2 * i + 1] == 1) row = i;
  ASSERT_GE(row, 0);
  c[row] = 1.0;
  EXPECT_DOUBLE_EQ(kova_basis_eval(B, &coef, x), 0.09 * 0.7);
  // The counter was still 0 before this evaluation. The nine zero terms add nothing and x^2 y
  // needs one call for x and one for y.
  EXPECT_EQ(family_calls, 2);
  // Takes another row than the one for x^2 y, so the finite term stays in the sum and the NaN has
  // to come from this coefficient.
  c[row == 3 ? 4 : 3] = std::nan("");
  EXPECT_TRUE(std::isnan(kova_basis_eval(B, &coef, x)));
  kova_vect_free(&grad);
  kova_mat_free(&hes);
  kova_basis_free(&B);
}

namespace {

// A smooth expansion to differentiate: Hermite or Tchebychev tensors on a
// reduced domain, with coefficients that are not round numbers.
struct Expansion {
  KovaBasis *B;
  std::vector<double> c;
  // coef views the storage of c, and B is released by the destructor, so an Expansion is used in
  // place: it is not copied, and c is not resized after construction.
  KovaVect coef;
  Expansion(int family, int degree, int n) {
    B = kova_basis_create_from_degree(family, degree, n);
    std::vector<double> lo(n), hi(n);
    // The intervals differ by variate: [-1, 2], [-1.3, 2.5], [-1.6, 3.0] and so on. The scales
    // 2/3, 2/3.8 and 2/4.6 then differ too, and a derivative that used the scale of the wrong
    // variate would fail.
    for (int j = 0; j < n; j++) {
      lo[j] = -1.0 - 0.3 * j;
      hi[j] = 2.0 + 0.5 * j;
    }
    KovaVect vlo = vec(lo), vhi = vec(hi);
    // lo and hi are locals of the constructor. The basis derives its own centre and scale from
    // them here and does not need them later.
    kova_basis_set_domain(B, &vlo, &vhi);
    // The size must be final before coef is made, because resizing can move the storage that the
    // view points to.
    c.resize(B->nb_func);
    for (int i = 0; i < B->nb_func; i++) c[i] = std::sin(1.0 + 0.7 * i) / (1.0 + 0.2 * i);
    coef = vec(c);
  }
  ~Expansion() { kova_basis_free(&B); }
};

}  // namespace

// Checks first and second derivatives against central differences of the next lower order, so that
// the analytic formulas are tested without being repeated here.
TEST(BasisEval, DerivativesAgainstFiniteDifferences) {
  // Identifiers 0, 1 and 2 are the canonical, Hermite and Tchebychev families. The cases trade
  // degree against the number of variates, from degree 9 in two variates to degree 3 in four.
  struct Case {
    int family, degree, n;
  } cases[] = {{1, 4, 3}, {2, 9, 2}, {0, 3, 4}, {2, 3, 3}};
  for (const auto &cs : cases) {
    Expansion e(cs.family, cs.degree, cs.n);
    std::vector<double> x(cs.n);
    // The points 0.2, 0.55, 0.9 and 1.25 lie inside the intervals set up by Expansion and differ
    // by variate, so swapped coordinates would be noticed.
    for (int j = 0; j < cs.n; j++) x[j] = 0.2 + 0.35 * j;
    // The truncation error of a central difference goes with h^2, about 1e-10, and rounding adds
    // about 1e-16 / h = 1e-11. Both leave room under the tolerance 1e-6, while a much smaller h
    // would let rounding take over.
    const double h = 1e-5;
    for (int j = 0; j < cs.n; j++) {
      std::vector<double> xp = x, xm = x;
      xp[j] += h;
      xm[j] -= h;
      const double fd =
          (kova_basis_eval(e.B, &e.coef, xp.data()) - kova_basis_eval(e.B, &e.coef, xm.data())) /
          (2 * h);
      const double d = kova_basis_eval_D(e.B, &e.coef, x.data(), j);
      // The factor 1 + |d| makes the tolerance relative for large derivatives and absolute near
      // zero, where a relative one could not be met.
      EXPECT_NEAR(d, fd, 1e-6 * (1 + std::fabs(d))) << cs.family << " " << j;
      for (int k = 0; k < cs.n; k++) {
        // Differencing the derivative in k along direction j gives the entry (j, k), so the inner
        // loop covers the mixed entries as well as the diagonal.
        const double fd2 = (kova_basis_eval_D(e.B, &e.coef, xp.data(), k) -
                            kova_basis_eval_D(e.B, &e.coef, xm.data(), k)) /
                           (2 * h);
        const double d2 = kova_basis_eval_D2(e.B, &e.coef, x.data(), j, k);
        EXPECT_NEAR(d2, fd2, 1e-6 * (1 + std::fabs(d2))) << cs.family << " " << j << " " << k;
        EXPECT_DOUBLE_EQ(d2, kova_basis_eval_D2(e.B, &e.coef, x.data(), k, j));
      }
    }
  }
}

// The combined call must agree with the separate functions for value, gradient and Hessian. The
// case with one variate covers a 1 by 1 Hessian, which has no mixed entries.
TEST(BasisEval, DerivsInOnePassAgreeWithSeparateEvaluations) {
  struct Case {
    int family, degree, n;
  } cases[] = {{1, 4, 3}, {2, 9, 2}, {0, 3, 4}, {2, 5, 1}};
  for (const auto &cs : cases) {
    Expansion e(cs.family, cs.degree, cs.n);
    std::vector<double> x(cs.n);
    for (int j = 0; j < cs.n; j++) x[j] = -0.4 + 0.55 * j;
    KovaVect vx = vec(x);
    double val = 0;
    KovaVect *grad = kova_vect_create(7);  // resized by the call
    // Starts with a wrong shape on purpose: the call has to bring it to n by n whatever it held
    // before.
    KovaMat *hes = kova_mat_create(1, 5);
    kova_basis_eval_derivs(e.B, &e.coef, x.data(), &val, grad, hes);
    const double v = kova_basis_eval(e.B, &e.coef, x.data());
    // The combined pass and the single evaluation need not round alike, so they are compared
    // within a tolerance and not bit for bit.
    EXPECT_NEAR(val, v, 1e-13 * (1 + std::fabs(v)));
    ASSERT_EQ(grad->size, cs.n);
    ASSERT_EQ(hes->m, cs.n);
    ASSERT_EQ(hes->n, cs.n);
    for (int j = 0; j < cs.n; j++) {
      const double d = kova_basis_eval_D(e.B, &e.coef, x.data(), j);
      EXPECT_NEAR(grad->array[j], d, 1e-12 * (1 + std::fabs(d)));
      for (int k = 0; k < cs.n; k++) {
        const double d2 = kova_basis_eval_D2(e.B, &e.coef, x.data(), j, k);
        EXPECT_NEAR(kova_mat_get(hes, j, k), d2, 1e-12 * (1 + std::fabs(d2))) << j << " " << k;
      }
    }
    // The vector twin gives the same numbers.
    double val2 = 0;
    KovaVect *grad2 = kova_vect_create(0);
    KovaMat *hes2 = kova_mat_create(0, 0);
    kova_basis_eval_derivs_vect(e.B, &e.coef, &vx, &val2, grad2, hes2);
    // Unlike the comparison with the separate functions, this one is exact: the vector form must
    // do the same arithmetic on the same numbers.
    EXPECT_EQ(val2, val);
    EXPECT_TRUE(kova_vect_eq(grad2, grad));
    EXPECT_TRUE(kova_mat_eq(hes2, hes));
    for (int i = 0; i < e.B->len_T; i++) {
      EXPECT_EQ(kova_basis_i_vect(e.B, &vx, i), kova_basis_i(e.B, x.data(), i));
      EXPECT_EQ(kova_basis_ik_vect(e.B, &vx, i, 0), kova_basis_ik(e.B, x.data(), i, 0));
      EXPECT_EQ(kova_basis_i_D_vect(e.B, &vx, i, 0), kova_basis_i_D(e.B, x.data(), i, 0));
      // The last variate is cs.n - 1, so this is a mixed derivative for two or more variates and a
      // pure second derivative when n is 1.
      EXPECT_EQ(kova_basis_i_D2_vect(e.B, &vx, i, 0, cs.n - 1),
                kova_basis_i_D2(e.B, x.data(), i, 0, cs.n - 1));
    }
    kova_vect_free(&grad);
    kova_mat_free(&hes);
    kova_vect_free(&grad2);
    kova_mat_free(&hes2);
  }
}

namespace {

// Remembers the address passed to the latest call of squared_first, so a test can tell whether the
// caller's vector or another one was handed over.
const KovaVect *seen_vector = nullptr;
// params must point to a double, which multiplies the square of the first coordinate. It is read
// through the pointer at call time, so a later change by the owner takes effect.
double squared_first(const KovaVect *x, void *params) {
  seen_vector = x;
  return *static_cast<double *>(params) * x->array[0] * x->array[0];
}

}  // namespace

TEST(BasisEval, ExtraFunctions) {
  double scale = 1.0;
  KovaBasis *B = kova_basis_create(0, 2, 1);  // 1, x
  // g carries the address of scale, not its value, so scale has to live as long as the basis is
  // evaluated.
  KovaFuncRnR g = {&squared_first, &scale};
  kova_basis_add_function(B, &g);
  // nb_func counts the two tensor functions and the extra one together, and the extra function
  // takes index 2, after the tensor.
  EXPECT_EQ(B->nb_func, 3);
  EXPECT_EQ(B->len_func_list, 1);
  std::vector<double> c = {1, 2, 3};
  KovaVect coef = vec(c);
  std::vector<double> xv = {2.0};
  KovaVect vx = vec(xv);
  // At x = 2 the sum is 1 + 2*2 + 3 * (1 * 2^2) = 17.
  EXPECT_EQ(kova_basis_eval(B, &coef, xv.data()), 17.0);
  EXPECT_EQ(kova_basis_eval_vect(B, &coef, &vx), 17.0);
  // Has to follow the vector evaluation directly, since a further call of squared_first overwrites
  // the address.
  EXPECT_EQ(seen_vector, &vx);  // the vector twin hands over the caller's vector
  EXPECT_EQ(kova_basis_i_vect(B, &vx, 2), 4.0);
  scale = 2.0;  // params are read at each call
  EXPECT_EQ(kova_basis_i(B, xv.data(), 2), 8.0);
  // Extra functions have no derivatives: coefficients cut to the tensor part.
  KovaVect tensor_part = kova_vect_wrap_array(c.data(), 2);
  // With the coefficients (1, 2) the expansion is 1 + 2x and its slope is 2. The extra function
  // has no coefficient, so its missing derivative does not matter.
  EXPECT_EQ(kova_basis_eval_D(B, &tensor_part, xv.data(), 0), 2.0);
  EXPECT_TRUE(std::isnan(kova_basis_eval_D(B, &coef, xv.data(), 0)));
  EXPECT_TRUE(std::isnan(kova_basis_eval_D2(B, &coef, xv.data(), 0, 0)));
  double val = 0;
  KovaVect *grad = kova_vect_create(0);
  KovaMat *hes = kova_mat_create(0, 0);
  kova_basis_eval_derivs(B, &coef, xv.data(), &val, grad, hes);
  // The value is NaN as well, although kova_basis_eval can handle the extra function: the combined
  // call gives no partial answer.
  EXPECT_TRUE(std::isnan(val));
  EXPECT_TRUE(std::isnan(grad->array[0]));
  // A coefficient vector longer than the basis: NaN.
  std::vector<double> c4 = {1, 2, 3, 4};
  KovaVect coef4 = vec(c4);
  EXPECT_TRUE(std::isnan(kova_basis_eval(B, &coef4, xv.data())));
  kova_vect_free(&grad);
  kova_mat_free(&hes);
  kova_basis_free(&B);
}

// Fits noise-free data, first with more points than functions and then with fewer. A return value
// of 0 means success.
TEST(BasisFit, RecoversAQuadratic) {
  KovaBasis *B = kova_basis_create(0, 3, 1);
  std::vector<double> px = {-1.0, 0.0, 0.5, 1.5, 3.0}, py;
  for (double t : px) py.push_back(1 + 2 * t + 3 * t * t);
  // The matrix holds one point per row and one variate per column, here 5 by 1, and is a view of
  // px.
  KovaMat X = kova_mat_wrap_array(px.data(), 5, 1);
  KovaVect Y = vec(py);
  KovaVect *coef = kova_vect_create(0);
  ASSERT_EQ(kova_basis_fit_ls(B, coef, &X, &Y), 0);
  ASSERT_EQ(coef->size, 3);
  // The data come from 1 + 2t + 3t^2, which the basis can represent, so the least-squares residual
  // is zero and the coefficients must come back up to rounding.
  EXPECT_NEAR(coef->array[0], 1.0, 1e-12);
  EXPECT_NEAR(coef->array[1], 2.0, 1e-12);
  EXPECT_NEAR(coef->array[2], 3.0, 1e-12);

  // Two points, three functions: the minimum-norm solution, pinv(Phi) y =
  // Phi^T (Phi Phi^T)^-1 y = (1, 2.5, 2.5) at x = 0, 1 with y = 1, 6.
  std::vector<double> qx = {0.0, 1.0}, qy = {1.0, 6.0};
  KovaMat X2 = kova_mat_wrap_array(qx.data(), 2, 1);
  KovaVect Y2 = vec(qy);
  ASSERT_EQ(kova_basis_fit_ls(B, coef, &X2, &Y2), 0);
  // The two points demand c0 = 1 and c1 + c2 = 5. Of these solutions the smallest norm splits the
  // 5 evenly into 2.5 and 2.5.
  EXPECT_NEAR(coef->array[0], 1.0, 1e-12);
  EXPECT_NEAR(coef->array[1], 2.5, 1e-12);
  EXPECT_NEAR(coef->array[2], 2.5, 1e-12);
  kova_vect_free(&coef);
  kova_basis_free(&B);
}

// A round trip: evaluate a known expansion at 40 points, fit it and compare with its coefficients.
// Degree 2 in three variates has C(5, 3) = 10 functions, so the system is well overdetermined.
TEST(BasisFit, RecoversAHermiteExpansionInThreeVariates) {
  Expansion e(1, 2, 3);
  const int N = 40;
  KovaMat *X = kova_mat_create(N, 3);
  KovaVect *Y = kova_vect_create(N);
  for (int p = 0; p < N; p++) {
    // Weyl points in [-1, 2]^3.
    for (int j = 0; j < 3; j++) {
      // The fractional part of p times an irrational root is stretched to [-1, 2). For p = 1 and j
      // = 0 it is 0.4142, giving 0.2426. A different root per column keeps the coordinates from
      // moving together.
      const double u = p * std::sqrt(j == 0 ? 2.0 : j == 1 ? 3.0 : 5.0);
      kova_mat_set(X, p, j, 3.0 * (u - std::floor(u)) - 1.0);
    }
    // Row p starts at 3 * p in the row-major matrix, so its address can be passed as a point
    // without copying.
    Y->array[p] = kova_basis_eval(e.B, &e.coef, X->array + 3 * p);
  }
  KovaVect *coef = kova_vect_create(0);
  ASSERT_EQ(kova_basis_fit_ls(e.B, coef, X, Y), 0);
  ASSERT_EQ(coef->size, e.B->nb_func);
  for (int i = 0; i < e.B->nb_func; i++) EXPECT_NEAR(coef->array[i], e.c[i], 1e-9) << i;
  kova_vect_free(&coef);
  kova_vect_free(&Y);
  kova_mat_free(&X);
}

// The quadratic term is missing from the tensor and can be fitted only through the extra function,
// which shows that the fit builds its columns from both kinds.
TEST(BasisFit, ExtraFunctionTakesTheLastCoefficient) {
  double one = 1.0;
  KovaBasis *B = kova_basis_create(0, 2, 1);  // 1, x
  KovaFuncRnR g = {&squared_first, &one};
  kova_basis_add_function(B, &g);
  std::vector<double> px = {-2.0, -0.5, 0.0, 1.0, 2.5, 4.0}, py;
  for (double t : px) py.push_back(1 + 2 * t + 3 * t * t);
  KovaMat X = kova_mat_wrap_array(px.data(), 6, 1);
  KovaVect Y = vec(py);
  KovaVect *coef = kova_vect_create(0);
  ASSERT_EQ(kova_basis_fit_ls(B, coef, &X, &Y), 0);
  ASSERT_EQ(coef->size, 3);
  EXPECT_NEAR(coef->array[2], 3.0, 1e-11);
  const double x = 1.7;
  // 1.7 is not among the fitted points, so this checks the fitted curve itself and also that
  // evaluation uses the same coefficient order as the fit.
  EXPECT_NEAR(kova_basis_eval(B, coef, &x), 1 + 2 * x + 3 * x * x, 1e-11);
  kova_vect_free(&coef);
  kova_basis_free(&B);
}

TEST(BasisFit, FailuresAreReported) {
  KovaBasis *B = kova_basis_create(0, 3, 1);
  std::vector<double> px = {0.0, 1.0, 2.0, 3.0}, py = {1, 2, 3, 4};
  KovaMat X = kova_mat_wrap_array(px.data(), 4, 1);
  // A view of the first three rows of the same storage, to be paired with four observations.
  KovaMat Xshort = kova_mat_wrap_array(px.data(), 3, 1);
  KovaVect Y = vec(py);
  // A view of another size cannot take the coefficients.
  std::vector<double> store(2, 7.0);
  KovaVect view = vec(store);
  // The basis has three functions and the view two places. The fit must report 1 and leave the
  // sevens as they are, because a view cannot be resized.
  EXPECT_EQ(kova_basis_fit_ls(B, &view, &X, &Y), 1);
  EXPECT_EQ(store[0], 7.0);
  EXPECT_EQ(store[1], 7.0);
  // Fewer points than observations.
  KovaVect *coef = kova_vect_create(0);
  EXPECT_EQ(kova_basis_fit_ls(B, coef, &Xshort, &Y), 1);
  // Points with too few columns.
  KovaBasis *B2 = kova_basis_create(0, 3, 2);
  // B2 has two variates while X has a single column.
  EXPECT_EQ(kova_basis_fit_ls(B2, coef, &X, &Y), 1);
  // A non-finite observation leaves no solution: failure, and NaN coefficients.
  for (double bad : {std::nan(""), HUGE_VAL}) {
    std::vector<double> py_bad = py;
    py_bad[2] = bad;
    KovaVect Ybad = vec(py_bad);
    EXPECT_EQ(kova_basis_fit_ls(B, coef, &X, &Ybad), 1);
    // coef has been given its full size and holds NaN, so a caller who ignores the return value
    // does not go on with old or half-computed numbers.
    ASSERT_EQ(coef->size, 3);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(std::isnan(coef->array[i]));
  }
  // A view of the right size is filled.
  std::vector<double> store3(3, 0.0);
  KovaVect view3 = vec(store3);
  // The points (0, 1), (1, 2), (2, 3) and (3, 4) lie on 1 + x, so the quadratic coefficient must
  // vanish.
  EXPECT_EQ(kova_basis_fit_ls(B, &view3, &X, &Y), 0);
  EXPECT_NEAR(store3[0], 1.0, 1e-12);
  EXPECT_NEAR(store3[1], 1.0, 1e-12);
  EXPECT_NEAR(store3[2], 0.0, 1e-12);
  kova_vect_free(&coef);
  kova_basis_free(&B);
  kova_basis_free(&B2);
}

// Compares the printed text character by character, including the blanks at the line ends, so a
// change in the format has to be made here too.
TEST(BasisPrint, PlainAndReduced) {
  KovaBasis *B = kova_basis_create_from_degree(2, 1, 2);
  // Captures do not nest: this one is closed by GetCapturedStdout below before the second one
  // starts.
  testing::internal::CaptureStdout();
  kova_basis_print(B);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Basis Name : Tchebychev\n"
            "\tNumber of variates : 2\n"
            "\tNumber of functions in tensor: 3\n"
            "\tNumber of extra functions : 0\n"
            "\tTotal number of functions : 3\n"
            "\tisreduced = 0\n"
            "\tTensor matrix : \n"
            "0 0\n"
            "1 0\n"
            "0 1\n"
            "\n");
  // The domain gives the centre ((0 + 1) / 2, (-1 + 3) / 2) = (0.5, 1) and the scale (2 / 1, 2 /
  // 4) = (2, 0.5). These two lines are printed just for the reduced basis.
  std::vector<double> lo = {0, -1}, hi = {1, 3};
  KovaVect vlo = vec(lo), vhi = vec(hi);
  kova_basis_set_domain(B, &vlo, &vhi);
  double one = 1.0;
  KovaFuncRnR g = {&squared_first, &one};
  // The extra function raises the total to 4, while the tensor count stays at 3 and the tensor
  // matrix is printed as before.
  kova_basis_add_function(B, &g);
  testing::internal::CaptureStdout();
  kova_basis_print(B);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Basis Name : Tchebychev\n"
            "\tNumber of variates : 2\n"
            "\tNumber of functions in tensor: 3\n"
            "\tNumber of extra functions : 1\n"
            "\tTotal number of functions : 4\n"
            "\tisreduced = 1\n"
            "\tcenter = 0.500000 1.000000 \n"
            "\tscale = 2.000000 0.500000 \n"
            "\tTensor matrix : \n"
            "0 0\n"
            "1 0\n"
            "0 1\n"
            "\n");
  kova_basis_free(&B);
}
