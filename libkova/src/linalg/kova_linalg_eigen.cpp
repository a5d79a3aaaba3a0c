// Eigen-decompositions, matrix logarithms and least squares over LAPACK.
//
// Exactly symmetric (Hermitian) matrices go to the symmetric solver, which
// returns ascending real eigenvalues and orthonormal eigenvectors; any other
// matrix goes to the general solver on its transpose, which the column-major
// routine reads as the matrix itself. The symmetric solver is handed the
// row-major array unchanged: it sees Aᵀ, equal to A when A is real symmetric
// and to conj(A) when A is Hermitian, in which case the eigenvectors it
// returns are conjugated back.
#include <cmath>
#include <cstdio>
#include <vector>

#include "kova/kova_linalg.h"
#include "linalg/kova_lapack_decl.h"

using namespace kova_lapack;

namespace {

// The Fortran routines take their arguments by address, so the value needs a named object. Each
// solver below is called twice: once with this length, which only writes the best workspace size
// into query, then with a real buffer of that size.
constexpr int kQuery = -1;  // workspace length that asks for the optimal one

// Hands back the status of kova_error_soft, so a failing path can report and return in one
// statement. Callers such as kova_mat_log treat any nonzero status as failure.
int eigen_fail() { return kova_error_soft("Error", "kova_mat_eigen"); }

// The balancing step of the general solvers stops the whole process on a NaN
// entry; a non-finite matrix has no meaningful spectrum anyway.
bool all_finite(const KovaMat *A) {
  for (int k = 0; k < A->mn; k++)
    if (!std::isfinite(A->array[k])) return false;
  // An empty matrix passes, since the loop has nothing to reject; the solvers below handle n == 0
  // themselves.
  return true;
}
bool all_finite(const KovaMatComplex *A) {
  for (int k = 0; k < A->mn; k++)
    if (!std::isfinite(A->array[k].r) || !std::isfinite(A->array[k].i)) return false;
  return true;
}

// The comparison is exact, with no tolerance: a pair such as 0.3 and 0.1 + 0.2 differs in the last
// bit and sends the matrix to the general solver. Only the pairs below the diagonal are visited,
// each against its mirror.
bool is_symmetric(const KovaMat *A) {
  if (A->m != A->n) return false;
  const int n = A->n;
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++)
      if (!(A->array[i * n + j] == A->array[j * n + i])) return false;
  // Reached with no comparison made when n is 0 or 1, so empty and 1 x 1 matrices count as
  // symmetric.
  return true;
}

// A Hermitian matrix equals its own conjugate transpose, so the diagonal must be real and mirrored
// entries must be conjugates. For example 2+3i at (1,0) needs 2-3i at (0,1); 2+3i on both sides is
// refused.
bool is_hermitian(const KovaMatComplex *A) {
  if (A->m != A->n) return false;
  const int n = A->n;
  // The pair loop below starts under the diagonal and never sees these entries, so they need their
  // own test.
  for (int i = 0; i < n; i++)
    if (!(A->array[i * n + i].i == 0.0)) return false;
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) {
      const dcomplex a = A->array[i * n + j], b = A->array[j * n + i];
      if (!(a.r == b.r && a.i == -b.i)) return false;
    }
  return true;
}

// The solver overwrites its input with the eigenvectors, so with vectors wanted P serves as both
// work matrix and result; otherwise a private copy is consumed. P may be the same object as A, in
// which case A is replaced by its eigenvectors. A failure after the copy leaves P overwritten.
int real_symmetric_eigen(KovaVect *v, KovaMat *P, const KovaMat *A, bool vectors) {
  const int n = A->n;
  std::vector<double> copy;
  double *w = nullptr;
  if (vectors) {
    if (!fit(P, n, n)) return eigen_fail();
    if (P != A && n > 0) std::memmove(P->array, A->array, sizeof(double) * A->mn);
    w = P->array;
  } else {
    copy.assign(A->array, A->array + A->mn);  // A itself is never touched
    w = copy.data();
  }
  if (!fit_vect(v, n)) return eigen_fail();
  if (n == 0) return 0;
  const char *job = vectors ? "V" : "N";
  int info = 0;
  double query = 0.0;
  // The workspace query leaves the matrix in w alone, which is why the same w can go to the real
  // call. The trailing 1, 1 are the lengths of the two character arguments, which Fortran
  // compilers pass as hidden parameters.
  dsyev_(job, "L", &n, w, &n, v->array, &query, &kQuery, &info, 1, 1);
  if (info == 0) {
    // The second argument is the smallest workspace dsyev accepts, 3n - 1, for example 11 when n
    // is 4.
    const int lwork = work_length(query, 3 * n - 1);
    Buffer<double> work(lwork);
    if (!work.ok()) return eigen_fail();
    dsyev_(job, "L", &n, w, &n, v->array, work.p, &lwork, &info, 1, 1);
  }
  // Covers both calls: a failed query skips the block above and arrives here with its nonzero
  // status.
  if (info != 0) {
    std::printf("Error: convergence problem in dsyev\n");
    return eigen_fail();
  }
  // LAPACK stores eigenvector j as column j in column-major order, which is row j of this array.
  // The transpose moves it to column j of the row-major P, paired with v[j].
  if (vectors) sq_transpose(P->array, n);
  return 0;
}

// Used for any real matrix that is not exactly symmetric. The result is accepted only if the whole
// spectrum is real, since v has no room for imaginary parts. Eigenvalues come in the order dgeev
// yields, with no sorting.
int real_general_eigen(KovaVect *v, KovaMat *P, const KovaMat *A, bool vectors) {
  const int n = A->n;
  if (vectors && !fit(P, n, n)) return eigen_fail();
  std::vector<double> t(A->mn), wi(n > 0 ? n : 1);
  // The copy does two jobs: it gives the routine A in column-major order, and it is what dgeev
  // destroys, so A survives. It is also filled before P is written, which allows P to be A.
  transpose_into(t.data(), A->array, n, n);
  if (!fit_vect(v, n)) return eigen_fail();
  if (n == 0) return 0;
  const char *job = vectors ? "V" : "N";
  // Stands in for the eigenvector arrays that are not requested; the routine does not reference
  // them when the job letter is N, but still needs a valid leading dimension.
  double dummy = 0.0;
  double *vr = vectors ? P->array : &dummy;
  int info = 0;
  double query = 0.0;
  dgeev_("N", job, &n, t.data(), &n, v->array, wi.data(), &dummy, &n, vr, &n, &query, &kQuery,
         &info, 1, 1);
  if (info == 0) {
    const int lwork = work_length(query, vectors ? 4 * n : 3 * n);
    Buffer<double> work(lwork);
    if (!work.ok()) return eigen_fail();
    dgeev_("N", job, &n, t.data(), &n, v->array, wi.data(), &dummy, &n, vr, &n, work.p, &lwork,
           &info, 1, 1);
  }
  if (info != 0) {
    std::printf("Error: convergence problem in dgeev\n");
    return eigen_fail();
  }
  // One nonzero imaginary part rejects the whole result. The matrix with rows (0, -1) and (1, 0)
  // has eigenvalues i and -i and ends here. By then v already holds the real parts and P raw
  // solver output, so callers must go by the status.
  for (int j = 0; j < n; j++)
    if (wi[j] != 0.0) {
      std::printf("Some eigenvalues are complex\n");
      return eigen_fail();
    }
  if (vectors) sq_transpose(P->array, n);
  return 0;
}

// The eigenvalues are real, but v is complex so that both complex solvers can share one signature.
// They are computed into ev and widened at the end.
int hermitian_eigen(KovaVectComplex *v, KovaMatComplex *P, const KovaMatComplex *A, bool vectors) {
  const int n = A->n;
  std::vector<dcomplex> copy;
  dcomplex *w = nullptr;
  if (P != nullptr) {
    if (!fit(P, n, n)) return eigen_fail();
    if (P != A && n > 0) std::memmove(P->array, A->array, sizeof(dcomplex) * A->mn);
    w = P->array;
  } else {
    copy.assign(A->array, A->array + A->mn);
    w = copy.data();
  }
  if (!fit_vect(v, n)) return eigen_fail();
  if (n == 0) return 0;
  // zheev needs max(1, 3n - 2) real work entries: 1 for n = 1 and 10 for n = 4.
  std::vector<double> rwork(3 * n - 2 > 1 ? 3 * n - 2 : 1), ev(n);
  const char *job = vectors ? "V" : "N";
  int info = 0;
  dcomplex query{0.0, 0.0};
  zheev_(job, "L", &n, w, &n, ev.data(), &query, &kQuery, rwork.data(), &info, 1, 1);
  if (info == 0) {
    const int lwork = work_length(query, 2 * n - 1);
    Buffer<dcomplex> work(lwork);
    if (!work.ok()) return eigen_fail();
    zheev_(job, "L", &n, w, &n, ev.data(), work.p, &lwork, rwork.data(), &info, 1, 1);
  }
  if (info != 0) return eigen_fail();
  // Runs only after a successful solve, so a solver failure leaves the entries of v unwritten.
  for (int j = 0; j < n; j++) v->array[j] = dcomplex{ev[j], 0.0};
  if (vectors) {
    // The routine solved conj(A); its eigenvectors are the conjugates of A's.
    sq_transpose(P->array, n);
    conjugate(P->array, static_cast<std::size_t>(P->mn));
  }
  return 0;
}

// Same scheme as real_general_eigen, but without a test on imaginary parts, because v can hold any
// complex eigenvalue.
int complex_general_eigen(KovaVectComplex *v, KovaMatComplex *P, const KovaMatComplex *A,
                          bool vectors) {
  const int n = A->n;
  if (vectors && !fit(P, n, n)) return eigen_fail();
  std::vector<dcomplex> t(A->mn);
  transpose_into(t.data(), A->array, n, n);
  if (!fit_vect(v, n)) return eigen_fail();
  if (n == 0) return 0;
  std::vector<double> rwork(2 * n);
  const char *job = vectors ? "V" : "N";
  dcomplex dummy{0.0, 0.0};
  dcomplex *vr = vectors ? P->array : &dummy;
  int info = 0;
  dcomplex query{0.0, 0.0};
  zgeev_("N", job, &n, t.data(), &n, v->array, &dummy, &n, vr, &n, &query, &kQuery, rwork.data(),
         &info, 1, 1);
  if (info == 0) {
    const int lwork = work_length(query, 2 * n);
    Buffer<dcomplex> work(lwork);
    if (!work.ok()) return eigen_fail();
    zgeev_("N", job, &n, t.data(), &n, v->array, &dummy, &n, vr, &n, work.p, &lwork, rwork.data(),
           &info, 1, 1);
  }
  if (info != 0) {
    std::printf("Error: convergence problem in dgeev\n");
    return eigen_fail();
  }
  if (vectors) sq_transpose(P->array, n);
  return 0;
}

}  // namespace

// Checks run from shape to content: the finite test and the solvers rely on a square matrix whose
// entries are known. P may be null only when flag is 0. The symmetric branch yields sorted
// eigenvalues and cannot fail for complex ones; the general branch promises neither.
int kova_mat_eigen(KovaVect *v, KovaMat *P, const KovaMat *A, int flag) {
  const bool vectors = flag != 0;
  if (A->m != A->n) {
    kova_error_soft("matrix is not square", "kova_mat_eigen");
    return eigen_fail();
  }
  if (!all_finite(A)) {
    kova_error_soft("matrix has non-finite entries", "kova_mat_eigen");
    return eigen_fail();
  }
  if (vectors && P == nullptr) return eigen_fail();
  return is_symmetric(A) ? real_symmetric_eigen(v, P, A, vectors)
                         : real_general_eigen(v, P, A, vectors);
}

int kova_mat_complex_eigen(KovaVectComplex *v, KovaMatComplex *P, const KovaMatComplex *A,
                           int flag) {
  const bool vectors = flag != 0;
  if (A->m != A->n) {
    kova_error_soft("matrix is not square", "kova_mat_eigen");
    return eigen_fail();
  }
  if (!all_finite(A)) {
    kova_error_soft("matrix has non-finite entries", "kova_mat_eigen");
    return eigen_fail();
  }
  if (vectors && P == nullptr) return eigen_fail();
  // The test is for Hermitian, not symmetric: a complex matrix equal to its plain transpose but
  // with imaginary entries goes to the general solver.
  return is_hermitian(A) ? hermitian_eigen(v, P, A, vectors)
                         : complex_general_eigen(v, P, A, vectors);
}

// ---- Matrix logarithm ---------------------------------------------------------------

int kova_mat_log(KovaMat *B, const KovaMat *A) {
  // Computes P · diag(log λ) · P⁻¹ from the eigen-decomposition. There is no shape test here
  // because kova_mat_eigen refuses a non-square A before anything is built on it.
  const int n = A->n;
  KovaMat *P = kova_mat_create(n, n);
  KovaVect *v = kova_vect_create(n);
  KovaMat *Q = nullptr;
  // Stays 1 until the product has been written, so every failing branch can fall through to the
  // common release at the end.
  int res = 1;
  if (P == nullptr || v == nullptr) {
    kova_error_soft("out of memory", "kova_mat_log");
  } else if (kova_mat_eigen(v, P, A, 1) != 0) {
    // the decomposition wrote its own messages
  } else {
    bool positive = true;
    // A real logarithm by this route needs strictly positive eigenvalues, so zero is refused along
    // with the negative ones.
    for (int j = 0; j < n; j++)
      if (v->array[j] <= 0.0) positive = false;
    Q = positive ? kova_mat_create(n, n) : nullptr;
    if (!positive) {
      kova_error_soft("Negative eigenvalues", "kova_mat_log");
    } else if (Q == nullptr || kova_mat_inverse(Q, P) != 0) {
      kova_error_soft("matrix is not diagonalizable", "kova_mat_log");
    } else if (!fit(B, n, n)) {
      kova_error_soft("cannot resize the result", "kova_mat_log");
    } else {
      // Scaling column j by log λj forms P · diag(log λ) in place. It must follow the inversion,
      // since Q has to be the inverse of the unscaled P. With eigenvalues 1 and 4 the first column
      // becomes zero and the second is multiplied by about 1.386.
      for (int j = 0; j < n; j++) {
        const double l = std::log(v->array[j]);
        for (int i = 0; i < n; i++) P->array[i * n + j] *= l;
      }
      // B is sized and written only after A was last read, so B may be A, and a failure in an
      // earlier branch leaves B as it was.
      gemm_rm(n, n, n, 1.0, P->array, Q->array, 0.0, B->array);
      res = 0;
    }
  }
  kova_mat_free(&P);
  kova_mat_free(&Q);
  kova_vect_free(&v);
  return res;
}

// Complex counterpart of kova_mat_log. Negative and complex eigenvalues have a logarithm here, so
// only an eigenvalue that is exactly zero is refused.
int kova_mat_complex_log(KovaMatComplex *B, const KovaMatComplex *A) {
  const int n = A->n;
  KovaMatComplex *P = kova_mat_complex_create(n, n);
  KovaVectComplex *v = kova_vect_complex_create(n);
  KovaMatComplex *Q = nullptr;
  int res = 1;
  if (P == nullptr || v == nullptr) {
    kova_error_soft("out of memory", "kova_mat_complex_log");
  } else if (kova_mat_complex_eigen(v, P, A, 1) != 0) {
    // the decomposition wrote its own messages
  } else {
    bool nonzero = true;
    for (int j = 0; j < n; j++)
      if (v->array[j].r == 0.0 && v->array[j].i == 0.0) nonzero = false;
    Q = nonzero ? kova_mat_complex_create(n, n) : nullptr;
    if (!nonzero) {
      kova_error_soft("Zero eigenvalue detected", "kova_mat_complex_log");
    } else if (Q == nullptr || kova_mat_complex_inverse(Q, P) != 0) {
      kova_error_soft("matrix is not diagonalizable", "kova_mat_log");
    } else if (!fit(B, n, n)) {
      kova_error_soft("cannot resize the result", "kova_mat_complex_log");
    } else {
      for (int j = 0; j < n; j++) {
        const dcomplex l = Clog(v->array[j]);
        for (int i = 0; i < n; i++) P->array[i * n + j] = Cmul(P->array[i * n + j], l);
      }
      gemm_rm(n, n, n, dcomplex{1.0, 0.0}, P->array, Q->array, dcomplex{0.0, 0.0}, B->array);
      res = 0;
    }
  }
  kova_mat_complex_free(&P);
  kova_mat_complex_free(&Q);
  kova_vect_complex_free(&v);
  return res;
}

// ---- Least squares --------------------------------------------------------------------

int kova_mat_ls_mat(const KovaMat *A, KovaMat *B) {
  const int m = A->m, n = A->n;
  // An empty B (no right-hand side, or no equation) has an empty solution.
  const int k = B->mn == 0 ? 0 : B->n;
  if (k > 0 && B->m != m) return 1;                // one right-hand side row per equation
  if (B->owner == 0 && n != m && k > 0) return 1;  // a view cannot take the solution's shape
  if (m == 0 || n == 0 || k == 0) {
    // No equation (or no unknown): the minimum-norm solution is zero.
    if (!fit(B, n, k)) return 1;
    kova_mat_set_zero(B);
    return 0;
  }
  // The routine reads m rows of right-hand side and returns n rows of solution in the same array,
  // so each column must hold the larger count. With m = 2 and n = 3, w has three rows and the
  // third starts as zero.
  const int ldb = m > n ? m : n;
  std::vector<double> t(A->mn);
  transpose_into(t.data(), A->array, m, n);  // column-major view: A itself
  std::vector<double> w(static_cast<std::size_t>(ldb) * k, 0.0);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < k; j++) w[i + static_cast<std::size_t>(ldb) * j] = B->array[i * k + j];
  // Relative threshold for the numerical rank: directions weaker than this are treated as absent,
  // and the minimum-norm solution is taken. With 100 equations in 3 unknowns it is 100 times the
  // machine epsilon.
  const double rcond = ldb * dlamch_("E", 1);
  std::vector<int> piv(n, 0);  // every column free
  int rank = 0, info = 0;
  double query = 0.0;
  dgelsy_(&m, &n, &k, t.data(), &m, w.data(), &ldb, piv.data(), &rcond, &rank, &query, &kQuery,
          &info);
  if (info != 0) return 1;
  const int lwork = work_length(query, 1);
  Buffer<double> work(lwork);
  if (!work.ok()) return 1;
  dgelsy_(&m, &n, &k, t.data(), &m, w.data(), &ldb, piv.data(), &rcond, &rank, work.p, &lwork,
          &info);
  if (info != 0) return 1;
  // B is resized only now, after its right-hand sides were copied to w and the solve succeeded, so
  // a solver failure leaves it intact.
  if (!fit(B, n, k)) return 1;
  // Only the first n rows of w are the solution; when m > n the rows below them are dropped.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < k; j++) B->array[i * k + j] = w[i + static_cast<std::size_t>(ldb) * j];
  return 0;
}

// Solves for a single right-hand side by passing b as an m x 1 matrix to kova_mat_ls_mat, which
// turns it into the n x 1 solution. On success b has n entries instead of m.
int kova_mat_ls(const KovaMat *A, KovaVect *b) {
  const int m = A->m, n = A->n;
  if (b->size != m) return 1;
  if (b->owner == 0 && n != m) return 1;  // a view cannot take the solution's size
  if (m == 0 || n == 0) {
    if (!fit_vect(b, n)) return 1;
    for (int i = 0; i < n; i++) b->array[i] = 0.0;
    return 0;
  }
  KovaMat *W = kova_mat_create_from_ptr(m, 1, b->array);
  if (W == nullptr || W->mn != m) {
    kova_mat_free(&W);
    return 1;
  }
  const int res = kova_mat_ls_mat(A, W);
  // After a failure b keeps its input.
  if (res == 0) {
    if (fit_vect(b, n))
      std::memcpy(b->array, W->array, sizeof(double) * n);
    else {
      kova_mat_free(&W);
      return 1;
    }
  }
  kova_mat_free(&W);
  return res;
}
