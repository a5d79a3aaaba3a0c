/*
 * Evaluates multivariate polynomial basis functions, either normalised Hermite products or plain
 * monomials, and finds them by name. From dimension 2 up, a compile-time table holds one row of
 * degrees per function, and tensor multiplies the one-variable polynomials that row k asks for.
 * Both families read the same tables, so k means the same degrees in each. Name_To_Basis resolves
 * a name through kFamilies and has the requested size checked against that family's limit.
 */
#include "common/math/lmm/libor_basis.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxDim = 10;
// Set by dimension 10, whose 1 + 10 + 10 + 7 + 1 rows fill the array completely.
constexpr int kMaxRows = 29;

// Multi-index table of one dimension: rows of d degrees.
struct TensorTable {
  int d = 0;
  int rows = 0;
  int e[kMaxRows][kMaxDim] = {};
};

constexpr TensorTable literal_table(int d, int rows, const char *digits) {
  TensorTable t;
  t.d = d;
  t.rows = rows;
  // Digits are stored row after row, one character per degree, so a degree cannot exceed 9. With d
  // = 2, row 3 comes from characters 6 and 7.
  for (int r = 0; r < rows; r++)
    for (int i = 0; i < d; i++) t.e[r][i] = digits[r * d + i] - '0';
  return t;
}

// Dimensions 5 to 10: the zero row, the d rows of degree 1 in one coordinate,
// the d rows of degree 2 in one coordinate, then rows of degree 1 in blocks
// of consecutive coordinates.
constexpr TensorTable block_table(int d) {
  TensorTable t;
  t.d = d;
  int r = 1;  // row 0 is the zero row
  for (int i = 0; i < d; i++) t.e[r++][i] = 1;
  for (int i = 0; i < d; i++) t.e[r++][i] = 2;
  // Each row is a window of the given width, moved one coordinate per row; r is captured by
  // reference, so successive calls continue where the last one stopped.
  auto blocks = [&](int width, int count) {
    for (int s = 0; s < count; s++, r++)
      for (int i = s; i < s + width; i++) t.e[r][i] = 1;
  };
  // Dimension 5 has 1 + 5 + 5 rows so far and gains 4 + 3 + 2, which makes 20.
  if (d == 5) {
    blocks(2, 4);
    blocks(3, 3);
    blocks(4, 2);
  } else if (d == 6) {
    blocks(3, 4);
    blocks(6, 1);
    r++;  // the zero row once more
  } else if (d <= 9) {
    blocks(4, d - 3);
    blocks(d, 1);
  } else {
    blocks(4, 7);
    blocks(9, 1);
  }
  t.rows = r;
  return t;
}

constexpr TensorTable TensorBasisD2 =
    literal_table(2, 21, "001001112002211230032213314004144132235005");
constexpr TensorTable TensorBasisD3 =
    literal_table(3, 20, "000100010001200020002110101011111210120012021102201300030003");
constexpr TensorTable TensorBasisD4 = literal_table(
    4, 21, "000010000100001000012000020000200002110001100011111001111011110130000300003000031111");
constexpr TensorTable TensorBasisD5 = block_table(5);
constexpr TensorTable TensorBasisD6 = block_table(6);
constexpr TensorTable TensorBasisD7 = block_table(7);
constexpr TensorTable TensorBasisD8 = block_table(8);
constexpr TensorTable TensorBasisD9 = block_table(9);
constexpr TensorTable TensorBasisD10 = block_table(10);

// The same counts stand as limits in kFamilies, so a change to block_table has to be carried over
// there.
static_assert(TensorBasisD5.rows == 20 && TensorBasisD6.rows == 19 && TensorBasisD7.rows == 20 &&
              TensorBasisD8.rows == 23 && TensorBasisD9.rows == 26 && TensorBasisD10.rows == 29);

// Dimension 1 has no table because there k is itself the degree; callers must handle the null.
const TensorTable *table_of(int d) {
  static const TensorTable *const tables[kMaxDim + 1] = {
      nullptr,        nullptr,        &TensorBasisD2, &TensorBasisD3,
      &TensorBasisD4, &TensorBasisD5, &TensorBasisD6, &TensorBasisD7,
      &TensorBasisD8, &TensorBasisD9, &TensorBasisD10};
  return d >= 2 && d <= kMaxDim ? tables[d] : nullptr;
}

// h_e: the physicists' Hermite polynomial of degree e divided by
// sqrt(2^e e!); any other degree gives 1.
double hermite(double x, int e) {
  // This scaling makes the polynomials orthonormal under the weight exp(-x^2) / sqrt(pi). For
  // degree 2, (4 x^2 - 2) / sqrt(8) gives the coefficients 1.41421 and -0.70711.
  const double x2 = x * x;
  switch (e) {
    case 0:
      return 1.0;
    case 1:
      return 1.414213562 * x;
    case 2:
      return 1.414213562 * x2 - 0.707106781;
    case 3:
      return (1.154700538 * x2 - 1.732050808) * x;
    case 4:
      return (0.816496581 * x2 - 2.449489743) * x2 + 0.612372436;
    case 5:
      return ((0.516397779 * x2 - 2.581988897) * x2 + 1.936491673) * x;
    default:
      return 1.0;
  }
}

double power(double x, int e) {
  double p = 1.0;
  for (int i = 0; i < e; i++) p *= x;
  return p;
}

template <double (*G)(double, int)>
double tensor(const TensorTable &t, const double *x, int k) {
  // An index outside the table gives the constant function rather than an error.
  if (k < 0 || k >= t.rows) return 1.0;
  double v = 1.0;
  // Degree 0 can be skipped because both polynomials are 1 there. For degrees (2, 1) at x = (3,
  // 2), power gives 9 * 2 = 18 and hermite 12.0208 * 2.8284 = 34.
  for (int i = 0; i < t.d; i++)
    if (t.e[k][i] != 0) v *= G(x[i], t.e[k][i]);
  return v;
}

struct Family {
  const char *name;
  LmmBasisFunction f;
  int max;
};

// The number is how many functions a family offers, so valid k run from 0 to max - 1. HerD1 stops
// at 6 because hermite knows degrees 0 to 5; CanD1 has no such bound in power.
const Family kFamilies[] = {
    {"HerD1", HermiteD1, 6},    {"HerD2", HermiteD2, 21},    {"HerD3", HermiteD3, 20},
    {"HerD4", HermiteD4, 21},   {"HerD5", HermiteD5, 20},    {"HerD6", HermiteD6, 19},
    {"HerD7", HermiteD7, 20},   {"HerD8", HermiteD8, 23},    {"HerD9", HermiteD9, 26},
    {"HerD10", HermiteD10, 29}, {"CanD1", CanoniqueD1, 20},  {"CanD2", CanoniqueD2, 21},
    {"CanD3", CanoniqueD3, 20}, {"CanD4", CanoniqueD4, 21},  {"CanD5", CanoniqueD5, 20},
    {"CanD6", CanoniqueD6, 19}, {"CanD7", CanoniqueD7, 20},  {"CanD8", CanoniqueD8, 23},
    {"CanD9", CanoniqueD9, 26}, {"CanD10", CanoniqueD10, 29}};

}  // namespace

double HermiteD1(const double *x, int k) { return hermite(x[0], k); }
double HermiteD2(const double *x, int k) { return tensor<hermite>(TensorBasisD2, x, k); }
double HermiteD3(const double *x, int k) { return tensor<hermite>(TensorBasisD3, x, k); }
double HermiteD4(const double *x, int k) { return tensor<hermite>(TensorBasisD4, x, k); }
double HermiteD5(const double *x, int k) { return tensor<hermite>(TensorBasisD5, x, k); }
double HermiteD6(const double *x, int k) { return tensor<hermite>(TensorBasisD6, x, k); }
double HermiteD7(const double *x, int k) { return tensor<hermite>(TensorBasisD7, x, k); }
double HermiteD8(const double *x, int k) { return tensor<hermite>(TensorBasisD8, x, k); }
double HermiteD9(const double *x, int k) { return tensor<hermite>(TensorBasisD9, x, k); }
double HermiteD10(const double *x, int k) { return tensor<hermite>(TensorBasisD10, x, k); }

double CanoniqueD1(const double *x, int k) { return k <= 0 ? 1.0 : power(x[0], k); }
double CanoniqueD2(const double *x, int k) { return tensor<power>(TensorBasisD2, x, k); }
double CanoniqueD3(const double *x, int k) { return tensor<power>(TensorBasisD3, x, k); }
double CanoniqueD4(const double *x, int k) { return tensor<power>(TensorBasisD4, x, k); }
double CanoniqueD5(const double *x, int k) { return tensor<power>(TensorBasisD5, x, k); }
double CanoniqueD6(const double *x, int k) { return tensor<power>(TensorBasisD6, x, k); }
double CanoniqueD7(const double *x, int k) { return tensor<power>(TensorBasisD7, x, k); }
double CanoniqueD8(const double *x, int k) { return tensor<power>(TensorBasisD8, x, k); }
double CanoniqueD9(const double *x, int k) { return tensor<power>(TensorBasisD9, x, k); }
double CanoniqueD10(const double *x, int k) { return tensor<power>(TensorBasisD10, x, k); }

int TestBasisDimension(std::string &msg, const char *name, const char *candidate, int len,
                       int max) {
  // The result says whether the name matched, not whether the length fits: an excessive len still
  // returns 1 and shows up in msg alone.
  if (std::strcmp(name, candidate) != 0) return 0;
  if (len > max) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " : %d", max);
    msg += "BasisDimensionError";
    msg += candidate;
    msg += buf;
    msg += ")";
  }
  return 1;
}

int CheckBasisDimension(std::string &msg, const char *name, int len) {
  // A len of 0 or less adds a message but does not stop the search, so a known name still returns
  // 1.
  if (len <= 0) msg += "#Error : basis dimension must be >0";
  for (const Family &fam : kFamilies)
    if (TestBasisDimension(msg, name, fam.name, len, fam.max)) return 1;
  return 0;
}

int Name_To_Basis(std::string &msg, const char *name, LmmBasisFunction *out, int len) {
  for (const Family &fam : kFamilies)
    if (std::strcmp(name, fam.name) == 0) {
      *out = fam.f;
      // *out is already set at this point, even when len is refused, so callers have to look at
      // msg as well as the result.
      return CheckBasisDimension(msg, name, len);
    }
  msg += "Basis_Error";
  msg += "(";
  msg += name;
  msg += ")";
  return 0;
}

void Tensor_Delta(int k, int i, int d, int *out) {
  if (d == 1) {
    if (i == 0) *out = k;
    return;
  }
  const TensorTable *t = table_of(d);
  // Nothing is written for a request outside the table, so the caller should give *out a value
  // beforehand.
  if (t == nullptr || k < 0 || k >= t->rows || i < 0 || i >= d) return;
  *out = t->e[k][i];
}
