// The Mersenne twister MT19937 on a bare state block.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

namespace {
constexpr int N = 624;
constexpr int M = 397;
constexpr uint64_t MATRIX_A = 0x9908B0DFu;
constexpr uint64_t UPPER_MASK = 0x80000000u;
constexpr uint64_t LOWER_MASK = 0x7FFFFFFFu;
constexpr uint64_t MASK32 = 0xFFFFFFFFu;

}  // namespace

// The recurrence is split so that index k + M never needs a modulo: for k up to 226 it reads old
// words up to mt[623], from k = 227 it wraps to mt[0], already renewed in this pass.
void kova_mt_regenerate(KovaMtState *st) {
  uint64_t *mt = st->mt;
  int k = 0;
  for (; k < N - M; ++k) {
    const uint64_t y = (mt[k] & UPPER_MASK) | (mt[k + 1] & LOWER_MASK);
    // Subtracting the low bit from zero gives all ones or zero, which applies MATRIX_A without a
    // branch.
    mt[k] = mt[k + M] ^ (y >> 1) ^ ((0u - (y & 1u)) & MATRIX_A);
  }
  for (; k < N - 1; ++k) {
    const uint64_t y = (mt[k] & UPPER_MASK) | (mt[k + 1] & LOWER_MASK);
    mt[k] = mt[k + (M - N)] ^ (y >> 1) ^ ((0u - (y & 1u)) & MATRIX_A);
  }
  const uint64_t y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
  mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ ((0u - (y & 1u)) & MATRIX_A);
  st->mti = 0;
}

void kova_mt_sseed(KovaMtState *st, unsigned long seed) {
  uint64_t *mt = st->mt;
  mt[0] = seed == 0 ? 4357u : (seed & MASK32);
  for (int i = 1; i < N; ++i)
    mt[i] = (1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint64_t>(i)) & MASK32;
  st->mti = N;
}

unsigned long kova_mt_genrand(KovaMtState *st) {
  return static_cast<unsigned long>(kova_mt_next_word(st));
}

double kova_mt_genrand_double(KovaMtState *st) {
  // The factor is 2^-32, so the result lies in [0, 1): word 0 gives exactly 0, and 4294967295
  // gives 1 - 2^-32.
  return static_cast<double>(kova_mt_next_word(st)) * 2.3283064365386963e-10;
}
