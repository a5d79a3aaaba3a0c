// Sobol-type sequence from a binary direction-number table.
#include "common/math/mc_paths/sobol_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"

namespace {

// The loaded table (is_init set) and the counter of the next point.
bool is_init = false;
int32_t DIG = 0;
int32_t DIM = 0;
uint16_t P = 0;
int32_t SKIP = 0;
std::vector<std::vector<uint32_t>> t_g_m_b;  // t[i][c]: direction vector c of dimension i
std::vector<uint32_t> ix_b;                  // current state per dimension
uint64_t count = 0;
const double two32 = 4294967296.0;

// Index of error_msg's "DIMENSION_QMC_SEQ_EXCEDEED".
constexpr int kDimensionExceeded = 7;

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves, so bit k ends at bit 31 - k: 1
// becomes 0x80000000.
uint32_t reverse_bits(uint32_t x) {
  x = (x >> 1 & 0x55555555u) | (x & 0x55555555u) << 1;
  x = (x >> 2 & 0x33333333u) | (x & 0x33333333u) << 2;
  x = (x >> 4 & 0x0F0F0F0Fu) | (x & 0x0F0F0F0Fu) << 4;
  x = (x >> 8 & 0x00FF00FFu) | (x & 0x00FF00FFu) << 8;
  return x >> 16 | x << 16;
}

template <typename T>
bool read_one(std::FILE *fp, T *value) {
  return std::fread(value, sizeof(T), 1, fp) == 1;
}

// Closes fp itself, so the caller returns the result at once and must not use the file again.
int fail_read(std::FILE *fp) {
  std::fclose(fp);
  std::fputs("error in b2_g_sobol_seq(): failed in fread().\n", stderr);
  return UNABLE_TO_OPEN_FILE;
}

// Reads and checks the whole table before it replaces the state.
int load_table(const char *name) {
  char path[QUORVEL_MAX_PATH];
  const int len = std::snprintf(path, sizeof path, "%s%s%s", quorvel_data_dir, path_sep, name);
  // snprintf returns the length it needed, so a value not below the buffer size means a truncated
  // path, which must not be opened.
  std::FILE *fp =
      (len >= 0 && len < static_cast<int>(sizeof path)) ? std::fopen(path, "rb") : nullptr;
  if (fp == nullptr) {
    std::fprintf(stderr, "error in b2_g_sobol_seq(): cannot open file %s\n", name);
    return UNABLE_TO_OPEN_FILE;
  }
  int32_t dig, dim, skip;
  uint16_t base;
  if (!read_one(fp, &dig) || !read_one(fp, &dim) || !read_one(fp, &base) || !read_one(fp, &skip))
    return fail_read(fp);
  // For dig = 3 the counter may start at 0 to 6; at 7, binary 111, the lowest zero digit is 3,
  // past the last direction vector. With dig = 32 no int32 skip reaches that limit.
  if (dig < 1 || dig > 32 || dim < 1 || dim > SOBOL_TABLE_MAX_DIM || base != 2 || skip < 0 ||
      (dig < 32 && static_cast<uint64_t>(skip) >= (uint64_t{1} << dig) - 1)) {
    std::fclose(fp);
    std::fputs("error in b2_g_sobol_seq(): invalid table header.\n", stderr);
    return UNABLE_TO_OPEN_FILE;
  }
  std::vector<std::vector<uint32_t>> t;
  std::vector<uint32_t> ix;
  try {
    t.assign(static_cast<size_t>(dim), std::vector<uint32_t>(static_cast<size_t>(dig), 0u));
    ix.assign(static_cast<size_t>(dim), 0u);
    std::vector<uint32_t> m(static_cast<size_t>(dig));
    for (int i = 0; i < dim; i++) {
      for (int l = 0; l < dig; l++) {
        int32_t v;
        if (!read_one(fp, &v)) return fail_read(fp);
        m[l] = static_cast<uint32_t>(v);
      }
      // Bit l of t[i][j] is bit j of m[i][l].
      for (int j = 0; j < dig; j++) {
        // Transposes the bits: the file groups one digit of every direction vector in a word,
        // while a step needs all digits of one vector together to apply them with a single xor.
        uint32_t word = 0;
        for (int l = 0; l < dig; l++)
          if (m[l] >> j & 1u) word |= uint32_t{1} << l;
        t[i][j] = word;
      }
    }
    for (int i = 0; i < dim; i++) {
      int32_t v;
      if (!read_one(fp, &v)) return fail_read(fp);
      ix[i] = static_cast<uint32_t>(v);
    }
  } catch (const std::bad_alloc &) {
    std::fclose(fp);
    std::fputs("error in b2_g_sobol_seq(): cannot allocate the table.\n", stderr);
    return MEMORY_ALLOCATION_FAILURE;
  }
  std::fclose(fp);
  // The state changes only from here on, after every read and allocation has succeeded; the swaps
  // hand the former vectors to t and ix, which free them on return.
  DIG = dig;
  DIM = dim;
  P = base;
  SKIP = skip;
  t_g_m_b.swap(t);
  ix_b.swap(ix);
  count = static_cast<uint64_t>(skip);
  is_init = true;
  return QUORVEL_OK;
}

}  // namespace

int b2_g_sobol_seq(const char *name, int d, double *out) {
  if (!is_init) {
    if (name == nullptr) {
      std::fputs("error in b2_g_sobol_seq(): cannot open file (null)\n", stderr);
      return UNABLE_TO_OPEN_FILE;
    }
    const int rc = load_table(name);
    if (rc != QUORVEL_OK) return rc;
  }
  if (DIM < d) {
    std::fputs("error in b2_g_sobol_seq():", stderr);
    std::fputs("\nspecified dimension is greater than tables'sdimension.\n", stderr);
    return kDimensionExceeded;
  }
  // Index of the lowest zero digit of the counter (base 2).
  int c = 0;
  while (c < 64 && (count >> c & 1u)) c++;
  // For DIG = 3 the counts 0 to 6 give c = 0, 1, 0, 2, 0, 1, 0, and count 7 gives c = 3. Stopping
  // here keeps the index into the direction vectors in range and leaves the state untouched.
  if (c >= DIG) {
    std::fputs("error in b2_g_sobol_seq():", stderr);
    std::fputs("\nsequence exhausted.\n", stderr);
    return kDimensionExceeded;
  }
  for (int j = 0; j < d; j++) {
    // Gray code order: consecutive points differ by one direction vector per coordinate. Only the
    // first d coordinates move while the counter advances for the whole sequence, so keep d
    // constant between loads.
    ix_b[j] ^= t_g_m_b[j][c];
    // The low DIG bits of the state read in reverse order, over 2^32.
    out[j] = (reverse_bits(ix_b[j]) >> (32 - DIG)) / two32;
  }
  count++;
  return QUORVEL_OK;
}

void b2_g_sobol_free(void) {
  // Swapping with an empty temporary gives the memory back, which clear() need not do. The counter
  // can stay as it is, since the next load sets it from the table.
  std::vector<std::vector<uint32_t>>().swap(t_g_m_b);
  std::vector<uint32_t>().swap(ix_b);
  is_init = false;
}
