/*
 * Checks permutations applied to vectors and matrices, where the forward form gives px[j] =
 * x[p[j]] and the inverse form gives px[p[j]] = x[j]. Small cases pin down the direction with
 * literal results, and a larger run compares the in-place routines with the out-of-place ones.
 * Further tests cover printing, entries or sizes that must stop the process, and repeated entries
 * on which the in-place walk must still return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "kova/kova_matrix.h"
#include "kova/kova_perm.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector.h"

namespace {

// The local vector p is destroyed on return, so this helper depends on create_from_ptr copying the
// entries.
KovaPermutation *perm(std::vector<int> p) {
  return kova_vect_int_create_from_ptr(static_cast<int>(p.size()), p.data());
}
KovaVect *vec(std::vector<double> x) {
  return kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data());
}
std::vector<double> values(const KovaVect *v) { return {v->array, v->array + v->size}; }

TEST(KovaPerm, SmallExample) {
  KovaPermutation *p = perm({2, 0, 1});
  KovaVect *x = vec({10, 20, 30});
  KovaVect *px = kova_vect_new();
  // px[0] = x[2] = 30, px[1] = x[0] = 10 and px[2] = x[1] = 20.
  kova_vect_permute(px, x, p);
  EXPECT_EQ(values(px), (std::vector<double>{30, 10, 20}));
  // The inverse scatters instead of gathering: px[2] = x[0] = 10, px[0] = x[1] = 20 and px[1] =
  // x[2] = 30.
  kova_vect_permute_inverse(px, x, p);
  EXPECT_EQ(values(px), (std::vector<double>{20, 30, 10}));
  kova_vect_permute_inplace(x, p);
  EXPECT_EQ(values(x), (std::vector<double>{30, 10, 20}));
  kova_vect_permute_inverse_inplace(x, p);
  EXPECT_EQ(values(x), (std::vector<double>{10, 20, 30}));
  KovaPermutation *inv = kova_permutation_new();
  // The inverse satisfies inv[p[j]] = j, so p[0] = 2 gives inv[2] = 0, p[1] = 0 gives inv[0] = 1
  // and p[2] = 1 gives inv[1] = 2.
  kova_permutation_inverse(inv, p);
  EXPECT_EQ(std::vector<int>(inv->array, inv->array + 3), (std::vector<int>{1, 2, 0}));
  kova_permutation_inverse(inv, inv);  // in place: back to p
  EXPECT_EQ(std::vector<int>(inv->array, inv->array + 3), (std::vector<int>{2, 0, 1}));
  kova_permutation_free(&inv);
  EXPECT_EQ(inv, nullptr);
  kova_permutation_free(&p);
  kova_vect_free(&x);
  kova_vect_free(&px);
}

// In-place and out-of-place forms agree on random permutations of many
// cycle shapes, and the inverse undoes the permutation.
TEST(KovaPerm, InPlaceAgreesWithOutOfPlace) {
  std::mt19937 gen(5);
  // The fixed cases are the empty permutation, a single fixed point, a 2-cycle (0 1) next to a
  // 3-cycle (2 3 4), and the identity.
  std::vector<std::vector<int>> perms = {{}, {0}, {1, 0, 3, 4, 2}, {0, 1, 2, 3}};
  for (int n : {2, 7, 50, 333}) {
    std::vector<int> p(n);
    std::iota(p.begin(), p.end(), 0);
    std::shuffle(p.begin(), p.end(), gen);
    perms.push_back(p);
  }
  for (const auto &pv : perms) {
    const int n = static_cast<int>(pv.size());
    KovaPermutation *p = perm(pv);
    std::vector<double> xv(n);
    // The values are all distinct, so an entry that lands in the wrong place cannot go unnoticed.
    for (int k = 0; k < n; k++) xv[k] = 100 + k;
    KovaVect *x = vec(xv), *px = kova_vect_new(), *pix = kova_vect_new(), *y = vec(xv);
    kova_vect_permute(px, x, p);
    kova_vect_permute_inverse(pix, x, p);
    for (int j = 0; j < n; j++) {
      // These two checks state the definitions directly from pv, so the in-place results below are
      // compared with something already verified.
      EXPECT_EQ(px->array[j], xv[pv[j]]);
      EXPECT_EQ(pix->array[pv[j]], xv[j]);
    }
    kova_vect_permute_inplace(y, p);
    EXPECT_EQ(values(y), values(px));
    kova_vect_permute_inverse_inplace(y, p);
    EXPECT_EQ(values(y), xv);
    // y is back to xv here, so a second inverse must give pix, and the forward permutation after
    // it must restore xv again.
    kova_vect_permute_inverse_inplace(y, p);
    EXPECT_EQ(values(y), values(pix));
    kova_vect_permute(y, y, p);  // same object: handled in place
    EXPECT_EQ(values(y), xv);
    KovaPermutation *inv = kova_permutation_new();
    kova_permutation_inverse(inv, p);
    // y[j] = px[inv[j]] = xv[p[inv[j]]] = xv[j], which ties the computed inverse to the forward
    // permutation.
    kova_vect_permute(y, px, inv);
    EXPECT_EQ(values(y), xv);
    kova_permutation_free(&inv);
    kova_permutation_free(&p);
    for (KovaVect **v : {&x, &px, &pix, &y}) kova_vect_free(v);
  }
}

TEST(KovaPerm, MatrixRowsAndColumns) {
  KovaMat *A = kova_mat_create_from_list(2, 3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
  KovaMat *PA = kova_mat_new();
  KovaPermutation *r = perm({1, 0});
  // PA starts empty and takes the shape of A. The entries are stored row by row, so swapping the
  // rows puts 4, 5, 6 first.
  kova_mat_row_permute(PA, A, r);
  EXPECT_EQ(std::vector<double>(PA->array, PA->array + 6), (std::vector<double>{4, 5, 6, 1, 2, 3}));
  KovaPermutation *c = perm({2, 0, 1});
  // Each row is permuted alike: 1, 2, 3 becomes 3, 1, 2 and 4, 5, 6 becomes 6, 4, 5. PA still
  // holds the previous result, which must be overwritten.
  kova_mat_col_permute(PA, A, c);
  EXPECT_EQ(PA->m, 2);
  EXPECT_EQ(PA->n, 3);
  EXPECT_EQ(std::vector<double>(PA->array, PA->array + 6), (std::vector<double>{3, 1, 2, 6, 4, 5}));
  kova_mat_col_permute(A, A, c);  // same object
  EXPECT_EQ(kova_mat_eq(A, PA), 1);
  // A holds 3, 1, 2 over 6, 4, 5 at this point, so swapping its rows brings 6 to the front.
  kova_mat_row_permute(A, A, r);
  EXPECT_EQ(A->array[0], 6);
  KovaMat *E = kova_mat_new();
  KovaPermutation *e = kova_permutation_new();
  // An empty source must also empty an output that still has the 2 by 3 shape.
  kova_mat_row_permute(PA, E, e);
  EXPECT_EQ(PA->mn, 0);
  kova_permutation_free(&e);
  kova_mat_free(&E);
  kova_permutation_free(&r);
  kova_permutation_free(&c);
  kova_mat_free(&A);
  kova_mat_free(&PA);
}

TEST(KovaPerm, Print) {
  KovaPermutation *p = perm({2, 0, 1});
  testing::internal::CaptureStdout();
  // Both calls write to stdout, so the captured text holds the same three lines twice.
  kova_permutation_print(p);
  kova_permutation_fprint(stdout, p);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n0\n1\n2\n0\n1\n");
  KovaPermutation *q = kova_permutation_create(4);
  EXPECT_EQ(q->size, 4);
  kova_permutation_free(&q);
  kova_permutation_free(&p);
}

TEST(KovaPermDeathTest, BadPermutationsStopBeforeWriting) {
  KovaVect *x = vec({1, 2, 3});
  KovaVect *px = kova_vect_new();
  // For size 3 the valid entries are 0 to 2, so 3 is the first value above the range and -1 in the
  // next one is just below it.
  KovaPermutation *out = perm({0, 3, 1});
  KovaPermutation *neg = perm({0, -1, 1});
  KovaPermutation *shorter = perm({1, 0});
  // A death test runs its statement in a child process, so the vectors here stay intact in the
  // parent and can be used again and freed below.
  EXPECT_DEATH(kova_vect_permute_inverse(px, x, out),
               "permutation entry out of range in function kova_vect_permute_inverse");
  EXPECT_DEATH(kova_vect_permute_inplace(x, neg), "permutation entry out of range");
  EXPECT_DEATH(kova_vect_permute(px, x, shorter), "permutation size mismatch");
  EXPECT_DEATH(kova_permutation_inverse(shorter, out),
               "permutation entry out of range in function kova_permutation_inverse");
  KovaMat *A = kova_mat_create_from_list(2, 2, 1.0, 2.0, 3.0, 4.0);
  // out has 3 entries for 2 columns and also holds a 3 that is out of range. The expected message
  // shows that the size is checked first.
  EXPECT_DEATH(kova_mat_col_permute(A, A, out), "permutation size mismatch");
  kova_mat_free(&A);
  kova_permutation_free(&out);
  kova_permutation_free(&neg);
  kova_permutation_free(&shorter);
  kova_vect_free(&x);
  kova_vect_free(&px);
}

TEST(KovaPerm, RepeatedEntriesDoNotHang) {
  // Not a permutation: the in-place walk gives up instead of looping.
  KovaPermutation *p = perm({1, 1, 0});
  KovaVect *x = vec({1, 2, 3});
  kova_vect_permute_inplace(x, p);
  kova_vect_permute_inverse_inplace(x, p);
  // Only termination and the size are checked, since entries that are not a permutation define no
  // expected order of values.
  EXPECT_EQ(x->size, 3);
  kova_permutation_free(&p);
  kova_vect_free(&x);
}

}  // namespace
