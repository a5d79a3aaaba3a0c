/*
 * Implements compressed-row sparse matrices with double, int and complex entries from one set of
 * templates. Row i owns positions I[i] to I[i + 1] - 1 of J, which holds columns, and of array,
 * which holds values; I[m] equals nz, and nzmax is the capacity of both arrays. Lookup and
 * addition rely on ascending columns within a row. SpKind supplies what differs between the kinds,
 * and the macro near the end wraps the templates as public functions. Storage grows through
 * kova_sp_mat_object_resize, which takes the entry size from the header type, so the header must
 * be set first.
 */
#include "kova/kova_sparse.h"

#include "kova/kova_text_io.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The reader reports under this one name for all three kinds.
const char *const kReaderName = "FUNCTION(kova_sp_mat,create_from_file)";

// Element kind of each sparse record, with its header values, dense and
// vector counterparts and the value texts of the sparse file format.
template <class S>
struct SpKind;

template <>
struct SpKind<KovaSpMat> {
  using T = double;
  using Mat = KovaMat;
  using Vec = KovaVect;
  // kova_sp_mat_object_resize switches on this value to find the entry size, so a kind added here
  // needs a case there as well.
  static constexpr int type = KOVA_SP_MAT_TYPE;
  static constexpr const char *label = "KovaSpMatrixDouble";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_sp_mat_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_sp_mat_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_sp_mat_clone); }
  // sp_to_dense writes stored entries only, so the dense matrix has to start out all zero.
  static Mat *dense(int m, int n) { return kova_mat_create_from_zero(m, n); }
  static void free_dense(Mat **A) { kova_mat_free(A); }
  static void print(FILE *f, T x) { std::fprintf(f, "%f\n", x); }
  static void print_dense(const Mat *A) { kova_mat_print(A); }
  // Continues right after the column number: the first set must consume at least one character,
  // normally the closing parenthesis. The trailing separators are optional, because the count is
  // already 1 by then.
  static bool scan(FILE *f, T *x) { return std::fscanf(f, "%*[): \t]%lf%*[,; \t]", x) == 1; }
};

template <>
struct SpKind<KovaSpMatInt> {
  using T = int;
  using Mat = KovaMatInt;
  using Vec = KovaVectInt;
  static constexpr int type = KOVA_SP_MAT_INT_TYPE;
  static constexpr const char *label = "KovaSpMatrixInt";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_sp_mat_int_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_sp_mat_int_copy); }
  static KovaCloneFunc clone() { return reinterpret_cast<KovaCloneFunc>(&kova_sp_mat_int_clone); }
  static Mat *dense(int m, int n) { return kova_mat_int_create_from_zero(m, n); }
  static void free_dense(Mat **A) { kova_mat_int_free(A); }
  static void print(FILE *f, T x) { std::fprintf(f, "%d\n", x); }
  static void print_dense(const Mat *A) { kova_mat_int_print(A); }
  static bool scan(FILE *f, T *x) { return std::fscanf(f, "%*[): \t]%d%*[,; \t]", x) == 1; }
};

template <>
struct SpKind<KovaSpMatComplex> {
  using T = dcomplex;
  using Mat = KovaMatComplex;
  using Vec = KovaVectComplex;
  static constexpr int type = KOVA_SP_MAT_COMPLEX_TYPE;
  static constexpr const char *label = "KovaSpMatrixComplex";
  static KovaNewFunc ctor() { return reinterpret_cast<KovaNewFunc>(&kova_sp_mat_complex_new); }
  static KovaCopyFunc copy() { return reinterpret_cast<KovaCopyFunc>(&kova_sp_mat_complex_copy); }
  static KovaCloneFunc clone() {
    return reinterpret_cast<KovaCloneFunc>(&kova_sp_mat_complex_clone);
  }
  static Mat *dense(int m, int n) { return kova_mat_complex_create_from_zero(m, n); }
  static void free_dense(Mat **A) { kova_mat_complex_free(A); }
  static void print(FILE *f, T x) { std::fprintf(f, "%f + %fi\n", x.r, x.i); }
  static void print_dense(const Mat *A) { kova_mat_complex_print(A); }
  static bool scan(FILE *f, T *x) {
    // Matches the form print writes, where a negative imaginary part keeps its own sign after the
    // plus, as in 1.000000 + -2.000000i. Both parts must be read for the entry to count.
    return std::fscanf(f, "%*[): \t]%lf + %lfi%*[,; \t]", &x->r, &x->i) == 2;
  }
};

// Entry arithmetic of the three kinds (entry op x, in that order).
inline double op_add(double a, double b) { return a + b; }
inline double op_sub(double a, double b) { return a - b; }
inline double op_mul(double a, double b) { return a * b; }
inline double op_div(double a, double b) { return a / b; }
inline int op_add(int a, int b) { return a + b; }
inline int op_sub(int a, int b) { return a - b; }
inline int op_mul(int a, int b) { return a * b; }
// Truncates toward zero, so -7 / 2 gives -3; b must not be 0.
inline int op_div(int a, int b) { return a / b; }
inline dcomplex op_add(dcomplex a, dcomplex b) { return Cadd(a, b); }
inline dcomplex op_sub(dcomplex a, dcomplex b) { return Csub(a, b); }
inline dcomplex op_mul(dcomplex a, dcomplex b) { return Cmul(a, b); }
inline dcomplex op_div(dcomplex a, dcomplex b) { return Cdiv(a, b); }

// Non-zero test: NaN counts as non-zero; a complex value is zero only when
// both parts are.
inline bool nonzero(double x) { return x != 0.0; }
inline bool nonzero(int x) { return x != 0; }
inline bool nonzero(dcomplex x) { return x.r != 0.0 || x.i != 0.0; }

template <class T>
T zero_value() {
  return T{};
}

template <class S>
void sp_header(S *M) {
  using K = SpKind<S>;
  kova_object_set_header(&M->object, K::type, K::label, KOVA_SP_MAT_OBJECT_TYPE,
                         &kova_sp_mat_object_free, K::ctor(), K::copy(), K::clone());
}

template <class S>
void sp_init(S *M) {
  // Meant for storage that holds no arrays yet: the pointers are overwritten without being freed.
  // Null pointers then let the first resize allocate through realloc and let a release of an empty
  // matrix pass, since free accepts null.
  sp_header(M);
  M->m = M->n = M->nz = M->nzmax = 0;
  M->J = M->I = nullptr;
  M->array = nullptr;
}

template <class S>
S *sp_new() {
  S *M = static_cast<S *>(std::malloc(sizeof(S)));
  if (M == nullptr) return nullptr;
  sp_init(M);
  // Neither kova_object_set_header nor sp_init touches nref, so it is set here.
  M->object.nref = 0;
  return M;
}

template <class S>
void sp_release(S *M) {
  // Frees the arrays but neither the record nor its pointers, which dangle afterwards; the callers
  // free the record next.
  std::free(M->array);
  std::free(M->I);
  std::free(M->J);
}

template <class S>
S *sp_create(int m, int n, int nzmax) {
  S *M = sp_new<S>();
  if (M == nullptr) return nullptr;
  // A negative dimension yields an empty 0 x 0 matrix, not a null pointer.
  if (m < 0 || n < 0) return M;
  if (nzmax < 0) nzmax = 0;
  if (kova_sp_mat_object_resize(M, m, n, nzmax) != 0) {
    sp_release(M);
    std::free(M);
    return nullptr;
  }
  if (M->m > 0) {
    std::memset(M->I, 0, sizeof(int) * (static_cast<std::size_t>(M->m) + 1));
    if (M->nzmax > 0) std::memset(M->J, 0, sizeof(int) * static_cast<std::size_t>(M->nzmax));
  }
  return M;
}

// Makes dst a copy of src; 1 when an allocation fails.
template <class S>
int sp_clone(S *dst, const S *src) {
  using T = typename SpKind<S>::T;
  if (dst == src) return 0;
  if (src->m == 0 || src->n == 0) return kova_sp_mat_object_resize(dst, 0, 0, 0);
  // Room is reserved for the entries in use, not for the source's nzmax. A larger capacity already
  // present in dst is kept.
  if (kova_sp_mat_object_resize(dst, src->m, src->n, src->nz) != 0) return 1;
  std::memcpy(dst->I, src->I, sizeof(int) * (static_cast<std::size_t>(src->m) + 1));
  // With no entries J and array may be null, and memcpy must not be given null even for zero
  // bytes.
  if (src->nz > 0) {
    std::memcpy(dst->J, src->J, sizeof(int) * static_cast<std::size_t>(src->nz));
    std::memcpy(dst->array, src->array, sizeof(T) * static_cast<std::size_t>(src->nz));
  }
  dst->nz = src->nz;
  return 0;
}

template <class S>
S *sp_copy(const S *src) {
  S *M = sp_new<S>();
  if (M == nullptr) return nullptr;
  if (sp_clone(M, src) != 0) {
    // A failed clone may have allocated some of the arrays already, so they are released along
    // with the record.
    sp_release(M);
    std::free(M);
    return nullptr;
  }
  return M;
}

template <class S>
void sp_reserve_or_die(S *M, int m, int n, int nzmax, const char *func) {
  // A failure ends the process, so callers use the new storage without a test of their own.
  if (kova_sp_mat_object_resize(M, m, n, nzmax) != 0) kova_error_fatal("Allocation error", func);
}

template <class S>
typename SpKind<S>::T sp_get(const S *M, int i, int j) {
  // Scans the row and gives up at the first larger column, which is correct only while columns
  // ascend. An absent entry reads as zero; i must lie in 0 to m - 1.
  for (int k = M->I[i]; k < M->I[i + 1]; k++) {
    if (M->J[k] == j) return M->array[k];
    if (M->J[k] > j) break;
  }
  return zero_value<typename SpKind<S>::T>();
}

template <class S>
void sp_set(S *M, int i, int j, typename SpKind<S>::T x) {
  using T = typename SpKind<S>::T;
  // p is where a new entry goes: before the first larger column, or else at the end of the row.
  // With columns 1, 4, 7 at positions 0 to 2 and j = 5, the scan stops at 7 and p is 2. A zero x
  // is stored like any other value.
  int p = M->I[i + 1];
  for (int k = M->I[i]; k < M->I[i + 1]; k++) {
    if (M->J[k] == j) {
      M->array[k] = x;
      return;
    }
    if (M->J[k] > j) {
      p = k;
      break;
    }
  }
  // Capacity grows by a single entry, so a long run of insertions reallocates each time unless
  // nzmax was reserved beforehand.
  if (M->nz == M->nzmax) sp_reserve_or_die(M, M->m, M->n, M->nz + 1, "kova_sp_mat_set");
  const std::size_t tail = static_cast<std::size_t>(M->nz - p);
  if (tail > 0) {
    std::memmove(M->J + p + 1, M->J + p, sizeof(int) * tail);
    std::memmove(M->array + p + 1, M->array + p, sizeof(T) * tail);
  }
  M->nz++;
  // One more entry in row i moves the start of each later row, and the final bound I[m], up by
  // one.
  for (int k = i + 1; k <= M->m; k++) M->I[k]++;
  M->J[p] = j;
  M->array[p] = x;
}

template <class S>
void sp_add_row(S *M, int i, const typename SpKind<S>::Vec *d) {
  using T = typename SpKind<S>::T;
  // i may equal m, which appends the row at the end.
  if (i < 0 || i > M->m) return;
  // An empty 0 x 0 matrix takes the width of its first row.
  const int ncols = (M->m == 0 && M->n == 0) ? d->size : M->n;
  // Entries of d beyond the matrix width are dropped; a shorter d leaves the remaining columns
  // zero.
  const int len = d->size < ncols ? d->size : ncols;
  int a = 0;
  for (int k = 0; k < len; k++)
    if (nonzero(d->array[k])) a++;
  sp_reserve_or_die(M, M->m + 1, ncols, M->nz + a, "kova_sp_mat_add_row");
  if (M->m == 0) return;  // a row of width 0 leaves the matrix empty
  const int start = M->I[i];
  const std::size_t tail = static_cast<std::size_t>(M->nz - start);
  if (a > 0 && tail > 0) {
    std::memmove(M->J + start + a, M->J + start, sizeof(int) * tail);
    std::memmove(M->array + start + a, M->array + start, sizeof(T) * tail);
  }
  // Runs downward so that each I[k - 1] is read before it is replaced. Inserting one entry as row
  // 1 into starts 0 2 3, extended to 0 2 3 3 by the resize, gives 0 2 3 4.
  for (int k = M->m; k >= i + 1; k--) M->I[k] = M->I[k - 1] + a;
  M->nz += a;
  int q = start;
  for (int k = 0; k < len; k++)
    if (nonzero(d->array[k])) {
      M->J[q] = k;
      M->array[q] = d->array[k];
      q++;
    }
}

template <class S>
void sp_del_row(S *M, int i) {
  using T = typename SpKind<S>::T;
  // Unlike in sp_add_row, i == m is ignored here, as there is no such row to delete.
  if (i < 0 || i >= M->m) return;
  const int len = M->I[i + 1] - M->I[i];
  const std::size_t tail = static_cast<std::size_t>(M->nz - M->I[i + 1]);
  if (len > 0 && tail > 0) {
    std::memmove(M->J + M->I[i], M->J + M->I[i + 1], sizeof(int) * tail);
    std::memmove(M->array + M->I[i], M->array + M->I[i + 1], sizeof(T) * tail);
  }
  // Later starts move down one slot and lose the deleted entries: removing row 1 from 0 2 3 6
  // gives 0 2 5. Going upward reads each start before it is overwritten.
  for (int k = i; k < M->m; k++) M->I[k] = M->I[k + 1] - len;
  // Deleting the last remaining row leaves n as it was, so a following sp_add_row still uses the
  // old width.
  M->m--;
  M->nz -= len;
}

template <class S>
S *sp_create_from_mat(const typename SpKind<S>::Mat *A) {
  // A first pass counts the entries so that the arrays are allocated once at the needed size.
  int count = 0;
  for (int k = 0; k < A->mn; k++)
    if (nonzero(A->array[k])) count++;
  S *M = sp_create<S>(A->m, A->n, count);
  if (M == nullptr || M->m == 0) return M;
  int q = 0;
  for (int i = 0; i < A->m; i++) {
    M->I[i] = q;
    for (int j = 0; j < A->n; j++) {
      const auto x = A->array[i * A->n + j];
      if (nonzero(x)) {
        M->J[q] = j;
        M->array[q] = x;
        q++;
      }
    }
  }
  // Closes the last row; without it the row loops would not know where row m - 1 ends.
  M->I[A->m] = q;
  M->nz = q;
  return M;
}

template <class S>
typename SpKind<S>::Mat *sp_to_dense(const S *M) {
  auto *A = SpKind<S>::dense(M->m, M->n);
  if (A == nullptr || A->mn == 0) return A;
  for (int i = 0; i < M->m; i++)
    for (int k = M->I[i]; k < M->I[i + 1]; k++) A->array[i * A->n + M->J[k]] = M->array[k];
  return A;
}

template <class S>
void sp_fprint(FILE *f, const S *M) {
  // Writes the layout sp_read accepts: a line with m, n and nz, then one line per entry with
  // zero-based indices, such as (0, 3) 1.500000. Floating point values carry six decimals, so
  // finer digits are lost when the file is read back.
  std::fprintf(f, "%d %d %d\n", M->m, M->n, M->nz);
  for (int i = 0; i < M->m; i++)
    for (int k = M->I[i]; k < M->I[i + 1]; k++) {
      std::fprintf(f, "(%d, %d) ", i, M->J[k]);
      SpKind<S>::print(f, M->array[k]);
    }
}

template <class S>
void sp_print_as_full(const S *M) {
  auto *A = sp_to_dense(M);
  if (A == nullptr) return;
  SpKind<S>::print_dense(A);
  SpKind<S>::free_dense(&A);
}

// ------------------------------------------------------------ text reader

void skip_line(FILE *f) {
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') {
  }
}

// Skips white space and comment lines (from '#' or '%' to the end of the line).
void skip_blanks_and_comments(FILE *f) {
  int c;
  while ((c = std::getc(f)) != EOF) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '#' || c == '%') {
      skip_line(f);
      continue;
    }
    // The first character of real data goes back to the stream for the fscanf that follows.
    std::ungetc(c, f);
    return;
  }
}

// Reads the sparse text format. Every row and column index is checked
// against the header and rows must not decrease: a file that breaks the
// format ends with "Wrong file format" rather than writing out of bounds.
template <class S>
S *sp_read(const char *path) {
  using T = typename SpKind<S>::T;
  FILE *f = std::fopen(path, "r");
  if (f == nullptr) kova_error_fatal("Cannot open file", kReaderName);
  skip_blanks_and_comments(f);
  int m = 0, n = 0, nz = 0;
  // Suppressed conversions are not counted, so 3 means all three numbers were read. At least one
  // blank or tab must separate them.
  if (std::fscanf(f, "%d%*[ \t]%d%*[ \t]%d", &m, &n, &nz) != 3)
    kova_error_fatal("Wrong file format", kReaderName);
  skip_line(f);
  if (m < 0 || n < 0 || nz < 0 || m == INT_MAX ||
      static_cast<long long>(nz) > static_cast<long long>(m) * n)
    kova_error_fatal("Wrong file format", kReaderName);
  // The capacity grows with the entries actually read, up to the header's
  // count, so a header announcing many entries allocates nothing in advance.
  const int first_capacity = nz < 4096 ? nz : 4096;
  S *M = sp_create<S>(m, n, first_capacity);
  if (M == nullptr) kova_error_fatal("Allocation error", kReaderName);
  if (M->m == 0) {
    std::fclose(f);
    return M;
  }
  int last = -1;
  for (int k = 0; k < nz; k++) {
    skip_blanks_and_comments(f);
    // The opening parenthesis is optional: a mismatch returns 0, and only the end of input returns
    // EOF.
    if (std::fscanf(f, "%*[ \t(]") == EOF) kova_error_fatal("Wrong file format", kReaderName);
    int r = 0, c = 0;
    T x{};
    if (std::fscanf(f, "%d%*[, \t]%d", &r, &c) != 2 || !SpKind<S>::scan(f, &x))
      kova_error_fatal("Wrong file format", kReaderName);
    if (r < 0 || r >= m || c < 0 || c >= n || r < last)
      kova_error_fatal("Wrong file format", kReaderName);
    if (k == M->nzmax) {
      // Doubles until more than half of nz is reached, then goes straight to nz, so the doubling
      // cannot overflow. For nz = 10000 the capacities are 4096, 8192 and 10000.
      const int grown = M->nzmax > nz / 2 ? nz : 2 * M->nzmax;
      sp_reserve_or_die(M, m, n, grown, kReaderName);
    }
    M->J[k] = c;
    M->array[k] = x;
    for (int q = last + 1; q <= r; q++) M->I[q] = k;
    if (r > last) last = r;
    M->nz = k + 1;
    // Whatever follows the value on its line is ignored, so each entry needs a line of its own.
    skip_line(f);
  }
  for (int q = last + 1; q <= m; q++) M->I[q] = nz;
  M->nz = nz;
  std::fclose(f);
  return M;
}

// ------------------------------------------------------------ arithmetic

template <class S, class F>
void sp_map_scalar(S *M, F f) {
  // Touches stored entries only, so adding a scalar leaves the implicit zeros at zero: adding 1 to
  // a row 0 5 0 gives 0 6 0. A result of zero stays stored.
  for (int k = 0; k < M->nz; k++) M->array[k] = f(M->array[k]);
}

// C := A + B, C distinct from A and B.
template <class S>
void sp_sum(S *C, const S *A, const S *B) {
  // The shape is taken from A alone; B must have the same one, as its row starts are read with A's
  // row numbers.
  if (A->m == 0 || A->n == 0) {
    sp_reserve_or_die(C, 0, 0, 0, "kova_sp_mat_plus_sp_mat_inplace");
    return;
  }
  // The first pass merges the sorted columns just to count them, a shared column once. Columns 0 2
  // and 2 3 make three entries.
  long long count = 0;
  for (int i = 0; i < A->m; i++) {
    int ka = A->I[i], kb = B->I[i];
    const int ea = A->I[i + 1], eb = B->I[i + 1];
    while (ka < ea && kb < eb) {
      if (A->J[ka] < B->J[kb])
        ka++;
      else if (A->J[ka] > B->J[kb])
        kb++;
      else
        ka++, kb++;
      count++;
    }
    count += (ea - ka) + (eb - kb);
  }
  if (count + 1 > INT_MAX) kova_error_fatal("Allocation error", "kova_sp_mat_plus_sp_mat_inplace");
  // The extra slot keeps the capacity at 1 or more, even for a sum without entries.
  sp_reserve_or_die(C, A->m, A->n, static_cast<int>(count) + 1, "kova_sp_mat_plus_sp_mat_inplace");
  int q = 0;
  C->I[0] = 0;
  for (int i = 0; i < A->m; i++) {
    int ka = A->I[i], kb = B->I[i];
    const int ea = A->I[i + 1], eb = B->I[i + 1];
    while (ka < ea || kb < eb) {
      // The end tests come before the column comparison so that neither side is read past its row.
      // Shared entries that cancel remain as stored zeros.
      if (kb >= eb || (ka < ea && A->J[ka] < B->J[kb])) {
        C->J[q] = A->J[ka];
        C->array[q] = A->array[ka++];
      } else if (ka >= ea || B->J[kb] < A->J[ka]) {
        C->J[q] = B->J[kb];
        C->array[q] = B->array[kb++];
      } else {
        C->J[q] = A->J[ka];
        C->array[q] = op_add(A->array[ka++], B->array[kb++]);
      }
      q++;
    }
    C->I[i + 1] = q;
  }
  C->nz = q;
}

// C := A (x) B, C distinct from A and B.
template <class S>
void sp_kron(S *C, const S *A, const S *B) {
  const long long m = static_cast<long long>(A->m) * B->m;
  const long long n = static_cast<long long>(A->n) * B->n;
  const long long cap = static_cast<long long>(A->nz) * B->nz + 1;
  if (m >= INT_MAX || n > INT_MAX || cap > INT_MAX)
    kova_error_fatal("Allocation error", "kova_sp_mat_kron_inplace");
  if (m == 0 || n == 0) {
    sp_reserve_or_die(C, 0, 0, 0, "kova_sp_mat_kron_inplace");
    return;
  }
  sp_reserve_or_die(C, static_cast<int>(m), static_cast<int>(n), static_cast<int>(cap),
                    "kova_sp_mat_kron_inplace");
  int q = 0;
  C->I[0] = 0;
  for (int R = 0; R < C->m; R++) {
    // Row R of the product combines row R / B->m of A with row R % B->m of B. If B is 2 x 3, row 5
    // uses rows 2 and 1, and columns 1 of A and 2 of B land in column 3 * 1 + 2 = 5. Each column
    // of A covers its own block of B->n columns, so the result ascends.
    const int ia = R / B->m, ib = R % B->m;
    for (int ka = A->I[ia]; ka < A->I[ia + 1]; ka++)
      for (int kb = B->I[ib]; kb < B->I[ib + 1]; kb++) {
        C->J[q] = B->n * A->J[ka] + B->J[kb];
        C->array[q] = op_mul(A->array[ka], B->array[kb]);
        q++;
      }
    C->I[R + 1] = q;
  }
  C->nz = q;
}

// Runs op(C, A, B) through a temporary when C is A or B.
template <class S, class Op>
void sp_binary_into(S *C, const S *A, const S *B, Op op, const char *func) {
  // op resizes and fills its target while still reading A and B, so writing straight into C is
  // possible only when C is neither of them.
  if (C != A && C != B) {
    op(C, A, B);
    return;
  }
  S *T = sp_new<S>();
  if (T == nullptr) kova_error_fatal("Allocation error", func);
  op(T, A, B);
  if (sp_clone(C, T) != 0) kova_error_fatal("Allocation error", func);
  sp_release(T);
  std::free(T);
}

template <class S>
typename SpKind<S>::T row_sum(const S *A, int i, const typename SpKind<S>::Vec *x) {
  // x is indexed by column and needs at least A->n entries; its size is not tested here.
  auto s = zero_value<typename SpKind<S>::T>();
  for (int k = A->I[i]; k < A->I[i + 1]; k++) s = op_add(s, op_mul(A->array[k], x->array[A->J[k]]));
  return s;
}

template <class S>
void sp_mult_vect(typename SpKind<S>::Vec *y, const S *A, const typename SpKind<S>::Vec *x) {
  if (kova_vect_object_resize(y, A->m) != 0)
    kova_error_fatal("Allocation error", "kova_sp_mat_mult_vect");
  // y is cleared before x is read, so the two must be different vectors.
  for (int i = 0; i < A->m; i++) y->array[i] = zero_value<typename SpKind<S>::T>();
  for (int i = 0; i < A->m; i++) y->array[i] = row_sum(A, i, x);
}

template <class S>
void sp_lAxpby(typename SpKind<S>::T l, const S *A, const typename SpKind<S>::Vec *x,
               typename SpKind<S>::T b, typename SpKind<S>::Vec *y) {
  // With a non-zero b, y keeps its size and must already hold A->m entries. With b zero its old
  // contents are discarded, not multiplied, so a NaN in y does not carry over. Either way y
  // changes before x is read, so they must not be the same vector.
  if (nonzero(b)) {
    for (int k = 0; k < y->size; k++) y->array[k] = op_mul(b, y->array[k]);
  } else {
    if (kova_vect_object_resize(y, A->m) != 0)
      kova_error_fatal("Allocation error", "kova_sp_mat_lAxpby");
    for (int k = 0; k < A->m; k++) y->array[k] = zero_value<typename SpKind<S>::T>();
  }
  // With l zero, A's entries and x are not read at all.
  if (!nonzero(l)) return;
  for (int i = 0; i < A->m; i++) y->array[i] = op_add(y->array[i], op_mul(l, row_sum(A, i, x)));
}

// Shape, row starts and columns equal; values tested by eq(a, b).
template <class S, class Eq>
int sp_isequal(const S *A, const S *B, Eq eq) {
  // The comparison is structural: a stored zero on one side and a missing entry on the other make
  // the matrices unequal, even though they represent the same values.
  if (A->m != B->m || A->n != B->n || A->nz != B->nz) return 0;
  for (int i = 0; i < A->m; i++)
    if (A->I[i] != B->I[i]) return 0;
  for (int k = 0; k < A->nz; k++)
    if (A->J[k] != B->J[k] || !eq(A->array[k], B->array[k])) return 0;
  return 1;
}

}  // namespace

// ------------------------------------------------------------ generic object

KovaSpMatObject *kova_sp_mat_object_new(void) {
  KovaSpMatObject *M = static_cast<KovaSpMatObject *>(std::malloc(sizeof(KovaSpMatObject)));
  if (M == nullptr) return nullptr;
  // This type has no entry size in kova_sp_mat_object_resize, so a request for entry capacity on
  // such an object fails. The copy and clone slots stay null.
  kova_object_set_header(&M->object, KOVA_SP_MAT_OBJECT_TYPE, "KovaSpMatObject",
                         KOVA_SP_MAT_OBJECT_TYPE, &kova_sp_mat_object_free,
                         reinterpret_cast<KovaNewFunc>(&kova_sp_mat_object_new), nullptr, nullptr);
  M->object.nref = 0;
  M->m = M->n = M->nz = M->nzmax = 0;
  M->J = M->I = nullptr;
  M->array = nullptr;
  return M;
}

void kova_sp_mat_object_free(void *M) {
  // M is the address of the caller's pointer, not the matrix itself. The typed records pass
  // through the same cast, so their fields must be laid out as in KovaSpMatObject. Clearing the
  // pointer at the end makes a second call harmless.
  KovaSpMatObject **pm = static_cast<KovaSpMatObject **>(M);
  if (pm == nullptr || *pm == nullptr) return;
  std::free((*pm)->array);
  std::free((*pm)->I);
  std::free((*pm)->J);
  std::free(*pm);
  *pm = nullptr;
}

int kova_sp_mat_object_resize(void *Mv, int m, int n, int nzmax) {
  KovaSpMatObject *M = static_cast<KovaSpMatObject *>(Mv);
  // Returns 0 on success and 1 for a negative argument, a failed allocation or an unknown type.
  // Growing keeps the entries. After a failure in the capacity step, m already has its new value
  // while n has not.
  if (m < 0 || n < 0 || nzmax < 0) return 1;
  if (m == 0 || n == 0) {
    M->m = M->n = M->nz = M->nzmax = 0;
    std::free(M->array);
    M->array = nullptr;
    return 0;
  }
  if (m > M->m || M->I == nullptr) {
    if (m == INT_MAX) return 1;
    int *I =
        static_cast<int *>(std::realloc(M->I, sizeof(int) * (static_cast<std::size_t>(m) + 1)));
    if (I == nullptr) return 1;
    if (M->I == nullptr) {
      I[0] = 0;
      M->m = 0;
    }
    // Added rows are empty and start at the old end: 0 2 3 grown from two rows to four becomes 0 2
    // 3 3 3.
    for (int k = M->m + 1; k <= m; k++) I[k] = I[M->m];
    M->I = I;
  } else if (m < M->m) {
    // The dropped rows take their entries with them.
    M->nz = M->I[m];
  }
  M->m = m;
  // Capacity only grows here; a smaller nzmax is accepted and leaves the arrays alone.
  if (nzmax > M->nzmax) {
    std::size_t esize = 0;
    switch (M->object.type) {
      case KOVA_SP_MAT_TYPE:
        esize = sizeof(double);
        break;
      case KOVA_SP_MAT_INT_TYPE:
        esize = sizeof(int);
        break;
      case KOVA_SP_MAT_COMPLEX_TYPE:
        esize = sizeof(dcomplex);
        break;
      default:
        return kova_error_unknown_type("kova_sp_mat_object_resize");
    }
    void *array = std::realloc(M->array, esize * static_cast<std::size_t>(nzmax));
    if (array == nullptr) return 1;
    // Each pointer is stored as soon as its realloc succeeds, because the old block may be gone.
    // nzmax follows once both have grown, so it does not exceed the room in either array.
    M->array = array;
    int *J = static_cast<int *>(std::realloc(M->J, sizeof(int) * static_cast<std::size_t>(nzmax)));
    if (J == nullptr) return 1;
    M->J = J;
    M->nzmax = nzmax;
  }
  // Narrowing discards all entries, including those in columns that would still fit. Widening
  // keeps them, since their columns remain valid.
  if (n < M->n) {
    M->nz = 0;
    std::memset(M->I, 0, sizeof(int) * (static_cast<std::size_t>(M->m) + 1));
    if (M->nzmax > 0) std::memset(M->J, 0, sizeof(int) * static_cast<std::size_t>(M->nzmax));
  }
  M->n = n;
  return 0;
}

// ------------------------------------------------------------ exposure

#define KOVA_SP_MAT_DEFINE(P, SP, MAT, VEC, T)                                              \
  SP *P##new (void) { return sp_new<SP>(); }                                                \
  SP *P##create(int m, int n, int nzmax) { return sp_create<SP>(m, n, nzmax); }             \
  void P##init(SP *M) { sp_init(M); }                                                       \
  void P##free(SP **M) { kova_sp_mat_object_free(M); }                                      \
  int P##resize(SP *M, int m, int n, int nzmax) {                                           \
    return kova_sp_mat_object_resize(M, m, n, nzmax);                                       \
  }                                                                                         \
  void P##clone(SP *dst, const SP *src) {                                                   \
    if (sp_clone(dst, src) != 0) kova_error_fatal("Allocation error", "kova_sp_mat_clone"); \
  }                                                                                         \
  SP *P##copy(const SP *src) { return sp_copy(src); }                                       \
  void P##set(SP *M, int i, int j, T x) { sp_set(M, i, j, x); }                             \
  T P##get(const SP *M, int i, int j) { return sp_get(M, i, j); }                           \
  void P##add_row(SP *M, int i, const VEC *d) { sp_add_row(M, i, d); }                      \
  void P##del_row(SP *M, int i) { sp_del_row(M, i); }                                       \
  SP *P##create_from_mat(const MAT *A) { return sp_create_from_mat<SP>(A); }                \
  SP *P##create_from_file(const char *path) { return sp_read<SP>(path); }                   \
  void P##fprint(FILE *f, const SP *M) { sp_fprint(f, M); }                                 \
  void P##print(const SP *M) { sp_fprint(stdout, M); }                                      \
  void P##print_as_full(const SP *M) { sp_print_as_full(M); }                               \
  void P##plus_scalar(SP *M, T x) {                                                         \
    sp_map_scalar(M, [x](T e) { return op_add(e, x); });                                    \
  }                                                                                         \
  void P##minus_scalar(SP *M, T x) {                                                        \
    sp_map_scalar(M, [x](T e) { return op_sub(e, x); });                                    \
  }                                                                                         \
  void P##mult_scalar(SP *M, T x) {                                                         \
    sp_map_scalar(M, [x](T e) { return op_mul(e, x); });                                    \
  }                                                                                         \
  void P##div_scalar(SP *M, T x) {                                                          \
    sp_map_scalar(M, [x](T e) { return op_div(e, x); });                                    \
  }                                                                                         \
  void P##plus_sp_mat_inplace(SP *C, const SP *A, const SP *B) {                            \
    sp_binary_into(C, A, B, &sp_sum<SP>, "kova_sp_mat_plus_sp_mat_inplace");                \
  }                                                                                         \
  SP *P##plus_sp_mat(const SP *A, const SP *B) {                                            \
    SP *C = sp_new<SP>();                                                                   \
    if (C != nullptr) sp_sum(C, A, B);                                                      \
    return C;                                                                               \
  }                                                                                         \
  void P##kron_inplace(SP *C, const SP *A, const SP *B) {                                   \
    sp_binary_into(C, A, B, &sp_kron<SP>, "kova_sp_mat_kron_inplace");                      \
  }                                                                                         \
  SP *P##kron(const SP *A, const SP *B) {                                                   \
    SP *C = sp_new<SP>();                                                                   \
    if (C != nullptr) sp_kron(C, A, B);                                                     \
    return C;                                                                               \
  }                                                                                         \
  void P##mult_vect(VEC *y, const SP *A, const VEC *x) { sp_mult_vect(y, A, x); }           \
  void P##lAxpby(T l, const SP *A, const VEC *x, T b, VEC *y) { sp_lAxpby(l, A, x, b, y); }

// T must be the value type that SpKind gives for SP. The functions returning a new sum or product
// give null when the record cannot be allocated, but end the process when its arrays cannot.
KOVA_SP_MAT_DEFINE(kova_sp_mat_, KovaSpMat, KovaMat, KovaVect, double)
KOVA_SP_MAT_DEFINE(kova_sp_mat_int_, KovaSpMatInt, KovaMatInt, KovaVectInt, int)
KOVA_SP_MAT_DEFINE(kova_sp_mat_complex_, KovaSpMatComplex, KovaMatComplex, KovaVectComplex,
                   dcomplex)

KovaMat *kova_mat_create_from_sp_mat(const KovaSpMat *S) { return sp_to_dense(S); }
// The caller owns the returned dense matrix, which is independent of S.
KovaMatInt *kova_mat_int_create_from_sp_mat(const KovaSpMatInt *S) { return sp_to_dense(S); }
KovaMatComplex *kova_mat_complex_create_from_sp_mat(const KovaSpMatComplex *S) {
  return sp_to_dense(S);
}

int kova_sp_mat_isequal(const KovaSpMat *A, const KovaSpMat *B, double err) {
  // kova_isequal scales err by the entry of B, so swapping A and B can change the answer.
  return sp_isequal(A, B, [err](double a, double b) { return kova_isequal(a, b, err) == 1; });
}
int kova_sp_mat_isequal_abs(const KovaSpMat *A, const KovaSpMat *B, double abserr) {
  return sp_isequal(A, B,
                    [abserr](double a, double b) { return kova_isequal_abs(a, b, abserr) == 1; });
}
int kova_sp_mat_isequal_rel(const KovaSpMat *A, const KovaSpMat *B, double relerr) {
  // A stored zero in B matches only a stored zero in A, whatever relerr is.
  return sp_isequal(A, B,
                    [relerr](double a, double b) { return kova_isequal_rel(a, b, relerr) == 1; });
}
int kova_sp_mat_int_isequal(const KovaSpMatInt *A, const KovaSpMatInt *B) {
  // Integers are compared exactly, so no tolerance is taken.
  return sp_isequal(A, B, [](int a, int b) { return a == b; });
}
int kova_sp_mat_complex_isequal(const KovaSpMatComplex *A, const KovaSpMatComplex *B, double err) {
  return sp_isequal(A, B,
                    [err](dcomplex a, dcomplex b) { return kova_complex_isequal(a, b, err) == 1; });
}
int kova_sp_mat_complex_isequal_abs(const KovaSpMatComplex *A, const KovaSpMatComplex *B,
                                    double abserr) {
  // The tolerance applies to values alone; shape and stored positions must still agree exactly.
  return sp_isequal(A, B, [abserr](dcomplex a, dcomplex b) {
    return kova_complex_isequal_abs(a, b, abserr) == 1;
  });
}
int kova_sp_mat_complex_isequal_rel(const KovaSpMatComplex *A, const KovaSpMatComplex *B,
                                    double relerr) {
  return sp_isequal(A, B, [relerr](dcomplex a, dcomplex b) {
    return kova_complex_isequal_rel(a, b, relerr) == 1;
  });
}
