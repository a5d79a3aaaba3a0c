// Indexed interface of the pricing methods: the static generators of
// KovaRngArray named by their index, their starting state and the Gaussian
// cache.
#include "kova/kova_rand.h"

#include "kova/kova_normal.h"

#include <ctime>
#include <limits>

namespace {

// The Gaussian cache: standard normals after a pseudo-random fill, the
// uniform coordinates of one point after a quasi-random fill. Process-wide
// and unsynchronised, like the static generators.
double ArrayOfRandomNumbers[KOVA_GAUSS_CACHE_SIZE];

constexpr int NB_STATIC = KOVA_RNG_NB_IDS - 1;  // slots 0 to 13

bool valid_index(int gen) { return gen >= 0 && gen < NB_STATIC && KovaRngArray[gen] != nullptr; }

// The generator of slot gen; an index outside 0 to 13 is a caller's error
// (kova_rand_init has refused it already).
KovaRng *slot(int gen, const char *func) {
  if (!valid_index(gen)) kova_error_fatal("generator index out of range", func);
  return KovaRngArray[gen];
}

}  // namespace

int kova_rand_init(int gen, int dim, long samples) {
  (void)samples;
  if (!valid_index(gen)) {
    kova_error_soft("generator index out of range", "kova_rand_init");
    return 1;
  }
  KovaRng *g = KovaRngArray[gen];
  int status = 0;
  if (g->type >= KOVA_RNG_KNUTH && g->type <= KOVA_RNG_MERSENNE) {
    kova_rng_sseed(g, 0);
  } else if (g->type == KOVA_RNG_MERSENNE_RANDOM_SEED) {
    kova_rng_sseed(g, static_cast<unsigned long>(std::time(nullptr)));
  } else if (g->type >= KOVA_RNG_SQRT && g->type <= KOVA_RNG_NIEDERREITER) {
    // A refused dimension leaves the generator without tables: its steps then
    // write not-a-number coordinates. Report it so the method stops.
    status = kova_rng_sdim(g, dim);
  }
  g->dimension = dim;
  g->counter = 1;
  g->has_gauss = 0;
  g->gauss = 0.0;
  return status;
}

void kova_rand_sseed(int gen, unsigned long seed) {
  kova_rng_sseed(slot(gen, "kova_rand_sseed"), seed);
}

int kova_rand_or_quasi(int gen) { return slot(gen, "kova_rand_or_quasi")->rand_or_quasi; }

double kova_rng_gauss(int samples, int create, int index, KovaRng *rng) {
  const bool qmc = rng->rand_or_quasi == KOVA_QMC;
  if (qmc) kova_rng_dim_guard(rng, samples);
  // The cache holds KOVA_GAUSS_CACHE_SIZE entries: a larger simulation, or an
  // entry outside the current fill, is refused rather than read or written
  // out of bounds.
  if (samples > KOVA_GAUSS_CACHE_SIZE) {
    kova_error_soft("simulation larger than the Gaussian cache", "kova_rng_gauss");
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (index < 0 || index >= samples) {
    kova_error_soft("index outside the Gaussian cache fill", "kova_rng_gauss");
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (qmc) {
    if (create == 0) rng->Compute(rng, ArrayOfRandomNumbers);
    return kova_inv_cdfnor(ArrayOfRandomNumbers[index]);
  }
  if (create == 0) kova_rng_normal_fill(ArrayOfRandomNumbers, samples, rng);
  return ArrayOfRandomNumbers[index];
}

double kova_rand_gauss(int samples, int create, int index, int gen) {
  if (!valid_index(gen)) {
    kova_error_soft("generator index out of range", "kova_rand_gauss");
    return std::numeric_limits<double>::quiet_NaN();
  }
  return kova_rng_gauss(samples, create, index, KovaRngArray[gen]);
}

// ---- Forwarding members -------------------------------------------------------

double kova_rand_uni(int gen) { return kova_rng_uni(slot(gen, "kova_rand_uni")); }

double kova_rand_uni_ab(double a, double b, int gen) {
  return kova_rng_uni_ab(a, b, slot(gen, "kova_rand_uni_ab"));
}

double kova_rand_normal(int gen) { return kova_rng_normal(slot(gen, "kova_rand_normal")); }

void kova_rand_normal_fill(double *out, long n, int gen) {
  kova_rng_normal_fill(out, n, slot(gen, "kova_rand_normal_fill"));
}

void kova_rand_uni_fill(double *out, long n, int gen) {
  kova_rng_uni_fill(out, n, slot(gen, "kova_rand_uni_fill"));
}

int kova_rand_bernoulli(double p, int gen) {
  return kova_rng_bernoulli(p, slot(gen, "kova_rand_bernoulli"));
}

double kova_rand_exp(double lambda, int gen) {
  return kova_rng_exp(lambda, slot(gen, "kova_rand_exp"));
}

long kova_rand_poisson(double lambda, int gen) {
  return kova_rng_poisson(lambda, slot(gen, "kova_rand_poisson"));
}

long kova_rand_poisson1(double lambda, double t, int gen) {
  return kova_rng_poisson1(lambda, t, slot(gen, "kova_rand_poisson1"));
}

double kova_rand_gamma(double a, double b, int gen) {
  return kova_rng_gamma(a, b, slot(gen, "kova_rand_gamma"));
}

double kova_rand_chi2(double nu, int gen) { return kova_rng_chi2(nu, slot(gen, "kova_rand_chi2")); }

void kova_vect_rand_uni(KovaVect *V, int samples, double a, double b, int gen) {
  kova_vect_rng_uni(V, samples, a, b, slot(gen, "kova_vect_rand_uni"));
}

void kova_vect_rand_uni_d(KovaVect *V, int dim, double a, double b, int gen) {
  kova_vect_rng_uni_d(V, dim, a, b, slot(gen, "kova_vect_rand_uni_d"));
}

void kova_vect_rand_normal(KovaVect *V, int samples, int gen) {
  kova_vect_rng_normal(V, samples, slot(gen, "kova_vect_rand_normal"));
}

void kova_vect_rand_normal_d(KovaVect *V, int dim, int gen) {
  kova_vect_rng_normal_d(V, dim, slot(gen, "kova_vect_rand_normal_d"));
}

void kova_mat_rand_uni(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                       int gen) {
  kova_mat_rng_uni(M, samples, dim, a, b, slot(gen, "kova_mat_rand_uni"));
}

void kova_mat_rand_uni2(KovaMat *M, int samples, int dim, double a, double b, int gen) {
  kova_mat_rng_uni2(M, samples, dim, a, b, slot(gen, "kova_mat_rand_uni2"));
}

void kova_mat_rand_normal(KovaMat *M, int samples, int dim, int gen) {
  kova_mat_rng_normal(M, samples, dim, slot(gen, "kova_mat_rand_normal"));
}
