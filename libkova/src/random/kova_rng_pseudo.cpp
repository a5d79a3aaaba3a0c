// Pseudo-random generators of the generator table (ids 0 to 7 and 14): their
// step functions and seeding.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

constexpr int64_t KNUTH_MBIG = 1000000000;
// The MRGK moduli are doubles because their recursions run in floating point, where integers are
// exact up to 2^53.
constexpr double MRGK3_M1 = 4294967087.0;
constexpr double MRGK3_M2 = 4294944443.0;
constexpr double MRGK5_M1 = 4294949027.0;
constexpr double MRGK5_M2 = 4294934327.0;
constexpr int64_t PM_MOD = 2147483647;  // Park-Miller modulus of SHUFL
constexpr int64_t LEC_M1 = 2147483563;
constexpr int64_t LEC_M2 = 2147483399;

// Sequence w(k) = 69069 w(k-1) mod 2^32 from the low word of the seed.
uint64_t lcg69069(uint64_t w) { return (69069u * w) & 0xFFFFFFFFu; }

// Brings a 32-bit word into [0, m). One subtraction is enough because w is below 2^32 and the
// moduli passed in are above 2^31; 4294967295 with MRGK3_M1 gives 208.
double reduce_once(uint64_t w, double m) {
  double v = static_cast<double>(w);
  return v >= m ? v - m : v;
}

// Remainder in [0, m) for a p of either sign. Truncation rounds toward zero, so a negative p
// leaves a negative remainder and m is added once: p = -5 gives m - 5. The terms must stay below
// 2^53 in size to be exact.
double mod_trunc(double p, double m) {
  p -= std::trunc(p / m) * m;
  return p < 0 ? p + m : p;
}

// Computes 16807 x mod PM_MOD without forming the full product, using PM_MOD = 16807 * 127773 +
// 2836. For x = 127773 the difference is -2836, and adding the modulus gives 2147480811, which is
// 16807 * 127773. A nonzero x below the modulus stays nonzero.
int64_t park_miller_step(int64_t x) {
  x = 16807 * (x % 127773) - 2836 * (x / 127773);
  return x < 0 ? x + PM_MOD : x;
}
// Same split as park_miller_step, here with LEC_M1 = 40014 * 53668 + 12211. The constants belong
// together: changing one of them breaks the identity.
int64_t lecuyer_step1(int64_t x) {
  x = 40014 * (x % 53668) - 12211 * (x / 53668);
  return x < 0 ? x + LEC_M1 : x;
}
// The split for the second modulus is LEC_M2 = 40692 * 52774 + 3791.
int64_t lecuyer_step2(int64_t x) {
  x = 40692 * (x % 52774) - 3791 * (x / 52774);
  return x < 0 ? x + LEC_M2 : x;
}

// An n of 0 or less counts as all zero.
bool all_zero(const void *p, int n) {
  const unsigned char *c = static_cast<const unsigned char *>(p);
  for (int i = 0; i < n; ++i)
    if (c[i] != 0) return false;
  return true;
}

}  // namespace

// Puts a seed into the state but leaves rng->counter alone. KNUTH stores the bare number, which
// kova_knuth_start expands into a table. SHUFL, LECUYER and TAUS build their working state in the
// draw made while the counter is 1, so a new seed takes full effect there only if the counter is
// back at 1.
void kova_rng_pseudo_sseed(KovaRng *rng, unsigned long seed) {
  // Handled before the null check below because this type can allocate its own block.
  if (rng->type == KOVA_RNG_DCMT) {
    // Parameters are created at the first seeding of an empty block.
    if (rng->state == nullptr || rng->size_state <= 0 || all_zero(rng->state, rng->size_state)) {
      if (rng->state == nullptr) {
        rng->state = std::calloc(1, sizeof(KovaDcmt));
        if (rng->state == nullptr) return;
        // The size is recorded so that a later seeding can scan the block with all_zero and keep
        // parameters that already exist.
        rng->size_state = sizeof(KovaDcmt);
      }
      if (kova_dcmt_create(static_cast<KovaDcmt *>(rng->state)) != 0) {
        kova_error_soft("no twister parameters could be created", "kova_rng_sseed");
        return;
      }
    }
    kova_dcmt_sseed(static_cast<KovaDcmt *>(rng->state), seed);
    return;
  }
  if (rng->state == nullptr) return;
  switch (rng->type) {
    case KOVA_RNG_KNUTH: {
      KnuthState *s = static_cast<KnuthState *>(rng->state);
      // A seed of 2^63 or more turns negative in this cast; kova_knuth_start converts it back to
      // unsigned.
      s->seed = seed == 0 ? 161803398 : static_cast<int64_t>(seed);
      break;
    }
    case KOVA_RNG_MRGK3: {
      Mrgk3State *s = static_cast<Mrgk3State *>(rng->state);
      // Only the low 32 bits count, so 2^32 + 1 seeds like 1.
      uint64_t w = seed & 0xFFFFFFFFu;
      // A seed whose low word is 0 would give an all-zero state, which the
      // recursion never leaves: it selects the default state as 0 does.
      if (w == 0) {
        const double x1[3] = {231458761, 34125679, 45678213};
        const double x2[3] = {57964412, 12365487, 77221456};
        for (int i = 0; i < 3; ++i) s->x1[i] = x1[i], s->x2[i] = x2[i];
      } else {
        // w runs on from x1 into x2, so the six values are consecutive terms of one sequence. Seed
        // 1 gives x1[0] = 69069 and x1[1] = 475559465. The multiplier is odd, so a nonzero w stays
        // nonzero.
        for (int i = 0; i < 3; ++i) s->x1[i] = reduce_once(w = lcg69069(w), MRGK3_M1);
        for (int i = 0; i < 3; ++i) s->x2[i] = reduce_once(w = lcg69069(w), MRGK3_M2);
      }
      break;
    }
    case KOVA_RNG_MRGK5: {
      Mrgk5State *s = static_cast<Mrgk5State *>(rng->state);
      uint64_t w = seed & 0xFFFFFFFFu;
      if (w == 0) {
        const double x1[5] = {231458761, 34125679, 45678213, 7438902, 957345};
        const double x2[5] = {57964412, 12365487, 77221456, 816403, 8488912};
        for (int i = 0; i < 5; ++i) s->x1[i] = x1[i], s->x2[i] = x2[i];
      } else {
        for (int i = 0; i < 5; ++i) s->x1[i] = reduce_once(w = lcg69069(w), MRGK5_M1);
        for (int i = 0; i < 5; ++i) s->x2[i] = reduce_once(w = lcg69069(w), MRGK5_M1);
      }
      break;
    }
    case KOVA_RNG_SHUFL: {
      ShuflState *s = static_cast<ShuflState *>(rng->state);
      // A nonzero multiple of the modulus also ends at 0 here, for example seed 2147483647, and
      // then gets the default.
      int64_t x = static_cast<int64_t>(seed % static_cast<uint64_t>(PM_MOD));
      // 0 is a fixed point of the multiplicative generator: use the default.
      s->x = (seed == 0 || x == 0) ? 1043618065 : x;
      // A placeholder: the first draw loads y from the shuffle table.
      s->y = 0;
      break;
    }
    case KOVA_RNG_LECUYER: {
      LecuyerState *s = static_cast<LecuyerState *>(rng->state);
      // Each component is reduced into its own range; a component that
      // would be 0 (a fixed point) takes the default seed.
      const uint64_t sd = seed == 0 ? 437651926u : seed;
      // The two moduli differ, so one component can vanish alone: sd = 2147483563 gives x1 = 0,
      // replaced by the default, and x2 = 164.
      const int64_t x1 = static_cast<int64_t>(sd % static_cast<uint64_t>(LEC_M1));
      const int64_t x2 = static_cast<int64_t>(sd % static_cast<uint64_t>(LEC_M2));
      s->x1 = x1 == 0 ? 437651926 : x1;
      s->x2 = x2 == 0 ? 437651926 : x2;
      break;
    }
    case KOVA_RNG_TAUSWORTHE: {
      TausState *s = static_cast<TausState *>(rng->state);
      // The shift register in TAUS has 18 bits, and a zero register would produce zeros for ever.
      // Seed 262144 has its low 18 bits clear and therefore becomes 1.
      uint64_t x = seed == 0 ? 176355u : (seed & 0x3FFFFu);
      s->x = x == 0 ? 1 : x;
      break;
    }
    case KOVA_RNG_MERSENNE:
      kova_mt_sseed(static_cast<KovaMtState *>(rng->state), seed);
      break;
    case KOVA_RNG_MERSENNE_RANDOM_SEED:
      // The seed argument is ignored for this type; the clock supplies the value.
      kova_mt_sseed(static_cast<KovaMtState *>(rng->state),
                    static_cast<unsigned long>(std::time(nullptr)));
      break;
    default:
      break;
  }
}

// Expands s->seed into the 55-entry subtractive table, entries 1 to 55, and resets both indexes.
// Values stay in [0, 10^9) because each difference that falls below 0 gets the modulus added once.
void kova_knuth_start(KnuthState *s) {
  int64_t *ma = s->table;
  // (seed - 1) mod 10^9. Seeds of 2^63 and above, stored as negative
  // numbers, are reduced as unsigned numbers so that mj stays in range.
  int64_t mj;
  if (s->seed > 0)
    mj = (s->seed - 1) % KNUTH_MBIG;
  else
    mj = static_cast<int64_t>((static_cast<uint64_t>(s->seed) - 1u) %
                              static_cast<uint64_t>(KNUTH_MBIG));
  ma[55] = mj;
  int64_t mk = 1;
  for (int i = 1; i <= 54; ++i) {
    // 21 and 55 have no common factor, so i = 1 to 54 reaches each of the entries 1 to 54 once, in
    // the order 21, 42, 8 and so on. Entry 55 was set before the loop.
    const int ii = (21 * i) % 55;
    ma[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += KNUTH_MBIG;
    mj = ma[ii];
  }
  for (int k = 0; k < 4; ++k)
    for (int i = 1; i <= 55; ++i) {
      // Four passes mix the table in place, so later entries subtract values already changed in
      // the same pass. The partner lies 31 entries ahead and wraps around: i = 1 uses entry 32, i
      // = 25 uses entry 1.
      ma[i] -= ma[1 + (i + 30) % 55];
      if (ma[i] < 0) ma[i] += KNUTH_MBIG;
    }
  // The indexes start 31 apart, the same distance as in the mixing passes.
  s->i1 = 0;
  s->i2 = 31;
}

void KNUTH(KovaRng *rng, double *out) { kova_knuth_step(rng, out); }

// Combines two order-3 recursions whose histories are stored oldest first. Adding the modulus when
// p1 < p2 keeps the result in [0, 1); equal values give exactly 0.
void MRGK3(KovaRng *rng, double *out) {
  Mrgk3State *s = static_cast<Mrgk3State *>(rng->state);
  const double p1 = mod_trunc(1403580.0 * s->x1[1] - 810728.0 * s->x1[0], MRGK3_M1);
  s->x1[0] = s->x1[1];
  s->x1[1] = s->x1[2];
  s->x1[2] = p1;
  const double p2 = mod_trunc(527612.0 * s->x2[2] - 1370589.0 * s->x2[0], MRGK3_M2);
  s->x2[0] = s->x2[1];
  s->x2[1] = s->x2[2];
  s->x2[2] = p2;
  *out = p1 < p2 ? (p1 - p2 + MRGK3_M1) / MRGK3_M1 : (p1 - p2) / MRGK3_M1;
  ++rng->counter;
}

// Like MRGK3 with order-5 histories, but equal values take the branch that adds the modulus, so
// the result lies in (0, 1] and 1.0 can occur.
void MRGK5(KovaRng *rng, double *out) {
  Mrgk5State *s = static_cast<Mrgk5State *>(rng->state);
  double p1 = 1154721.0 * s->x1[3] - 1108499.0 * s->x1[0];
  // The constant is 1739991 * MRGK5_M1, a multiple of the modulus, so the remainder does not
  // change. Without it the sum with the next term could reach about 1.24e16, beyond 2^53, and lose
  // low digits.
  if (p1 > 0) p1 -= 7473172652438757.0;
  p1 += 1739991.0 * s->x1[1];
  p1 = mod_trunc(p1, MRGK5_M1);
  for (int i = 0; i < 4; ++i) s->x1[i] = s->x1[i + 1];
  s->x1[4] = p1;
  double p2 = 1776413.0 * s->x2[4] - 1641052.0 * s->x2[0];
  // Same device for the second recursion: the constant is 865203 * MRGK5_M2.
  if (p2 > 0) p2 -= 3715990064523381.0;
  p2 += 865203.0 * s->x2[2];
  p2 = mod_trunc(p2, MRGK5_M2);
  for (int i = 0; i < 4; ++i) s->x2[i] = s->x2[i + 1];
  s->x2[4] = p2;
  *out = p1 > p2 ? (p1 - p2) / MRGK5_M1 : (p1 - p2 + MRGK5_M1) / MRGK5_M1;
  ++rng->counter;
}

void SHUFL(KovaRng *rng, double *out) {
  ShuflState *s = static_cast<ShuflState *>(rng->state);
  // The first draw after seeding discards eight steps (j = 39 to 32), then fills the table from
  // entry 31 down to 0.
  if (rng->counter == 1) {
    for (int j = 39; j >= 0; --j) {
      s->x = park_miller_step(s->x);
      if (j < 32) s->table[j] = s->x;
    }
    s->y = s->table[0];
  }
  s->x = park_miller_step(s->x);
  // The previous output picks the slot. y is below 2^31, so its top five bits give 0 to 31; y =
  // 1043618065 gives 15. The slot must be read before the new x overwrites it.
  const int j = static_cast<int>((static_cast<uint64_t>(s->y) >> 26) & 31u);
  s->y = s->table[j];
  s->table[j] = s->x;
  *out = static_cast<double>(s->y) / static_cast<double>(PM_MOD);
  ++rng->counter;
}

void LECUYER(KovaRng *rng, double *out) {
  LecuyerState *s = static_cast<LecuyerState *>(rng->state);
  // Only x1 is warmed up and shuffled; x2 enters later through the subtraction.
  if (rng->counter == 1) {
    for (int j = 39; j >= 0; --j) {
      s->x1 = lecuyer_step1(s->x1);
      if (j < 32) s->table[j] = s->x1;
    }
    s->y = s->table[0];
  }
  s->x1 = lecuyer_step1(s->x1);
  s->x2 = lecuyer_step2(s->x2);
  // The divisor is (LEC_M1 - 1) / 32 rounded up, so the largest y, 2147483562, still gives 31.
  int64_t j = s->y / 67108862;
  if (j < 0 || j > 31) j = 0;  // only a damaged state gives such a y
  s->y = s->table[j] - s->x2;
  s->table[j] = s->x1;
  // Moves y back into 1 to LEC_M1 - 1, so the output is neither 0 nor 1; y = 0 becomes 2147483562.
  if (s->y < 1) s->y += LEC_M1 - 1;
  *out = static_cast<double>(s->y) / static_cast<double>(LEC_M1);
  ++rng->counter;
}

void TAUS(KovaRng *rng, double *out) {
  TausState *s = static_cast<TausState *>(rng->state);
  if (rng->counter == 1) {
    uint64_t x = s->x & 0x3FFFFu;
    // Number of register bits taken for each of the three components.
    const int len[3] = {31, 29, 28};
    uint32_t acc[3];
    for (int j = 0; j < 3; ++j) {
      uint32_t a = 0;
      for (int k = 0; k < len[j]; ++k) {
        const uint64_t b = (x ^ (x >> 1) ^ (x >> 4) ^ (x >> 17)) & 1u;
        x = ((x << 1) | b) & 0x3FFFFu;
        a = (a << 1) | static_cast<uint32_t>(b);
      }
      acc[j] = a;
    }
    // The register is kept where it stopped, so a restart at counter 1 without reseeding goes on
    // from there.
    s->x = x;
    const uint32_t a1 = acc[0], a2 = acc[1], a3 = acc[2];
    // The shifts widen the 31, 29 and 28 bits to 32, and the freed low 1, 3 and 4 bits are filled
    // from XORs of higher bits.
    s->s1 = static_cast<uint32_t>((a1 << 1) | (((a1 >> 17) ^ (a1 >> 30)) & 1u));
    s->s2 = static_cast<uint32_t>((a2 << 3) | (((a2 >> 24) ^ (a2 >> 26)) & 7u));
    s->s3 = static_cast<uint32_t>((a3 << 4) | (((a3 >> 21) ^ (a3 >> 24)) & 15u));
  }
  uint32_t s1 = static_cast<uint32_t>(s->s1), s2 = static_cast<uint32_t>(s->s2),
           s3 = static_cast<uint32_t>(s->s3);
  // The masks and right shifts drop the low 1, 3 and 4 bits, so those do not affect later states.
  // The 32-bit type matters: left shifts must lose what passes bit 31.
  s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ (((s1 << 13) ^ s1) >> 19);
  s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ (((s2 << 2) ^ s2) >> 25);
  s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ (((s3 << 3) ^ s3) >> 11);
  s->s1 = s1;
  s->s2 = s2;
  s->s3 = s3;
  *out = static_cast<double>(s1 ^ s2 ^ s3) * 2.3283064365386963e-10;
  ++rng->counter;
}

void MERSENNE(KovaRng *rng, double *out) { kova_mt_step(rng, out); }

void DYNAMIC_MT(KovaRng *rng, double *out) {
  KovaDcmt *d = static_cast<KovaDcmt *>(rng->state);
  // A zero-filled block has words = 0 and is caught here. The draw then yields NaN, and the
  // counter still advances.
  if (d == nullptr || d->words != 17 || d->mid <= 0 || d->mid >= d->words) {
    *out = std::numeric_limits<double>::quiet_NaN();
    kova_error_soft("twister drawn from without parameters", "DYNAMIC_MT");
  } else {
    *out = kova_dcmt_genrand_double(d);
  }
  ++rng->counter;
}
