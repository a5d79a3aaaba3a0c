/*
 * Prints matrices and vectors as text and builds them from text files or variadic argument lists,
 * for double, int and complex entries. The printers hand a layout to print_grid, which treats a
 * vector as a matrix of one column or one row. Reading loads the whole file, cuts it into lines,
 * drops comments and parses rows into a growing buffer, and the matrix is allocated once its shape
 * is known. Vector files go through the matrix reader, after which the vector takes over the
 * matrix's storage.
 */
#include "kova/kova_text_io.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kova/kova_object.h"
#include "objects/kova_elem.h"

using kova_elem::Kind;
using kova_elem::next_value;

namespace {

// ---- Printing.
inline void print_entry(FILE *f, double x) { std::fprintf(f, "%f", x); }
inline void print_entry(FILE *f, int x) { std::fprintf(f, "%d", x); }
// A negative imaginary part prints after the plus sign, as in 1.000000 + -2.000000i, a form the
// complex parse_row reads back. With the six decimals of %f a value may not read back exactly.
inline void print_entry(FILE *f, dcomplex z) { std::fprintf(f, "%f + %fi", z.r, z.i); }

// Layout of a printed grid of entries: the text before it, between two
// entries of a row, between two rows, after each row and after the grid.
struct GridLayout {
  const char *open, *col_sep, *row_sep, *row_end, *close;
};

// Prints the rows x cols entries of a (row-major) in the layout g.
template <class T>
void print_grid(FILE *f, const T *a, int rows, int cols, const GridLayout &g) {
  std::fputs(g.open, f);
  for (int i = 0; i < rows; i++) {
    if (i > 0) std::fputs(g.row_sep, f);
    for (int j = 0; j < cols; j++) {
      if (j > 0) std::fputs(g.col_sep, f);
      print_entry(f, a[static_cast<long>(i) * cols + j]);
    }
    std::fputs(g.row_end, f);
  }
  std::fputs(g.close, f);
}

template <class M>
void mat_fprint(FILE *f, const M *mat) {
  print_grid(f, mat->array, mat->m, mat->n, {"", " ", "", "\n", ""});
}

// A 2 x 2 integer matrix 1 2 3 4 prints as [ 1, 2; and, on the next line, 3, 4 ]; because row_sep
// goes between rows and close follows the last one.
template <class M>
void mat_fprint_ivra(FILE *f, const M *mat) {
  print_grid(f, mat->array, mat->m, mat->n, {"[ ", ", ", ";\n", "", " ];\n"});
}

// Vectors print as a column (one entry a row) or as one row.
template <class V>
void vect_fprint(FILE *f, const V *v) {
  print_grid(f, v->array, v->size, 1, {"", "", "", "\n", ""});
}

// The vector is passed as one row of size columns, so an empty vector still prints a newline,
// while vect_fprint prints nothing for it.
template <class V>
void vect_fprint_asrow(FILE *f, const V *v) {
  print_grid(f, v->array, 1, v->size, {"", " ", "", "\n", ""});
}

template <class V>
void vect_fprint_ivra(FILE *f, const V *v) {
  print_grid(f, v->array, v->size, 1, {"[ ", "", "; ", "", " ]; \n"});
}

// ---- Reading.
const char *const kReaderLabel = "FUNCTION(kova_mat,create_from_file)";

void report(const char *msg) { std::fprintf(stderr, "%s in function %s \n", msg, kReaderLabel); }

// Separators between entries: blanks, tabs, commas, semicolons, and the other
// white-space characters (a carriage return before the newline, say).
inline bool is_sep(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\v' || c == '\f';
}
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The whole file, or false when it cannot be opened or read.
bool slurp(const char *path, std::string &text) {
  if (path == nullptr) return false;
  FILE *f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  // fread returns 0 both at the end of the file and on an error, so ferror tells them apart; on
  // failure text may hold part of the file.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// Parses the entries of one row (a NUL-terminated line without its comment)
// into out; returns false on text that is not an entry of the kind. Real and
// integer rows split at the separators and read each token with read(p, q, x),
// false when [p, q) is not an entry.
template <class T, class Read>
bool parse_tokens(const std::string &line, std::vector<T> &out, Read read) {
  const char *p = line.c_str();
  const char *e = p + line.size();
  for (;;) {
    while (p < e && is_sep(*p)) p++;
    if (p == e) return true;
    const char *q = p;
    while (q < e && !is_sep(*q)) q++;
    T x;
    if (!read(p, q, x)) return false;
    out.push_back(x);
    p = q;
  }
}

bool parse_row(const std::string &line, std::vector<double> &out) {
  return parse_tokens(line, out, [](const char *p, const char *q, double &x) {
    char *end;
    x = std::strtod(p, &end);
    // The number must fill the token: 1.5x stops at x, short of q, and is rejected. A value too
    // large for double comes back as infinity and is accepted.
    return end == q;
  });
}

bool parse_row(const std::string &line, std::vector<int> &out) {
  return parse_tokens(line, out, [](const char *p, const char *q, int &x) {
    char *end;
    // strtol does not clear errno on success, so a stale ERANGE must be reset first.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // Where long is wider than int, 3000000000 parses without ERANGE and the INT_MAX test rejects
    // it. For 3.5 the parse stops at the point, so end differs from q.
    if (end != q || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    x = static_cast<int>(v);
    return true;
  });
}

// A complex entry: real part, '+', imaginary part (with its own sign) and the
// letter i, blanks around '+' allowed.
bool parse_row(const std::string &line, std::vector<dcomplex> &out) {
  // The line cannot be split into tokens first, since an entry may contain blanks. For 1 + 2i, 3 +
  // -4i the first pass gives {1, 2}, then the comma is skipped as a separator and the second gives
  // {3, -4}. 1-2i fails because the plus is required.
  const char *p = line.c_str();
  const char *e = p + line.size();
  for (;;) {
    while (p < e && is_sep(*p)) p++;
    if (p == e) return true;
    char *end;
    const double re = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    while (p < e && is_blank(*p)) p++;
    if (p == e || *p != '+') return false;
    p++;
    while (p < e && is_blank(*p)) p++;
    const double im = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    if (p == e || *p != 'i') return false;
    p++;
    if (p != e && !is_sep(*p)) return false;
    out.push_back(dcomplex{re, im});
  }
}

// Number starts of a line: a digit, '.' or '-' that begins the line's text or
// follows a blank, tab, comma or semicolon.
int count_number_starts(const std::string &line) {
  // In 1.5 2 the digits 1 and 2 count, while the point and the 5 follow a non-separator, giving 2.
  // The first number character counts whatever precedes it, so +5 gives 1.
  int c = 0;
  bool first = true;
  for (size_t k = 0; k < line.size(); k++) {
    const char ch = line[k];
    if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-') {
      const char prev = k > 0 ? line[k - 1] : ' ';
      if (first || prev == ' ' || prev == '\t' || prev == ',' || prev == ';') c++;
      first = false;
    }
  }
  return c;
}

inline bool is_complex(const std::vector<dcomplex> *) { return true; }
template <class T>
inline bool is_complex(const std::vector<T> *) {
  return false;
}

template <class M>
M *mat_alloc(int m, int n);
template <>
KovaMat *mat_alloc(int m, int n) {
  return kova_mat_create(m, n);
}
template <>
KovaMatInt *mat_alloc(int m, int n) {
  return kova_mat_int_create(m, n);
}
template <>
KovaMatComplex *mat_alloc(int m, int n) {
  return kova_mat_complex_create(m, n);
}

template <class M>
M *mat_create_from_file(const char *path) {
  using T = typename Kind<M>::T;
  // std::string and std::vector report lack of memory by throwing; the handler turns this into the
  // null result that other failures give.
  try {
    std::string text;
    if (!slurp(path, text)) {
      report("Cannot open file");
      return nullptr;
    }
    std::vector<T> entries;
    std::string line;
    int rows = 0, cols = 0, lineno = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t eol = text.find('\n', pos);
      if (eol == std::string::npos) eol = text.size();
      // Blank and comment lines are counted too, so the number in an error message matches the
      // file.
      lineno++;
      size_t cut = pos;
      while (cut < eol && text[cut] != '#' && text[cut] != '%') cut++;
      line.assign(text, pos, cut - pos);
      pos = eol + 1;

      bool empty = true;
      for (char ch : line)
        if (!is_sep(ch)) {
          empty = false;
          break;
        }
      if (empty) continue;

      const size_t before = entries.size();
      const bool ok = parse_row(line, entries);
      if (!ok && rows == 0 && is_complex(&entries) && count_number_starts(line) < 2)
        break;  // a complex file of plain numbers holds no complex entry
      const size_t got = entries.size() - before;
      if (!ok || got == 0 || (rows > 0 && got != static_cast<size_t>(cols))) {
        const std::string msg = "Wrong file format at line " + std::to_string(lineno);
        report(msg.c_str());
        return nullptr;
      }
      if (rows == 0) cols = static_cast<int>(got);
      rows++;
      // Sizes are passed and indexed as int, so the total has to fit; the test runs before cols is
      // used for allocation.
      if (entries.size() > static_cast<size_t>(INT_MAX)) {
        report("Allocation error");
        return nullptr;
      }
    }
    M *mat = mat_alloc<M>(rows, rows > 0 ? cols : 0);
    if (mat == nullptr) {
      report("Allocation error");
      return nullptr;
    }
    // The rows test also covers the early break, when entries may hold leftovers of a failed line
    // but the matrix is empty.
    if (rows > 0) std::memcpy(mat->array, entries.data(), sizeof(T) * entries.size());
    return mat;
  } catch (const std::bad_alloc &) {
    report("Allocation error");
    return nullptr;
  }
}

// ---- From argument lists.

template <class M>
M *mat_create_from_list(int m, int n, va_list &ap) {
  using T = typename Kind<M>::T;
  if (m < 1 || n < 1) return mat_alloc<M>(0, 0);
  M *mat = mat_alloc<M>(m, n);
  if (mat == nullptr) return nullptr;
  // Arguments are taken in row order: for a 2 x 2 matrix 1, 2, 3, 4 make the rows 1 2 and 3 4. The
  // list must supply mn values, as their number is not checked.
  for (int k = 0; k < mat->mn; k++) mat->array[k] = next_value<T>(ap);
  return mat;
}

template <class V>
V *vect_alloc(int n);
template <>
KovaVect *vect_alloc(int n) {
  return kova_vect_create(n);
}
template <>
KovaVectInt *vect_alloc(int n) {
  return kova_vect_int_create(n);
}
template <>
KovaVectComplex *vect_alloc(int n) {
  return kova_vect_complex_create(n);
}

template <class V>
V *vect_create_from_list(int n, va_list &ap) {
  using T = typename Kind<V>::T;
  V *v = vect_alloc<V>(n > 0 ? n : 0);
  if (v == nullptr) return nullptr;
  for (int k = 0; k < v->size; k++) v->array[k] = next_value<T>(ap);
  return v;
}

template <class M>
void mat_release(M **mat);
template <>
void mat_release(KovaMat **mat) {
  kova_mat_free(mat);
}
template <>
void mat_release(KovaMatInt **mat) {
  kova_mat_int_free(mat);
}
template <>
void mat_release(KovaMatComplex **mat) {
  kova_mat_complex_free(mat);
}

// The vector takes over the matrix's storage; only the matrix record goes.
template <class V>
V *vect_create_from_file(const char *path) {
  using M = typename Kind<V>::Mat;
  // A file of 2 rows and 3 columns gives a vector of 6 entries in row order; the rule of equal row
  // lengths still applies.
  M *mat = mat_create_from_file<M>(path);
  if (mat == nullptr) return nullptr;
  V *v = vect_alloc<V>(0);
  if (v == nullptr) {
    mat_release(&mat);
    return nullptr;
  }
  if (mat->mn > 0) {
    v->array = mat->array;
    v->size = mat->mn;
    v->mem_size = mat->mn;
    // Ownership moves with the pointer: owner 1 makes the vector free the block, and the matrix's
    // array is cleared so that mat_release cannot free it as well.
    v->owner = 1;
    mat->array = nullptr;
    mat->m = mat->n = mat->mn = mat->mem_size = 0;
  }
  mat_release(&mat);
  return v;
}

}  // namespace

#define KOVA_MAT_TEXT_DEFINE(P, MAT)                                                     \
  void P##fprint(FILE *F, const MAT *M) { mat_fprint(F, M); }                            \
  void P##print(const MAT *M) { mat_fprint(stdout, M); }                                 \
  void P##fprint_ivra(FILE *F, const MAT *M) { mat_fprint_ivra(F, M); }                  \
  void P##print_ivra(const MAT *M) { mat_fprint_ivra(stdout, M); }                       \
  MAT *P##create_from_file(const char *path) { return mat_create_from_file<MAT>(path); } \
  MAT *P##create_from_list(int m, int n, ...) {                                          \
    va_list ap;                                                                          \
    va_start(ap, n);                                                                     \
    MAT *mat = mat_create_from_list<MAT>(m, n, ap);                                      \
    va_end(ap);                                                                          \
    return mat;                                                                          \
  }

KOVA_MAT_TEXT_DEFINE(kova_mat_, KovaMat)
KOVA_MAT_TEXT_DEFINE(kova_mat_int_, KovaMatInt)
KOVA_MAT_TEXT_DEFINE(kova_mat_complex_, KovaMatComplex)

#define KOVA_VECT_TEXT_DEFINE(P, VEC)                                                     \
  void P##fprint(FILE *fic, const VEC *V) { vect_fprint(fic, V); }                        \
  void P##print(const VEC *V) { vect_fprint(stdout, V); }                                 \
  void P##fprint_asrow(FILE *fic, const VEC *V) { vect_fprint_asrow(fic, V); }            \
  void P##print_asrow(const VEC *V) { vect_fprint_asrow(stdout, V); }                     \
  void P##fprint_ivra(FILE *fic, const VEC *V) { vect_fprint_ivra(fic, V); }              \
  void P##print_ivra(const VEC *V) { vect_fprint_ivra(stdout, V); }                       \
  VEC *P##create_from_file(const char *path) { return vect_create_from_file<VEC>(path); } \
  VEC *P##create_from_list(int n, ...) {                                                  \
    va_list ap;                                                                           \
    va_start(ap, n);                                                                      \
    VEC *v = vect_create_from_list<VEC>(n, ap);                                           \
    va_end(ap);                                                                           \
    return v;                                                                             \
  }

KOVA_VECT_TEXT_DEFINE(kova_vect_, KovaVect)
KOVA_VECT_TEXT_DEFINE(kova_vect_int_, KovaVectInt)
KOVA_VECT_TEXT_DEFINE(kova_vect_complex_, KovaVectComplex)
