// Dense factorisations, solves and inverses over LAPACK.
//
// The matrices are row-major; LAPACK reads column-major, so a row-major array
// handed over unchanged is seen as the transpose. Three hand-over rules are
// used:
//  - Cholesky family: the array goes as it is with triangle "U"; the routine
//    works on the column-major upper triangle, which is the row-major lower
//    one, and its factor Uᵀ·U reads back row-major as L·Lᵀ with L = Uᵀ.
//  - Triangular routines: the triangle character is swapped and solves ask
//    for the transpose ("T"), which is the row-major matrix itself.
//  - General routines (LU, inverse, QR): the matrix is transposed first and
//    transposed back afterwards.
// For complex Hermitian matrices the transpose is the conjugate, so the
// Cholesky solves and the inverse through Cholesky conjugate where needed to
// give the results of the Hermitian problem itself.
#include <type_traits>
#include <vector>

#include "kova/kova_linalg.h"
#include "linalg/kova_lapack_decl.h"

using namespace kova_lapack;

namespace {

// Passed by address in qr, where LAPACK is called directly. The Routines wrapper used by inverse
// takes the length by value, so -1 is written out there.
constexpr int kQuery = -1;  // workspace length that asks for the optimal one

// These four helpers report under the caller's name and hand back the status of kova_error_soft,
// so a check can refuse and return in one statement.
int refuse_shape(const char *func) { return kova_error_soft("matrix is not square", func); }
int refuse_size(const char *func) { return kova_error_soft("sizes do not match", func); }
int refuse_resize(const char *func) { return kova_error_soft("cannot resize the result", func); }
int refuse_memory(const char *func) { return kova_error_soft("out of memory", func); }

// Lets if constexpr drop the branch of the other scalar type at compile time, so calls that exist
// only for complex data are not instantiated for double.
template <class T>
constexpr bool is_complex() {
  return std::is_same_v<T, dcomplex>;
}

// Does nothing for double, which lets the Cholesky solve keep one body for both scalar types. The
// void casts silence unused-parameter warnings in that case.
template <class T>
void conjugate_if_complex(T *a, std::size_t len) {
  if constexpr (is_complex<T>()) conjugate(a, len);
  (void)a;
  (void)len;
}

// Clears what lies above the diagonal of a row-major matrix: positions 1, 2 and 5 when n is 3. The
// Cholesky routines leave old input there, which is not part of L.
template <class T>
void zero_strict_upper(T *a, int n) {
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) a[i * n + j] = T{};
}

// Mirror of zero_strict_upper, for positions 3, 6 and 7 when n is 3. qr uses it to remove the
// reflectors stored below R.
template <class T>
void zero_strict_lower(T *a, int n) {
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) a[i * n + j] = T{};
}

// dst := src for vectors, dst resized; false when dst cannot take the size.
template <class V>
bool assign_vect(V *dst, const V *src) {
  using T = std::remove_pointer_t<decltype(src->array)>;
  // Assigning an object to itself succeeds at once, which is what lets the solvers accept x and b
  // as the same vector.
  if (dst == src) return true;
  if (!fit_vect(dst, src->size)) return false;
  // memmove rather than memcpy, because two distinct records may refer to overlapping storage.
  if (src->size > 0) std::memmove(dst->array, src->array, sizeof(T) * src->size);
  return true;
}

// Matrix version of assign_vect, with the same self-assignment rule; the inverses rely on it to
// accept A_inv and A as one object.
template <class M>
bool assign_mat(M *dst, const M *src) {
  using T = std::remove_pointer_t<decltype(src->array)>;
  if (dst == src) return true;
  if (!fit(dst, src->m, src->n)) return false;
  if (src->mn > 0) std::memmove(dst->array, src->array, sizeof(T) * src->mn);
  return true;
}

// ---- Cholesky ------------------------------------------------------------------

template <class T>
int chol(typename Rec<T>::Mat *M) {
  // Replaces M by its lower factor L. Only the row-major lower triangle is read, so an unsymmetric
  // M goes unnoticed. A positive status from potrf means a leading minor is not positive, and M is
  // then partly overwritten.
  const char *fn = "kova_mat_chol";
  if (M->m != M->n) return refuse_shape(fn);
  const int n = M->m;
  if (n == 0) return 0;
  int info = 0;
  Routines<T>::potrf("U", n, M->array, n, &info);
  if (info != 0) return kova_error_soft("matrix is singular", fn);
  zero_strict_upper(M->array, n);
  return 0;
}

// Cholesky with diagonal pivoting, for matrices that may be only semi-definite. The factor belongs
// to the reordered matrix: entry (i, j) of L·Lᴴ corresponds to A at (p[i], p[j]). When the rank r
// is below n, only the first r columns of L belong to the factor.
template <class T>
int pchol(typename Rec<T>::Mat *M, double tol, int *rank, KovaVectInt *p) {
  const char *fn = "kova_mat_pchol";
  if (M->m != M->n) return refuse_shape(fn);
  const int n = M->m;
  if (!fit_vect(p, n)) return refuse_resize(fn);
  int r = 0;
  if (n > 0) {
    // pstrf needs 2n real work entries, for the complex type as well.
    Buffer<double> work(2 * static_cast<std::size_t>(n));
    if (!work.ok()) return refuse_memory(fn);
    int info = 0;
    Routines<T>::pstrf("U", n, M->array, n, p->array, &r, tol, work.p, &info);
    // A positive status (rank deficient, or not semi-definite within tol)
    // still leaves a usable factor and rank.
    if (info < 0) return kova_error_soft("matrix has illegal entries", fn);
    zero_strict_upper(M->array, n);
    // LAPACK numbers pivots from 1 and the library from 0: 3, 1, 2 becomes 2, 0, 1.
    for (int i = 0; i < n; i++) p->array[i] -= 1;
  }
  // The rank is optional, so a null pointer is accepted. An empty matrix reports rank 0.
  if (rank != nullptr) *rank = r;
  return 0;
}

// Cholesky solve of L·Lᴴ·X = B in place on a column-major n x k block. The
// routine sees conj(L)·Lᵀ, the conjugate of L·Lᴴ, so complex right-hand
// sides are conjugated before and after.
template <class T>
int chol_solve_block(const T *L, int n, T *rhs, int k) {
  // An empty system is already solved, and leaving early avoids passing a leading dimension of 0,
  // which LAPACK rejects.
  if (n == 0 || k == 0) return 0;
  const std::size_t len = static_cast<std::size_t>(n) * k;
  conjugate_if_complex(rhs, len);
  int info = 0;
  Routines<T>::potrs("U", n, k, L, n, rhs, n, &info);
  // Comes before the status check, so the right-hand side is back in its own convention on failure
  // too.
  conjugate_if_complex(rhs, len);
  if (info != 0) return kova_error_soft("illegal value", "kova_mat_chol_syslin");
  return 0;
}

// L is the factor left by chol, not the original matrix. Only its lower triangle is read, and b is
// overwritten by the solution.
template <class T>
int chol_syslin_inplace(const typename Rec<T>::Mat *L, typename Rec<T>::Vec *b) {
  const char *fn = "kova_mat_chol_syslin";
  if (L->m != L->n) return refuse_shape(fn);
  if (b->size != L->m) return refuse_size(fn);
  return chol_solve_block<T>(L->array, L->m, b->array, 1);
}

// Copies b into x and solves there, so b is kept unless x is the same object.
template <class T>
int chol_syslin(typename Rec<T>::Vec *x, const typename Rec<T>::Mat *L,
                const typename Rec<T>::Vec *b) {
  const char *fn = "kova_mat_chol_syslin";
  if (L->m != L->n) return refuse_shape(fn);
  if (b->size != L->m) return refuse_size(fn);
  if (!assign_vect(x, b)) return refuse_resize(fn);
  return chol_solve_block<T>(L->array, L->m, x->array, 1);
}

// Solves for the k columns of B at once. They are rows apart in B's row-major storage, so they go
// through a column-major copy, t.
template <class T>
int chol_syslin_mat(const typename Rec<T>::Mat *L, typename Rec<T>::Mat *B) {
  const char *fn = "kova_mat_chol_syslin";
  if (L->m != L->n) return refuse_shape(fn);
  const int n = L->m;
  if (B->m != n) return refuse_size(fn);
  const int k = B->n;
  if (n == 0 || k == 0) return 0;
  std::vector<T> t(static_cast<std::size_t>(n) * k);
  transpose_into(t.data(), B->array, n, k);
  if (chol_solve_block<T>(L->array, n, t.data(), k) != 0) return 1;  // B left unchanged
  // Read as row-major, t is a k x n matrix, hence the swapped dimensions on the way back.
  transpose_into(B->array, t.data(), k, n);
  return 0;
}

// ---- LU --------------------------------------------------------------------------

template <class T>
int lu(typename Rec<T>::Mat *A, KovaVectInt *p) {
  // Packs both factors into A: L below the diagonal, with its unit diagonal not stored, and U on
  // and above it. p is a list of row swaps, not a permutation: p = 2, 2, 2 swaps rows 0 and 2,
  // then 1 and 2, then nothing, giving the row order 2, 0, 1.
  const char *fn = "kova_mat_lu";
  const int n = A->n;
  if (A->m != n) return refuse_shape(fn);
  // The routine writes n pivots: the vector is sized here, not trusted.
  if (!fit_vect(p, n)) return refuse_resize(fn);
  if (n == 0) return 0;
  int info = 0;
  sq_transpose(A->array, n);
  Routines<T>::getrf(n, n, A->array, n, p->array, &info);
  // Transposing back and shifting the pivots happen before the status is looked at, so A and p
  // follow the library's layout even when a zero pivot is reported.
  sq_transpose(A->array, n);
  for (int i = 0; i < n; i++) p->array[i] -= 1;
  if (info != 0) return kova_error_soft("LU decomposition cannot be computed", fn);
  return 0;
}

// Solves A·X = rhs from the packed LU of A (row-major, n x n) and its 0-based
// interchange sequence; rhs is column-major n x k. LU is transposed for the
// routine and back; the pivots are shifted in a private copy, so LU and p are
// as they were on return.
template <class T>
int lu_solve_block(typename Rec<T>::Mat *LU, const KovaVectInt *p, T *rhs, int k) {
  const char *fn = "kova_lu_syslin";
  const int n = LU->n;
  if (n == 0 || k == 0) return 0;
  std::vector<int> piv(n);
  // The whole pivot list is checked before LU is transposed, so a refusal leaves LU and rhs
  // untouched. An index outside 0 to n - 1 would make the routine swap rows beyond the right-hand
  // side.
  for (int i = 0; i < n; i++) {
    const int r = p->array[i];
    if (r < 0 || r >= n) return kova_error_soft("pivot out of range", fn);
    piv[i] = r + 1;
  }
  int info = 0;
  // LU is altered for the duration of the solve, which is why it is not const. Two threads must
  // not solve with the same LU at the same time.
  sq_transpose(LU->array, n);
  Routines<T>::getrs("N", n, k, LU->array, n, piv.data(), rhs, n, &info);
  sq_transpose(LU->array, n);
  if (info != 0) return kova_error_soft("Matrix is singular", fn);
  return 0;
}

// Shared shape test of the three LU solves. The length of p matters because lu_solve_block reads n
// pivots from it.
template <class T>
int lu_check(const typename Rec<T>::Mat *LU, const KovaVectInt *p) {
  const char *fn = "kova_lu_syslin";
  if (LU->m != LU->n) return refuse_shape(fn);
  if (p->size != LU->n) return refuse_size(fn);
  return 0;
}

// Expects the LU and p that lu produced together; b becomes the solution.
template <class T>
int lu_syslin_inplace(typename Rec<T>::Mat *LU, KovaVectInt *p, typename Rec<T>::Vec *b) {
  if (lu_check<T>(LU, p) != 0) return 1;
  if (b->size != LU->n) return refuse_size("kova_lu_syslin");
  return lu_solve_block<T>(LU, p, b->array, 1);
}

// All sizes are checked before x is resized, so a mismatch leaves x alone. A bad pivot is found
// later, when x already holds a copy of b.
template <class T>
int lu_syslin(typename Rec<T>::Vec *x, typename Rec<T>::Mat *LU, KovaVectInt *p,
              const typename Rec<T>::Vec *b) {
  const char *fn = "kova_lu_syslin";
  if (lu_check<T>(LU, p) != 0) return 1;
  if (b->size != LU->n) return refuse_size(fn);
  if (!assign_vect(x, b)) return refuse_resize(fn);
  return lu_solve_block<T>(LU, p, x->array, 1);
}

// Same column-major detour as chol_syslin_mat. The work is done in t, so a failed solve leaves B
// unchanged.
template <class T>
int lu_syslin_mat(typename Rec<T>::Mat *LU, KovaVectInt *p, typename Rec<T>::Mat *B) {
  const char *fn = "kova_lu_syslin";
  if (lu_check<T>(LU, p) != 0) return 1;
  const int n = LU->n;
  if (B->m != n) return refuse_size(fn);
  const int k = B->n;
  if (n == 0 || k == 0) return 0;
  std::vector<T> t(static_cast<std::size_t>(n) * k);
  transpose_into(t.data(), B->array, n, k);
  if (lu_solve_block<T>(LU, p, t.data(), k) != 0) return 1;
  transpose_into(B->array, t.data(), k, n);
  return 0;
}

// Factorises and solves in one go. A ends up holding its packed LU, while the pivots are
// discarded, so A cannot be reused for another solve. If the factorisation fails, b is not
// touched.
template <class T>
int syslin_inplace(typename Rec<T>::Mat *A, typename Rec<T>::Vec *b) {
  if (A->m != A->n) return refuse_shape("kova_mat_lu");
  // Tested before lu runs, because a mismatch found afterwards would already have cost the caller
  // A.
  if (b->size != A->n) return refuse_size("kova_lu_syslin");
  KovaVectInt *p = kova_vect_int_create(A->m);
  if (p == nullptr) return refuse_memory("kova_mat_lu");
  int res = lu<T>(A, p);
  if (res == 0) res = lu_syslin_inplace<T>(A, p, b);
  kova_vect_int_free(&p);
  return res;
}

// As syslin_inplace, with the n x k matrix B as right-hand sides: A is consumed and B becomes the
// solution.
template <class T>
int syslin_mat(typename Rec<T>::Mat *A, typename Rec<T>::Mat *B) {
  if (A->m != A->n) return refuse_shape("kova_mat_lu");
  if (B->m != A->n) return refuse_size("kova_lu_syslin");
  KovaVectInt *p = kova_vect_int_create(A->m);
  if (p == nullptr) return refuse_memory("kova_mat_lu");
  int res = lu<T>(A, p);
  if (res == 0) res = lu_syslin_mat<T>(A, p, B);
  kova_vect_int_free(&p);
  return res;
}

// Leaves A intact by running syslin_inplace on a copy. If A is singular, x has already been
// overwritten with b and keeps those values.
template <class T>
int syslin(typename Rec<T>::Vec *x, const typename Rec<T>::Mat *A, const typename Rec<T>::Vec *b) {
  using Mat = typename Rec<T>::Mat;
  if (A->m != A->n) return refuse_shape("kova_mat_lu");
  if (b->size != A->n) return refuse_size("kova_lu_syslin");
  Mat *C = nullptr;
  if constexpr (is_complex<T>())
    C = kova_mat_complex_copy(A);
  else
    C = kova_mat_copy(A);
  // The copy can fail with a record but no storage, so both are tested. A null array is accepted
  // when A is empty.
  if (C == nullptr || (A->mn > 0 && C->array == nullptr)) {
    if constexpr (is_complex<T>())
      kova_mat_complex_free(&C);
    else
      kova_mat_free(&C);
    return refuse_memory("kova_mat_lu");
  }
  // Both outcomes only set res, so the copy is released on every path that follows.
  int res = assign_vect(x, b) ? syslin_inplace<T>(C, x) : refuse_resize("kova_lu_syslin");
  if constexpr (is_complex<T>())
    kova_mat_complex_free(&C);
  else
    kova_mat_free(&C);
  return res;
}

// ---- Triangular solves and inverses -----------------------------------------------

template <class T>
int tri_syslin(typename Rec<T>::Vec *x, const typename Rec<T>::Mat *U,
               const typename Rec<T>::Vec *b, bool upper, const char *fn) {
  // Solves with the chosen triangle and never reads the other, so a packed matrix can be passed.
  // The T asks for the plain transpose, without conjugation, which is also right for complex
  // entries.
  const int n = U->n;
  if (U->m != n) return refuse_shape(fn);
  if (b->size != n) return refuse_size(fn);
  if (!assign_vect(x, b)) return refuse_resize(fn);
  if (n == 0) return 0;
  int info = 0;
  Routines<T>::trtrs(upper ? "L" : "U", "T", "N", n, 1, U->array, n, x->array, n, &info);
  // trtrs looks for a zero on the diagonal before it solves, so x still holds b when the matrix is
  // found singular.
  if (info != 0) return kova_error_soft("Matrix is singular", fn);
  return 0;
}

template <class T>
int tri_inverse(typename Rec<T>::Mat *A_inv, const typename Rec<T>::Mat *A, bool upper,
                const char *fn) {
  // Works on a copy in A_inv, or in place when both are one object. No transpose is needed, since
  // the inverse of a transpose is the transpose of the inverse. The opposite triangle is neither
  // read nor written by trtri and keeps what A had there.
  if (A->m != A->n) return refuse_shape(fn);
  if (!assign_mat(A_inv, A)) return refuse_resize(fn);
  const int n = A_inv->n;
  if (n == 0) return 0;
  int info = 0;
  Routines<T>::trtri(upper ? "L" : "U", "N", n, A_inv->array, n, &info);
  if (info != 0) return kova_error_soft("Matrix is singular", fn);
  return 0;
}

// For symmetric or Hermitian positive definite matrices only: A is copied, factorised by chol, and
// the factor is turned into the inverse in place. Only A's lower triangle has any influence on the
// result.
template <class T>
int inverse_with_chol(typename Rec<T>::Mat *A_inv, const typename Rec<T>::Mat *A) {
  const char *fn = "kova_mat_inverse_with_chol";
  if (A->m != A->n) return refuse_shape(fn);
  if (!assign_mat(A_inv, A)) return refuse_resize(fn);
  // chol has already reported the failure under its own name, so only the status is passed on.
  if (chol<T>(A_inv) != 0) return 1;
  const int n = A_inv->n;
  if (n == 0) return 0;
  int info = 0;
  Routines<T>::potri("U", n, A_inv->array, n, &info);
  if (info != 0) return kova_error_soft("illegal values", fn);
  // The row-major lower triangle now holds the inverse's lower triangle; the
  // upper one mirrors it (conjugated: the inverse is Hermitian).
  T *a = A_inv->array;
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) a[j * n + i] = conj_of(a[i * n + j]);
  return 0;
}

template <class T>
int inverse(typename Rec<T>::Mat *A_inv, const typename Rec<T>::Mat *A) {
  const char *fn = "kova_mat_inverse";
  const int n = A->m;
  if (A->n != n) return refuse_shape(fn);
  // When source and target are one object the transpose must be done in place, as copying entry by
  // entry would overwrite values not yet read.
  if (A_inv == A) {
    sq_transpose(A_inv->array, n);
  } else {
    if (!fit(A_inv, n, n)) return refuse_resize(fn);
    transpose_into(A_inv->array, A->array, n, n);
  }
  if (n == 0) return 0;
  std::vector<int> piv(n);
  int info = 0;
  Routines<T>::getrf(n, n, A_inv->array, n, piv.data(), &info);
  // A positive status means a pivot that is exactly zero; a nearly singular matrix passes and
  // gives an inaccurate inverse. A_inv holds the partial factors at this point, so an in-place
  // call has lost A.
  if (info != 0) return kova_error_soft("matrix is singular", fn);
  T query{};
  Routines<T>::getri(n, A_inv->array, n, piv.data(), &query, -1, &info);
  if (info != 0) return kova_error_soft("Cannot query workspace", fn);
  // n is the least workspace getri accepts; the queried length allows its faster blocked
  // algorithm.
  const int lwork = work_length(query, n);
  Buffer<T> work(lwork);
  if (!work.ok()) return refuse_memory(fn);
  Routines<T>::getri(n, A_inv->array, n, piv.data(), work.p, lwork, &info);
  if (info != 0) return kova_error_soft("matrix is singular", fn);
  sq_transpose(A_inv->array, n);
  return 0;
}

// ---- QR (real only) ----------------------------------------------------------------

int qr(KovaMat *Q, KovaMat *R, KovaVectInt *p, const KovaMat *A) {
  // Factorises a square A into Q·R, or with p into a column-pivoted form where column j of Q·R is
  // column p[j] of A. With p = 2, 0, 1 the first column of Q·R is the third of A. Q and R must be
  // distinct, as R carries the work until Q is generated.
  const char *fn = "kova_mat_qr";
  const char *fail = "QR decomposition cannot be computed";
  const int n = A->m;
  if (A->n != n) return refuse_shape(fn);
  // A is copied before Q is sized or written, so Q or R may be the same object as A.
  if (!assign_mat(R, A)) return refuse_resize(fn);
  if (p != nullptr && !fit_vect(p, n)) return refuse_resize(fn);
  if (!fit(Q, n, n)) return refuse_resize(fn);
  if (n == 0) return 0;
  sq_transpose(R->array, n);
  std::vector<double> tau(n);
  int info = 0;
  double query = 0.0;
  // One workspace serves the factorisation and the generation of Q: the
  // larger of the two queried lengths.
  if (p != nullptr) {
    for (int j = 0; j < n; j++) p->array[j] = 0;  // every column free
    dgeqp3_(&n, &n, R->array, &n, p->array, tau.data(), &query, &kQuery, &info);
  } else {
    dgeqrf_(&n, &n, R->array, &n, tau.data(), &query, &kQuery, &info);
  }
  if (info != 0) return kova_error_soft(fail, fn);
  // The fallback is the least length each factorisation accepts: 3n + 1 with pivoting, so 13 for n
  // = 4, and n without.
  int lwork = work_length(query, p != nullptr ? 3 * n + 1 : n);
  dorgqr_(&n, &n, &n, Q->array, &n, tau.data(), &query, &kQuery, &info);
  if (info != 0) return kova_error_soft(fail, fn);
  const int lq = work_length(query, n);
  if (lq > lwork) lwork = lq;
  Buffer<double> work(lwork);
  if (!work.ok()) return refuse_memory(fn);
  if (p != nullptr)
    dgeqp3_(&n, &n, R->array, &n, p->array, tau.data(), work.p, &lwork, &info);
  else
    dgeqrf_(&n, &n, R->array, &n, tau.data(), work.p, &lwork, &info);
  if (p != nullptr)
    for (int j = 0; j < n; j++) p->array[j] -= 1;
  if (info != 0) return kova_error_soft(fail, fn);
  // After the factorisation the array holds R in one triangle and the reflectors that encode Q in
  // the other. dorgqr expands the reflectors in place, so it needs its own copy to keep R.
  std::memcpy(Q->array, R->array, sizeof(double) * R->mn);
  dorgqr_(&n, &n, &n, Q->array, &n, tau.data(), work.p, &lwork, &info);
  if (info != 0) return kova_error_soft(fail, fn);
  sq_transpose(Q->array, n);
  sq_transpose(R->array, n);
  // Must come after the copy into Q, because it erases the reflectors, and after the transpose,
  // which is what brings them below the diagonal.
  zero_strict_lower(R->array, n);
  return 0;
}

// Solves A·x = b as R·z = Qᵀ·b, then undoes the column pivoting. With p = 2, 0, 1 the values z0,
// z1, z2 go to x[2], x[0] and x[1]. A null p means the factorisation was made without pivoting.
int qr_syslin(KovaVect *x, const KovaMat *Q, const KovaMat *R, const KovaVectInt *p,
              const KovaVect *b) {
  const char *fn = "kova_mat_qr_syslin";
  const int n = R->n;
  if (R->m != n || Q->m != n || Q->n != n) return refuse_shape(fn);
  if (b->size != n || (p != nullptr && p->size != n)) return refuse_size(fn);
  if (p != nullptr) {
    // Being in range is not enough: a repeated index would leave some entry of x unset. The list
    // 0, 0, 2 is refused at its second element.
    std::vector<char> seen(n, 0);
    for (int j = 0; j < n; j++) {
      const int k = p->array[j];
      if (k < 0 || k >= n || seen[k]) return kova_error_soft("not a permutation", fn);
      seen[k] = 1;
    }
  }
  if (!fit_vect(x, n)) return refuse_resize(fn);
  if (n == 0) return 0;
  // y := Qᵀ·b: the column-major view of Q's array is Qᵀ.
  std::vector<double> y(n);
  // The routines take scalars by address, hence the named constants. inc also serves below as the
  // number of right-hand sides, which is 1.
  const double one = 1.0, zero = 0.0;
  const int inc = 1;
  dgemv_("N", &n, &n, &one, Q->array, &n, b->array, &inc, &zero, y.data(), &inc, 1);
  // R·z = y.
  int info = 0;
  // Row-major upper R is seen as a lower triangle, so L with T solves with R itself. The entries
  // below R's diagonal are not read.
  dtrtrs_("L", "T", "N", &n, &inc, R->array, &n, y.data(), &n, &info, 1, 1, 1);
  if (info != 0) return kova_error_soft("Matrix is singular", "kova_mat_upper_syslin");
  // x[p[j]] := z[j].
  for (int j = 0; j < n; j++) x->array[p != nullptr ? p->array[j] : j] = y[j];
  return 0;
}

}  // namespace

// ---- Public names, real then complex ----------------------------------------------------

int kova_mat_chol(KovaMat *M) { return chol<double>(M); }
// rank may be null, but p is required and is resized to n.
int kova_mat_pchol(KovaMat *M, double tol, int *rank, KovaVectInt *p) {
  return pchol<double>(M, tol, rank, p);
}
// A is overwritten by its packed factors; p is resized as needed and must be kept with them for
// the LU solves.
int kova_mat_lu(KovaMat *A, KovaVectInt *p) { return lu<double>(A, p); }
int kova_mat_qr(KovaMat *Q, KovaMat *R, KovaVectInt *p, const KovaMat *A) { return qr(Q, R, p, A); }
int kova_mat_upper_syslin(KovaVect *x, const KovaMat *U, const KovaVect *b) {
  return tri_syslin<double>(x, U, b, true, "kova_mat_upper_syslin");
}
int kova_mat_lower_syslin(KovaVect *x, const KovaMat *L, const KovaVect *b) {
  return tri_syslin<double>(x, L, b, false, "kova_mat_lower_syslin");
}
// Takes the factor from kova_mat_chol. A factor from kova_mat_pchol does not fit directly, since
// its row order is not applied here.
int kova_mat_chol_syslin_inplace(const KovaMat *L, KovaVect *b) {
  return chol_syslin_inplace<double>(L, b);
}
int kova_mat_chol_syslin(KovaVect *x, const KovaMat *L, const KovaVect *b) {
  return chol_syslin<double>(x, L, b);
}
int kova_mat_chol_syslin_mat(const KovaMat *L, KovaMat *B) { return chol_syslin_mat<double>(L, B); }
// LU is not const because it is transposed during the solve; on return it is as before and can
// serve further right-hand sides.
int kova_mat_lu_syslin_inplace(KovaMat *LU, KovaVectInt *p, KovaVect *b) {
  return lu_syslin_inplace<double>(LU, p, b);
}
int kova_mat_lu_syslin(KovaVect *x, KovaMat *LU, KovaVectInt *p, const KovaVect *b) {
  return lu_syslin<double>(x, LU, p, b);
}
int kova_mat_lu_syslin_mat(KovaMat *LU, KovaVectInt *p, KovaMat *B) {
  return lu_syslin_mat<double>(LU, p, B);
}
// Destroys A; kova_mat_syslin is the variant that keeps it, at the price of a copy.
int kova_mat_syslin_inplace(KovaMat *A, KovaVect *b) { return syslin_inplace<double>(A, b); }
int kova_mat_syslin(KovaVect *x, const KovaMat *A, const KovaVect *b) {
  return syslin<double>(x, A, b);
}
int kova_mat_syslin_mat(KovaMat *A, KovaMat *B) { return syslin_mat<double>(A, B); }
int kova_mat_qr_syslin(KovaVect *x, const KovaMat *Q, const KovaMat *R, const KovaVectInt *p,
                       const KovaVect *b) {
  return qr_syslin(x, Q, R, p, b);
}
int kova_mat_upper_inverse(KovaMat *A_inv, const KovaMat *A) {
  return tri_inverse<double>(A_inv, A, true, "kova_mat_upper_inverse");
}
int kova_mat_lower_inverse(KovaMat *A_inv, const KovaMat *A) {
  return tri_inverse<double>(A_inv, A, false, "kova_mat_lower_inverse");
}
int kova_mat_inverse_with_chol(KovaMat *A_inv, const KovaMat *A) {
  return inverse_with_chol<double>(A_inv, A);
}
// Accepts A_inv and A as the same matrix, for an inverse in place.
int kova_mat_inverse(KovaMat *A_inv, const KovaMat *A) { return inverse<double>(A_inv, A); }

// Gives L with L·Lᴴ equal to M for a Hermitian positive definite M. The lower triangle is the one
// that counts.
int kova_mat_complex_chol(KovaMatComplex *M) { return chol<dcomplex>(M); }
int kova_mat_complex_pchol(KovaMatComplex *M, double tol, int *rank, KovaVectInt *p) {
  return pchol<dcomplex>(M, tol, rank, p);
}
int kova_mat_complex_lu(KovaMatComplex *A, KovaVectInt *p) { return lu<dcomplex>(A, p); }
int kova_mat_complex_upper_syslin(KovaVectComplex *x, const KovaMatComplex *U,
                                  const KovaVectComplex *b) {
  return tri_syslin<dcomplex>(x, U, b, true, "kova_mat_upper_syslin");
}
int kova_mat_complex_lower_syslin(KovaVectComplex *x, const KovaMatComplex *L,
                                  const KovaVectComplex *b) {
  return tri_syslin<dcomplex>(x, L, b, false, "kova_mat_lower_syslin");
}
// The right-hand side is conjugated on the way in and out inside chol_solve_block, so callers pass
// b as it is.
int kova_mat_complex_chol_syslin_inplace(const KovaMatComplex *L, KovaVectComplex *b) {
  return chol_syslin_inplace<dcomplex>(L, b);
}
int kova_mat_complex_chol_syslin(KovaVectComplex *x, const KovaMatComplex *L,
                                 const KovaVectComplex *b) {
  return chol_syslin<dcomplex>(x, L, b);
}
int kova_mat_complex_chol_syslin_mat(const KovaMatComplex *L, KovaMatComplex *B) {
  return chol_syslin_mat<dcomplex>(L, B);
}
int kova_mat_complex_lu_syslin_inplace(KovaMatComplex *LU, KovaVectInt *p, KovaVectComplex *b) {
  return lu_syslin_inplace<dcomplex>(LU, p, b);
}
int kova_mat_complex_lu_syslin(KovaVectComplex *x, KovaMatComplex *LU, KovaVectInt *p,
                               const KovaVectComplex *b) {
  return lu_syslin<dcomplex>(x, LU, p, b);
}
int kova_mat_complex_lu_syslin_mat(KovaMatComplex *LU, KovaVectInt *p, KovaMatComplex *B) {
  return lu_syslin_mat<dcomplex>(LU, p, B);
}
int kova_mat_complex_syslin_inplace(KovaMatComplex *A, KovaVectComplex *b) {
  return syslin_inplace<dcomplex>(A, b);
}
// Keeps A and b, unless x is the same object as b; the factorisation happens in a copy that is
// freed before returning.
int kova_mat_complex_syslin(KovaVectComplex *x, const KovaMatComplex *A, const KovaVectComplex *b) {
  return syslin<dcomplex>(x, A, b);
}
int kova_mat_complex_syslin_mat(KovaMatComplex *A, KovaMatComplex *B) {
  return syslin_mat<dcomplex>(A, B);
}
int kova_mat_complex_upper_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A) {
  return tri_inverse<dcomplex>(A_inv, A, true, "kova_mat_upper_inverse");
}
int kova_mat_complex_lower_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A) {
  return tri_inverse<dcomplex>(A_inv, A, false, "kova_mat_lower_inverse");
}
// The upper triangle of the result is filled with conjugates of the lower one, so the inverse is
// Hermitian by construction off the diagonal.
int kova_mat_complex_inverse_with_chol(KovaMatComplex *A_inv, const KovaMatComplex *A) {
  return inverse_with_chol<dcomplex>(A_inv, A);
}
int kova_mat_complex_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A) {
  return inverse<dcomplex>(A_inv, A);
}
