// Basis tensors: row orders of the builders, installing a tensor, adding and
// removing tensor functions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "kova/kova_basis.h"
#include "kova/kova_sparse.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Reads the dense tensor, in which a row takes nb_variates consecutive integers, into vectors that
// can be compared and printed by the test framework.
Rows rows_of(const KovaBasis *B) {
  Rows r;
  for (int i = 0; i < B->len_T; i++)
    r.emplace_back(B->T->array + i * B->nb_variates, B->T->array + (i + 1) * B->nb_variates);
  return r;
}

// The compressed-row twin always describes the same rows as the tensor.
void expect_sparse_in_step(const KovaBasis *B) {
  // The sizes are asserted first because the loops below index by them. A failed ASSERT leaves
  // just this helper, and the calling test goes on.
  ASSERT_EQ(B->T->m, B->len_T);
  ASSERT_EQ(B->SpT->m, B->len_T);
  // The expected form is built anew from the dense tensor, so a builder or an edit that updates
  // one of the two and forgets the other is found.
  KovaSpMatInt *S = kova_sp_mat_int_create_from_mat(B->T);
  EXPECT_EQ(S->nz, B->SpT->nz);
  if (S->m == 0) {  // nothing stored
    kova_sp_mat_int_free(&S);
    return;
  }
  // There is one row start more than there are rows, and the last one is the number of stored
  // entries. The rows (0,0), (1,0), (1,1) have the starts 0, 0, 1, 3.
  for (int i = 0; i <= S->m; i++) EXPECT_EQ(S->I[i], B->SpT->I[i]);
  for (int k = 0; k < S->nz; k++) {
    EXPECT_EQ(S->J[k], B->SpT->J[k]);
    EXPECT_EQ(S->array[k], B->SpT->array[k]);
  }
  kova_sp_mat_int_free(&S);
}

// Every multi-index in n variates with entries up to d accepted by keep.
Rows all_indices(int n, int d, const std::function<bool(const std::vector<int> &)> &keep) {
  // Counts like an odometer with digits 0 to d, the first variate turning fastest. For n = 2 and d
  // = 1 it visits 00, 10, 01, 11, and it stops once the carry runs past the last digit.
  Rows out;
  std::vector<int> t(n, 0);
  while (true) {
    if (keep(t)) out.push_back(t);
    int j = 0;
    while (j < n && t[j] == d) t[j++] = 0;
    if (j == n) break;
    t[j]++;
  }
  return out;
}

int total(const std::vector<int> &t) {
  int s = 0;
  for (int v : t) s += v;
  return s;
}

// Zeros count as ones in the product, so (0, 3) has degree 3 and (2, 2) has degree 4. The constant
// is set apart with degree 0, as it would otherwise share level 1 with (1, 0).
int product_degree(const std::vector<int> &t) {
  if (total(t) == 0) return 0;
  int p = 1;
  for (int v : t) p *= std::max(v, 1);
  return p;
}

// Drops order and repetitions, so the tests that use it compare the number of rows separately to
// detect duplicates.
std::set<std::vector<int>> as_set(const Rows &r) { return {r.begin(), r.end()}; }

}  // namespace

TEST(BasisTensor, WorkedTablesInTwoAndThreeVariates) {
  // The tables fix the row order as well as the content, because a coefficient belongs to a
  // function by its position. For the hyperbolic case (1, 1) is left out since 1 + 1 exceeds 2^0.5
  // = 1.41, while (2, 0) just meets the bound.
  struct Case {
    const char *what;
    KovaBasis *B;
    Rows rows;
  } cases[] = {
      {"create 6 2", kova_basis_create(0, 6, 2), {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}},
      {"degree 2 2",
       kova_basis_create_from_degree(0, 2, 2),
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}}},
      {"prod 2 2",
       kova_basis_create_from_prod_degree(0, 2, 2),
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2}, {2, 0}, {2, 1}}},
      {"hyperbolic 2 0.5 2",
       kova_basis_create_from_hyperbolic_degree(0, 2.0, 0.5, 2),
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
      {"create 10 3",
       kova_basis_create(0, 10, 3),
       {{0, 0, 0},
        {1, 0, 0},
        {0, 1, 0},
        {0, 0, 1},
        {2, 0, 0},
        {1, 1, 0},
        {0, 2, 0},
        {1, 0, 1},
        {0, 1, 1},
        {0, 0, 2}}},
      {"degree 2 3",
       kova_basis_create_from_degree(0, 2, 3),
       {{0, 0, 0},
        {1, 0, 0},
        {2, 0, 0},
        {0, 1, 0},
        {0, 2, 0},
        {1, 1, 0},
        {0, 0, 1},
        {0, 0, 2},
        {1, 0, 1},
        {0, 1, 1}}},
      {"create 1 4", kova_basis_create(2, 1, 4), {{0, 0, 0, 0}}},
      {"degree 0 3", kova_basis_create_from_degree(1, 0, 3), {{0, 0, 0}}},
      {"create 4 1", kova_basis_create(0, 4, 1), {{0}, {1}, {2}, {3}}},
      {"degree 3 1", kova_basis_create_from_degree(0, 3, 1), {{0}, {1}, {2}, {3}}},
      {"prod 3 1", kova_basis_create_from_prod_degree(0, 3, 1), {{0}, {1}, {2}, {3}}},
  };
  for (auto &c : cases) {
    // The bases were all made in the initialiser above. A null one ends the test here, before its
    // fields are read.
    ASSERT_NE(c.B, nullptr) << c.what;
    EXPECT_EQ(rows_of(c.B), c.rows) << c.what;
    EXPECT_EQ(c.B->len_T, static_cast<int>(c.rows.size())) << c.what;
    EXPECT_EQ(c.B->nb_func, c.B->len_T) << c.what;
    EXPECT_EQ(c.B->nb_variates, static_cast<int>(c.rows[0].size())) << c.what;
    EXPECT_EQ(c.B->isreduced, 0);
    expect_sparse_in_step(c.B);
    kova_basis_free(&c.B);
  }
}

TEST(BasisTensor, RowCounts) {
  KovaBasis *B = kova_basis_create_from_degree(0, 3, 3);
  // The count is C(3 + 3, 3) = 20.
  EXPECT_EQ(B->len_T, 20);
  kova_basis_free(&B);
  B = kova_basis_create_from_prod_degree(0, 4, 3);
  EXPECT_EQ(B->len_T, 50);
  kova_basis_free(&B);
  B = kova_basis_create_from_prod_degree(0, 4, 2);
  // Asserted, because the last five rows are cut out below. Seventeen comes from 5 rows for each
  // first exponent 0 and 1, then 3, 2 and 2 rows for 2, 3 and 4.
  ASSERT_EQ(B->len_T, 17);
  const Rows r = rows_of(B);
  // The last level (product degree 4).
  EXPECT_EQ(Rows(r.end() - 5, r.end()), (Rows{{0, 4}, {1, 4}, {2, 2}, {4, 0}, {4, 1}}));
  kova_basis_free(&B);
}

// The graded builder gives the first nb_func multi-indices sorted by (total
// degree, t_(n-1), ..., t_0), whatever nb_func cuts through a level.
TEST(BasisTensor, GradedOrderAgainstSortedEnumeration) {
  for (int n = 1; n <= 4; n++) {
    // Degree 6 supplies 7, 28, 84 and 210 rows for one to four variates, which is enough for the
    // sizes tried below.
    Rows all = all_indices(n, 6, [](const std::vector<int> &t) { return total(t) <= 6; });
    std::sort(all.begin(), all.end(), [](const std::vector<int> &a, const std::vector<int> &b) {
      const int sa = total(a), sb = total(b);
      if (sa != sb) return sa < sb;
      // The reverse iterators compare from the last variate backwards. Within degree 2 this gives
      // (2, 0), (1, 1), (0, 2), as in the table of the test above.
      return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    });
    for (int nb : {1, 2, 5, 11, 23, 40, 84}) {
      // Leaves out sizes beyond the enumeration: in one variate it has 7 rows, so 11 and more
      // cannot be compared.
      if (nb > static_cast<int>(all.size())) continue;
      KovaBasis *B = kova_basis_create(0, nb, n);
      ASSERT_NE(B, nullptr);
      EXPECT_EQ(rows_of(B), Rows(all.begin(), all.begin() + nb)) << n << " " << nb;
      kova_basis_free(&B);
    }
  }
}

// Total, product and hyperbolic builders hold exactly the multi-indices of
// their definition, each once; the total-degree count is C(d + n, d).
TEST(BasisTensor, BuildersHoldExactlyTheirMultiIndices) {
  // The definitions are applied by brute force to the full grid of indices and compared with the
  // builders as sets, which checks the content without assuming an order. Degree 0, where just the
  // constant remains, is included.
  for (int n = 1; n <= 4; n++)
    for (int d = 0; d <= 5; d++) {
      KovaBasis *B = kova_basis_create_from_degree(0, d, n);
      const Rows r = rows_of(B);
      // A repeated row would vanish in the set and make it smaller than the list.
      EXPECT_EQ(as_set(r).size(), r.size());
      EXPECT_EQ(as_set(r), as_set(all_indices(
                               n, d, [&](const std::vector<int> &t) { return total(t) <= d; })));
      // tgamma(k + 1) is k!, so for d = 2 and n = 2 this is 24 / (2 * 2) = 6. The rounding removes
      // the small error of the gamma function before the conversion to an integer.
      EXPECT_EQ(r.size(),
                static_cast<size_t>(std::lround(std::tgamma(d + n + 1.0) / std::tgamma(d + 1.0) /
                                                std::tgamma(n + 1.0))));
      // Recursive order: the rows whose last non-zero variate is k come
      // before those whose last non-zero variate is above k.
      int last = -1;
      for (const auto &t : r) {
        // k ends at the last variate with a non-zero exponent, or at -1 for the constant, which is
        // counted with variate 0. The rows of degree 2 in two variates give 0, 0, 0, 1, 1, 1,
        // which does not decrease.
        int k = n - 1;
        while (k >= 0 && t[k] == 0) k--;
        EXPECT_GE(std::max(k, 0), last);
        last = std::max(k, 0);
      }
      kova_basis_free(&B);

      B = kova_basis_create_from_prod_degree(0, d, n);
      const Rows p = rows_of(B);
      EXPECT_EQ(as_set(p).size(), p.size());
      // Entries up to d are enough for the enumeration, since the product degree is at least as
      // large as the largest entry.
      EXPECT_EQ(as_set(p), as_set(all_indices(n, d, [&](const std::vector<int> &t) {
                  return product_degree(t) <= d;
                })));
      for (size_t i = 1; i < p.size(); i++)  // level by level
        EXPECT_LE(product_degree(p[i - 1]), product_degree(p[i]));
      expect_sparse_in_step(B);
      kova_basis_free(&B);

      // q = 1 with an integer degree: the total-degree rows in their order.
      KovaBasis *H = kova_basis_create_from_hyperbolic_degree(0, d, 1.0, n);
      B = kova_basis_create_from_degree(0, d, n);
      // Compared as lists and not as sets, so the order has to agree as well as the content.
      EXPECT_EQ(rows_of(H), rows_of(B));
      kova_basis_free(&H);
      kova_basis_free(&B);
    }
  // A hyperbolic cross of degree 5.5 and q = 0.6 in 3 variates.
  const double deg = 5.5, q = 0.6;
  KovaBasis *H = kova_basis_create_from_hyperbolic_degree(0, deg, q, 3);
  const Rows h = rows_of(H);
  // The enumeration goes up to 6, one more than an entry may reach under the degree 5.5, so the
  // bound itself and not the grid has to exclude the larger indices. The comparison is made on the
  // powers, without taking the root.
  const Rows want = all_indices(3, 6, [&](const std::vector<int> &t) {
    double s = 0;
    for (int v : t) s += std::pow(v, q);
    return s <= std::pow(deg, q);
  });
  EXPECT_EQ(as_set(h), as_set(want));
  EXPECT_EQ(h.size(), want.size());
  expect_sparse_in_step(H);
  kova_basis_free(&H);
}

TEST(BasisTensor, RefusedArguments) {
  EXPECT_EQ(kova_basis_create(0, 0, 2), nullptr);
  // This builder answers zero variates with a null pointer, while the total and product degree
  // builders end the process, as the death test below shows.
  EXPECT_EQ(kova_basis_create(0, 3, 0), nullptr);
  EXPECT_EQ(kova_basis_create(0, -1, 1), nullptr);
  EXPECT_EQ(kova_basis_create_from_degree(0, -1, 2), nullptr);
  EXPECT_EQ(kova_basis_create_from_prod_degree(0, -2, 2), nullptr);
  EXPECT_EQ(kova_basis_create_from_hyperbolic_degree(0, -1.0, 0.5, 2), nullptr);
  // Comparisons with NaN are false, so a test for a negative degree alone would let it through.
  EXPECT_EQ(kova_basis_create_from_hyperbolic_degree(0, std::nan(""), 0.5, 2), nullptr);
  EXPECT_EQ(kova_basis_create_from_hyperbolic_degree(0, 3.0, 0.0, 2), nullptr);
  // Unregistered family identifiers.
  EXPECT_EQ(kova_basis_create(-1, 3, 1), nullptr);
  // The next free identifier is the first one without a family, which puts the check right at the
  // limit.
  EXPECT_EQ(kova_basis_create_from_degree(kova_basis_type_next, 2, 2), nullptr);
  KovaMatInt *T = kova_mat_int_create_from_scalar(2, 2, 1);
  EXPECT_EQ(kova_basis_create_from_tensor(kova_basis_type_next + 5, T), nullptr);
  // On success the basis owns the tensor, but after a refusal it stays with the caller, who has to
  // free it as done here.
  EXPECT_EQ(T->m, 2);  // still the caller's
  kova_mat_int_free(&T);
  // Tensors too large for an int matrix are refused, not attempted.
  EXPECT_EQ(kova_basis_create_from_degree(0, 1000, 1000), nullptr);
  EXPECT_EQ(kova_basis_create_from_prod_degree(0, 100000, 8), nullptr);
}

TEST(BasisTensorDeathTest, NoVariatesAborts) {
  // The message goes to the standard output: send it to stderr to match it.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        kova_basis_create_from_degree(0, 2, 0);
      },
      "Nb of variates must be stricly positive in compute_tensor_from_degree");
  // The product degree builder ends with the same text as the total degree one, so the pattern is
  // repeated unchanged. The redirection happens in the child process and leaves the output of the
  // test itself alone.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        kova_basis_create_from_prod_degree(0, 2, 0);
      },
      "Nb of variates must be stricly positive in compute_tensor_from_degree");
}

namespace {

// The offset 10 sets its values apart from the small tensor values, so a shifted index is easy to
// see.
double one_extra(const KovaVect *x, void *) { return 10.0 + x->array[0]; }

}  // namespace

TEST(BasisTensor, InstallingResetsReductionAndExtraFunctions) {
  KovaBasis *B = kova_basis_create_from_degree(2, 2, 2);
  double lo[2] = {0, 0}, hi[2] = {2, 4};
  KovaVect vlo = kova_vect_wrap_array(lo, 2), vhi = kova_vect_wrap_array(hi, 2);
  kova_basis_set_domain(B, &vlo, &vhi);
  KovaFuncRnR g = {&one_extra, nullptr};
  kova_basis_add_function(B, &g);
  kova_basis_add_function(B, &g);
  // Six tensor functions and the same extra function twice: adding a function again is counted
  // again.
  ASSERT_EQ(B->nb_func, 8);
  // Three rows in one variate, with the exponents set to 0, 2 and 5. The gap shows that a tensor
  // need not contain all lower degrees.
  KovaMatInt *T = kova_mat_int_create_from_scalar(3, 1, 0);
  T->array[1] = 2;
  T->array[2] = 5;
  kova_basis_set_from_tensor(B, 1, T);
  // The basis keeps this very matrix and not a copy, so it must not be freed by the caller. It
  // goes away with B at the end.
  EXPECT_EQ(B->T, T);
  EXPECT_EQ(B->isreduced, 0);
  EXPECT_EQ(B->center, nullptr);
  EXPECT_EQ(B->len_func_list, 0);
  EXPECT_EQ(B->nb_func, 3);
  EXPECT_EQ(B->len_T, 3);
  EXPECT_EQ(B->nb_variates, 1);
  EXPECT_EQ(B->id, 1);
  EXPECT_STREQ(B->label, "Hermite");
  EXPECT_EQ(B->f, &HermiteD1);
  expect_sparse_in_step(B);
  const double x = 1.5;
  // The expected value uses x = 1.5 directly, so a centre or scale left over from the earlier
  // domain would change the result.
  EXPECT_DOUBLE_EQ(kova_basis_i(B, &x, 2), HermiteD1(1.5, 5));
  kova_basis_free(&B);
}

TEST(BasisTensor, AddAndRemoveTensorFunctions) {
  // Removing the constant of the degrees 0..2 in one variate.
  KovaBasis *B = kova_basis_create_from_degree(0, 2, 1);
  // Row 0 is the constant. Without it the remaining rows are 1 and 2, and no gap is left at the
  // front.
  kova_basis_del_elt_i(B, 0);
  EXPECT_EQ(rows_of(B), (Rows{{1}, {2}}));
  EXPECT_EQ(B->nb_func, 2);
  EXPECT_EQ(B->len_T, 2);
  expect_sparse_in_step(B);
  kova_basis_free(&B);

  B = kova_basis_create_from_degree(0, 2, 2);
  KovaFuncRnR g = {&one_extra, nullptr};
  kova_basis_add_function(B, &g);
  // Kept to show that the refused calls below change nothing, and later to build the expected
  // rows.
  const Rows before = rows_of(B);
  // A row that is not in the tensor, or a vector of another length: nothing.
  int absent[2] = {2, 2}, longer[3] = {1, 0, 0}, present[2] = {1, 1}, added[2] = {0, 3};
  KovaVectInt v_absent = kova_vect_int_wrap_array(absent, 2);
  KovaVectInt v_longer = kova_vect_int_wrap_array(longer, 3);
  KovaVectInt v_present = kova_vect_int_wrap_array(present, 2);
  KovaVectInt v_added = kova_vect_int_wrap_array(added, 2);
  kova_basis_del_elt(B, &v_absent);
  kova_basis_del_elt(B, &v_longer);
  EXPECT_EQ(rows_of(B), before);
  EXPECT_EQ(B->nb_func, 7);
  kova_basis_add_elt(B, &v_longer);  // wrong length: nothing
  EXPECT_EQ(rows_of(B), before);

  // Appending a row moves the extra function one place back.
  kova_basis_add_elt(B, &v_added);
  // The tensor grows from six rows to seven, and with the extra function the total goes from seven
  // to eight.
  EXPECT_EQ(B->len_T, 7);
  EXPECT_EQ(B->nb_func, 8);
  EXPECT_EQ(rows_of(B).back(), (std::vector<int>{0, 3}));
  expect_sparse_in_step(B);
  const double x[2] = {2.0, 3.0};
  // The new row (0, 3) gives 3^3 = 27 at index 6, and the extra function, now at index 7, gives 10
  // + 2 = 12.
  EXPECT_EQ(kova_basis_i(B, x, 6), 27.0);
  EXPECT_EQ(kova_basis_i(B, x, 7), 12.0);

  // Removing (1, 1) by value: the later rows move up.
  kova_basis_del_elt(B, &v_present);
  Rows want = before;
  // In the total degree order (1, 1) is the last of the six original rows, at index 5, and the
  // appended row moves into its place.
  want.erase(want.begin() + 5);
  want.push_back({0, 3});
  EXPECT_EQ(rows_of(B), want);
  EXPECT_EQ(B->nb_func, 7);
  expect_sparse_in_step(B);
  // The indices of the later functions have dropped by one, so coefficients kept for the old basis
  // no longer match it.
  EXPECT_EQ(kova_basis_i(B, x, 5), 27.0);
  EXPECT_EQ(kova_basis_i(B, x, 6), 12.0);
  // Out-of-range index: nothing.
  kova_basis_del_elt_i(B, 6);
  kova_basis_del_elt_i(B, -1);
  // Index 6 is that of the extra function: the limit for removal is len_T = 6, not nb_func = 7, so
  // extra functions cannot be removed this way.
  EXPECT_EQ(B->len_T, 6);
  // Down to no tensor function, then one again.
  while (B->len_T > 0) kova_basis_del_elt_i(B, 0);
  // Only the extra function is left. The tensor now has zero rows, and both of its forms must
  // still agree on that.
  EXPECT_EQ(B->nb_func, 1);
  expect_sparse_in_step(B);
  kova_basis_add_elt(B, &v_present);
  // A row of length 2 is accepted again, so the number of variates has survived the empty tensor.
  EXPECT_EQ(rows_of(B), (Rows{{1, 1}}));
  expect_sparse_in_step(B);
  // At (2, 3) the row (1, 1) gives 2 * 3 = 6, and the extra function is back at index 1 behind it.
  EXPECT_EQ(kova_basis_i(B, x, 0), 6.0);
  EXPECT_EQ(kova_basis_i(B, x, 1), 12.0);
  kova_basis_free(&B);
}
