// Basis record, life cycle, registry and the built-in families.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kova/kova_basis.h"

// Fixes the state of a fresh basis, which other code may take for granted: the header names its
// operations, the counts are 0 and the pointers are null, so it can be freed or cloned straight
// away.
TEST(BasisRecord, NewFillsHeaderAndEmptyFields) {
  KovaBasis *B = kova_basis_new();
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->object.type, KOVA_BASIS_TYPE);
  EXPECT_EQ(B->object.parent_type, KOVA_BASIS_TYPE);
  EXPECT_STREQ(B->object.label, "KovaBasis");
  EXPECT_EQ(B->object.nref, 0);
  // The function pointers are compared as plain addresses, since the header may store them under a
  // more general type than that of the function.
  EXPECT_EQ(reinterpret_cast<void *>(B->object.destroy),
            reinterpret_cast<void *>(&kova_basis_free));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.constructor),
            reinterpret_cast<void *>(&kova_basis_new));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.copy), reinterpret_cast<void *>(&kova_basis_copy));
  EXPECT_EQ(reinterpret_cast<void *>(B->object.clone), reinterpret_cast<void *>(&kova_basis_clone));
  // Identifier 0 is also that of the canonical family, so on a new basis the empty label and the
  // null tensor show that no family has been chosen yet.
  EXPECT_EQ(B->id, 0);
  EXPECT_STREQ(B->label, "");
  EXPECT_EQ(B->nb_variates, 0);
  EXPECT_EQ(B->nb_func, 0);
  EXPECT_EQ(B->len_T, 0);
  EXPECT_EQ(B->isreduced, 0);
  EXPECT_EQ(B->len_func_list, 0);
  EXPECT_EQ(B->T, nullptr);
  EXPECT_EQ(B->SpT, nullptr);
  EXPECT_EQ(B->center, nullptr);
  EXPECT_EQ(B->scale, nullptr);
  EXPECT_EQ(B->func_list, nullptr);
  // The registry exists once a basis has been made.
  ASSERT_NE(KovaBasisTypeTab, nullptr);
  // A lower bound and not an exact count, because other tests of the same process may have
  // registered families of their own.
  EXPECT_GE(kova_basis_type_next, 3);
  // The header's destroy operation releases the basis and nulls the pointer.
  B->object.destroy(&B);
  // The call gets the address of B and sets it to null, which is what makes the repeated free
  // below harmless.
  EXPECT_EQ(B, nullptr);
  kova_basis_free(&B);  // null pointer: nothing
  kova_basis_free(nullptr);
}

// ---- Registry --------------------------------------------------------------

namespace {

// Its values are not used. What counts is its address, by which the checks recognise the
// registered entry.
double zero_family(double, int) { return 0.0; }

// Checks made in a fresh process; returns 0 when all hold, else a bit set.
int fresh_registry_check() {
  // Each group of checks sets its own bit from 1 to 64, so the exit code tells which groups
  // failed. The largest sum is 127, which fits into a process exit status.
  int bad = 0;
  // Must come before anything that registers a family or creates a basis, since either would set
  // up the table.
  if (KovaBasisTypeTab != nullptr || kova_basis_type_next != 0 || kova_basis_type_tab_length != 10)
    bad |= 1;
  // The first registration fills in the three built-in families under 0, 1 and 2 beforehand, so
  // the caller's family gets 3.
  if (kova_basis_type_register("First", &zero_family, nullptr, nullptr) != 3) bad |= 2;
  const char *labels[3] = {"Canonical", "Hermite", "Tchebychev"};
  for (int k = 0; k < 3; k++)
    if (KovaBasisTypeTab[k].id != k || std::strcmp(KovaBasisTypeTab[k].label, labels[k]) != 0)
      bad |= 4;
  // One value function and one second derivative, taken from different families, sample whether
  // the table columns are filled in the right order.
  if (KovaBasisTypeTab[1].f != &HermiteD1 || KovaBasisTypeTab[2].D2f != &D2TchebychevD1) bad |= 4;
  KovaBasisType before[10];
  // Seven more: identifiers 4 .. 10; the one given 10 doubles the capacity.
  for (int k = 4; k <= 9; k++)
    if (kova_basis_type_register("Again", &zero_family, nullptr, nullptr) != k) bad |= 8;
  // Identifiers 0 to 9 fill the ten places exactly. The table must not grow yet, but only when an
  // eleventh entry needs room.
  if (kova_basis_type_tab_length != 10) bad |= 16;
  // The snapshot is taken while the table is full. Growing may move the entries, so they are
  // compared by content afterwards and not through old pointers.
  std::memcpy(before, KovaBasisTypeTab, sizeof(before));
  // This is the eleventh entry: it gets identifier 10, the capacity goes from 10 to 20 and the
  // next free identifier becomes 11.
  if (kova_basis_type_register("Tenth", &zero_family, nullptr, nullptr) != 10) bad |= 8;
  if (kova_basis_type_tab_length != 20 || kova_basis_type_next != 11) bad |= 16;
  for (int k = 0; k < 10; k++)
    if (KovaBasisTypeTab[k].id != before[k].id || KovaBasisTypeTab[k].label != before[k].label ||
        KovaBasisTypeTab[k].f != before[k].f)
      bad |= 32;
  // A basis of a registered family takes its label and functions.
  KovaMatInt *T = kova_mat_int_create_from_scalar(1, 1, 2);
  KovaBasis *B = kova_basis_create_from_tensor(10, T);
  // Identifier 10 lies in the part gained by growing. The null derivative given at registration
  // must arrive in the basis as null and not be replaced by a default.
  if (B == nullptr || std::strcmp(B->label, "Tenth") != 0 || B->f != &zero_family ||
      B->Df != nullptr)
    bad |= 64;
  kova_basis_free(&B);
  return bad;
}

}  // namespace

// The registry is process-wide: identifiers are checked in a freshly started
// process (the threadsafe style re-runs the test binary for the child).
TEST(BasisRegistryDeathTest, FreshProcessNumbersAndGrowth) {
  // With this style the child starts the program anew, so its registry is untouched even if
  // earlier tests in the parent have registered families.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The bit set becomes the exit code of the child, and the registrations end with that process.
  // The empty pattern accepts whatever the child prints.
  EXPECT_EXIT(std::exit(fresh_registry_check()), ::testing::ExitedWithCode(0), "");
}

// ---- Built-in families -------------------------------------------------------

TEST(BasisFamilies, ClosedFormsAndPublishedValues) {
  // A zero exponent gives 1 even at x = 0, so the constant function is 1 at the origin too.
  EXPECT_EQ(CanonicalD1(0.0, 0), 1.0);
  EXPECT_EQ(CanonicalD1(-2.0, 3), -8.0);
  for (double x : {-3.0, 0.0, 0.5, 7.0}) {
    // These must also hold at x = 0, where n x^(n-1) meets a zero power and the second derivative
    // of x would otherwise involve a negative one.
    EXPECT_EQ(DCanonicalD1(x, 1), 1.0);
    EXPECT_EQ(D2CanonicalD1(x, 1), 0.0);
    EXPECT_EQ(DCanonicalD1(x, 0), 0.0);
  }
  // For x^3 at 2 the first derivative is 3 * 4 = 12 and the second is 6 * 2 = 12.
  EXPECT_EQ(DCanonicalD1(2.0, 3), 12.0);
  EXPECT_EQ(D2CanonicalD1(2.0, 3), 12.0);

  // At x = 1 the polynomial is the sum of its coefficients, 1 - 28 + 210 - 420 + 105 = -132.
  EXPECT_EQ(HermiteD1(1.0, 8), -132.0);
  EXPECT_EQ(TchebychevD1(1.0, 8), 1.0);
  // 0.5 is cos(pi / 3), so the value is cos(8 pi / 3) = -0.5. It is compared with a tolerance,
  // unlike the values at 1.
  EXPECT_NEAR(TchebychevD1(0.5, 8), -0.5, 1e-14);
  EXPECT_EQ(DTchebychevD1(1.0, 8), 64.0);
  EXPECT_EQ(D2TchebychevD1(1.0, 8), 1344.0);
  // T'_n(1) = n^2 and T''_n(1) = n^2 (n^2 - 1) / 3, closed forms and recurrences.
  for (int n = 0; n <= 30; n++) {
    // Held as double so that the products below are formed in floating point. For n = 30 the
    // second derivative is 900 * 899 / 3 = 269700, hence the tolerance that grows with n^4.
    const double n2 = static_cast<double>(n) * n;
    EXPECT_NEAR(DTchebychevD1(1.0, n), n2, 1e-12 * (1 + n2)) << n;
    EXPECT_NEAR(D2TchebychevD1(1.0, n), n2 * (n2 - 1) / 3, 1e-12 * (1 + n2 * n2)) << n;
    EXPECT_NEAR(TchebychevD1(-1.0, n), n % 2 ? -1.0 : 1.0, 1e-12) << n;
  }
  // Explicit polynomials of degree 8.
  for (double x : {-2.0, -0.4, 0.7, 3.0}) {
    const double x2 = x * x, x4 = x2 * x2, x6 = x4 * x2, x8 = x4 * x4;
    // The terms have alternating signs and partly cancel, so the tolerance follows the leading
    // term and not the smaller result.
    EXPECT_NEAR(HermiteD1(x, 8), x8 - 28 * x6 + 210 * x4 - 420 * x2 + 105, 1e-12 * (1 + x8));
    EXPECT_NEAR(TchebychevD1(x, 8), 128 * x8 - 256 * x6 + 160 * x4 - 32 * x2 + 1,
                1e-12 * (1 + 128 * x8));
  }
}

TEST(BasisFamilies, HermiteAgainstHighPrecision) {
  // tools/references/basis_reference.py
  const struct {
    int n;
    double x, v;
  } cases[] = {
      {8, 0.3, 68.88065361},         {8, -1.7, 39.04664241},         {8, 2.5, 373.06640625},
      {9, 0.3, 250.390686483},       {9, -1.7, 575.451886303},       {9, 2.5, 1431.103515625},
      {10, 0.3, -544.8086765451},    {10, -1.7, -1329.6879884051},   {10, 2.5, 220.1611328125},
      {13, 0.3, 33566.000794019772}, {13, -1.7, 6965.6235825981463}, {13, 2.5, 73069.204711914062},
      {20, 0.3, 141288999.73527555}, {20, -1.7, 271855335.87151472}, {20, 2.5, 570520371.30625248},
  };
  for (const auto &c : cases) {
    // The tabulated values run from about 39 to more than 5e8 in size, so the tolerance is purely
    // relative.
    EXPECT_NEAR(HermiteD1(c.x, c.n), c.v, 1e-12 * std::fabs(c.v)) << c.n << " " << c.x;
    // He_n' = n He_{n-1}, He_n'' = n (n - 1) He_{n-2}.
    EXPECT_EQ(DHermiteD1(c.x, c.n), c.n * HermiteD1(c.x, c.n - 1));
    // The subtraction of 1.0 turns the factor into a double. The degrees in the table start at 8,
    // so n - 2 is a valid degree here.
    EXPECT_DOUBLE_EQ(D2HermiteD1(c.x, c.n), c.n * (c.n - 1.0) * HermiteD1(c.x, c.n - 2));
  }
  // Here the identities would ask for degree -1, so these degrees need their own answer, which is
  // zero.
  EXPECT_EQ(DHermiteD1(0.3, 0), 0.0);
  EXPECT_EQ(D2HermiteD1(0.3, 1), 0.0);
}

TEST(BasisFamilies, TchebychevAgainstHighPrecision) {
  // tools/references/basis_reference.py: T_n, T'_n, T''_n inside and outside [-1, 1].
  const struct {
    int n;
    // x is the argument, and t, d1 and d2 are the value and the first and second derivative at it.
    double x, t, d1, d2;
  } cases[] = {
      {8, 0.3, -0.76222592, -5.4285312, 51.817472},
      {8, -0.85, -0.270488795, 14.6204216, 17.599728},
      {8, 3, 665857.0, 1883328.0, 4620608.0},
      {8, -1.25, 128.001953125, -1365.3125, 11529.75},
      {9, 0.3, 0.388827648, -8.69216256, -37.4754816},
      {9, -0.85, -0.2772303985, -16.41517731, 131.2020288},
      {9, 3, 3880899.0, 12348945.0, 34663248.0},
      {9, -1.25, -256.0009765625, 3071.98828125, -30037.5},
      {12, 0.3, -0.870430994432, 6.19272732672, 139.7800894464},
      {12, -0.85, 0.9306734154805, -8.33401087596, -457.4164417464},
      {12, 3, 768398401.0, 3260038320.0, 12608656848.0},
      {12, -1.25, 2048.0001220703125, -32767.998046875, 451470.2578125},
      {20, 0.3, 0.98213013105489215, 3.9458090536056914, -430.40473594052215},
      {20, -0.85, 0.10047653861629042, 37.774188531184383, -260.53576828116358},
      {20, 3, 1023286908188737.0, 7235731118796720.0, 48450946239888080.0},
      {20, -1.25, 524288.00000047684, -13981013.333320618, 341758103.70407104},
  };
  for (const auto &c : cases) {
    // The 1 in the tolerance matters for values near zero, and the other part for large ones: at
    // degree 20 and x = 3 the value is about 1e15, so a fixed tolerance would be out of reach.
    EXPECT_NEAR(TchebychevD1(c.x, c.n), c.t, 1e-12 * (1 + std::fabs(c.t))) << c.n << " " << c.x;
    EXPECT_NEAR(DTchebychevD1(c.x, c.n), c.d1, 1e-12 * (1 + std::fabs(c.d1))) << c.n << " " << c.x;
    EXPECT_NEAR(D2TchebychevD1(c.x, c.n), c.d2, 1e-12 * (1 + std::fabs(c.d2))) << c.n << " " << c.x;
  }
  // Inside (-1, 1): T_n = cos(n t) with x = cos t, and the differential
  // equation (1 - x^2) T'' = x T' - n^2 T, for every degree of the closed
  // forms and of the recurrences.
  for (int n = 0; n <= 25; n++)
    for (double x : {-0.95, -0.3, 0.1, 0.6}) {
      // The points stay clear of -1 and 1, because the derivative formula below divides by sin t,
      // which is zero there.
      const double t = std::acos(x);
      EXPECT_NEAR(TchebychevD1(x, n), std::cos(n * t), 1e-13) << n;
      // Follows from differentiating cos(n t) with dx = -sin t dt: the two minus signs cancel and
      // leave n sin(n t) / sin t.
      EXPECT_NEAR(DTchebychevD1(x, n), n * std::sin(n * t) / std::sin(t), 1e-11 * (1 + n * n)) << n;
      // The second derivative is checked through the equation multiplied out, which avoids
      // dividing by 1 - x^2 and magnifying the rounding error near the ends.
      EXPECT_NEAR((1 - x * x) * D2TchebychevD1(x, n),
                  x * DTchebychevD1(x, n) - n * n * TchebychevD1(x, n), 1e-10 * (1 + n * n * n * n))
          << n;
    }
}

// ---- Clone and copy ----------------------------------------------------------

namespace {

// params must point to a double that starts the sum, so the result shows whether a clone passes
// the parameter on.
double sum_of_entries(const KovaVect *x, void *params) {
  double s = *static_cast<double *>(params);
  for (int i = 0; i < x->size; i++) s += x->array[i];
  return s;
}

// Does not look at params, which is why it can be registered with a null pointer.
double product_of_entries(const KovaVect *x, void *) {
  double s = 1;
  for (int i = 0; i < x->size; i++) s *= x->array[i];
  return s;
}

}  // namespace

// Checks both ways of duplicating a basis: clone into an existing one and copy into a new one. The
// source is freed before the duplicates are used, so they have to stand on their own.
TEST(BasisRecord, CloneOfReducedBasisWithExtraFunctionsIsIndependent) {
  double offset = 0.5;
  KovaBasis *src = kova_basis_create_from_degree(1, 2, 2);
  ASSERT_NE(src, nullptr);
  // The domain [-1, 3] by [0, 2] gives the centre (1, 1) and the scale (0.5, 1), which the
  // duplicates must show below.
  double lo[2] = {-1.0, 0.0}, hi[2] = {3.0, 2.0};
  KovaVect vlo = kova_vect_wrap_array(lo, 2), vhi = kova_vect_wrap_array(hi, 2);
  kova_basis_set_domain(src, &vlo, &vhi);
  KovaFuncRnR g1 = {&sum_of_entries, &offset}, g2 = {&product_of_entries, nullptr};
  kova_basis_add_function(src, &g1);
  kova_basis_add_function(src, &g2);
  // Degree 2 in two variates has six tensor functions, and the two extra ones follow at indices 6
  // and 7.
  ASSERT_EQ(src->nb_func, 8);

  // Clone into a basis that already holds a reduced tensor with an extra function.
  KovaBasis *dst = kova_basis_create(2, 4, 3);
  kova_basis_set_domain(dst, &vlo, &vhi);  // too short for 3 variates: ignored
  EXPECT_EQ(dst->isreduced, 0);
  double lo3[3] = {0, 0, 0}, hi3[3] = {1, 1, 1};
  KovaVect vlo3 = kova_vect_wrap_array(lo3, 3), vhi3 = kova_vect_wrap_array(hi3, 3);
  // Now dst holds a centre and a scale for three variates. The clone has to replace them with
  // arrays for two, not just overwrite the numbers.
  kova_basis_set_domain(dst, &vlo3, &vhi3);
  kova_basis_add_function(dst, &g2);
  kova_basis_clone(dst, src);
  KovaBasis *cp = kova_basis_copy(src);

  const double x[2] = {0.4, 1.3};
  std::vector<double> expect(8);
  // Recorded while src still exists. The duplicates do the same arithmetic on the same data, so
  // they are later compared exactly.
  for (int i = 0; i < 8; i++) expect[i] = kova_basis_i(src, x, i);
  kova_basis_free(&src);
  for (KovaBasis *B : {dst, cp}) {
    EXPECT_EQ(B->id, 1);
    EXPECT_STREQ(B->label, "Hermite");
    EXPECT_EQ(B->nb_variates, 2);
    EXPECT_EQ(B->len_T, 6);
    EXPECT_EQ(B->len_func_list, 2);
    EXPECT_EQ(B->nb_func, 8);
    ASSERT_EQ(B->isreduced, 1);
    EXPECT_EQ(B->center[0], 1.0);
    EXPECT_EQ(B->center[1], 1.0);
    EXPECT_EQ(B->scale[0], 0.5);
    EXPECT_EQ(B->scale[1], 1.0);
    for (int i = 0; i < 8; i++) EXPECT_EQ(kova_basis_i(B, x, i), expect[i]) << i;
  }
  // The extra function sees the point as given, not the reduced one: the sum uses 0.4 and 1.3
  // although the basis has a centre and a scale.
  EXPECT_EQ(kova_basis_i(cp, x, 6), 0.5 + 0.4 + 1.3);
  // The clones do not share storage.
  EXPECT_NE(dst->T, cp->T);
  EXPECT_NE(dst->center, cp->center);
  EXPECT_NE(dst->func_list, cp->func_list);
  kova_basis_free(&dst);
  // Evaluated after dst is gone, so a function list shared between the two would show up here. The
  // expected value is the product of the plain coordinates.
  EXPECT_EQ(kova_basis_i(cp, x, 7), 0.4 * 1.3);
  // Source and destination are the same object, so releasing the destination's storage first would
  // destroy the data still to be read.
  kova_basis_clone(cp, cp);  // onto itself: unchanged
  EXPECT_EQ(cp->nb_func, 8);

  // Clone of an empty basis empties the destination.
  KovaBasis *empty = kova_basis_new();
  // cp holds a tensor, a reduction and extra functions at this point, so the nulls and zeros below
  // show that they were dropped.
  kova_basis_clone(cp, empty);
  EXPECT_EQ(cp->T, nullptr);
  EXPECT_EQ(cp->nb_func, 0);
  EXPECT_EQ(cp->isreduced, 0);
  EXPECT_EQ(cp->func_list, nullptr);
  EXPECT_STREQ(cp->label, "");
  kova_basis_free(&cp);
  kova_basis_free(&empty);
}
