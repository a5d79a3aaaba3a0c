#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kova/kova_sparse.h"
#include "tests/kova/sparse/dense_ref.h"

namespace {

// The file goes under the build directory, whose tests subdirectory must already exist. Equal
// names give the same file, so a second write replaces the first.
std::string temp_path(const std::string &name) {
  return std::string(QUORVEL_BINARY_DIR) + "/tests/sparse_" + name + ".txt";
}

std::string write_file(const std::string &name, const std::string &text) {
  const std::string path = temp_path(name);
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the reader opens it.
  std::ofstream(path) << text;
  return path;
}

std::vector<int> row_starts(const KovaSpMat *M) { return {M->I, M->I + M->m + 1}; }

// Random m x n sparse matrix with about a third of the entries set, and its
// dense twin.
KovaSpMat *random_sparse(int m, int n, std::mt19937 &g, KovaMat **dense) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  *dense = kova_mat_create_from_zero(m, n);
  // A draw from [-1, 1) exceeds 0.35 with probability 0.65 / 2, about 0.33. A second draw then
  // gives the value, so stored entries take both signs. The caller owns the dense twin as well as
  // the returned matrix.
  for (int k = 0; k < (*dense)->mn; k++)
    if (u(g) > 0.35) (*dense)->array[k] = u(g);
  return kova_sp_mat_create_from_mat(*dense);
}

TEST(KovaSparse, HeadersOfTheKinds) {
  KovaSpMat *a = kova_sp_mat_new();
  KovaSpMatInt *b = kova_sp_mat_int_new();
  KovaSpMatComplex *c = kova_sp_mat_complex_new();
  KovaSpMatObject *o = kova_sp_mat_object_new();
  EXPECT_EQ(a->object.type, 22);
  EXPECT_STREQ(a->object.label, "KovaSpMatrixDouble");
  EXPECT_EQ(b->object.type, 23);
  EXPECT_STREQ(b->object.label, "KovaSpMatrixInt");
  EXPECT_EQ(c->object.type, 24);
  EXPECT_STREQ(c->object.label, "KovaSpMatrixComplex");
  EXPECT_EQ(o->object.type, 21);
  EXPECT_STREQ(o->object.label, "KovaSpMatObject");
  // The element kinds and the generic object share one parent type and one destroy function, so a
  // container can release any of them through the header. A new object has no holders, hence nref
  // 0.
  for (const KovaObject *h : {&a->object, &b->object, &c->object, &o->object}) {
    EXPECT_EQ(h->parent_type, 21);
    EXPECT_EQ(h->destroy, &kova_sp_mat_object_free);
    EXPECT_EQ(h->nref, 0);
  }
  // The generic object has no element kind: growing its capacity fails.
  EXPECT_EQ(kova_sp_mat_object_resize(o, 2, 2, 3), 1);
  EXPECT_EQ(kova_sp_mat_object_resize(a, -1, 2, 0), 1);
  // Initialising in place sets up the header and null arrays for a matrix that was not allocated
  // by the library, so there is nothing to free at the end.
  KovaSpMat stack;
  kova_sp_mat_init(&stack);
  EXPECT_EQ(stack.object.type, 22);
  EXPECT_EQ(stack.I, nullptr);
  a->object.destroy(&a);
  EXPECT_EQ(a, nullptr);
  kova_sp_mat_int_free(&b);
  EXPECT_EQ(b, nullptr);
  kova_sp_mat_complex_free(&c);
  kova_sp_mat_object_free(&o);
  kova_sp_mat_free(&a);  // null is ignored
}

TEST(KovaSparse, SetInsertsInColumnOrder) {
  KovaSpMat *M = kova_sp_mat_create(3, 3, 0);
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 0, 0, 0}));
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_EQ(kova_sp_mat_get(M, i, j), 0.0);
  // Starts from capacity 0. Column 2 is stored first, column 0 must be inserted before it, and the
  // third call finds column 2 again and overwrites 5 with 7 instead of adding an entry. That
  // leaves two entries, both in row 1.
  kova_sp_mat_set(M, 1, 2, 5.0);
  kova_sp_mat_set(M, 1, 0, 6.0);
  kova_sp_mat_set(M, 1, 2, 7.0);
  EXPECT_EQ(M->nz, 2);
  EXPECT_EQ(M->nzmax, 2);
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 0, 2, 2}));
  EXPECT_EQ(M->J[0], 0);
  EXPECT_EQ(M->J[1], 2);
  EXPECT_EQ(kova_sp_mat_get(M, 1, 2), 7.0);
  EXPECT_EQ(kova_sp_mat_get(M, 1, 0), 6.0);
  EXPECT_EQ(kova_sp_mat_get(M, 1, 1), 0.0);
  kova_sp_mat_set(M, 0, 1, 0.0);  // an explicit zero is stored
  EXPECT_EQ(M->nz, 3);
  // The new entry in row 0 moves the start of each later row up by one: {0, 0, 2, 2} becomes {0,
  // 1, 3, 3}.
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 1, 3, 3}));
  kova_sp_mat_free(&M);

  KovaSpMatComplex *C = kova_sp_mat_complex_create(2, 2, 1);
  kova_sp_mat_complex_set(C, 1, 1, Complex(1, -2));
  EXPECT_EQ(kova_sp_mat_complex_get(C, 1, 1).i, -2);
  EXPECT_EQ(kova_sp_mat_complex_get(C, 0, 1).r, 0);
  kova_sp_mat_complex_free(&C);
}

TEST(KovaSparse, DenseConversionsAndProducts) {
  std::mt19937 g(23);
  KovaMat *A = nullptr;
  KovaSpMat *S = random_sparse(20, 30, g, &A);
  int count = 0;
  for (int k = 0; k < A->mn; k++) count += A->array[k] != 0;
  EXPECT_EQ(S->nz, count);  // zeros are not stored
  EXPECT_EQ(S->nzmax, count);
  KovaMat *back = kova_mat_create_from_sp_mat(S);
  EXPECT_TRUE(kova_mat_eq(back, A));
  for (int i = 0; i < 20; i++)
    for (int j = 0; j < 30; j++) ASSERT_EQ(kova_sp_mat_get(S, i, j), kova_mat_get(A, i, j));

  dense_ref::Dense D(20, 30);
  // The block can be copied as it is because both matrices store their elements by rows.
  D.a.assign(A->array, A->array + A->mn);
  const std::vector<double> xs = dense_ref::random_vector(30, g);
  const std::vector<double> ys = dense_ref::random_vector(20, g);
  const std::vector<double> Ax = dense_ref::mult(D, xs);
  KovaVect *x = kova_vect_create_from_ptr(30, xs.data());
  // The wrong size is deliberate: the product must resize its destination to the 20 rows of S.
  KovaVect *y = kova_vect_create(3);
  kova_sp_mat_mult_vect(y, S, x);
  ASSERT_EQ(y->size, 20);
  for (int i = 0; i < 20; i++) EXPECT_NEAR(y->array[i], Ax[i], 1e-15);
  kova_vect_resize(y, 5);
  kova_sp_mat_lAxpby(2.0, S, x, 0.0, y);  // b = 0 resizes y
  ASSERT_EQ(y->size, 20);
  for (int i = 0; i < 20; i++) EXPECT_NEAR(y->array[i], 2 * Ax[i], 1e-14);
  kova_vect_free(&y);
  y = kova_vect_create_from_ptr(20, ys.data());
  // Computes y = l A x + b y. With b nonzero the old contents of y count, so y must already have
  // one value per row.
  kova_sp_mat_lAxpby(-1.5, S, x, 0.5, y);
  for (int i = 0; i < 20; i++) EXPECT_NEAR(y->array[i], -1.5 * Ax[i] + 0.5 * ys[i], 1e-14);
  kova_sp_mat_lAxpby(0.0, S, x, 2.0, y);  // l = 0 only scales y
  for (int i = 0; i < 20; i++) EXPECT_NEAR(y->array[i], 2 * (-1.5 * Ax[i] + 0.5 * ys[i]), 1e-14);

  // Integer and complex kinds follow the same algorithm.
  KovaMatInt *Ai = kova_mat_int_create_from_zero(2, 3);
  // By rows, the 2 x 3 matrix is {0, 4, 0; -2, 0, 3}. With x = (1, 2, 3) the products are 4 * 2 =
  // 8 and -2 * 1 + 3 * 3 = 7.
  Ai->array[1] = 4;
  Ai->array[3] = -2;
  Ai->array[5] = 3;
  KovaSpMatInt *Si = kova_sp_mat_int_create_from_mat(Ai);
  const int xi[] = {1, 2, 3};
  KovaVectInt *vi = kova_vect_int_create_from_ptr(3, xi);
  KovaVectInt *yi = kova_vect_int_new();
  kova_sp_mat_int_mult_vect(yi, Si, vi);
  EXPECT_EQ(yi->array[0], 8);
  EXPECT_EQ(yi->array[1], 7);
  kova_sp_mat_int_div_scalar(Si, 3);  // truncation toward zero
  EXPECT_EQ(kova_sp_mat_int_get(Si, 0, 1), 1);
  EXPECT_EQ(kova_sp_mat_int_get(Si, 1, 0), 0);
  // -2 / 3 became 0 but its entry stays stored, so the count is unchanged.
  EXPECT_EQ(Si->nz, 3);
  KovaSpMatComplex *Sc = kova_sp_mat_complex_create(1, 2, 0);
  kova_sp_mat_complex_set(Sc, 0, 1, Complex(0, 1));
  // The first element meets no stored entry in column 0 and must not contribute to the result.
  const dcomplex xc[] = {Complex(5, 5), Complex(2, 3)};
  KovaVectComplex *vc = kova_vect_complex_create_from_ptr(2, xc);
  KovaVectComplex *yc = kova_vect_complex_new();
  kova_sp_mat_complex_lAxpby(Complex(2, 0), Sc, vc, Complex(0, 0), yc);
  EXPECT_EQ(yc->array[0].r, -6);  // 2 i (2 + 3i) = -6 + 4i
  EXPECT_EQ(yc->array[0].i, 4);

  kova_vect_complex_free(&yc);
  kova_vect_complex_free(&vc);
  kova_sp_mat_complex_free(&Sc);
  kova_vect_int_free(&yi);
  kova_vect_int_free(&vi);
  kova_sp_mat_int_free(&Si);
  kova_mat_int_free(&Ai);
  kova_vect_free(&y);
  kova_vect_free(&x);
  kova_mat_free(&back);
  kova_sp_mat_free(&S);
  kova_mat_free(&A);
}

TEST(KovaSparse, RowsInsertedAndDeleted) {
  std::mt19937 g(29);
  KovaMat *A = nullptr;
  KovaSpMat *S = random_sparse(4, 5, g, &A);
  const double row[] = {0, 1.5, 0, 0, -2};
  KovaVect *d = kova_vect_create_from_ptr(5, row);
  // The new row goes in before row 2, so old row 2 is found at index 3 and the rows above keep
  // their places.
  kova_sp_mat_add_row(S, 2, d);
  ASSERT_EQ(S->m, 5);
  for (int j = 0; j < 5; j++) {
    EXPECT_EQ(kova_sp_mat_get(S, 2, j), row[j]);
    EXPECT_EQ(kova_sp_mat_get(S, 3, j), kova_mat_get(A, 2, j));
    EXPECT_EQ(kova_sp_mat_get(S, 0, j), kova_mat_get(A, 0, j));
  }
  EXPECT_EQ(S->I[5], S->nz);
  KovaVect *zeros = kova_vect_create_from_zero(5);
  // An index equal to m is valid and means after the last row. A row of zeros stores nothing, so
  // its start and end coincide.
  kova_sp_mat_add_row(S, S->m, zeros);  // appends an empty row
  ASSERT_EQ(S->m, 6);
  EXPECT_EQ(S->I[6], S->I[5]);
  // With six rows the valid indexes are 0 to 5.
  kova_sp_mat_del_row(S, 7);  // out of range: nothing happens
  EXPECT_EQ(S->m, 6);
  // Removes the appended row first. Deleting row 2 first would move it from index 5 to 4.
  // Afterwards the matrix must equal the original dense one.
  kova_sp_mat_del_row(S, 5);
  kova_sp_mat_del_row(S, 2);
  KovaMat *back = kova_mat_create_from_sp_mat(S);
  EXPECT_TRUE(kova_mat_eq(back, A));
  EXPECT_EQ(S->I[S->m], S->nz);
  // A 0 x 0 matrix takes the width of its first row.
  KovaSpMat *E = kova_sp_mat_new();
  kova_sp_mat_add_row(E, 0, d);
  EXPECT_EQ(E->m, 1);
  EXPECT_EQ(E->n, 5);
  // Only 1.5 and -2 are stored; the three zeros of d are skipped.
  EXPECT_EQ(E->nz, 2);
  EXPECT_EQ(kova_sp_mat_get(E, 0, 4), -2.0);
  kova_sp_mat_free(&E);
  kova_mat_free(&back);
  kova_vect_free(&zeros);
  kova_vect_free(&d);
  kova_sp_mat_free(&S);
  kova_mat_free(&A);
}

TEST(KovaSparse, ResizeKeepsTheCountConsistent) {
  KovaMat *A = kova_mat_create_from_zero(4, 4);
  // One entry per row, shifted one column right and wrapping round: (0, 1) = 1, (1, 2) = 2, (2, 3)
  // = 3 and (3, 0) = 4.
  for (int i = 0; i < 4; i++) kova_mat_set(A, i, (i + 1) % 4, i + 1.0);
  KovaSpMat *S = kova_sp_mat_create_from_mat(A);
  // A requested capacity of 0 does not discard the four entries already stored.
  ASSERT_EQ(kova_sp_mat_resize(S, 5, 4, 0), 0);  // keeps the entries, adds an empty row
  EXPECT_EQ(S->nz, 4);
  EXPECT_EQ(S->I[5], 4);
  ASSERT_EQ(kova_sp_mat_resize(S, 2, 4, 0), 0);  // dropping rows drops their entries
  EXPECT_EQ(S->nz, 2);
  EXPECT_EQ(S->I[S->m], S->nz);
  // Inserting after the shrink shows that nz was really reduced: a leftover count would leave the
  // dropped entries of rows 2 and 3 in the way of the new one.
  kova_sp_mat_set(S, 1, 3, 9.0);
  EXPECT_EQ(S->nz, 3);
  char *buf = nullptr;
  size_t len = 0;
  FILE *mem = open_memstream(&buf, &len);
  kova_sp_mat_fprint(mem, S);
  // The buffer pointer and length are only valid after a flush or close, so the stream is closed
  // before buf is read. The buffer must then be released with free.
  std::fclose(mem);
  EXPECT_STREQ(buf, "2 4 3\n(0, 1) 1.000000\n(1, 2) 2.000000\n(1, 3) 9.000000\n");
  std::free(buf);
  // Entries (0, 1) and (1, 2) would still fit in three columns, but narrowing clears everything
  // and only the zeroed row starts remain.
  ASSERT_EQ(kova_sp_mat_resize(S, 2, 3, 0), 0);  // fewer columns drops every entry
  EXPECT_EQ(S->nz, 0);
  EXPECT_EQ(row_starts(S), (std::vector<int>{0, 0, 0}));
  // A zero dimension empties both, so n is 0 although 4 was requested.
  ASSERT_EQ(kova_sp_mat_resize(S, 0, 4, 0), 0);
  EXPECT_EQ(S->m, 0);
  EXPECT_EQ(S->n, 0);
  EXPECT_EQ(S->nzmax, 0);
  ASSERT_EQ(kova_sp_mat_resize(S, 2, 2, 1), 0);  // grows again from empty
  EXPECT_EQ(row_starts(S), (std::vector<int>{0, 0, 0}));
  kova_sp_mat_set(S, 1, 1, 3.0);
  EXPECT_EQ(kova_sp_mat_get(S, 1, 1), 3.0);
  kova_sp_mat_free(&S);
  kova_mat_free(&A);
}

TEST(KovaSparse, TextRoundTripOfTheThreeKinds) {
  std::mt19937 g(31);
  KovaMat *A = nullptr;
  KovaSpMat *S = random_sparse(7, 5, g, &A);
  kova_sp_mat_mult_scalar(S, 100.0);
  const std::string path = temp_path("roundtrip");
  FILE *f = std::fopen(path.c_str(), "w");
  kova_sp_mat_fprint(f, S);
  std::fclose(f);
  KovaSpMat *R = kova_sp_mat_create_from_file(path.c_str());
  // Values are written with six decimals, so rounding can change each by up to half of 1e-6. An
  // exact comparison would fail on random values.
  EXPECT_EQ(kova_sp_mat_isequal_abs(R, S, 5e-7), 1);
  EXPECT_EQ(R->nzmax, S->nz);

  KovaSpMatInt *Si = kova_sp_mat_int_create(3, 4, 0);
  // The entries are set in reverse row order. Insertion sorts them, so the file lists row 0 first,
  // as the reader requires.
  kova_sp_mat_int_set(Si, 2, 3, -7);
  kova_sp_mat_int_set(Si, 0, 0, 12);
  f = std::fopen(path.c_str(), "w");
  kova_sp_mat_int_fprint(f, Si);
  std::fclose(f);
  KovaSpMatInt *Ri = kova_sp_mat_int_create_from_file(path.c_str());
  EXPECT_EQ(kova_sp_mat_int_isequal(Ri, Si), 1);

  KovaSpMatComplex *Sc = kova_sp_mat_complex_create(2, 2, 0);
  kova_sp_mat_complex_set(Sc, 1, 0, Complex(1.5, -2.25));
  kova_sp_mat_complex_set(Sc, 0, 1, Complex(-3, 0.5));
  f = std::fopen(path.c_str(), "w");
  kova_sp_mat_complex_fprint(f, Sc);
  std::fclose(f);
  KovaSpMatComplex *Rc = kova_sp_mat_complex_create_from_file(path.c_str());
  // Both parts of these values are exact in six decimals, so a much tighter tolerance than for the
  // random matrix is enough.
  EXPECT_EQ(kova_sp_mat_complex_isequal(Rc, Sc, 1e-12), 1);

  kova_sp_mat_complex_free(&Rc);
  kova_sp_mat_complex_free(&Sc);
  kova_sp_mat_int_free(&Ri);
  kova_sp_mat_int_free(&Si);
  kova_sp_mat_free(&R);
  kova_sp_mat_free(&S);
  kova_mat_free(&A);
}

TEST(KovaSparse, ReaderAcceptsCommentsAndShortForms) {
  // Covers both comment characters, text after the three header numbers, comments and blank lines
  // between entries, and entry punctuation with no space after the comma, a colon after the
  // indexes or a semicolon after the value.
  const std::string p1 =
      write_file("comments",
                 "% a comment\n# another\n2 3 2 trailing words\n(0, 2) 1.5\n# between\n"
                 "  %% indented comment\n\n(1,0): -2;\n");
  KovaSpMat *M = kova_sp_mat_create_from_file(p1.c_str());
  EXPECT_EQ(M->m, 2);
  EXPECT_EQ(M->n, 3);
  EXPECT_EQ(M->nz, 2);
  EXPECT_EQ(kova_sp_mat_get(M, 0, 2), 1.5);
  EXPECT_EQ(kova_sp_mat_get(M, 1, 0), -2.0);
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 1, 2}));
  kova_sp_mat_free(&M);
  // The file ends without a newline and announces no entries, so the header alone must set the
  // shape and the zero row starts.
  const std::string p2 = write_file("header_only", "3 3 0");
  M = kova_sp_mat_create_from_file(p2.c_str());
  EXPECT_EQ(M->m, 3);
  EXPECT_EQ(M->nz, 0);
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 0, 0, 0}));
  kova_sp_mat_free(&M);
  // Rows skipped by the file are empty; the last rows start at nz.
  const std::string p3 = write_file("gaps", "5 2 2\n(1, 1) 4\n(3, 0) 5\n");
  M = kova_sp_mat_create_from_file(p3.c_str());
  // Rows 0, 2 and 4 have no entries, so each start equals the next one: row 1 owns slot 0 and row
  // 3 owns slot 1.
  EXPECT_EQ(row_starts(M), (std::vector<int>{0, 0, 1, 1, 2, 2}));
  kova_sp_mat_free(&M);
  // Many entries: the capacity grows to the header's count.
  std::string big = "3000 3 9000\n";
  // Fills all three columns of 3000 rows, which matches the 9000 announced in the header.
  for (int i = 0; i < 3000; i++)
    for (int j = 0; j < 3; j++) big += "(" + std::to_string(i) + ", " + std::to_string(j) + ") 1\n";
  M = kova_sp_mat_create_from_file(write_file("big", big).c_str());
  EXPECT_EQ(M->nz, 9000);
  EXPECT_EQ(M->nzmax, 9000);
  EXPECT_EQ(M->I[3000], 9000);
  EXPECT_EQ(kova_sp_mat_get(M, 2999, 2), 1.0);
  kova_sp_mat_free(&M);
}

TEST(KovaSparse, SumKroneckerAndScalars) {
  KovaSpMat *A = kova_sp_mat_create(2, 2, 0);
  kova_sp_mat_set(A, 0, 1, 3.0);
  kova_sp_mat_plus_scalar(A, 1.0);  // only stored entries change
  EXPECT_EQ(kova_sp_mat_get(A, 0, 1), 4.0);
  EXPECT_EQ(kova_sp_mat_get(A, 0, 0), 0.0);
  EXPECT_EQ(A->nz, 1);
  kova_sp_mat_set(A, 0, 0, 2.0);
  KovaSpMat *B = kova_sp_mat_create(2, 2, 0);
  kova_sp_mat_set(B, 0, 0, -2.0);
  kova_sp_mat_set(B, 1, 1, 5.0);
  KovaSpMat *C = kova_sp_mat_plus_sp_mat(A, B);
  // A holds 2 and 4 in row 0, B holds -2 at (0, 0) and 5 at (1, 1). The sum covers the union of
  // positions: 0, 4 and 5.
  EXPECT_EQ(C->nz, 3);  // the cancelled entry is kept as an explicit zero
  EXPECT_EQ(C->J[0], 0);
  EXPECT_EQ(C->array[0], 0.0);
  EXPECT_EQ(kova_sp_mat_get(C, 1, 1), 5.0);
  // The capacity is the two entry counts added, 2 + 2, which is enough even when no positions
  // coincide.
  EXPECT_EQ(C->nzmax, 4);
  // Into a destination that held other entries, and into an operand itself.
  std::mt19937 g(37);
  KovaMat *Ad = nullptr, *Bd = nullptr;
  KovaSpMat *R1 = random_sparse(6, 4, g, &Ad);
  KovaSpMat *R2 = random_sparse(6, 4, g, &Bd);
  // The reference sum must be computed before R1 becomes the destination of the second in-place
  // call below.
  KovaSpMat *fresh = kova_sp_mat_plus_sp_mat(R1, R2);
  kova_sp_mat_plus_sp_mat_inplace(C, R1, R2);
  EXPECT_EQ(kova_sp_mat_isequal(C, fresh, 0.0), 1);
  kova_sp_mat_plus_sp_mat_inplace(R1, R1, R2);
  EXPECT_EQ(kova_sp_mat_isequal(R1, fresh, 0.0), 1);
  KovaMat *Sd = kova_mat_create_from_sp_mat(fresh);
  // The dense twins were not touched by the in-place sums. Each element is a single addition of
  // the same two doubles, so exact equality holds.
  for (int k = 0; k < Sd->mn; k++) EXPECT_EQ(Sd->array[k], Ad->array[k] + Bd->array[k]);

  // Kronecker product of the identity with a 3 x 3 matrix, then against a
  // dense Kronecker product.
  KovaSpMat *Id = kova_sp_mat_create(2, 2, 0);
  kova_sp_mat_set(Id, 0, 0, 1.0);
  kova_sp_mat_set(Id, 1, 1, 1.0);
  KovaMat *Td = nullptr;
  KovaSpMat *T = random_sparse(3, 3, g, &Td);
  KovaSpMat *K = kova_sp_mat_kron(Id, T);
  EXPECT_EQ(K->m, 6);
  EXPECT_EQ(K->n, 6);
  // Each of the two ones in the identity contributes a full copy of T, on the diagonal blocks; the
  // block below the diagonal stays empty.
  EXPECT_EQ(K->nz, 2 * T->nz);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(kova_sp_mat_get(K, i + 3, j + 3), kova_mat_get(Td, i, j));
      EXPECT_EQ(kova_sp_mat_get(K, i + 3, j), 0.0);
    }
  KovaSpMat *K2 = kova_sp_mat_new();
  kova_sp_mat_kron_inplace(K2, R2, T);
  KovaMat *K2d = kova_mat_create_from_sp_mat(K2);
  // The result has 6 * 3 rows and 4 * 3 columns. Quotients pick the element of the first factor
  // and remainders that of the second: (7, 5) is Bd(2, 1) * Td(1, 2).
  for (int i = 0; i < 18; i++)
    for (int j = 0; j < 12; j++)
      ASSERT_EQ(kova_mat_get(K2d, i, j),
                kova_mat_get(Bd, i / 3, j / 3) * kova_mat_get(Td, i % 3, j % 3));
  for (int i = 0; i < K2->m; i++)  // columns increase within every row
    for (int k = K2->I[i] + 1; k < K2->I[i + 1]; k++) EXPECT_LT(K2->J[k - 1], K2->J[k]);
  kova_sp_mat_kron_inplace(T, T, Id);  // an operand as destination
  EXPECT_EQ(T->m, 6);
  // With the identity on the right, (1, 1) is Td(0, 0) * Id(1, 1). Td still holds the old values
  // of T, which has been overwritten.
  EXPECT_EQ(kova_sp_mat_get(T, 1, 1), kova_mat_get(Td, 0, 0));

  kova_mat_free(&K2d);
  kova_sp_mat_free(&K2);
  kova_sp_mat_free(&K);
  kova_sp_mat_free(&T);
  kova_mat_free(&Td);
  kova_sp_mat_free(&Id);
  kova_mat_free(&Sd);
  kova_sp_mat_free(&fresh);
  kova_sp_mat_free(&R1);
  kova_sp_mat_free(&R2);
  kova_mat_free(&Ad);
  kova_mat_free(&Bd);
  kova_sp_mat_free(&C);
  kova_sp_mat_free(&B);
  kova_sp_mat_free(&A);
}

TEST(KovaSparse, EqualityAndCopies) {
  KovaSpMat *A = kova_sp_mat_create(2, 2, 0);
  KovaSpMat *B = kova_sp_mat_create(2, 2, 0);
  kova_sp_mat_set(A, 1, 0, 1000.0);
  kova_sp_mat_set(B, 1, 0, 1000.5);
  // The difference is 0.5. Relative to 1000 that is 0.0005, within 0.001, but as an absolute
  // difference it is far too large. The plain comparison agrees with the relative one here.
  EXPECT_EQ(kova_sp_mat_isequal_rel(A, B, 0.001), 1);
  EXPECT_EQ(kova_sp_mat_isequal_abs(A, B, 0.001), 0);
  EXPECT_EQ(kova_sp_mat_isequal(A, B, 0.001), 1);
  kova_sp_mat_set(B, 1, 1, 0.0);  // an explicit zero makes them differ
  EXPECT_EQ(kova_sp_mat_isequal_rel(A, B, 0.001), 0);
  KovaSpMat *C = kova_sp_mat_copy(B);
  EXPECT_EQ(kova_sp_mat_isequal(C, B, 0.0), 1);
  EXPECT_EQ(C->nzmax, 2);
  kova_sp_mat_clone(A, B);
  EXPECT_EQ(kova_sp_mat_isequal(A, B, 0.0), 1);
  KovaSpMat *E = kova_sp_mat_new();
  kova_sp_mat_clone(A, E);
  EXPECT_EQ(A->m, 0);
  EXPECT_EQ(A->n, 0);
  // The capacities differ, 0 against 5, but only shape and stored entries count for equality.
  KovaSpMatInt *I1 = kova_sp_mat_int_create(3, 3, 0), *I2 = kova_sp_mat_int_create(3, 3, 5);
  EXPECT_EQ(kova_sp_mat_int_isequal(I1, I2), 1);
  KovaSpMatComplex *Z1 = kova_sp_mat_complex_create(1, 1, 0),
                   *Z2 = kova_sp_mat_complex_create(1, 1, 0);
  kova_sp_mat_complex_set(Z1, 0, 0, Complex(1, 1));
  kova_sp_mat_complex_set(Z2, 0, 0, Complex(1, 1.01));
  // The values differ by 0.01 in modulus, below 0.1. Divided by a modulus of about 1.41 that is
  // roughly 0.007, well above 1e-4.
  EXPECT_EQ(kova_sp_mat_complex_isequal_abs(Z1, Z2, 0.1), 1);
  EXPECT_EQ(kova_sp_mat_complex_isequal_rel(Z1, Z2, 1e-4), 0);
  kova_sp_mat_complex_free(&Z1);
  kova_sp_mat_complex_free(&Z2);
  kova_sp_mat_int_free(&I1);
  kova_sp_mat_int_free(&I2);
  kova_sp_mat_free(&E);
  kova_sp_mat_free(&C);
  kova_sp_mat_free(&B);
  kova_sp_mat_free(&A);
}

TEST(KovaSparse, PrintAsFull) {
  KovaSpMat *S = kova_sp_mat_create(2, 2, 0);
  kova_sp_mat_set(S, 0, 1, 2.5);
  testing::internal::CaptureStdout();
  kova_sp_mat_print_as_full(S);
  kova_sp_mat_print(S);
  // The full form writes the zeros with no brackets; the plain form has a header of rows, columns
  // and count, followed by one line per stored entry.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "0.000000 2.500000\n0.000000 0.000000\n2 2 1\n(0, 1) 2.500000\n");
  kova_sp_mat_free(&S);
}

using KovaSparseDeathTest = testing::Test;

// EXPECT_DEATH treats this as a regular expression, so the literal parentheses are escaped.
const char *const kWrongFormat =
    "Wrong file format in function FUNCTION\\(kova_sp_mat,create_from_file\\)";

// The name selects the temporary file and labels a failure; the text is the whole file content.
struct BadFile {
  const char *name, *text;
};

void expect_rejected(const BadFile &c) {
  // Written in the parent process, before the child that reads it and exits is started.
  const std::string path = write_file(c.name, c.text);
  EXPECT_DEATH(kova_sp_mat_create_from_file(path.c_str()), kWrongFormat) << c.name;
}

TEST_F(KovaSparseDeathTest, ReaderRejectsShortFiles) {
  expect_rejected({"short", "3 3 3\n(0, 0) 1\n(1, 1) 2\n"});  // fewer entries than announced
  expect_rejected({"bad_value", "2 2 1\n(0, 0) abc\n"});
  // A complex entry needs a real and an imaginary part, and this line has only one number.
  const std::string path = write_file("complex_short", "1 1 1\n(0, 0) 1.0\n");
  EXPECT_DEATH(kova_sp_mat_complex_create_from_file(path.c_str()), kWrongFormat);
  EXPECT_DEATH(kova_sp_mat_create_from_file("/nonexistent/dir/file.txt"),
               "Cannot open file in function FUNCTION\\(kova_sp_mat,create_from_file\\)");
}

TEST_F(KovaSparseDeathTest, ReaderChecksIndexesAgainstTheHeader) {
  // Indexes count from 0, so row 2 is already outside a matrix of two rows.
  expect_rejected({"row_range", "2 2 1\n(2, 0) 1\n"});
  expect_rejected({"col_range", "2 2 1\n(0, 5) 1\n"});
  expect_rejected({"negative_index", "2 2 1\n(-1, 0) 1\n"});
  // Both entries are in range and their number is right, so only the row order can cause the
  // rejection.
  expect_rejected({"decreasing", "3 3 2\n(2, 0) 1\n(1, 0) 2\n"});  // rows must not decrease
}

TEST_F(KovaSparseDeathTest, ReaderChecksTheHeader) {
  expect_rejected({"negative_header", "-2 2 0\n"});
  // A 2 x 2 matrix holds at most 4 entries.
  expect_rejected({"too_many", "2 2 5\n"});  // more entries than the shape holds
  expect_rejected({"no_header", "# nothing\n"});
}

}  // namespace
