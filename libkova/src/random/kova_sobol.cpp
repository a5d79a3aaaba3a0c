// Sobol sequence generators in 32-bit (30 bits, id 11) and 64-bit (62 bits,
// id 12) arithmetic: direction tables built from the primitive polynomials and
// initial numbers of the published tables, and points in Gray-code order.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <cstdio>
#include <cstring>

namespace {

#include "random/kova_sobol_table.inc"
static_assert(SOBOL_MAXDIM == KOVA_SOBOL_MAXDIM);

int poly_degree(int p) {
  int d = 0;
  while (p >> (d + 1)) ++d;
  return d;
}

template <class State, class Int, int B>
void sobol_init(KovaRng *rng, int dim) {
  State *s = static_cast<State *>(rng->state);
  std::memset(s->dirnum, 0, sizeof(s->dirnum));
  for (int i = 0; i < KOVA_SOBOL_MAXDIM; ++i) {
    s->dirnum[i][0] = 1;
    const int first = sobol_initial_offset[i], last = sobol_initial_offset[i + 1];
    for (int k = first + 1; k < last; ++k) s->dirnum[i][k - first] = sobol_initial_numbers[k];
  }
  s->maxcol = B;
  for (int j = 0; j < B; ++j) s->dirnum[0][j] = 1;
  for (int i = 1; i < dim; ++i) {
    const int p = poly[i];
    const int d = poly_degree(p);
    for (int j = d; j < B; ++j) {
      Int v = s->dirnum[i][j - d];
      for (int k = 1; k <= d; ++k)
        if ((p >> (d - k)) & 1) v ^= static_cast<Int>(s->dirnum[i][j - k] << k);
      s->dirnum[i][j] = v;
    }
  }
  // Column j holds m_(j+1) / 2^(j+1) in units of 2^-B.
  for (int j = B - 2; j >= 0; --j)
    for (int i = 0; i < dim; ++i)
      s->dirnum[i][j] = static_cast<Int>(s->dirnum[i][j] << (B - 1 - j));
}

// 1-based position of the lowest zero bit of n.
int lowest_zero_bit(int n) {
  uint32_t u = static_cast<uint32_t>(n);
  int l = 1;
  while (u & 1u) {
    u >>= 1;
    ++l;
  }
  return l;
}

template <class State, class Int, int B, bool Wide>
void sobol_step(KovaRng *rng, double *out, const char *name) {
  State *s = static_cast<State *>(rng->state);
  const int D = rng->dimension;
  const int n = rng->counter;
  const int l = lowest_zero_bit(n);
  if (l > s->maxcol) {
    // Tables not built, or every point of the sequence has been delivered.
    std::printf("\n%s - Fatal error!\n  The value of SEED seems to be too large!\n", name);
    if (Wide) {
      std::printf("  MAXCOL = %lld\n", static_cast<long long>(s->maxcol));
      std::printf("  L =      %lld\n", static_cast<long long>(l));
    } else {
      std::printf("  MAXCOL = %d\n", static_cast<int>(s->maxcol));
      std::printf("  L =      %d\n", l);
    }
    kova_qmc_refuse(rng, out, name);
    return;
  }
  // The dimension must be one the tables were built for: rows below the
  // built dimension start with 2^(B-1), the others with their raw 1.
  if (D > KOVA_SOBOL_MAXDIM || n < 1 || (D >= 1 && s->dirnum[D - 1][0] != (Int{1} << (B - 1)))) {
    kova_qmc_refuse(rng, out, name);
    return;
  }
  Int *last = s->last_point;
  if (n == 1)
    for (int k = 0; k < D; ++k) last[k] = s->dirnum[k][0];
  // In double precision the coordinate is the exact multiple of 2^-B, hence
  // always below 1.
  const double scale = static_cast<double>(s->recip);
  const int col = l - 1;
  for (int k = 0; k < D; ++k) {
    const Int v = last[k];
    out[k] = static_cast<double>(v) * scale;
    last[k] = v ^ s->dirnum[k][col];
  }
  rng->counter = static_cast<int>(static_cast<uint32_t>(n) + 1u);
}

}  // namespace

void i4_sobol_init(KovaRng *rng, int dim) {
  sobol_init<SobolI4State, int32_t, 30>(rng, dim);
  static_cast<SobolI4State *>(rng->state)->recip = 1.0f / static_cast<float>(1 << 30);
}

void i8_sobol_init(KovaRng *rng, int dim) {
  sobol_init<SobolI8State, int64_t, 62>(rng, dim);
  static_cast<SobolI8State *>(rng->state)->recip = 1.0 / static_cast<double>(int64_t{1} << 62);
}

void I4_SOBOL(KovaRng *rng, double *out) {
  sobol_step<SobolI4State, int32_t, 30, false>(rng, out, "I4_SOBOL");
}

void I8_SOBOL(KovaRng *rng, double *out) {
  sobol_step<SobolI8State, int64_t, 62, true>(rng, out, "i8_SOBOL");
}
