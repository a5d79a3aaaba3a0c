// Index-range vectors, matrices and tensors.
#include "common/math/utilities/index_range_arrays.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/math/utilities/checked_size.h"

namespace {

// Number of indices lo..hi plus the spare element, or 0 when the range is
// reversed by more than one (an empty range nh = nl - 1 still allocates the
// spare) or too wide to size.
std::size_t span_with_spare(long lo, long hi) {
  long diff;
  // 0 can serve as the failure signal because a valid range counts at least the spare: 1..5 gives
  // 6, and the empty 1..0 gives 1.
  if (__builtin_sub_overflow(hi, lo, &diff) || diff < -1) return 0;
  const unsigned long n = static_cast<unsigned long>(diff + 1) + 1;
  return n;
}

// p shifted by -(lo - 1) elements, computed on addresses so that a shift
// outside the block is not itself an out-of-range pointer operation.
template <class T>
T *shift_down(T *p, long lo) {
  // Index lo of the result lands on p[1], leaving p[0] as the spare. For lo = 5 the pointer moves
  // back four elements; for lo = 0 the unsigned arithmetic wraps and moves it forward one.
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t off = static_cast<std::uintptr_t>(lo - 1) * sizeof(T);
  return reinterpret_cast<T *>(a - off);
}

// Undoes shift_down only for the same lo. std::free needs the block's original address, so a free
// routine must be given the lower bound used at allocation.
template <class T>
T *shift_up(T *p, long lo) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t off = static_cast<std::uintptr_t>(lo - 1) * sizeof(T);
  return reinterpret_cast<T *>(a + off);
}

template <class T>
T *alloc_block(std::size_t count, bool zero) {
  const std::size_t bytes = quorvel_size_bytes(count, sizeof(T));
  // Both failure signals end here: a count of 0 from a refused range and a saturated byte size
  // become null without asking the heap.
  if (count == 0 || bytes == std::numeric_limits<std::size_t>::max()) return nullptr;
  void *p = zero ? std::calloc(count, sizeof(T)) : std::malloc(bytes);
  return static_cast<T *>(p);
}

template <class T>
T *make_vector(long nl, long nh, bool zero, const char *msg) {
  T *v = alloc_block<T>(span_with_spare(nl, nh), zero);
  if (v == nullptr) {
    nrerror(msg);
    return nullptr;
  }
  return shift_down(v, nl);
}

template <class T>
void release_vector(T *v, long nl) {
  // The null test must come before the shift, which would turn null into some other address.
  if (v != nullptr) std::free(shift_up(v, nl));
}

// Matrix of rows nrl..nrh and columns ncl..nch with contiguous rows. The
// row-pointer block carries one entry more than the spare, so that row nrl
// exists even for an empty row range.
template <class T>
T **make_matrix(long nrl, long nrh, long ncl, long nch, bool zero, const char *msg1,
                const char *msg2) {
  const std::size_t nrow = span_with_spare(nrl, nrh);
  const std::size_t ncol = span_with_spare(ncl, nch);
  // nrow is tested first because nrow + 1 would turn the failure value 0 into an acceptable count
  // of 1.
  T **m = nrow == 0 ? nullptr : alloc_block<T *>(nrow + 1, zero);
  if (m == nullptr) {
    nrerror(msg1);
    return nullptr;
  }
  const std::size_t rows = nrow - 1;
  // Without the test, 0 - 1 would wrap to the largest size_t.
  const std::size_t cols = ncol == 0 ? 0 : ncol - 1;
  // Used here as an overflow-checked product of element counts, not of bytes; alloc_block checks
  // the byte size. Ruling out the saturated value also keeps rc + 1 from wrapping.
  const std::size_t rc = quorvel_size_bytes(rows, cols);
  T *block = (ncol == 0 || rc == std::numeric_limits<std::size_t>::max())
                 ? nullptr
                 : alloc_block<T>(rc + 1, zero);
  if (block == nullptr) {
    // m has not been shifted yet, so it is still the address that the heap returned.
    std::free(m);
    nrerror(msg2);
    return nullptr;
  }
  m = shift_down(m, nrl);
  m[nrl] = shift_down(block, ncl);
  // Rows share one block and lie cols elements apart. For rows 1..2 and columns 1..3, m[1][1] is
  // block[1], m[2][1] is block[4] and m[2][3] is block[6], the last of 7 elements.
  for (long i = nrl + 1; i <= nrh; i++) m[i] = m[i - 1] + cols;
  return m;
}

template <class T>
void release_matrix(T **m, long nrl, long ncl) {
  if (m == nullptr) return;
  // The element block is found through m[nrl], so it has to go before the row pointers. This works
  // only while m[nrl] still holds the pointer set by make_matrix.
  std::free(shift_up(m[nrl], ncl));
  std::free(shift_up(m, nrl));
}

}  // namespace

// Returns to the caller despite the last line of its text, so each allocator follows it with its
// own null return.
void nrerror(const char *error_text) {
  std::fprintf(stderr, "Numerical Recipes run-time error...\n");
  std::fprintf(stderr, "%s\n", error_text != nullptr ? error_text : "");
  std::fprintf(stderr, "...now exiting to system...\n");
}

float *vector(long nl, long nh) {
  return make_vector<float>(nl, nh, true, "allocation failure in vector()");
}
int *ivector(long nl, long nh) {
  return make_vector<int>(nl, nh, false, "allocation failure in ivector()");
}
unsigned char *cvector(long nl, long nh) {
  return make_vector<unsigned char>(nl, nh, true, "allocation failure in cvector()");
}
long *lvector(long nl, long nh) {
  return make_vector<long>(nl, nh, true, "allocation failure in lvector()");
}
double *dvector(long nl, long nh) {
  return make_vector<double>(nl, nh, true, "allocation failure in dvector()");
}

float **matrix(long nrl, long nrh, long ncl, long nch) {
  return make_matrix<float>(nrl, nrh, ncl, nch, true, "allocation failure 1 in matrix()",
                            "allocation failure 2 in matrix()");
}
double **dmatrix(long nrl, long nrh, long ncl, long nch) {
  return make_matrix<double>(nrl, nrh, ncl, nch, false, "allocation failure 1 in matrix()",
                             "allocation failure 2 in matrix()");
}
int **imatrix(long nrl, long nrh, long ncl, long nch) {
  return make_matrix<int>(nrl, nrh, ncl, nch, false, "allocation failure 1 in matrix()",
                          "allocation failure 2 in matrix()");
}

float **submatrix(float **a, long oldrl, long oldrh, long oldcl, long oldch, long newrl,
                  long newcl) {
  (void)oldch;
  const std::size_t nrow = span_with_spare(oldrl, oldrh);
  float **m = nrow == 0 ? nullptr : alloc_block<float *>(nrow, false);
  if (m == nullptr || a == nullptr) {
    // Also covers a null a with m already allocated; freeing a null m does nothing.
    std::free(m);
    nrerror("allocation failure in submatrix()");
    return nullptr;
  }
  m = shift_down(m, newrl);
  // Chosen so that m[j][newcl] is a[i][oldcl]: oldcl = 4 and newcl = 1 move each row pointer three
  // floats forward. The views are valid only as long as the elements of a.
  const long coff = oldcl - newcl;
  for (long i = oldrl, j = newrl; i <= oldrh; i++, j++) {
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(a[i]);
    m[j] = reinterpret_cast<float *>(p + static_cast<std::uintptr_t>(coff) * sizeof(float));
  }
  return m;
}

float **convert_matrix(float *a, long nrl, long nrh, long ncl, long nch) {
  const std::size_t nrow = span_with_spare(nrl, nrh);
  const std::size_t ncol = span_with_spare(ncl, nch);
  float **m = (ncol == 0 || nrow == 0) ? nullptr : alloc_block<float *>(nrow, false);
  if (m == nullptr || a == nullptr) {
    std::free(m);
    nrerror("allocation failure in convert_matrix()");
    return nullptr;
  }
  m = shift_down(m, nrl);
  // Distance between rows in the caller's array. With ncl = 1 the shift below moves back one
  // float, so m[nrl][1] is a[0].
  const std::size_t cols = ncol - 1;
  // The caller's array has no spare element: column ncl is its first.
  for (long i = nrl; i <= nrh; i++)
    m[i] = shift_down(a + static_cast<std::size_t>(i - nrl) * cols, ncl + 1);
  return m;
}

// Builds three blocks: row pointers, column pointers and elements. Each failure frees the blocks
// obtained before it, all still unshifted.
float ***f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
  const std::size_t nrow = span_with_spare(nrl, nrh);
  const std::size_t ncol = span_with_spare(ncl, nch);
  const std::size_t ndep = span_with_spare(ndl, ndh);
  float ***t = nrow == 0 ? nullptr : alloc_block<float **>(nrow + 1, false);
  if (t == nullptr) {
    nrerror("allocation failure 1 in f3tensor()");
    return nullptr;
  }
  const std::size_t rows = nrow - 1;
  const std::size_t cols = ncol == 0 ? 0 : ncol - 1;
  const std::size_t deps = ndep == 0 ? 0 : ndep - 1;
  const std::size_t rc =
      quorvel_size_product({static_cast<long long>(rows), static_cast<long long>(cols)});
  // Two entries beyond the product: the spare, and one so that t[nrl][ncl] exists even when rows
  // or cols is 0. Saturated sizes stay at the maximum through the sum, and alloc_block refuses
  // them.
  float **rowp = ncol == 0 ? nullptr : alloc_block<float *>(quorvel_size_sum(rc, 2), false);
  if (rowp == nullptr) {
    std::free(t);
    nrerror("allocation failure 2 in f3tensor()");
    return nullptr;
  }
  const std::size_t rcd = quorvel_size_product(
      {static_cast<long long>(rows), static_cast<long long>(cols), static_cast<long long>(deps)});
  float *elems = ndep == 0 ? nullptr : alloc_block<float>(quorvel_size_sum(rcd, 1), false);
  if (elems == nullptr) {
    std::free(rowp);
    std::free(t);
    nrerror("allocation failure 3 in f3tensor()");
    return nullptr;
  }
  // Shifts go from the outside in, because each inner pointer is stored through the level already
  // shifted.
  t = shift_down(t, nrl);
  t[nrl] = shift_down(rowp, ncl);
  t[nrl][ncl] = shift_down(elems, ndl);
  for (long j = ncl + 1; j <= nch; j++) t[nrl][j] = t[nrl][j - 1] + deps;
  for (long i = nrl + 1; i <= nrh; i++) {
    // For a 2 x 3 x 4 tensor, the next row starts 3 column pointers and 3 * 4 = 12 floats further
    // on.
    t[i] = t[i - 1] + cols;
    t[i][ncl] = t[i - 1][ncl] + cols * deps;
    for (long j = ncl + 1; j <= nch; j++) t[i][j] = t[i][j - 1] + deps;
  }
  return t;
}

// Upper bounds are accepted for symmetry with the allocators but ignored, as the lower bounds
// alone recover the block addresses.
void free_vector(float *v, long nl, long) { release_vector(v, nl); }
void free_ivector(int *v, long nl, long) { release_vector(v, nl); }
void free_cvector(unsigned char *v, long nl, long) { release_vector(v, nl); }
void free_lvector(long *v, long nl, long) { release_vector(v, nl); }
void free_dvector(double *v, long nl, long) { release_vector(v, nl); }
void free_matrix(float **m, long nrl, long, long ncl, long) { release_matrix(m, nrl, ncl); }
void free_dmatrix(double **m, long nrl, long, long ncl, long) { release_matrix(m, nrl, ncl); }
void free_imatrix(int **m, long nrl, long, long ncl, long) { release_matrix(m, nrl, ncl); }
// Releases only the row pointers, and nrl must be the newrl given to submatrix; the elements still
// belong to the original matrix.
void free_submatrix(float **b, long nrl, long, long, long) { release_vector(b, nrl); }
void free_convert_matrix(float **b, long nrl, long, long, long) { release_vector(b, nrl); }

void free_f3tensor(float ***t, long nrl, long, long ncl, long, long ndl, long) {
  if (t == nullptr) return;
  // Innermost block first: its address is read through the two outer blocks, which must still
  // exist.
  std::free(shift_up(t[nrl][ncl], ndl));
  std::free(shift_up(t[nrl], ncl));
  std::free(shift_up(t, nrl));
}
