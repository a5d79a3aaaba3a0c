// Random and quasi-random generators: the generator record KovaRng, the
// generator table (ids 0 to 14), the static generators of KovaRngArray,
// seeding and dimensioning, the step functions, the Mersenne twister MT19937,
// dynamically created Mersenne twisters and the quasi-random dimension guard.
#ifndef KOVA_RNG_H
#define KOVA_RNG_H

#include "kova/kova_object.h"

#include <cstdint>

// Kinds of generator.
#define KOVA_MC 0   // pseudo-random: one uniform number per step
#define KOVA_QMC 1  // quasi-random: one point of `dimension` coordinates per step

// Generator ids of the generator table.
enum KovaRngId {
  KOVA_RNG_KNUTH = 0,
  KOVA_RNG_MRGK3 = 1,
  KOVA_RNG_MRGK5 = 2,
  KOVA_RNG_SHUFL = 3,
  KOVA_RNG_LECUYER = 4,
  KOVA_RNG_TAUSWORTHE = 5,
  KOVA_RNG_MERSENNE = 6,
  KOVA_RNG_MERSENNE_RANDOM_SEED = 7,
  KOVA_RNG_SQRT = 8,
  KOVA_RNG_HALTON = 9,
  KOVA_RNG_FAURE = 10,
  KOVA_RNG_SOBOL_I4 = 11,
  KOVA_RNG_SOBOL_I8 = 12,
  KOVA_RNG_NIEDERREITER = 13,
  KOVA_RNG_DCMT = 14
};
#define KOVA_RNG_NB_IDS 15

struct KovaRng;
// Step function: writes the next uniform number (pseudo-random kinds) or the
// next point of `dimension` doubles (quasi-random kinds) and adds 1 to counter.
typedef void (*KovaRngStepFunc)(KovaRng *rng, double *out);

struct KovaRng {
  KovaObject object;
  int type;  // generator id 0..14, -1 when not initialised
  KovaRngStepFunc Compute;
  int rand_or_quasi;  // KOVA_MC or KOVA_QMC
  int dimension;      // coordinates per quasi-random point
  int counter;        // number of the next draw; 1 after seeding/dimensioning
  int has_gauss;      // 1 when `gauss` holds a spare standard normal
  double gauss;
  int size_state;  // bytes of the state block
  void *state;     // the generator's private state block
};

// ---- Record and generator table -------------------------------------------

KovaRng *kova_rng_new(void);
void kova_rng_init(KovaRng *rng, int type);
KovaRng *kova_rng_create(int type);
void kova_rng_free(KovaRng **rng);
KovaRng *kova_rng_copy(const KovaRng *rng);
void kova_rng_clone(KovaRng *dst, const KovaRng *src);
const char *kova_rng_get_name(int type);
KovaRng *kova_rng_get_from_id(int type);

// The static generators of ids 0 to 13 in id order; slot 14 is null.
extern KovaRng *KovaRngArray[KOVA_RNG_NB_IDS];
extern KovaRng KovaRngKnuth, KovaRngMrgk3, KovaRngMrgk5, KovaRngShufl, KovaRngLecuyer,
    KovaRngTausworthe, KovaRngMersenne, KovaRngMersenneRandomSeed, KovaRngSqrt, KovaRngHalton,
    KovaRngFaure, KovaRngSobolI4, KovaRngSobolI8, KovaRngNiederreiter;

// ---- Seeding and dimensioning ---------------------------------------------

// Seeds a pseudo-random generator (seed 0 selects its default state); on a
// quasi-random generator only prints advice. Always sets counter to 1 and
// drops the spare normal.
void kova_rng_sseed(KovaRng *rng, unsigned long seed);
// Sets the dimension of a quasi-random generator and builds its tables:
// 0 on success, 1 when dim is not positive or above the limit of the id
// (300 for SQRT, HALTON, FAURE; 1111 for the Sobol generators; 12 for
// NIEDERREITER). A generator whose dimension was refused must not be drawn
// from: its steps then write not-a-number coordinates.
int kova_rng_sdim(KovaRng *rng, int dim);
// Largest dimension the quasi-random id accepts; 0 for other ids.
int kova_rng_max_dim(int type);

// ---- Dimension guard of quasi-random draws --------------------------------

// 0 when rng may deliver points of R coordinates (a pseudo-random generator,
// or a quasi-random one whose dimension is R), 1 otherwise. No message.
int kova_rng_check_dim(const KovaRng *rng, int R);
// The draws' guard: on a quasi-random generator whose dimension differs from
// R it prints "dimension cannot be changed for KOVA_QMC" on stderr and aborts
// (a caller that dimensioned its generator for another size is a programming
// error). Returns normally otherwise.
void kova_rng_dim_guard(const KovaRng *rng, int R);

// ---- Step functions of the generator table --------------------------------

void KNUTH(KovaRng *rng, double *out);
void MRGK3(KovaRng *rng, double *out);
void MRGK5(KovaRng *rng, double *out);
void SHUFL(KovaRng *rng, double *out);
void LECUYER(KovaRng *rng, double *out);
void TAUS(KovaRng *rng, double *out);
void MERSENNE(KovaRng *rng, double *out);
void DYNAMIC_MT(KovaRng *rng, double *out);
void SQRT(KovaRng *rng, double *out);
void HALTON(KovaRng *rng, double *out);
void FAURE(KovaRng *rng, double *out);
void NIEDERREITER(KovaRng *rng, double *out);
void I4_SOBOL(KovaRng *rng, double *out);
void I8_SOBOL(KovaRng *rng, double *out);

// Sobol direction tables, built by kova_rng_sdim for ids 11 and 12
// (1 <= dim <= 1111).
void i4_sobol_init(KovaRng *rng, int dim);
void i8_sobol_init(KovaRng *rng, int dim);

// ---- Mersenne twister MT19937 ---------------------------------------------

// 624 words holding 32-bit values and the position index (5000 bytes).
struct KovaMtState {
  uint64_t mt[624];
  int mti;
};

void kova_mt_sseed(KovaMtState *st, unsigned long seed);
unsigned long kova_mt_genrand(KovaMtState *st);
double kova_mt_genrand_double(KovaMtState *st);

// ---- Dynamically created Mersenne twisters (exponent 521) -----------------

// Parameters and state of one dynamically created twister; copying the
// record copies the generator. Allocated with malloc, freed with free.
struct KovaDcmt {
  uint64_t twist;  // twist vector, bit 31 set; with an id, bits 0-15 hold it
  int mid;         // m = n / 2
  int words;       // n = p / 32 + 1
  int sep_bits;    // r = 32 n - p
  int word_bits;   // w = 32
  uint64_t word_mask;
  uint64_t upper_mask;
  uint64_t lower_mask;
  int shift_u, shift_l, shift_s, shift_t;
  uint64_t mask_b;
  uint64_t mask_c;
  int pos;  // next state word to output
  uint64_t state_words[17];
};

int kova_dcmt_create(KovaDcmt *dcmt);
KovaDcmt *kova_dcmt_get_parameter(unsigned long seed);
KovaDcmt *kova_dcmt_get_parameter_id(int id, unsigned long seed);
KovaDcmt *get_mt_parameter_st(int p, unsigned long seed);
KovaDcmt **kova_dcmt_create_array(int count, unsigned long seed, int *created);
KovaDcmt **get_mt_parameters_st(int first_id, int last_id, unsigned long seed, int *created);
void kova_dcmt_sseed(KovaDcmt *dcmt, unsigned long seed);
unsigned long kova_dcmt_genrand(KovaDcmt *dcmt);
double kova_dcmt_genrand_double(KovaDcmt *dcmt);
void kova_dcmt_free(KovaDcmt **dcmt);
void kova_dcmt_free_array(KovaDcmt **array, int count);

// Generators of id 14 holding a created twister. A failed creation gives
// null. The arrays are malloc'ed: free each generator with kova_rng_free and
// the array with free.
KovaRng *kova_rng_dcmt_create_id(int id, unsigned long seed);
KovaRng **kova_rng_dcmt_create_array_id(int first_id, int last_id, unsigned long seed,
                                        int *created);
KovaRng **kova_rng_dcmt_create_array(int count, unsigned long seed, int *created);

#endif
