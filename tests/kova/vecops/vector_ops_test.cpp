/*
 * Checks the kova vector operations for real, integer and complex vectors: arithmetic, maps,
 * linear combinations, reductions, norms, extrema, sorting, searching, comparison and the cross
 * product. Small literal vectors go in through short builder functions, an operation changes them
 * in place or fills an output vector, and the entries are compared, mostly exactly, with values
 * worked out by hand. Several tests chain calls on one vector, so an expected value often depends
 * on the calls before it, and reordering them changes the numbers. Vectors from the builders and
 * the library's constructors are freed by the test that made them, while views wrap stack arrays
 * and are left alone. Invalid sizes and sort orders that stop the process are covered by death
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kova/kova_complex.h"
#include "kova/kova_vector.h"
#include "kova/kova_vector_ops.h"

namespace {

// NaN is unequal to itself, so EXPECT_EQ cannot check for it; the tests below use std::isnan
// instead.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Owning vectors made from initialiser lists, freed by the fixture's helpers.
KovaVect *vec(std::vector<double> x) {
  // x is destroyed once the call is over, so the tests rely on the new vector holding its own copy
  // of the values. The caller must free the result.
  return kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data());
}
KovaVectInt *ivec(std::vector<int> x) {
  return kova_vect_int_create_from_ptr(static_cast<int>(x.size()), x.data());
}
KovaVectComplex *cvec(std::vector<dcomplex> x) {
  return kova_vect_complex_create_from_ptr(static_cast<int>(x.size()), x.data());
}
// Copying size entries into a std::vector lets one EXPECT_EQ check length and contents together,
// so a wrong resize fails as well as a wrong value.
std::vector<double> values(const KovaVect *v) { return {v->array, v->array + v->size}; }
std::vector<int> values(const KovaVectInt *v) { return {v->array, v->array + v->size}; }
// Exact comparison, so it suits results that are representable without rounding or that repeat the
// same operations in the same order. It does not tell +0 from -0.
void expect_c(dcomplex z, double re, double im) {
  EXPECT_EQ(z.r, re);
  EXPECT_EQ(z.i, im);
}

TEST(KovaVectOps, RealEntryByEntry) {
  KovaVect *v = vec({0.0, -0.0, 2.0});
  kova_vect_minus(v);
  // signbit is needed because -0.0 == 0.0 holds. A plain sign flip would turn the first entry into
  // -0, whereas 0 - x gives +0 for both zeros.
  EXPECT_FALSE(std::signbit(v->array[0]));  // both zeros become +0
  EXPECT_FALSE(std::signbit(v->array[1]));
  EXPECT_EQ(v->array[2], -2.0);
  kova_vect_free(&v);

  // A true division: 5/3 and 3/10 differ from a multiplication by 1/3, 1/10.
  v = vec({5.0, 3.0});
  KovaVect *w = vec({3.0, 10.0});
  kova_vect_div_vect_term(v, w);
  EXPECT_EQ(v->array[0], 5.0 / 3.0);
  EXPECT_EQ(v->array[1], 3.0 / 10.0);
  kova_vect_free(&v);
  v = vec({5.0, 4.0});
  kova_vect_div_scalar(v, 3.0);
  EXPECT_EQ(v->array[0], 5.0 / 3.0);
  // Guards the check above: if the two expressions rounded to the same double, it could not tell a
  // division from a multiplication by the reciprocal.
  EXPECT_NE(5.0 / 3.0, 5.0 * (1.0 / 3.0));
  kova_vect_free(&v);

  // Each entry becomes (x + 1) * 2 - 0.5, so 1 gives 3.5, 2 gives 5.5 and 4 gives 9.5.
  v = vec({1, 2, 4});
  kova_vect_plus_scalar(v, 1);
  kova_vect_mult_scalar(v, 2);
  kova_vect_minus_scalar(v, 0.5);
  EXPECT_EQ(values(v), (std::vector<double>{3.5, 5.5, 9.5}));
  kova_vect_free(&w);
  w = vec({0.5, 0.5, 1.5, 99});  // longer second operand: V's size rules
  // Adding and then subtracting w cancels exactly for these values, so the product is taken on
  // {3.5, 5.5, 9.5}: 9.5 * 1.5 = 14.25. The 99 has no partner in v and plays no part.
  kova_vect_plus_vect(v, w);
  kova_vect_minus_vect(v, w);
  kova_vect_mult_vect_term(v, w);
  EXPECT_EQ(values(v), (std::vector<double>{1.75, 2.75, 14.25}));
  kova_vect_inv_term(v);
  EXPECT_EQ(v->array[0], 1 / 1.75);
  kova_vect_free(&v);
  kova_vect_free(&w);
}

TEST(KovaVectOps, IntegerEntryByEntry) {
  // Integer inverses truncate: 1/-3 and 1/4 give 0, and only -1 and 1 survive. The 0 entry stays 0
  // instead of causing a division by zero.
  KovaVectInt *v = ivec({-3, -1, 0, 1, 4});
  kova_vect_int_inv_term(v);
  EXPECT_EQ(values(v), (std::vector<int>{0, -1, 0, 1, 0}));
  kova_vect_int_free(&v);
  v = ivec({-7, 7});
  // Division truncates towards zero, so -7/2 is -3, not -4.
  kova_vect_int_div_scalar(v, 2);
  EXPECT_EQ(values(v), (std::vector<int>{-3, 3}));
  // From {-3, 3}: negated {3, -3}, plus 10 {13, 7}, times 3 {39, 21}, minus 1 {38, 20}.
  kova_vect_int_minus(v);
  kova_vect_int_plus_scalar(v, 10);
  kova_vect_int_mult_scalar(v, 3);
  kova_vect_int_minus_scalar(v, 1);
  EXPECT_EQ(values(v), (std::vector<int>{38, 20}));
  KovaVectInt *w = ivec({-5, 3});
  // Truncation again: 38 / -5 = -7 and 20 / 3 = 6.
  kova_vect_int_div_vect_term(v, w);
  EXPECT_EQ(values(v), (std::vector<int>{-7, 6}));
  kova_vect_int_mult_vect_term(v, w);
  kova_vect_int_plus_vect(v, w);
  // The same vector is passed as both operands, so the operation has to work when they alias;
  // subtracting v from itself leaves zeros.
  kova_vect_int_minus_vect(v, v);
  EXPECT_EQ(values(v), (std::vector<int>{0, 0}));
  kova_vect_int_free(&v);
  kova_vect_int_free(&w);
}

TEST(KovaVectOps, ComplexEntryByEntry) {
  const dcomplex a = {1, 3}, b = {-2, 0.5}, s = {0.25, -1};
  KovaVectComplex *v = cvec({a, b});
  KovaVectComplex *w = cvec({s, a});
  kova_vect_complex_minus(v);
  expect_c(v->array[0], -1, -3);
  // The second negation restores a, so the scalar chain below starts from the original entries.
  kova_vect_complex_minus(v);
  kova_vect_complex_plus_scalar(v, s);
  kova_vect_complex_mult_scalar(v, s);
  kova_vect_complex_div_scalar(v, b);
  kova_vect_complex_minus_scalar(v, a);
  // Repeats the chain applied to v, with the same helpers in the same order, so that rounding
  // agrees and the exact comparison is valid. Changing the order on one side only could break it.
  const dcomplex e0 = Csub(Cdiv(Cmul(Cadd(a, s), s), b), a);
  expect_c(v->array[0], e0.r, e0.i);
  kova_vect_complex_mult_vect_term(v, w);
  kova_vect_complex_div_vect_term(v, w);
  kova_vect_complex_plus_vect(v, w);
  kova_vect_complex_minus_vect(v, w);
  // Entry 0 of w is s, which is why s stands in for w in the four vector operations.
  const dcomplex e1 = Csub(Cadd(Cdiv(Cmul(e0, s), s), s), s);
  expect_c(v->array[0], e1.r, e1.i);
  // w is inverted last because the operations above still need its original entries.
  kova_vect_complex_inv_term(w);
  const dcomplex i0 = Cdiv(dcomplex{1, 0}, s);
  expect_c(w->array[0], i0.r, i0.i);
  kova_vect_complex_free(&v);
  kova_vect_complex_free(&w);
}

// Callbacks for the map functions: those with one argument transform an entry, those with two
// combine entries of two vectors at the same index.
double twice(double x) { return 2 * x; }
double hyp(double x, double y) { return std::hypot(x, y); }
int isq(int x) { return x * x; }
int imax2(int x, int y) { return x > y ? x : y; }
dcomplex cconj(dcomplex z) { return Conj(z); }
dcomplex cmul2(dcomplex a, dcomplex b) { return Cmul(a, b); }

TEST(KovaVectOps, Maps) {
  KovaVect *v = vec({1, 2, 3});
  KovaVect *w = vec({3, 4});
  KovaVect *out = kova_vect_new();
  // out starts empty and is resized to v's three entries, while v itself must stay unchanged.
  kova_vect_map(out, v, twice);
  EXPECT_EQ(values(out), (std::vector<double>{2, 4, 6}));
  EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3}));
  kova_vect_map_vect(out, w, v, hyp);  // out takes w's size
  EXPECT_EQ(values(out), (std::vector<double>{std::hypot(3, 1), std::hypot(4, 2)}));
  kova_vect_map_inplace(v, twice);
  // w is both first operand and destination. v was doubled to {2, 4, 6} just before, so the
  // entries are hypot(3, 2) and hypot(4, 4); v's third entry is unused.
  kova_vect_map_vect_inplace(w, v, hyp);
  EXPECT_EQ(values(w), (std::vector<double>{std::hypot(3, 2), std::hypot(4, 4)}));
  // A view of the right size is filled in place.
  double storage[3] = {0, 0, 0};
  // The view points at storage, so results show up directly in the stack array: v[2] is 6 by now
  // and gives 12. It owns nothing and is not freed.
  KovaVect view = kova_vect_wrap_array(storage, 3);
  kova_vect_map(&view, v, twice);
  EXPECT_EQ(storage[2], 12);
  kova_vect_free(&v);
  kova_vect_free(&w);
  kova_vect_free(&out);

  KovaVectInt *iv = ivec({-2, 3});
  KovaVectInt *iout = kova_vect_int_new();
  kova_vect_int_map(iout, iv, isq);
  kova_vect_int_map_vect_inplace(iout, iv, imax2);
  EXPECT_EQ(values(iout), (std::vector<int>{4, 9}));
  // iv is output and first operand at once: max(-2, 4) = 4 and max(3, 9) = 9, which are then
  // squared to 16 and 81.
  kova_vect_int_map_vect(iv, iv, iout, imax2);
  kova_vect_int_map_inplace(iv, isq);
  EXPECT_EQ(values(iv), (std::vector<int>{16, 81}));
  kova_vect_int_free(&iv);
  kova_vect_int_free(&iout);

  KovaVectComplex *cv = cvec({{1, 2}});
  KovaVectComplex *cout = kova_vect_complex_new();
  kova_vect_complex_map(cout, cv, cconj);
  kova_vect_complex_map_vect(cout, cout, cv, cmul2);  // (1 - 2i)(1 + 2i) = 5
  expect_c(cout->array[0], 5, 0);
  kova_vect_complex_map_inplace(cv, cconj);
  kova_vect_complex_map_vect_inplace(cv, cv, cmul2);  // (1 - 2i)^2 = -3 - 4i
  expect_c(cv->array[0], -3, -4);
  kova_vect_complex_free(&cv);
  kova_vect_complex_free(&cout);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each EXPECT_DEATH
// statement runs in a child process, so the vectors here are intact afterwards and still have to
// be freed.
TEST(KovaVectOpsDeathTest, MapIntoViewOfOtherSize) {
  KovaVect *v = vec({1, 2, 3});
  double storage[2] = {0, 0};
  KovaVect view = kova_vect_wrap_array(storage, 2);
  EXPECT_DEATH(kova_vect_map(&view, v, twice),
               "owner == 0 and size mismatch in function kova_vect_clone");
  KovaVectInt *iv = ivec({1, 2, 3});
  int istorage[1] = {0};
  KovaVectInt iview = kova_vect_int_wrap_array(istorage, 1);
  // The integer version reports the mismatch under the name kova_vect_clone too, so the expected
  // text is the same for both types.
  EXPECT_DEATH(kova_vect_int_map_vect(&iview, iv, iv, imax2),
               "owner == 0 and size mismatch in function kova_vect_clone");
  kova_vect_free(&v);
  kova_vect_int_free(&iv);
}

// axpby computes y = a*x + b*y in place. The steps build on each other: y goes from {2, 4, 6} to
// {4, 8, 12}, then {3, 6, 9}, then 0.5*x - y.
TEST(KovaVectOps, Axpby) {
  KovaVect *x = vec({1, 2, 3});
  KovaVect *y = vec({10, 20});
  kova_vect_axpby(2, x, 0, y);  // b = 0: y resized to x's size
  EXPECT_EQ(values(y), (std::vector<double>{2, 4, 6}));
  kova_vect_axpby(0, x, 2, y);  // a = 0: only scales
  EXPECT_EQ(values(y), (std::vector<double>{4, 8, 12}));
  kova_vect_axpby(-1, x, 1, y);
  EXPECT_EQ(values(y), (std::vector<double>{3, 6, 9}));
  kova_vect_axpby(0.5, x, -1, y);
  EXPECT_EQ(values(y), (std::vector<double>{-2.5, -5, -7.5}));
  KovaVect *z = vec({7});
  // With both factors zero, z still takes x's size, growing from one entry to three zeros, and the
  // old 7 is dropped.
  kova_vect_axpby(0, x, 0, z);
  EXPECT_EQ(values(z), (std::vector<double>{0, 0, 0}));
  kova_vect_axpby(kNan, x, 1, z);  // NaN counts as a != 0
  EXPECT_TRUE(std::isnan(z->array[0]));
  kova_vect_free(&x);
  kova_vect_free(&y);
  kova_vect_free(&z);

  KovaVectInt *ix = ivec({1, 2});
  KovaVectInt *iy = ivec({5});
  // b = 0 resizes iy and gives {3, 6}; the next call adds x to twice that: 1 + 6 = 7 and 2 + 12 =
  // 14.
  kova_vect_int_axpby(3, ix, 0, iy);
  kova_vect_int_axpby(1, ix, 2, iy);
  EXPECT_EQ(values(iy), (std::vector<int>{7, 14}));
  kova_vect_int_free(&ix);
  kova_vect_int_free(&iy);

  const dcomplex i = {0, 1};
  KovaVectComplex *cx = cvec({{1, 0}, {0, 1}});
  KovaVectComplex *cy = cvec({{1, 1}, {2, 0}});
  kova_vect_complex_axpby(i, cx, dcomplex{1, 0}, cy);  // y + i*x
  expect_c(cy->array[0], 1, 2);
  expect_c(cy->array[1], 1, 0);
  // Multiplies the y just computed: i * (1 + 2i) = -2 + i.
  kova_vect_complex_axpby(dcomplex{0, 0}, cx, i, cy);  // i*y
  expect_c(cy->array[0], -2, 1);
  kova_vect_complex_axpby(dcomplex{2, 0}, cx, dcomplex{0, 0}, cy);
  expect_c(cy->array[1], 0, 2);
  kova_vect_complex_free(&cx);
  kova_vect_complex_free(&cy);
}

TEST(KovaVectOps, Reductions) {
  KovaVect *e = kova_vect_new();
  // Empty vectors give the neutral elements, 0 for a sum and 1 for a product, and the running sum
  // must accept them as well.
  EXPECT_EQ(kova_vect_sum(e), 0.0);
  EXPECT_EQ(kova_vect_prod(e), 1.0);
  EXPECT_EQ(kova_vect_scalar_prod(e, e), 0.0);
  kova_vect_cumsum(e);
  kova_vect_free(&e);

  // Accumulated from index 0 upward: (1e16 + 1) + 1 loses both ones.
  KovaVect *v = vec({1e16, 1, 1});
  // Doubles near 1e16 are 2 apart, so each added 1 is rounded away. Summing from the other end
  // would form 1 + 1 = 2 first and give 1e16 + 2, so this pins the order of summation.
  EXPECT_EQ(kova_vect_sum(v), 1e16);
  kova_vect_free(&v);
  v = vec({1, 2, 3, 4});
  EXPECT_EQ(kova_vect_sum(v), 10);
  EXPECT_EQ(kova_vect_prod(v), 24);
  KovaVect *w = vec({-1, 0.5, 2, 0, 100});
  // The first vector's size sets the range, so w's fifth entry, 100, does not count.
  EXPECT_EQ(kova_vect_scalar_prod(v, w), -1 + 1 + 6);
  kova_vect_cumsum(v);
  EXPECT_EQ(values(v), (std::vector<double>{1, 3, 6, 10}));
  // Works on the running sums {1, 3, 6, 10}, not the original entries: 1, 1*3, 3*6, 18*10.
  kova_vect_cumprod(v);
  EXPECT_EQ(values(v), (std::vector<double>{1, 3, 18, 180}));
  kova_vect_free(&v);
  kova_vect_free(&w);

  KovaVectInt *iv = ivec({2, -3, 4});
  EXPECT_EQ(kova_vect_int_sum(iv), 3);
  EXPECT_EQ(kova_vect_int_prod(iv), -24);
  EXPECT_EQ(kova_vect_int_scalar_prod(iv, iv), 29);
  kova_vect_int_cumprod(iv);
  EXPECT_EQ(values(iv), (std::vector<int>{2, -6, -24}));
  kova_vect_int_cumsum(iv);
  EXPECT_EQ(values(iv), (std::vector<int>{2, -4, -28}));
  kova_vect_int_free(&iv);

  KovaVectComplex *c = cvec({{0, 1}});
  expect_c(kova_vect_complex_scalar_prod(c, c), -1, 0);  // no conjugation
  kova_vect_complex_free(&c);
  c = cvec({{1, 1}, {0, 2}, {3, 0}});
  expect_c(kova_vect_complex_sum(c), 4, 3);
  expect_c(kova_vect_complex_prod(c), -6, 6);  // (1+i)(2i)(3)
  kova_vect_complex_cumsum(c);
  expect_c(c->array[2], 4, 3);
  kova_vect_complex_free(&c);
  c = cvec({{1, 1}, {0, 2}});
  kova_vect_complex_cumprod(c);
  expect_c(c->array[1], -2, 2);
  kova_vect_complex_free(&c);
  KovaVectComplex *ce = kova_vect_complex_new();
  expect_c(kova_vect_complex_sum(ce), 0, 0);
  expect_c(kova_vect_complex_prod(ce), 1, 0);
  kova_vect_complex_free(&ce);
}

TEST(KovaVectOps, NormsAndDistance) {
  KovaVect *v = vec({3, -4, 0});
  EXPECT_EQ(kova_vect_norm_two(v), 5);
  EXPECT_EQ(kova_vect_norm_one(v), 7);
  EXPECT_EQ(kova_vect_norm_infty(v), 4);
  KovaVect *w = vec({0, 0, 12, 1});
  // Only v's three entries count: the differences are 3, -4 and -12, and sqrt(9 + 16 + 144) = 13.
  // Including w's fourth entry would spoil the exact result.
  EXPECT_EQ(kova_vect_dist(v, w), 13);
  kova_vect_free(&w);
  w = vec({1, kNan, 2});
  // Comparisons with NaN are false, so a maximum kept by comparison alone could step over it and
  // return 2. The norm has to report the NaN.
  EXPECT_TRUE(std::isnan(kova_vect_norm_infty(w)));
  EXPECT_TRUE(std::isnan(kova_vect_norm_two(w)));
  kova_vect_free(&w);
  KovaVect *e = kova_vect_new();
  EXPECT_EQ(kova_vect_norm_two(e), 0);
  EXPECT_EQ(kova_vect_norm_infty(e), 0);
  kova_vect_free(&e);
  kova_vect_free(&v);

  KovaVectInt *iv = ivec({-2, 1, 2, 4});
  EXPECT_EQ(kova_vect_int_norm_two(iv), 5);
  EXPECT_EQ(kova_vect_int_norm_one(iv), 9);
  EXPECT_EQ(kova_vect_int_norm_infty(iv), 4);
  kova_vect_int_free(&iv);

  KovaVectComplex *c = cvec({{3, 4}, {0, -12}});
  EXPECT_EQ(kova_vect_complex_norm_two(c), 13);
  // Complex norms use the modulus of each entry: 5 + 12 = 17. Summing absolute real and imaginary
  // parts would give 19.
  EXPECT_EQ(kova_vect_complex_norm_one(c), 17);
  EXPECT_EQ(kova_vect_complex_norm_infty(c), 12);
  kova_vect_complex_free(&c);
}

TEST(KovaVectOps, ExtremaAndNan) {
  struct Case {
    std::vector<double> x;
    double min, max;
    // Indices are zero-based. When entries tie, the lowest index is expected, so {3, 7, 7} has its
    // maximum at 1.
    int imin, imax;
  };
  const Case cases[] = {
      {{1, kNan, 5}, kNan, kNan, 1, 1},  // the first NaN after entry 0 stops the search
      {{kNan, 1, 5}, kNan, kNan, 0, 0},  // a NaN in entry 0 is kept: no comparison wins
      {{kNan, 1, kNan}, kNan, kNan, 2, 2}, {{3, 7, 7}, 3, 7, 0, 1},  // the first of equal extrema
      {{2, 1, 3, 1, 3}, 1, 3, 1, 2},       {{-0.5}, -0.5, -0.5, 0, 0},
  };
  for (const Case &c : cases) {
    KovaVect *v = vec(c.x);
    double mn, mx;
    int imn, imx;
    // Treats two NaNs as equal, which == does not, so one check serves the cases with and without
    // NaN.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    kova_vect_minmax_index(&mn, &mx, &imn, &imx, v);
    EXPECT_TRUE(same(mn, c.min) && same(mx, c.max)) << mn << " " << mx;
    EXPECT_EQ(imn, c.imin);
    EXPECT_EQ(imx, c.imax);
    kova_vect_max_index(&mx, &imx, v);
    kova_vect_min_index(&mn, &imn, v);
    EXPECT_TRUE(same(mn, c.min) && same(mx, c.max));
    EXPECT_EQ(imn, c.imin);
    EXPECT_EQ(imx, c.imax);
    EXPECT_TRUE(same(kova_vect_max(v), c.max));
    EXPECT_TRUE(same(kova_vect_min(v), c.min));
    kova_vect_minmax(&mn, &mx, v);
    EXPECT_TRUE(same(mn, c.min) && same(mx, c.max));
    kova_vect_free(&v);
  }
  // Strided form: every third value of a column-like layout.
  const double x[] = {4, 100, 100, 9, -100, -100, -2, 100, 100, 9};
  double mn, mx;
  int imn, imx;
  // Reads x[0], x[3], x[6] and x[9], that is 4, 9, -2, 9. The returned indices count the values
  // visited, not positions in x: index 2 means x[6].
  kova_array_minmax_index(x, 4, 3, &mn, &mx, &imn, &imx);
  EXPECT_EQ(mn, -2);
  EXPECT_EQ(imn, 2);
  EXPECT_EQ(mx, 9);
  EXPECT_EQ(imx, 1);
  // Starting one further on, three values are read: 100, -100, 100. The first maximum is therefore
  // at 0 and the minimum at 1.
  kova_array_max_index(x + 1, 3, 3, &mx, &imx);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(imx, 0);
  kova_array_min_index(x + 1, 3, 3, &mn, &imn);
  EXPECT_EQ(mn, -100);
  EXPECT_EQ(imn, 1);
}

TEST(KovaVectOps, IntegerExtrema) {
  KovaVectInt *v = ivec({2, 1, 3, 1, 3});
  int mn, mx, imn, imx;
  kova_vect_int_minmax_index(&mn, &mx, &imn, &imx, v);
  EXPECT_EQ(mn, 1);
  EXPECT_EQ(imn, 1);
  EXPECT_EQ(mx, 3);
  EXPECT_EQ(imx, 2);
  EXPECT_EQ(kova_vect_int_max(v), 3);
  EXPECT_EQ(kova_vect_int_min(v), 1);
  kova_vect_int_max_index(&mx, &imx, v);
  kova_vect_int_min_index(&mn, &imn, v);
  EXPECT_EQ(imx, 2);
  EXPECT_EQ(imn, 1);
  kova_vect_int_minmax(&mn, &mx, v);
  EXPECT_EQ(mn + mx, 4);
  const int x[] = {5, 0, -1, 0, 5, 0};
  // Stride 2 visits 5, -1, 5, so the minimum has index 1. With stride 1 below, the same -1 is
  // found at index 2.
  kova_array_int_minmax_index(x, 3, 2, &mn, &mx, &imn, &imx);
  EXPECT_EQ(mn, -1);
  EXPECT_EQ(imn, 1);
  EXPECT_EQ(mx, 5);
  EXPECT_EQ(imx, 0);
  kova_array_int_max_index(x, 6, 1, &mx, &imx);
  kova_array_int_min_index(x, 6, 1, &mn, &imn);
  EXPECT_EQ(imx, 0);
  EXPECT_EQ(imn, 2);
  kova_vect_int_free(&v);
  // An empty vector reads nothing.
  KovaVect *e = kova_vect_new();
  EXPECT_TRUE(std::isnan(kova_vect_max(e)));
  double emax = 0;
  kova_vect_max_index(&emax, &imx, e);
  EXPECT_TRUE(std::isnan(emax));
  // -1 marks that there is no extremum, so a caller must check the index before using it on a
  // vector that may be empty.
  EXPECT_EQ(imx, -1);
  kova_vect_free(&e);
}

TEST(KovaVectOps, Sorting) {
  KovaVect *v = vec({3, 1, 2});
  KovaVectInt *t = kova_vect_int_new();
  // t[k] receives the position that the k-th sorted entry had before the call: 1 came from
  // position 1, 2 from 2 and 3 from 0.
  kova_vect_qsort_index(v, t, 'i');
  EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(values(t), (std::vector<int>{1, 2, 0}));
  // The index is rebuilt relative to the vector as it enters this call, {1, 2, 3}, and is not
  // combined with the earlier permutation.
  kova_vect_qsort_index(v, t, 'd');
  EXPECT_EQ(values(v), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(values(t), (std::vector<int>{2, 1, 0}));
  kova_vect_free(&v);

  // Larger vector against the index: V[k] == old[t[k]], ordered, NaN last.
  std::vector<double> x;
  for (int k = 0; k < 200; k++) x.push_back(k % 17 == 3 ? kNan : std::sin(k * 1.7) * 10);
  v = vec(x);
  kova_vect_qsort_index(v, t, 'd');
  for (int k = 0; k < v->size; k++) {
    if (std::isnan(v->array[k])) {
      EXPECT_TRUE(std::isnan(x[t->array[k]]));
      // Requiring a NaN after each NaN means that no number can follow one, which proves that they
      // sit at the end.
      if (k + 1 < v->size) {
        EXPECT_TRUE(std::isnan(v->array[k + 1]));
      }
    } else {
      EXPECT_EQ(v->array[k], x[t->array[k]]);
      if (k > 0) {
        EXPECT_GE(v->array[k - 1], v->array[k]);
      }
    }
  }
  kova_vect_qsort(v, 'i');
  // Increasing order keeps the NaN entries last too.
  int nnum = 0;
  while (nnum < v->size && !std::isnan(v->array[nnum])) nnum++;
  // k % 17 == 3 holds for k = 3, 20, ..., 190, which is 12 of the 200 entries, leaving 188
  // numbers.
  EXPECT_EQ(nnum, 188);
  for (int k = nnum; k < v->size; k++) EXPECT_TRUE(std::isnan(v->array[k]));
  for (int k = 1; k < nnum; k++) EXPECT_LE(v->array[k - 1], v->array[k]);
  kova_vect_free(&v);

  KovaVectInt *iv = ivec({5, -1, 5, 0, 9, -7, 5, 2});
  kova_vect_int_qsort_index(iv, t, 'i');
  EXPECT_EQ(values(iv), (std::vector<int>{-7, -1, 0, 2, 5, 5, 5, 9}));
  // Only the unique entries are checked in the index: -7 came from position 5 and 9 from position
  // 4. The order among the three equal 5s is left open.
  EXPECT_EQ(t->array[0], 5);
  EXPECT_EQ(t->array[7], 4);
  kova_vect_int_qsort(iv, 'd');
  EXPECT_EQ(values(iv), (std::vector<int>{9, 5, 5, 5, 2, 0, -1, -7}));
  kova_vect_int_free(&iv);
  kova_vect_int_free(&t);
}

TEST(KovaVectOpsDeathTest, UnknownSortOrder) {
  KovaVect *v = vec({3, 1, 2});
  KovaVectInt *iv = ivec({3, 1, 2});
  KovaVectInt *t = kova_vect_int_new();
  EXPECT_DEATH(kova_vect_qsort(v, 'x'), "unknow order in function kova_vect_qsort");
  // The order letter is case-sensitive: 'i' is accepted elsewhere, 'I' is refused. The pattern is
  // searched for in the error output, so it must keep the spelling of the library's message.
  EXPECT_DEATH(kova_vect_qsort_index(v, t, 'I'), "unknow order in function kova_vect_qsort");
  EXPECT_DEATH(kova_vect_int_qsort(iv, 'x'), "unknow order in function kova_vect_qsort");
  EXPECT_DEATH(kova_vect_int_qsort_index(iv, t, 'x'), "unknow order in function kova_vect_qsort");
  kova_vect_free(&v);
  kova_vect_int_free(&iv);
  kova_vect_int_free(&t);
}

TEST(KovaVectOps, ReverseSwapLess) {
  KovaVect *v = vec({1, 2, 3, 4, 5});
  kova_vect_reverse(v);
  EXPECT_EQ(values(v), (std::vector<double>{5, 4, 3, 2, 1}));
  kova_vect_swap_elements(v, 0, 4);
  // Swapping an entry with itself must leave it unchanged.
  kova_vect_swap_elements(v, 2, 2);
  EXPECT_EQ(values(v), (std::vector<double>{1, 4, 3, 2, 5}));
  kova_vect_free(&v);
  KovaVectInt *iv = ivec({1, 2, 3, 4});
  kova_vect_int_reverse(iv);
  kova_vect_int_swap_elements(iv, 1, 2);
  EXPECT_EQ(values(iv), (std::vector<int>{4, 2, 3, 1}));
  kova_vect_int_free(&iv);
  KovaVectComplex *c = cvec({{1, 1}, {2, 2}, {3, 3}});
  kova_vect_complex_reverse(c);
  kova_vect_complex_swap_elements(c, 0, 1);
  expect_c(c->array[0], 2, 2);
  expect_c(c->array[1], 3, 3);
  kova_vect_complex_free(&c);

  struct Case {
    std::vector<double> a, b;
    int less;
  };
  // The comparison is entry by entry, not lexicographic: {1, 2} against {2, 2} fails on 2 < 2.
  // Only a's length counts, an empty a passes, and a NaN passes too, so an entry fails only when a
  // >= b is true.
  const Case cases[] = {{{1, 2}, {2, 3, 4}, 1}, {{1, 2}, {2, 2}, 0},    {{}, {}, 1},
                        {{1, 2}, {2, 3}, 1},    {{kNan, 1}, {0, 2}, 1}, {{3}, {2}, 0}};
  for (const Case &cs : cases) {
    KovaVect *a = vec(cs.a), *b = vec(cs.b);
    EXPECT_EQ(kova_vect_less(a, b), cs.less);
    kova_vect_free(&a);
    kova_vect_free(&b);
  }
  KovaVectInt *ia = ivec({1, 5}), *ib = ivec({2, 6});
  EXPECT_EQ(kova_vect_int_less(ia, ib), 1);
  EXPECT_EQ(kova_vect_int_less(ib, ia), 0);
  kova_vect_int_free(&ia);
  kova_vect_int_free(&ib);
}

// Predicates for the find functions. t holds the arguments for one index in the order of the
// format letters, so with "vr" t[0] is the vector's entry and t[1] the scalar.
int first_above_second(const double *t) { return t[0] > t[1] ? 1 : 0; }
int always_two(const double *) { return 2; }
int between(const double *t) { return t[1] > t[0] && t[1] < t[2] ? 1 : 0; }
int int_even_and_other_positive(const int *t) { return t[0] % 2 == 0 && t[1] > 0; }
int complex_re_above(const dcomplex *t) { return t[0].r > t[1].r ? 1 : 0; }

TEST(KovaVectOps, Find) {
  KovaVect *v = vec({1, 5, 3, 8});
  KovaVectInt *ind = ivec({42});
  EXPECT_EQ(kova_vect_find(ind, "vr", first_above_second, v, 2.5), 0);
  EXPECT_EQ(values(ind), (std::vector<int>{1, 2, 3}));
  // An index is kept only when the predicate returns exactly 1. A result of 2 does not count as
  // true, so ind is emptied although the call succeeds.
  EXPECT_EQ(kova_vect_find(ind, "vr", always_two, v, 2.5), 0);
  EXPECT_EQ(ind->size, 0);
  // Two vectors and a scalar: the first vector's size rules.
  KovaVect *w = vec({0, 9, 0, 9, 100});
  EXPECT_EQ(kova_vect_find(ind, "rvv", between, 2.0, v, w), 0);
  EXPECT_EQ(values(ind), (std::vector<int>{1, 3}));  // 2 < 5 < 9 and 2 < 8 < 9
  // No vector, or an unknown letter.
  EXPECT_EQ(kova_vect_find(ind, "r", always_two, 1.0), 0);
  EXPECT_EQ(ind->size, 0);
  // Gives ind a known content, so that the refused call below can be seen to leave it untouched.
  kova_vect_int_resize_from_scalar(ind, 1, 7);
  EXPECT_EQ(kova_vect_find(ind, "vx", first_above_second, v, 1.0), 1);
  EXPECT_EQ(values(ind), (std::vector<int>{7}));
  kova_vect_free(&v);
  kova_vect_free(&w);

  KovaVectInt *a = ivec({2, 3, 4, 6}), *b = ivec({1, 1, -1, 5});
  EXPECT_EQ(kova_vect_int_find(ind, "vv", int_even_and_other_positive, a, b), 0);
  EXPECT_EQ(values(ind), (std::vector<int>{0, 3}));
  kova_vect_int_free(&a);
  kova_vect_int_free(&b);
  KovaVectComplex *c = cvec({{1, 0}, {3, -1}, {2, 5}});
  // The predicate compares real parts only, so the scalar's imaginary part of 100 has no effect: 3
  // and 2 exceed 1.5, 1 does not.
  EXPECT_EQ(kova_vect_complex_find(ind, "vr", complex_re_above, c, dcomplex{1.5, 100}), 0);
  EXPECT_EQ(values(ind), (std::vector<int>{1, 2}));
  kova_vect_complex_free(&c);
  kova_vect_int_free(&ind);
}

TEST(KovaVectOps, IsEqualAndCross) {
  KovaVect *a = vec({1, 1e-9}), *b = vec({1, 0}), *c = vec({1, 0, 0});
  EXPECT_EQ(kova_vect_isequal(a, b, 1e-8), 1);
  EXPECT_EQ(kova_vect_isequal(a, b, 1e-10), 0);
  // Different sizes are unequal whatever the tolerance.
  EXPECT_EQ(kova_vect_isequal(a, c, 1), 0);
  EXPECT_EQ(kova_vect_isequal_abs(a, b, 2e-9), 1);
  // The allowed difference scales with the entry of b, which is 0 here, so even 1e-9 is too much
  // at a tolerance of 0.5.
  EXPECT_EQ(kova_vect_isequal_rel(a, b, 0.5), 0);  // relative to the reference 0
  KovaVect *e1 = kova_vect_new(), *e2 = kova_vect_new();
  EXPECT_EQ(kova_vect_isequal(e1, e2, 0), 1);
  kova_vect_free(&e1);
  kova_vect_free(&e2);

  KovaVectInt *i1 = ivec({1, 2}), *i2 = ivec({1, 2}), *i3 = ivec({1, 3});
  EXPECT_EQ(kova_vect_int_isequal(i1, i2), 1);
  EXPECT_EQ(kova_vect_int_isequal(i1, i3), 0);
  kova_vect_int_free(&i1);
  kova_vect_int_free(&i2);
  kova_vect_int_free(&i3);
  KovaVectComplex *z1 = cvec({{1, 1}}), *z2 = cvec({{1, 1 + 1e-12}});
  EXPECT_EQ(kova_vect_complex_isequal(z1, z2, 1e-10), 1);
  EXPECT_EQ(kova_vect_complex_isequal_abs(z1, z2, 1e-14), 0);
  EXPECT_EQ(kova_vect_complex_isequal_rel(z1, z2, 1e-10), 1);
  kova_vect_complex_free(&z1);
  kova_vect_complex_free(&z2);

  KovaVect *y = vec({0, 1, 0});
  KovaVect *w = kova_vect_new();
  EXPECT_EQ(kova_vect_cross(w, c, y), 0);
  EXPECT_EQ(values(w), (std::vector<double>{0, 0, 1}));
  KovaVect *p = vec({2, -1, 3}), *q = vec({0.5, 4, -2});
  EXPECT_EQ(kova_vect_cross(w, p, q), 0);
  // Orthogonal to both operands.
  EXPECT_EQ(kova_vect_scalar_prod(w, p), 0);
  // Exact zeros can be expected because the products are representable: -10*0.5 + 5.5*4 - 8.5*2 =
  // -5 + 22 - 17.
  EXPECT_EQ(kova_vect_scalar_prod(w, q), 0);
  EXPECT_EQ(values(w), (std::vector<double>{-10, 5.5, 8.5}));
  KovaVect *w2 = vec({9});
  // a has only two entries, so the call returns 1, yet w2 has still been resized to three. A
  // failed call can therefore change its output.
  EXPECT_EQ(kova_vect_cross(w2, a, y), 1);
  EXPECT_EQ(w2->size, 3);
  double small[2];
  KovaVect view = kova_vect_wrap_array(small, 2);
  EXPECT_EQ(kova_vect_cross(&view, p, q), 1);  // a view cannot grow
  // The free functions take the address of the pointer, hence the list of addresses. view is left
  // out because its entries live in the stack array.
  for (KovaVect **x : {&a, &b, &c, &y, &w, &p, &q, &w2}) kova_vect_free(x);
}

}  // namespace
