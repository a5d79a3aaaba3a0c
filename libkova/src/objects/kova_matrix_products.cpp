// Products of dense matrices: matrix times vector, rank-one update, matrix
// sum, bilinear form, matrix times matrix and the Kronecker product, computed
// by the library's own loops over the row-major storage.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kova/kova_matrix_ops.h"
#include "objects/kova_elem.h"
#include "objects/kova_matrix_arith.h"
#include "objects/kova_matrix_kernels.h"

using kova_elem::Kind;
using namespace kova_arith;

namespace {

// Element type looked up through Kind, so the same templates serve the double, int and dcomplex
// matrices instantiated at the end.
template <class M>
using Elem = typename Kind<M>::T;

constexpr const char *kDimMismatch = "dimension mismatch";

// A private copy of an operand whose storage is shared with the result, so
// that clearing or updating the result does not change the operand. Holds
// the operand itself otherwise.
template <class R, class Fn>
class Operand {
 public:
  // Both counts are numbers of elements, not bytes. The object must be built before the result is
  // resized, cleared or updated, because the copy has to capture the operand's original values.
  template <class Res>
  Operand(const R *x, const Res *result, int x_count, int res_count, const char *func) : use_(x) {
    // The storage ranges are compared rather than the object addresses, so an operand and a result
    // of different classes, such as a vector and a matrix, can be tested as well.
    if (overlap(x->array, x_count, result->array, res_count)) {
      copy_ = Fn::copy(x);
      if (copy_ == nullptr) kova_error_fatal("allocation failure", func);
      use_ = copy_;
    }
  }
  // Runs at every return of the enclosing function and frees only a copy made here, never the
  // caller's operand. A pointer obtained from get() must not outlive this object.
  ~Operand() {
    if (copy_ != nullptr) Fn::free(&copy_);
  }
  // Copying is disabled because two objects holding the same copy_ would both free it.
  Operand(const Operand &) = delete;
  Operand &operator=(const Operand &) = delete;
  const R *get() const { return use_; }

 private:
  // What the computation reads: the caller's operand, or copy_ when the storage is shared.
  const R *use_;
  // Owned by this object; stays null when no copy was needed.
  R *copy_ = nullptr;
};

// VecFn and MatFn supply the matching copy and free functions that Operand calls.
template <class V>
using VecOperand = Operand<V, VecFn<V>>;
template <class M>
using MatOperand = Operand<M, MatFn<M>>;

template <class M>
void scale(M *c, Elem<M> beta) {
  Elem<M> *p = c->array;
  for (int k = 0; k < c->mn; k++) p[k] = mul(p[k], beta);
}

template <class T>
void set_zero(T *p, int count) {
  // An empty object may have a null array, which must not reach memset, and a negative count would
  // turn into a huge size_t. Zero bytes stand for zero in both int and IEEE double.
  if (count > 0) std::memset(static_cast<void *>(p), 0, sizeof(T) * count);
}

// ---------------------------------------------------------------------------
// Matrix times vector

template <class M, class V>
void dgemv(char trans, Elem<M> lambda, const M *a_in, const V *x_in, Elem<M> mu, V *y) {
  using T = Elem<M>;
  // Computes y := lambda op(A) x + mu y in a fixed order: secure the operands, apply mu to y, then
  // add the product. The product loops accumulate into y, so mu has to be applied first.
  const char *func = "kova_mat_dgemv";
  const bool plain = trans == 'N' || trans == 'n';
  // When x and y are the same vector, as in an in-place product, clearing or scaling y below would
  // destroy x. The copies are therefore taken before y is touched.
  MatOperand<M> a_op(a_in, y, a_in->mn, y->size, func);
  VecOperand<V> x_op(x_in, y, x_in->size, y->size, func);
  const M *a = a_op.get();
  const V *x = x_op.get();

  // With mu zero, y may arrive with any size and contents: it is fitted to the rows of op(A) and
  // cleared, not multiplied, so an old NaN cannot survive. With any other mu, y keeps its size,
  // which the checks below then test.
  if (is_zero(mu)) {
    fit_vect(y, plain ? a->m : a->n, func);
    set_zero(y->array, y->size);
  } else if (!is_one(mu)) {
    for (int k = 0; k < y->size; k++) y->array[k] = mul(y->array[k], mu);
  }
  // With lambda zero only mu acts: the function returns before the sizes and the value of trans
  // are checked.
  if (is_zero(lambda)) return;

  const int m = a->m, n = a->n;
  T *yv = y->array;
  const T *xv = x->array;
  if (plain) {
    // Only the first y->size rows are computed, so y may be shorter than m, and x may be longer
    // than n with its extra entries ignored.
    if (y->size > m || x->size < n) kova_error_fatal(kDimMismatch, func);
    for (int i = 0; i < y->size; i++) {
      const T *row = a->array + static_cast<std::size_t>(i) * n;
      T s = zero<T>();
      for (int j = 0; j < n; j++) s = add(s, mul(row[j], xv[j]));
      // For row (1, 2), x = (3, 4), lambda = 2 and y[i] = 5, s is 11 and the new y[i] is 2 * 11 +
      // 5 = 27.
      yv[i] = add(mul(s, lambda), yv[i]);
    }
  } else if (trans == 'T' || trans == 't') {
    if (y->size > n || x->size < m) kova_error_fatal(kDimMismatch, func);
    // A is still walked row by row: each row i, weighted by x[i] * lambda, is added to y, which
    // avoids striding down columns. With rows (1, 2) and (3, 4), x = (5, 6), lambda = 1 and y
    // zero, y becomes (5, 10) and then (23, 34).
    for (int i = 0; i < m; i++) {
      const T *row = a->array + static_cast<std::size_t>(i) * n;
      const T w = mul(xv[i], lambda);
      for (int j = 0; j < y->size; j++) yv[j] = add(mul(row[j], w), yv[j]);
    }
  } else {
    kova_error_fatal("invalid value for trans", func);
  }
}

// New vector holding op(A) x.
template <class M, class V>
V *mult_vect_new(char trans, const M *a, const V *x) {
  using T = Elem<M>;
  // Starting from a zero vector and passing mu = 1 makes dgemv skip both its clearing and its
  // scaling, leaving just the product. A failed creation is returned as null, and otherwise the
  // caller owns the vector.
  V *y = VecFn<V>::create_from_zero(trans == 'N' ? a->m : a->n);
  if (y == nullptr) return nullptr;
  dgemv(trans, one<T>(), a, x, one<T>(), y);
  return y;
}

// ---------------------------------------------------------------------------
// Matrix sum, rank-one update, bilinear form

template <class M>
void axpy(Elem<M> alpha, const M *x, M *y) {
  // Y := alpha X + Y. A zero alpha leaves Y alone and skips the size check.
  if (is_zero(alpha)) return;
  // Entries are paired by storage position and only the counts are compared; surplus entries of X
  // are ignored.
  if (x->mn < y->mn) kova_error_fatal(kDimMismatch, "kova_mat_axpy");
  // No private copy is needed when X and Y are the same matrix, since each entry depends only on
  // its own position.
  Elem<M> *p = y->array;
  const Elem<M> *q = x->array;
  if (is_one(alpha)) {
    for (int k = 0; k < y->mn; k++) p[k] = add(p[k], q[k]);
  } else {
    for (int k = 0; k < y->mn; k++) p[k] = add(mul(q[k], alpha), p[k]);
  }
}

template <class M, class V>
void dger(Elem<M> alpha, const V *x_in, const V *y_in, M *a) {
  using T = Elem<M>;
  const char *func = "kova_mat_dger";
  if (is_zero(alpha)) return;
  // x and y may be shorter than the rows and columns of A; the update then touches only the
  // leading x->size by y->size block.
  if (x_in->size > a->m || y_in->size > a->n) kova_error_fatal(kDimMismatch, func);
  // If a vector lies in the storage of A, updating one row would change values read for later
  // rows, so such a vector is copied first.
  VecOperand<V> x_op(x_in, a, x_in->size, a->mn, func);
  VecOperand<V> y_op(y_in, a, y_in->size, a->mn, func);
  const T *xv = x_op.get()->array;
  const T *yv = y_op.get()->array;
  const int nx = x_in->size, ny = y_in->size;
  for (int i = 0; i < nx; i++) {
    T *row = a->array + static_cast<std::size_t>(i) * a->n;
    // The factor x[i] * alpha is constant along a row. With alpha = 2, x = (1, 3) and y = (4, 5),
    // row 1 uses w = 6 and gains (24, 30).
    const T w = mul(xv[i], alpha);
    for (int j = 0; j < ny; j++) row[j] = add(mul(yv[j], w), row[j]);
  }
}

template <class M, class V>
Elem<M> scalar_prod(const M *a, const V *x, const V *y) {
  using T = Elem<M>;
  // x may be shorter than the row count, which limits the sum to the leading rows, and y may be
  // longer than n. Nothing is written to the operands, so they may share storage.
  if (x->size > a->m || y->size < a->n) kova_error_fatal(kDimMismatch, "kova_mat_scalar_prod");
  T total = zero<T>();
  for (int i = 0; i < x->size; i++) {
    const T *row = a->array + static_cast<std::size_t>(i) * a->n;
    T s = zero<T>();
    for (int j = 0; j < a->n; j++) s = add(s, mul(row[j], y->array[j]));
    // Each row of A is first reduced against y, then weighted by x[i]. For rows (1, 2) and (3, 4),
    // x = (1, 1) and y = (1, 0), the row sums are 1 and 3 and the result is 4. An empty x gives
    // zero.
    total = add(total, mul(s, x->array[i]));
  }
  return total;
}

// ---------------------------------------------------------------------------
// Kernels. The leading m(C) mod 3 rows are done one at a time, the rest in
// blocks of three consecutive rows sharing each pass over a row of B.

template <class T>
void kernel_nn(T alpha, const T *a, int lda, const T *b, int ldb, T *c, int mc, int nc, int inner) {
  // With mc = 8, r is 2: rows 0 and 1 go singly, then blocks 2 to 4 and 5 to 7. The remainder
  // comes first so that the block loop can take three full rows without a bound check.
  const int r = mc % 3;
  for (int i = 0; i < r; i++) {
    // __restrict promises that the rows of C written here do not overlap the row of B being read.
    // dgemm keeps this by copying operands that share storage with C; a direct caller has to keep
    // it itself.
    T *__restrict c0 = c + static_cast<std::size_t>(i) * nc;
    // Row i of C is built as a weighted sum of the rows of B, so the innermost loop reads and
    // writes consecutive entries. The loops add to C and never clear it.
    for (int j = 0; j < inner; j++) {
      const T w = mul(a[static_cast<std::size_t>(i) * lda + j], alpha);
      const T *__restrict brow = b + static_cast<std::size_t>(j) * ldb;
      for (int k = 0; k < nc; k++) c0[k] = add(mul(brow[k], w), c0[k]);
    }
  }
  for (int i = r; i < mc; i += 3) {
    T *__restrict c0 = c + static_cast<std::size_t>(i) * nc;
    T *__restrict c1 = c0 + nc;
    T *__restrict c2 = c1 + nc;
    const T *a0 = a + static_cast<std::size_t>(i) * lda;
    const T *a1 = a0 + lda;
    const T *a2 = a1 + lda;
    for (int j = 0; j < inner; j++) {
      // One weight per row of the block, so each entry of B is loaded once and used for three rows
      // of C.
      const T w0 = mul(a0[j], alpha), w1 = mul(a1[j], alpha), w2 = mul(a2[j], alpha);
      const T *__restrict brow = b + static_cast<std::size_t>(j) * ldb;
      for (int k = 0; k < nc; k++) {
        const T bk = brow[k];
        c0[k] = add(mul(bk, w0), c0[k]);
        c1[k] = add(mul(bk, w1), c1[k]);
        c2[k] = add(mul(bk, w2), c2[k]);
      }
    }
  }
}

template <class T>
void kernel_nt(T alpha, const T *a, int lda, const T *b, int ldb, T *c, int mc, int nc, int inner) {
  // Because B is used transposed, entry (i, j) of C gains alpha times the dot product of row i of
  // A and row j of B. Both rows are contiguous, so B need not be transposed in memory.
  const int r = mc % 3;
  for (int i = 0; i < r; i++) {
    const T *arow = a + static_cast<std::size_t>(i) * lda;
    T *crow = c + static_cast<std::size_t>(i) * nc;
    for (int j = 0; j < nc; j++) {
      const T *brow = b + static_cast<std::size_t>(j) * ldb;
      T s = zero<T>();
      for (int k = 0; k < inner; k++) s = add(s, mul(arow[k], brow[k]));
      crow[j] = add(mul(s, alpha), crow[j]);
    }
  }
  for (int i = r; i < mc; i += 3) {
    const T *a0 = a + static_cast<std::size_t>(i) * lda;
    const T *a1 = a0 + lda;
    const T *a2 = a1 + lda;
    T *c0 = c + static_cast<std::size_t>(i) * nc;
    T *c1 = c0 + nc;
    T *c2 = c1 + nc;
    for (int j = 0; j < nc; j++) {
      const T *brow = b + static_cast<std::size_t>(j) * ldb;
      // Three dot products advance together over one row of B; alpha is applied once to each
      // finished sum rather than to every term.
      T s0 = zero<T>(), s1 = zero<T>(), s2 = zero<T>();
      for (int k = 0; k < inner; k++) {
        const T bk = brow[k];
        s0 = add(s0, mul(a0[k], bk));
        s1 = add(s1, mul(a1[k], bk));
        s2 = add(s2, mul(a2[k], bk));
      }
      c0[j] = add(mul(s0, alpha), c0[j]);
      c1[j] = add(mul(s1, alpha), c1[j]);
      c2[j] = add(mul(s2, alpha), c2[j]);
    }
  }
}

template <class M>
void dgemm_nn(Elem<M> alpha, const M *a, const M *b, M *c) {
  // Adds alpha A B to C without checking shapes or clearing C: C must already be a->m by b->n, and
  // b->m must equal a->n.
  if (c->mn == 0) return;
  kernel_nn(alpha, a->array, a->n, b->array, b->n, c->array, c->m, c->n, a->n);
}

template <class M>
void dgemm_nt(Elem<M> alpha, const M *a, const M *b, M *c) {
  // Here C must already be a->m by b->m, and b->n must equal a->n, since the rows of B play the
  // part of columns.
  if (c->mn == 0) return;
  kernel_nt(alpha, a->array, a->n, b->array, b->n, c->array, c->m, c->n, a->n);
}

// ---------------------------------------------------------------------------
// Matrix times matrix

template <class M>
void dgemm(char trans_a, char trans_b, Elem<M> alpha, const M *a_in, const M *b_in, Elem<M> beta,
           M *c) {
  // Computes C := alpha op(A) op(B) + beta C by settling the shape and beta first and letting a
  // kernel add the product. Any letter other than T or t means no transposition.
  const char *func = "kova_mat_dgemm";
  const bool ta = trans_a == 'T' || trans_a == 't';
  const bool tb = trans_b == 'T' || trans_b == 't';
  // The shape is read before C is resized, because C may be the same object as A or B. For a 2 by
  // 3 matrix A with 'T', rows is 3 and the inner dimension is 2.
  const int rows = ta ? a_in->n : a_in->m;
  const int cols = tb ? b_in->m : b_in->n;
  if (!is_zero(alpha)) {
    const int inner_a = ta ? a_in->m : a_in->n;
    const int inner_b = tb ? b_in->n : b_in->m;
    // With beta zero C will be resized, so any shape is accepted. Otherwise it must match, except
    // that an empty C may stand for an empty product, such as 0 by 0 for 0 by 5. The product is
    // formed in long long to avoid int overflow.
    const bool c_fits = is_zero(beta) || (c->m == rows && c->n == cols) ||
                        (c->mn == 0 && static_cast<long long>(rows) * cols == 0);
    if (inner_a != inner_b || !c_fits) kova_error_fatal(kDimMismatch, func);
  }
  // The copies must precede fit_mat and set_zero, or a call with C as one of its own factors would
  // multiply cleared data.
  MatOperand<M> a_op(a_in, c, a_in->mn, c->mn, func);
  MatOperand<M> b_op(b_in, c, b_in->mn, c->mn, func);
  const M *a = a_op.get();
  const M *b = b_op.get();

  if (is_zero(beta)) {
    fit_mat(c, rows, cols, func);
    set_zero(c->array, c->mn);
  } else if (!is_one(beta)) {
    scale(c, beta);
  }
  // The product is not needed, but C has already been scaled, or sized and zeroed when beta is
  // zero too.
  if (is_zero(alpha)) return;

  // Transposing A explicitly reduces the four combinations to the two kernels, which both read A
  // by rows.
  if (ta) {
    // The transposed copy lives only during the call.
    M *t = nullptr;
    // The three transpose functions return different types, so the choice is made at compile time
    // and the other branches are discarded.
    if constexpr (std::is_same_v<M, KovaMat>)
      t = kova_mat_transpose(a);
    else if constexpr (std::is_same_v<M, KovaMatInt>)
      t = kova_mat_int_transpose(a);
    else
      t = kova_mat_complex_transpose(a);
    if (t == nullptr) kova_error_fatal("allocation failure", func);
    if (tb)
      dgemm_nt(alpha, t, b, c);
    else
      dgemm_nn(alpha, t, b, c);
    MatFn<M>::free(&t);
  } else {
    if (tb)
      dgemm_nt(alpha, a, b, c);
    else
      dgemm_nn(alpha, a, b, c);
  }
}

// C := A B into a given matrix.
template <class M>
void mult_mat_into(M *c, const M *a, const M *b) {
  // A zero beta lets C arrive with any shape and contents.
  dgemm('N', 'N', one<Elem<M>>(), a, b, zero<Elem<M>>(), c);
}

template <class M>
M *mult_mat_new(const M *a, const M *b) {
  // dgemm_nn does no check of its own, so the inner dimensions are compared before anything is
  // allocated.
  if (a->n != b->m) kova_error_fatal(kDimMismatch, "kova_mat_mult_mat");
  M *c = MatFn<M>::create(a->m, b->n);
  if (c == nullptr) return nullptr;
  // The kernel accumulates, so the new matrix must be cleared first.
  set_zero(c->array, c->mn);
  dgemm_nn(one<Elem<M>>(), a, b, c);
  return c;
}

// ---------------------------------------------------------------------------
// Kronecker product

template <class M>
void kron_fill(M *r, const M *a, const M *b) {
  using T = Elem<M>;
  const int mb = b->m, nb = b->n, na = a->n;
  const int ldr = r->n;
  for (int i = 0; i < a->m; i++)
    for (int k = 0; k < mb; k++) {
      // Entry a(i, j) * b(k, l) lands in row i * mb + k and column j * nb + l. With B 2 by 3, i =
      // 1, k = 1, j = 2 and l = 0 give row 3, column 6.
      T *rrow = r->array + static_cast<std::size_t>(i * mb + k) * ldr;
      const T *brow = b->array + static_cast<std::size_t>(k) * nb;
      for (int j = 0; j < na; j++) {
        const T aij = a->array[static_cast<std::size_t>(i) * na + j];
        T *dst = rrow + static_cast<std::size_t>(j) * nb;
        for (int l = 0; l < nb; l++) dst[l] = mul(aij, brow[l]);
      }
    }
}

template <class M>
void kron_inplace(M *r, const M *a_in, const M *b_in) {
  const char *func = "kova_mat_kron_inplace";
  // R may be one of the factors, so copies are made before it is resized; the dimensions below are
  // then read from the copies.
  MatOperand<M> a_op(a_in, r, a_in->mn, r->mn, func);
  MatOperand<M> b_op(b_in, r, b_in->mn, r->mn, func);
  const M *a = a_op.get();
  const M *b = b_op.get();
  // The dimensions are multiplied in long long so that the values handed to fit_mat have not
  // wrapped in int.
  fit_mat(r, static_cast<long long>(a->m) * b->m, static_cast<long long>(a->n) * b->n, func);
  if (r->mn > 0) kron_fill(r, a, b);
}

template <class M>
M *kron_new(const M *a, const M *b) {
  const long long rows = static_cast<long long>(a->m) * b->m;
  const long long cols = static_cast<long long>(a->n) * b->n;
  // A result with more than INT_MAX entries yields null, like a failed creation. A 500 by 500 and
  // a 100 by 100 factor would need 2,500,000,000 entries, above 2,147,483,647.
  if (rows * cols > INT_MAX) return nullptr;
  M *r = MatFn<M>::create(static_cast<int>(rows), static_cast<int>(cols));
  if (r == nullptr) return nullptr;
  if (r->mn > 0) kron_fill(r, a, b);
  return r;
}

}  // namespace

// Generates the public functions for one element kind by pasting the prefix P onto each name; the
// unprefixed calls inside the bodies reach the templates above. The in-place products pass a zero
// mu or beta, so their result is resized to fit.
#define KOVA_MAT_PRODUCTS_DEFINE(P, MAT, VEC, T)                                                 \
  void P##dgemv(char trans, T lambda, const MAT *A, const VEC *x, T mu, VEC *y) {                \
    dgemv(trans, lambda, A, x, mu, y);                                                           \
  }                                                                                              \
  void P##lAxpby(T lambda, const MAT *A, const VEC *x, T mu, VEC *y) {                           \
    dgemv('N', lambda, A, x, mu, y);                                                             \
  }                                                                                              \
  VEC *P##mult_vect(const MAT *A, const VEC *x) { return mult_vect_new('N', A, x); }             \
  VEC *P##mult_vect_transpose(const MAT *A, const VEC *x) { return mult_vect_new('T', A, x); }   \
  void P##mult_vect_inplace(VEC *y, const MAT *A, const VEC *x) {                                \
    dgemv('N', one<T>(), A, x, zero<T>(), y);                                                    \
  }                                                                                              \
  void P##mult_vect_transpose_inplace(VEC *y, const MAT *A, const VEC *x) {                      \
    dgemv('T', one<T>(), A, x, zero<T>(), y);                                                    \
  }                                                                                              \
  void P##axpy(T a, const MAT *X, MAT *Y) { axpy(a, X, Y); }                                     \
  void P##dger(T alpha, const VEC *x, const VEC *y, MAT *A) { dger(alpha, x, y, A); }            \
  T P##scalar_prod(const MAT *A, const VEC *x, const VEC *y) { return scalar_prod(A, x, y); }    \
  MAT *P##mult_mat(const MAT *A, const MAT *B) { return mult_mat_new(A, B); }                    \
  void P##mult_mat_inplace(MAT *C, const MAT *A, const MAT *B) { mult_mat_into(C, A, B); }       \
  void P##dgemm(char transA, char transB, T alpha, const MAT *A, const MAT *B, T beta, MAT *C) { \
    dgemm(transA, transB, alpha, A, B, beta, C);                                                 \
  }                                                                                              \
  void P##kron_inplace(MAT *R, const MAT *A, const MAT *B) { kron_inplace(R, A, B); }            \
  MAT *P##kron(const MAT *A, const MAT *B) { return kron_new(A, B); }                            \
  void P##dgemmNN(T alpha, const MAT *A, const MAT *B, MAT *C) { dgemm_nn(alpha, A, B, C); }     \
  void P##dgemmNT(T alpha, const MAT *A, const MAT *B, MAT *C) { dgemm_nt(alpha, A, B, C); }

// Each line defines the full set for one kind; the matrix class, vector class and scalar type must
// belong together.
KOVA_MAT_PRODUCTS_DEFINE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_PRODUCTS_DEFINE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_PRODUCTS_DEFINE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)
