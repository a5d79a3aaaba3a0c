// Rows, columns, blocks, views, transposition and trace of dense matrices;
// entry-wise arithmetic, maps and reductions.
#include "kova/kova_matrix_ops.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "objects/kova_elem.h"
#include "objects/kova_matrix_arith.h"

using kova_elem::Kind;
using namespace kova_arith;

namespace {

template <class M>
using Elem = typename Kind<M>::T;

// ---------------------------------------------------------------------------
// Rows and columns

template <class M, class V>
void set_row(M *a, const V *v, int i) {
  // The vector's size sets the length copied, not the row's: two entries put into a row of four
  // leave the last two as they were. The vector must not be longer than the row, and i must be a
  // valid row.
  if (v->size > 0)
    std::memmove(a->array + static_cast<std::size_t>(i) * a->n, v->array,
                 sizeof(Elem<M>) * v->size);
}

template <class M>
void set_row_from_ptr(M *a, const Elem<M> *x, int i) {
  if (a->n > 0)
    std::memmove(a->array + static_cast<std::size_t>(i) * a->n, x, sizeof(Elem<M>) * a->n);
}

template <class V, class M>
void get_row(V *v, const M *a, int i) {
  // Gives v exactly n entries or ends in a fatal error, so the copy below stays inside v.
  fit_vect(v, a->n, "kova_mat_get_row");
  if (a->n > 0)
    std::memmove(v->array, a->array + static_cast<std::size_t>(i) * a->n, sizeof(Elem<M>) * a->n);
}

// Entries of one column lie n apart, so in a 2 x 3 matrix column 1 is at offsets 1 and 4. x must
// hold m entries; neither its length nor j is checked.
template <class M>
void set_col_from_ptr(M *a, const Elem<M> *x, int j) {
  for (int r = 0; r < a->m; r++) a->array[r * a->n + j] = x[r];
}

template <class V, class M>
void get_col(V *v, const M *a, int j) {
  fit_vect(v, a->m, "kova_mat_get_col");
  for (int r = 0; r < a->m; r++) v->array[r] = a->array[r * a->n + j];
}

// Exchanges the entries themselves, so pointers and views into the two rows see the new contents.
template <class M>
void swap_rows(M *a, int i, int k) {
  if (i == k) return;
  Elem<M> *ri = a->array + static_cast<std::size_t>(i) * a->n;
  Elem<M> *rk = a->array + static_cast<std::size_t>(k) * a->n;
  for (int c = 0; c < a->n; c++) std::swap(ri[c], rk[c]);
}

// Inserts a row before row i (i = m appends). The storage grows to exactly
// the needed size only when it is too small, so a deletion followed by an
// insertion does not reallocate. A view cannot grow: that is fatal, as is an
// index outside 0..m, which would corrupt the record.
template <class M, class V>
void add_row(M *a, int i, const V *v) {
  using T = Elem<M>;
  if (i < 0 || i > a->m) kova_error_fatal("row index out of range", "kova_mat_add_row");
  // Formed in 64 bits, so the limit can be tested before anything is narrowed to int. A view from
  // wrap_array has mem_size 0 and therefore reaches the owner test as soon as the needed size is
  // positive.
  const long long needed = static_cast<long long>(a->mn) + a->n;
  if (needed > INT_MAX) kova_error_fatal("size overflow", "kova_mat_add_row");
  if (a->mem_size < needed) {
    if (a->owner == 0) kova_error_fatal("owner == 0, a view cannot grow", "kova_mat_add_row");
    T *array =
        static_cast<T *>(std::realloc(a->array, sizeof(T) * static_cast<std::size_t>(needed)));
    if (array == nullptr) kova_error_fatal("allocation failure", "kova_mat_add_row");
    a->array = array;
    a->mem_size = static_cast<int>(needed);
  }
  const std::size_t n = static_cast<std::size_t>(a->n);
  // Moves rows i to m - 1 down by one row. Inserting at i = 1 in a 3 x 2 matrix moves 4 entries
  // from offset 2 to offset 4; the ranges overlap, hence memmove.
  if (i < a->m && n > 0)
    std::memmove(a->array + (i + 1) * n, a->array + i * n, sizeof(T) * (a->m - i) * n);
  // v must hold at least n entries. With a null v the new row is not set: it keeps what the
  // storage held, which for an insertion before an existing row is that row's old contents.
  if (v != nullptr && n > 0) std::memmove(a->array + i * n, v->array, sizeof(T) * n);
  a->m += 1;
  a->mn += a->n;
}

// Removes row i; the storage stays as it is.
template <class M>
void del_row(M *a, int i) {
  using T = Elem<M>;
  // An index outside 0..m-1 would make the extents and the entries disagree, so it is fatal before
  // anything moves.
  if (i < 0 || i >= a->m) kova_error_fatal("row index out of range", "kova_mat_del_row");
  const std::size_t n = static_cast<std::size_t>(a->n);
  if (i < a->m - 1 && n > 0)
    std::memmove(a->array + i * n, a->array + (i + 1) * n, sizeof(T) * (a->m - 1 - i) * n);
  // Only the counts shrink. mem_size still covers the removed row, which is how a later add_row
  // finds room without reallocating.
  a->m -= 1;
  a->mn -= a->n;
}

// Row-by-row copies; memmove, so that a block of a matrix can be extracted
// into the matrix itself (every source row lies at or after its target).
template <class M>
void extract_subblock(M *s, const M *a, int i, int len_i, int j, int len_j) {
  using T = Elem<M>;
  // Both values are read before fit_mat because s may be a itself, and the resize would then
  // replace a->n with len_j. The pointer stays valid in that case: a block inside the matrix fits
  // the storage it already has. Taking the 2 x 2 block at (1, 1) of a 4 x 4 matrix reads from
  // offsets 5 and 9 and writes to 0 and 2.
  const T *src = a->array;
  const int lda = a->n;
  fit_mat(s, len_i, len_j, "kova_mat_extract_subblock");
  // An empty block leaves s as 0 x 0 with its storage freed, so src must not be read when s is a.
  if (s->mn == 0) return;
  for (int r = 0; r < len_i; r++)
    std::memmove(s->array + static_cast<std::size_t>(r) * len_j,
                 src + static_cast<std::size_t>(i + r) * lda + j, sizeof(T) * len_j);
}

// Overwrites entries of a without resizing it or checking bounds: i + b->m must not exceed a->m,
// nor j + b->n exceed a->n.
template <class M>
void set_subblock(M *a, const M *b, int i, int j) {
  using T = Elem<M>;
  if (b->n <= 0) return;
  for (int r = 0; r < b->m; r++)
    std::memmove(a->array + static_cast<std::size_t>(i + r) * a->n + j,
                 b->array + static_cast<std::size_t>(r) * b->n, sizeof(T) * b->n);
}

// ---------------------------------------------------------------------------
// Views

template <class M>
M wrap_array(const Elem<M> *x, int m, int n) {
  // The view is returned by value and points at the caller's entries, so x must outlive it and
  // writes through it reach x, in spite of the const parameter. Owner 0 stops the free functions
  // from releasing the array and the resize from replacing it.
  M v;
  MatFn<M>::init(&v);
  v.object.nref = 0;
  v.m = m;
  v.n = n;
  v.mn = m * n;
  // No capacity is claimed for a view, so code that compares mem_size with a needed size does not
  // take the borrowed array for spare room.
  v.mem_size = 0;
  v.owner = 0;
  v.array = const_cast<Elem<M> *>(x);
  return v;
}

// ---------------------------------------------------------------------------
// Transposition and trace

template <class M>
void sq_transpose(M *a) {
  if (a->m != a->n) kova_error_fatal("matrix is not square", "kova_mat_sq_transpose");
  const int n = a->n;
  // Starting at c = r + 1 visits each pair off the diagonal once; a full loop would swap the pairs
  // twice and restore the matrix.
  for (int r = 0; r < n; r++)
    for (int c = r + 1; c < n; c++) std::swap(a->array[r * n + c], a->array[c * n + r]);
}

// dst must already have the transposed shape and must not share storage with src, since an entry
// written early may still be needed as a source later.
template <class M>
void fill_transpose(M *dst, const M *src) {
  for (int r = 0; r < dst->m; r++)
    for (int c = 0; c < dst->n; c++) dst->array[r * dst->n + c] = src->array[c * src->n + r];
}

template <class M>
void tr(M *dst, const M *src) {
  if (dst == src || (dst->array == src->array && src->mn > 0)) {
    // In place: a square matrix is transposed by exchanges, any other
    // shape through a copy of the source.
    if (src->m == src->n) {
      sq_transpose(dst);
      return;
    }
    // The copy comes before the resize because dst and src can be the same record. From here on
    // the extents are read from tmp, as fit_mat may already have changed those of src.
    M *tmp = MatFn<M>::copy(src);
    if (tmp == nullptr) kova_error_fatal("allocation failure", "kova_mat_tr");
    fit_mat(dst, tmp->n, tmp->m, "kova_mat_tr");
    fill_transpose(dst, tmp);
    MatFn<M>::free(&tmp);
    return;
  }
  fit_mat(dst, src->n, src->m, "kova_mat_tr");
  fill_transpose(dst, src);
}

// The caller owns the result. Unlike tr, which ends in a fatal error, this returns null when the
// allocation fails.
template <class M>
M *transpose(const M *src) {
  M *dst = MatFn<M>::create(src->n, src->m);
  if (dst == nullptr) return nullptr;
  if (dst->mn > 0) fill_transpose(dst, src);
  return dst;
}

// Sum of the diagonal in row order; a rectangular matrix gives the trace of
// its leading square block.
template <class M>
Elem<M> trace(const M *a) {
  using T = Elem<M>;
  T s = zero<T>();
  const int d = a->m < a->n ? a->m : a->n;
  for (int r = 0; r < d; r++) s = add(s, a->array[r * a->n + r]);
  return s;
}

// ---------------------------------------------------------------------------
// Entry-wise arithmetic

enum class Op { Plus, Minus, Mult, Div };

// The operation is fixed at compile time, so the entry loops carry no branch for it. Only Div uses
// func, to name the caller when an int divisor is zero.
template <Op op, class T>
inline T apply(T a, T b, const char *func) {
  if constexpr (op == Op::Plus)
    return add(a, b);
  else if constexpr (op == Op::Minus)
    return sub(a, b);
  else if constexpr (op == Op::Mult)
    return mul(a, b);
  else
    return div(a, b, func);
}

// x is taken by value, so it may be an entry of a: dividing a matrix by its own first entry uses
// the original value throughout, although that entry becomes 1 first.
template <Op op, class M>
void op_scalar(M *a, Elem<M> x, const char *func) {
  Elem<M> *p = a->array;
  for (int k = 0; k < a->mn; k++) p[k] = apply<op>(p[k], x, func);
}

// Compares entry counts, not shapes. A 2 x 3 and a 3 x 2 matrix are accepted together and paired
// in storage order, and surplus entries of b are ignored.
template <class M>
void need_entries(const M *b, int count, const char *func) {
  if (b->mn < count) kova_error_fatal("size mismatch", func);
}

// Entry k depends on entry k of each matrix alone, so a and b may be the same record.
template <Op op, class M>
void op_mat(M *a, const M *b, const char *func) {
  need_entries(b, a->mn, func);
  Elem<M> *p = a->array;
  const Elem<M> *q = b->array;
  for (int k = 0; k < a->mn; k++) p[k] = apply<op>(p[k], q[k], func);
}

template <class M>
void map_inplace(M *a, Elem<M> (*f)(Elem<M>)) {
  for (int k = 0; k < a->mn; k++) a->array[k] = f(a->array[k]);
}

// The current entry of lhs is the first argument of f and that of rhs the second, which matters
// when f is not symmetric.
template <class M>
void map_mat_inplace(M *lhs, const M *rhs, Elem<M> (*f)(Elem<M>, Elem<M>), const char *func) {
  need_entries(rhs, lhs->mn, func);
  for (int k = 0; k < lhs->mn; k++) lhs->array[k] = f(lhs->array[k], rhs->array[k]);
}

// ---------------------------------------------------------------------------
// Reductions

template <class M>
Elem<M> sum(const M *a) {
  Elem<M> s = zero<Elem<M>>();
  for (int k = 0; k < a->mn; k++) s = add(s, a->array[k]);
  return s;
}

// Starts from one, so an empty matrix has product 1, just as sum gives it 0.
template <class M>
Elem<M> prod(const M *a) {
  Elem<M> s = one<Elem<M>>();
  for (int k = 0; k < a->mn; k++) s = mul(s, a->array[k]);
  return s;
}

// Sums (Mult false) or products (Mult true) per row ('c') or per column ('r').
template <bool Mult, class V, class M>
void reduce_vect(V *y, const M *a, char dir, const char *func) {
  using T = Elem<M>;
  // The neutral element is also the result for a row or column without entries: 0 for sums, 1 for
  // products.
  const T start = Mult ? one<T>() : zero<T>();
  // The character names the index that is run over, not the one that remains. For the 2 x 3 matrix
  // 1 2 3 / 4 5 6 the sums are 6 and 15 with 'c', and 5, 7 and 9 with 'r'.
  if (dir == 'c') {
    fit_vect(y, a->m, func);
    for (int i = 0; i < a->m; i++) {
      const T *row = a->array + static_cast<std::size_t>(i) * a->n;
      T s = start;
      for (int j = 0; j < a->n; j++) s = Mult ? mul(s, row[j]) : add(s, row[j]);
      y->array[i] = s;
    }
  } else if (dir == 'r') {
    fit_vect(y, a->n, func);
    // Column results build up in y while the matrix is read row by row in storage order. y is
    // overwritten before the first row is read, so it must not share storage with a.
    for (int j = 0; j < a->n; j++) y->array[j] = start;
    for (int i = 0; i < a->m; i++) {
      const T *row = a->array + static_cast<std::size_t>(i) * a->n;
      for (int j = 0; j < a->n; j++)
        y->array[j] = Mult ? mul(y->array[j], row[j]) : add(y->array[j], row[j]);
    }
  } else {
    kova_error_fatal("wrong char arg ('c' or 'r')", func);
  }
}

// Replaces the entries by running sums or products, down each column for 'r' and along each row
// for 'c'. For 1 2 3 / 4 5 6, cumsum gives 1 2 3 / 5 7 9 with 'r' and 1 3 6 / 4 9 15 with 'c'.
template <bool Mult, class M>
void cumulate(M *a, char dir, const char *func) {
  using T = Elem<M>;
  const int m = a->m, n = a->n;
  T *p = a->array;
  if (dir == 'r') {
    // Row 0 is already its own running result, so the loop starts at 1. Rows must be taken in
    // increasing order, because the entry above has to hold its accumulated value when it is read.
    for (int i = 1; i < m; i++)
      for (int j = 0; j < n; j++) {
        T &x = p[i * n + j];
        const T up = p[(i - 1) * n + j];
        x = Mult ? mul(x, up) : add(x, up);
      }
  } else if (dir == 'c') {
    for (int i = 0; i < m; i++)
      for (int j = 1; j < n; j++) {
        T &x = p[i * n + j];
        const T left = p[i * n + j - 1];
        x = Mult ? mul(left, x) : add(left, x);
      }
  } else {
    kova_error_fatal("wrong char arg ('c' or 'r')", func);
  }
}

}  // namespace

// Exposes the generic implementations under the names of one matrix kind.
#define KOVA_MAT_ROWS_DEFINE(P, MAT, VEC, T)                                             \
  void P##set_row(MAT *M, const VEC *V, int i) { set_row(M, V, i); }                     \
  void P##set_row_from_ptr(MAT *M, const T *x, int i) { set_row_from_ptr(M, x, i); }     \
  void P##get_row(VEC *V, const MAT *M, int i) { get_row(V, M, i); }                     \
  void P##set_col(MAT *M, const VEC *V, int j) { set_col_from_ptr(M, V->array, j); }     \
  void P##set_col_from_ptr(MAT *M, const T *x, int j) { set_col_from_ptr(M, x, j); }     \
  void P##get_col(VEC *V, const MAT *M, int j) { get_col(V, M, j); }                     \
  void P##swap_rows(MAT *M, int i, int k) { swap_rows(M, i, k); }                        \
  void P##add_row(MAT *M, int i, const VEC *V) { add_row(M, i, V); }                     \
  void P##del_row(MAT *M, int i) { del_row(M, i); }                                      \
  void P##extract_subblock(MAT *S, const MAT *M, int i, int len_i, int j, int len_j) {   \
    extract_subblock(S, M, i, len_i, j, len_j);                                          \
  }                                                                                      \
  void P##set_subblock(MAT *M, const MAT *B, int i, int j) { set_subblock(M, B, i, j); } \
  MAT P##wrap_array(const T *x, int m, int n) { return wrap_array<MAT>(x, m, n); }       \
  MAT P##wrap_mat_rows(const MAT *M, int i_start, int i_end) {                           \
    return wrap_array<MAT>(M->array + static_cast<std::size_t>(i_start) * M->n,          \
                           i_end - i_start + 1, M->n);                                   \
  }                                                                                      \
  MAT P##wrap_vect(const VEC *V) { return wrap_array<MAT>(V->array, V->size, 1); }       \
  void P##tr(MAT *dst, const MAT *src) { tr(dst, src); }                                 \
  MAT *P##transpose(const MAT *src) { return transpose(src); }                           \
  void P##sq_transpose(MAT *M) { sq_transpose(M); }                                      \
  T P##trace(const MAT *M) { return trace(M); }

// In the functions defined here, wrap_mat_rows includes row i_end, so rows 1 to 2 give a view of
// two rows, and wrap_vect presents a vector as a matrix with one column. Most fatal errors name
// the kova_mat_ function whichever kind was called.
KOVA_MAT_ROWS_DEFINE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_ROWS_DEFINE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_ROWS_DEFINE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)

KovaVect kova_vect_wrap_mat_row(const KovaMat *M, int i) {
  // Passes the address of row i inside M. An add_row that reallocates, or freeing M, leaves that
  // address stale.
  return kova_vect_wrap_array(M->array + static_cast<std::size_t>(i) * M->n, M->n);
}
KovaVectInt kova_vect_int_wrap_mat_row(const KovaMatInt *M, int i) {
  return kova_vect_int_wrap_array(M->array + static_cast<std::size_t>(i) * M->n, M->n);
}
KovaVectComplex kova_vect_complex_wrap_mat_row(const KovaMatComplex *M, int i) {
  return kova_vect_complex_wrap_array(M->array + static_cast<std::size_t>(i) * M->n, M->n);
}

// Writing #P next to a literal joins them, so errors name the function of the right kind, such as
// kova_mat_int_div_scalar. map and map_mat first clone their first source into lhs, which also
// resizes it, and then work in place. In map_mat, rhs2 is read only after lhs has been
// overwritten, so it must be a different matrix from lhs.
#define KOVA_MAT_ENTRYWISE_DEFINE(P, MAT, VEC, T)                                             \
  void P##plus_scalar(MAT *A, T x) { op_scalar<Op::Plus>(A, x, #P "plus_scalar"); }           \
  void P##minus_scalar(MAT *A, T x) { op_scalar<Op::Minus>(A, x, #P "minus_scalar"); }        \
  void P##mult_scalar(MAT *A, T x) { op_scalar<Op::Mult>(A, x, #P "mult_scalar"); }           \
  void P##div_scalar(MAT *A, T x) { op_scalar<Op::Div>(A, x, #P "div_scalar"); }              \
  void P##plus_mat(MAT *A, const MAT *B) { op_mat<Op::Plus>(A, B, #P "plus_mat"); }           \
  void P##minus_mat(MAT *A, const MAT *B) { op_mat<Op::Minus>(A, B, #P "minus_mat"); }        \
  void P##mult_mat_term(MAT *A, const MAT *B) { op_mat<Op::Mult>(A, B, #P "mult_mat_term"); } \
  void P##div_mat_term(MAT *A, const MAT *B) { op_mat<Op::Div>(A, B, #P "div_mat_term"); }    \
  void P##map_inplace(MAT *A, T (*f)(T)) { map_inplace(A, f); }                               \
  void P##map(MAT *lhs, const MAT *rhs, T (*f)(T)) {                                          \
    MatFn<MAT>::clone(lhs, rhs);                                                              \
    map_inplace(lhs, f);                                                                      \
  }                                                                                           \
  void P##map_mat_inplace(MAT *lhs, const MAT *rhs, T (*f)(T, T)) {                           \
    map_mat_inplace(lhs, rhs, f, #P "map_mat_inplace");                                       \
  }                                                                                           \
  void P##map_mat(MAT *lhs, const MAT *rhs1, const MAT *rhs2, T (*f)(T, T)) {                 \
    MatFn<MAT>::clone(lhs, rhs1);                                                             \
    map_mat_inplace(lhs, rhs2, f, #P "map_mat");                                              \
  }                                                                                           \
  T P##sum(const MAT *A) { return sum(A); }                                                   \
  T P##prod(const MAT *A) { return prod(A); }                                                 \
  void P##sum_vect(VEC *y, const MAT *A, char dir) {                                          \
    reduce_vect<false>(y, A, dir, "kova_mat_sum_vect");                                       \
  }                                                                                           \
  void P##prod_vect(VEC *y, const MAT *A, char dir) {                                         \
    reduce_vect<true>(y, A, dir, "kova_mat_prod_vect");                                       \
  }                                                                                           \
  void P##cumsum(MAT *A, char dir) { cumulate<false>(A, dir, "kova_mat_cumsum"); }            \
  void P##cumprod(MAT *A, char dir) { cumulate<true>(A, dir, "kova_mat_cumprod"); }

// Complex matrices take part here, unlike in the extrema, because these operations need arithmetic
// but no ordering of the entries.
KOVA_MAT_ENTRYWISE_DEFINE(kova_mat_, KovaMat, KovaVect, double)
KOVA_MAT_ENTRYWISE_DEFINE(kova_mat_int_, KovaMatInt, KovaVectInt, int)
KOVA_MAT_ENTRYWISE_DEFINE(kova_mat_complex_, KovaMatComplex, KovaVectComplex, dcomplex)
