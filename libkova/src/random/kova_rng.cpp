// The generator record, the generator table, the static generators, seeding
// and dimensioning entry points and the quasi-random dimension guard.
#include "kova/kova_rng.h"
#include "random/kova_rng_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

struct GeneratorEntry {
  const char *name;
  KovaRngStepFunc step;
  int kind;
  int size_state;
  int max_dim;  // quasi-random dimension limit, 0 for pseudo-random ids
};

// The generator id is the row index, so the row order must follow the ids and the slots of
// KovaRngArray. Rows 6 and 7 share one step function and differ only in their static block and in
// how kova_rand_init seeds them.
const GeneratorEntry GeneratorTable[KOVA_RNG_NB_IDS] = {
    {"Knuth", KNUTH, KOVA_MC, sizeof(KnuthState), 0},
    {"MRGK3", MRGK3, KOVA_MC, sizeof(Mrgk3State), 0},
    {"MRGK5", MRGK5, KOVA_MC, sizeof(Mrgk5State), 0},
    {"SHUFL", SHUFL, KOVA_MC, sizeof(ShuflState), 0},
    {"LECUYER", LECUYER, KOVA_MC, sizeof(LecuyerState), 0},
    {"TAUSWORTHE", TAUS, KOVA_MC, sizeof(TausState), 0},
    {"MERSENNE", MERSENNE, KOVA_MC, sizeof(KovaMtState), 0},
    {"MERSENNE", MERSENNE, KOVA_MC, sizeof(KovaMtState), 0},
    {"SQTR", SQRT, KOVA_QMC, sizeof(SqrtState), KOVA_QMC_MAX_PRIMES},
    {"HALTON", HALTON, KOVA_QMC, sizeof(HaltonState), KOVA_QMC_MAX_PRIMES},
    {"FAURE", FAURE, KOVA_QMC, sizeof(FaureState), KOVA_QMC_MAX_PRIMES},
    {"SOBOL_I4", I4_SOBOL, KOVA_QMC, sizeof(SobolI4State), KOVA_SOBOL_MAXDIM},
    {"SOBOL_I8", I8_SOBOL, KOVA_QMC, sizeof(SobolI8State), KOVA_SOBOL_MAXDIM},
    {"NIEDERREITER", NIEDERREITER, KOVA_QMC, sizeof(NiederState), KOVA_NIED_MAXDIM},
    {"DCMT", DYNAMIC_MT, KOVA_MC, sizeof(KovaDcmt), 0},
};

// The cast turns a negative id into a huge value, so the unset type -1 becomes 4294967295 and
// fails the same single comparison as an id that is too large.
bool known_id(int type) { return static_cast<unsigned>(type) < KOVA_RNG_NB_IDS; }

void set_rng_header(KovaRng *rng) {
  kova_object_set_header(&rng->object, KOVA_RNG_TYPE, KOVA_RNG_LABEL, KOVA_RNG_TYPE,
                         reinterpret_cast<KovaDestroyFunc>(&kova_rng_free),
                         reinterpret_cast<KovaNewFunc>(&kova_rng_new),
                         reinterpret_cast<KovaCopyFunc>(&kova_rng_copy),
                         reinterpret_cast<KovaCloneFunc>(&kova_rng_clone));
  rng->object.nref = 0;
}

// Static state blocks of the static generators, zero at load time.
KnuthState knuth_st;
Mrgk3State mrgk3_st;
Mrgk5State mrgk5_st;
ShuflState shufl_st;
LecuyerState lecuyer_st;
TausState tausworthe_st;
KovaMtState mt_st1;
// The second twister has its own block, so seeding or drawing from one static Mersenne record does
// not move the other.
KovaMtState mt_st2;
SqrtState sqrt_st;
HaltonState halton_st;
FaureState faure_st;
SobolI4State sobol_i4_st;
SobolI8State sobol_i8_st;
NiederState nied_st;

// Builds a record around a block it does not own. Dimension and counter stay 0 until the generator
// is seeded or dimensioned.
KovaRng make_static(int type, void *block) {
  KovaRng rng{};
  set_rng_header(&rng);
  rng.type = type;
  rng.Compute = GeneratorTable[type].step;
  rng.rand_or_quasi = GeneratorTable[type].kind;
  rng.size_state = GeneratorTable[type].size_state;
  rng.state = block;
  return rng;
}

}  // namespace

KovaRng KovaRngKnuth = make_static(0, &knuth_st);
KovaRng KovaRngMrgk3 = make_static(1, &mrgk3_st);
KovaRng KovaRngMrgk5 = make_static(2, &mrgk5_st);
KovaRng KovaRngShufl = make_static(3, &shufl_st);
KovaRng KovaRngLecuyer = make_static(4, &lecuyer_st);
KovaRng KovaRngTausworthe = make_static(5, &tausworthe_st);
KovaRng KovaRngMersenne = make_static(6, &mt_st1);
KovaRng KovaRngMersenneRandomSeed = make_static(7, &mt_st2);
KovaRng KovaRngSqrt = make_static(8, &sqrt_st);
KovaRng KovaRngHalton = make_static(9, &halton_st);
KovaRng KovaRngFaure = make_static(10, &faure_st);
KovaRng KovaRngSobolI4 = make_static(11, &sobol_i4_st);
KovaRng KovaRngSobolI8 = make_static(12, &sobol_i8_st);
KovaRng KovaRngNiederreiter = make_static(13, &nied_st);

// The last slot is null because DCMT has no static record, so a known id can still give a null
// pointer here and in kova_rng_get_from_id.
KovaRng *KovaRngArray[KOVA_RNG_NB_IDS] = {
    &KovaRngKnuth,   &KovaRngMrgk3,        &KovaRngMrgk5,    &KovaRngShufl,
    &KovaRngLecuyer, &KovaRngTausworthe,   &KovaRngMersenne, &KovaRngMersenneRandomSeed,
    &KovaRngSqrt,    &KovaRngHalton,       &KovaRngFaure,    &KovaRngSobolI4,
    &KovaRngSobolI8, &KovaRngNiederreiter, nullptr};

namespace {
// The static records point at static blocks that must never be released.
bool is_static_record(const KovaRng *rng) {
  // The bound leaves out the null last slot, so a null argument is not taken for a static record.
  for (int i = 0; i < KOVA_RNG_NB_IDS - 1; ++i)
    if (KovaRngArray[i] == rng) return true;
  return false;
}
}  // namespace

// Returns a blank record owned by the caller, or null when out of memory. The zeroed state pointer
// matters: kova_rng_init frees any non-null block it finds.
KovaRng *kova_rng_new(void) {
  KovaRng *rng = static_cast<KovaRng *>(std::calloc(1, sizeof(KovaRng)));
  if (rng == nullptr) return nullptr;
  set_rng_header(rng);
  rng->type = -1;
  return rng;
}

void kova_rng_init(KovaRng *rng, int type) {
  if (rng == nullptr) return;
  // A block the record already owns is released here, so that
  // re-initialising a created generator does not leak it.
  if (rng->state != nullptr && !is_static_record(rng)) std::free(rng->state);
  rng->type = type;
  // Cleared before the checks below, so that an early return does not leave a pointer to the block
  // just released.
  rng->state = nullptr;
  rng->dimension = 0;
  rng->counter = 0;
  rng->has_gauss = 0;
  rng->gauss = 0.0;
  rng->size_state = 0;
  if (!known_id(type)) {
    rng->type = -1;
    std::printf("Unknown generator type\n");
    return;
  }
  const GeneratorEntry &e = GeneratorTable[type];
  rng->Compute = e.step;
  rng->rand_or_quasi = e.kind;
  // The block starts zeroed, like the static ones. Filling it is a separate step, through
  // kova_rng_sseed or kova_rng_sdim.
  rng->state = std::calloc(1, static_cast<size_t>(e.size_state));
  if (rng->state == nullptr) {  // out of memory: the record stays unusable
    rng->type = -1;
    rng->Compute = nullptr;
    return;
  }
  // Set only once the block exists; kova_rng_sdim and copy_fields rely on this size matching the
  // block.
  rng->size_state = e.size_state;
}

KovaRng *kova_rng_create(int type) {
  KovaRng *rng = kova_rng_new();
  if (rng == nullptr) return nullptr;
  kova_rng_init(rng, type);
  // kova_rng_free also nulls the local pointer, so a failed initialisation makes the function
  // return null.
  if (rng->type == -1) kova_rng_free(&rng);
  return rng;
}

void kova_rng_free(KovaRng **rng) {
  if (rng == nullptr || *rng == nullptr) return;
  if (is_static_record(*rng)) {
    kova_error_soft("static generators cannot be released", "kova_rng_free");
    return;
  }
  std::free((*rng)->state);
  std::free(*rng);
  *rng = nullptr;
}

namespace {
// Copies the position in the sequence, spare normal included, so both records go on with the same
// draws. The type and step function are not copied: the caller must first initialise dst with the
// type of src.
void copy_fields(KovaRng *dst, const KovaRng *src) {
  dst->dimension = src->dimension;
  dst->counter = src->counter;
  dst->has_gauss = src->has_gauss;
  dst->gauss = src->gauss;
  if (dst->state != nullptr && src->state != nullptr) {
    const int n = dst->size_state < src->size_state ? dst->size_state : src->size_state;
    std::memcpy(dst->state, src->state, static_cast<size_t>(n));
  }
}
}  // namespace

KovaRng *kova_rng_copy(const KovaRng *rng) {
  if (rng == nullptr) return nullptr;
  KovaRng *copy = kova_rng_new();
  // A source without a known type has no block to size, so its copy is a blank record rather than
  // null.
  if (copy == nullptr || !known_id(rng->type)) return copy;
  kova_rng_init(copy, rng->type);
  if (copy->type == -1) {
    kova_rng_free(&copy);
    return nullptr;
  }
  copy_fields(copy, rng);
  return copy;
}

void kova_rng_clone(KovaRng *dst, const KovaRng *src) {
  // Cloning a record into itself must stop here, since kova_rng_init would release the very block
  // to be copied.
  if (dst == nullptr || src == nullptr || dst == src) return;
  if (is_static_record(dst)) {
    kova_error_soft("static generators cannot be cloned into", "kova_rng_clone");
    return;
  }
  kova_rng_init(dst, src->type);  // releases the destination's block first
  if (dst->type == -1) return;
  copy_fields(dst, src);
}

const char *kova_rng_get_name(int type) {
  if (!known_id(type)) return "Undefined generator";
  return GeneratorTable[type].name;
}

KovaRng *kova_rng_get_from_id(int type) {
  if (!known_id(type)) return nullptr;
  return KovaRngArray[type];
}

// Returns 0 both for an unknown id and for a pseudo-random generator, which has no dimension
// limit.
int kova_rng_max_dim(int type) {
  if (!known_id(type)) return 0;
  return GeneratorTable[type].max_dim;
}

void kova_rng_sseed(KovaRng *rng, unsigned long seed) {
  if (rng == nullptr) return;
  if (known_id(rng->type) && GeneratorTable[rng->type].kind == KOVA_MC)
    kova_rng_pseudo_sseed(rng, seed);
  else
    std::printf("For KOVA_QMC rng, You should use kova_rng_sdim instead of kova_rng_sseed\n");
  rng->counter = 1;
  // The spare normal comes from the previous sequence; if kept, the first normal after reseeding
  // would not depend on the new seed.
  rng->has_gauss = 0;
  rng->gauss = 0.0;
}

// Returns 0 on success and 1 when the dimension or the record is refused. A pseudo-random
// generator has no tables to build, so it gets a message and 0.
int kova_rng_sdim(KovaRng *rng, int dim) {
  if (rng == nullptr) return 1;
  rng->counter = 1;
  rng->has_gauss = 0;
  rng->gauss = 0.0;
  // Stored before the checks, so after a refusal the record still holds the requested dimension,
  // which is the number of coordinates kova_qmc_refuse writes.
  rng->dimension = dim;
  if (dim <= 0) return 1;
  if (!known_id(rng->type) || GeneratorTable[rng->type].kind == KOVA_MC) {
    std::printf("For KOVA_MC rng, you shoud use kova_rng_sseed instead of kova_rng_sdim\n");
    return 0;
  }
  const GeneratorEntry &e = GeneratorTable[rng->type];
  if (dim > e.max_dim) return 1;
  // A record whose block is missing or of another size cannot hold the tables.
  if (rng->state == nullptr || rng->size_state != e.size_state) return 1;
  switch (rng->type) {
    case KOVA_RNG_SQRT:
      kova_qmc_build_sqrt(rng, dim);
      break;
    case KOVA_RNG_HALTON:
      kova_qmc_build_halton(rng, dim);
      break;
    case KOVA_RNG_FAURE:
      kova_qmc_build_faure(rng, dim);
      break;
    case KOVA_RNG_SOBOL_I4:
      i4_sobol_init(rng, dim);
      break;
    case KOVA_RNG_SOBOL_I8:
      i8_sobol_init(rng, dim);
      break;
    case KOVA_RNG_NIEDERREITER:
      kova_qmc_build_niederreiter(rng, dim);
      break;
    default:
      break;
  }
  return 0;
}

// The caller's buffer must hold rng->dimension values; a zero or negative dimension writes
// nothing. Not-a-number carries through later arithmetic, so the failure shows in the result.
void kova_qmc_refuse(KovaRng *rng, double *out, const char *func) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < rng->dimension; ++k) out[k] = nan;
  kova_error_soft("quasi-random generator drawn from without a valid dimension", func);
}

// Returns 0 when points of R coordinates can be drawn. A pseudo-random generator accepts any R, as
// its points are made of successive single draws; a null record gives 1.
int kova_rng_check_dim(const KovaRng *rng, int R) {
  if (rng == nullptr) return 1;
  if (rng->rand_or_quasi != KOVA_QMC) return 0;
  return rng->dimension == R ? 0 : 1;
}

// A quasi-random step writes a whole point, whatever room the caller has. With dimension 5 and a
// buffer for one double, four values would land outside it, so a mismatch ends the process before
// the step runs.
void kova_rng_dim_guard(const KovaRng *rng, int R) {
  if (kova_rng_check_dim(rng, R) == 0) return;
  std::fputs("dimension cannot be changed for KOVA_QMC\n", stderr);
  std::fflush(stderr);
  std::abort();
}
