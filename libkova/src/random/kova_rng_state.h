// State blocks of the generators (internal to the random module). Each
// layout matches the state size of its id in the generator table.
#ifndef KOVA_RNG_STATE_H
#define KOVA_RNG_STATE_H

#include "kova/kova_rng.h"

#include <cstdint>

struct KnuthState {
  int64_t seed;
  int32_t i1, i2;
  int64_t table[56];  // entries 1..55 used
};
struct Mrgk3State {
  double x1[3];  // x1(n-3), x1(n-2), x1(n-1)
  double x2[3];
};
struct Mrgk5State {
  double x1[5];  // x1(n-5) .. x1(n-1)
  double x2[5];
};
struct ShuflState {
  int64_t y;
  int64_t table[32];
  int64_t x;
};
struct LecuyerState {
  int64_t x1, x2, y;
  int64_t table[32];
};
struct TausState {
  uint64_t s1, s2, s3, x;
};
#define KOVA_QMC_MAX_PRIMES 300
struct SqrtState {
  int32_t p[KOVA_QMC_MAX_PRIMES];
  double q[KOVA_QMC_MAX_PRIMES];
};
struct HaltonState {
  int32_t p[KOVA_QMC_MAX_PRIMES];
};
struct FaureState {
  int32_t base;
};
#define KOVA_NIED_MAXDIM 12
struct NiederState {
  int64_t skip;
  int64_t gray;
  double scale;
  int64_t count;
  int64_t spare;
  int64_t next[KOVA_NIED_MAXDIM];
};
#define KOVA_SOBOL_MAXDIM 1111
struct SobolI4State {
  int32_t dirnum[KOVA_SOBOL_MAXDIM][30];
  int32_t last_point[KOVA_SOBOL_MAXDIM];
  float recip;
  int32_t maxcol;
};
struct SobolI8State {
  int64_t dirnum[KOVA_SOBOL_MAXDIM][62];
  int64_t last_point[KOVA_SOBOL_MAXDIM];
  double recip;
  int64_t maxcol;
};

static_assert(sizeof(KnuthState) == 464);
static_assert(sizeof(Mrgk3State) == 48);
static_assert(sizeof(Mrgk5State) == 80);
static_assert(sizeof(ShuflState) == 272);
static_assert(sizeof(LecuyerState) == 280);
static_assert(sizeof(TausState) == 32);
static_assert(sizeof(KovaMtState) == 5000);
static_assert(sizeof(SqrtState) == 3600);
static_assert(sizeof(HaltonState) == 1200);
static_assert(sizeof(FaureState) == 4);
static_assert(sizeof(SobolI4State) == 137772);
static_assert(sizeof(SobolI8State) == 559960);
static_assert(sizeof(NiederState) == 136);
static_assert(sizeof(KovaDcmt) == 224);

// MT19937 core shared by kova_mt_genrand and the MERSENNE step, inlined so
// that a draw costs no call through the library's symbol table.
void kova_mt_regenerate(KovaMtState *st);
inline uint64_t kova_mt_next_word(KovaMtState *st) {
  // A position outside 0..623 (a state never seeded, or damaged) counts as
  // exhausted, so the index never reads outside the 624 words.
  if (static_cast<unsigned>(st->mti) >= 624u) kova_mt_regenerate(st);
  uint64_t y = st->mt[st->mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y & 0xFFFFFFFFu;
}

// Steps of the KNUTH and MERSENNE ids, inlined into the block draws so that a
// fill of n numbers calls no function per number. KNUTH builds its table at
// the first draw after seeding (counter 1), out of line.
void kova_knuth_start(KnuthState *s);
inline void kova_knuth_step(KovaRng *rng, double *out) {
  constexpr int64_t MBIG = 1000000000;
  KnuthState *s = static_cast<KnuthState *>(rng->state);
  if (rng->counter == 1) kova_knuth_start(s);
  int64_t *ma = s->table;
  if (++s->i1 >= 56 || s->i1 < 1) s->i1 = 1;
  if (++s->i2 >= 56 || s->i2 < 1) s->i2 = 1;
  int64_t mj = ma[s->i1] - ma[s->i2];
  if (mj < 0) mj += MBIG;
  ma[s->i1] = mj;
  *out = static_cast<double>(mj) / static_cast<double>(MBIG);
  ++rng->counter;
}
inline void kova_mt_step(KovaRng *rng, double *out) {
  *out = static_cast<double>(kova_mt_next_word(static_cast<KovaMtState *>(rng->state))) *
         2.3283064365386963e-10;
  ++rng->counter;
}

// Seeding of the pseudo-random ids (kova_rng_pseudo.cpp).
void kova_rng_pseudo_sseed(KovaRng *rng, unsigned long seed);
// Table builders of the quasi-random ids other than Sobol (kova_rng_quasi.cpp);
// dim is within the id's limit.
void kova_qmc_build_sqrt(KovaRng *rng, int dim);
void kova_qmc_build_halton(KovaRng *rng, int dim);
void kova_qmc_build_faure(KovaRng *rng, int dim);
void kova_qmc_build_niederreiter(KovaRng *rng, int dim);
// A quasi-random step that cannot deliver a valid point (dimension not set
// up by kova_rng_sdim) writes not-a-number coordinates and reports through
// the library's message switch.
void kova_qmc_refuse(KovaRng *rng, double *out, const char *func);

#endif
