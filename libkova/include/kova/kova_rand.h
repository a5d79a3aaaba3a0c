// Draws from the common distributions on any generator record, vector and
// matrix fills, and the indexed interface over the static generators of
// KovaRngArray with its Gaussian cache.
//
// Single-value draws call the generator's step function for one double: on a
// quasi-random generator they need dimension 1 and abort otherwise (the step
// of a higher dimension would write past the one double). The "_d" vector
// fills and the matrix fills draw one quasi-random point per vector or per
// matrix row; their dim must equal the generator's dimension. Quasi-random
// draws of non-uniform laws invert the distribution function.
//
// A dimension mismatch on a quasi-random generator is a programming error of
// the caller: "dimension cannot be changed for KOVA_QMC" is printed on stderr
// and the process aborts (kova_rng_dim_guard).
#ifndef KOVA_RAND_H
#define KOVA_RAND_H

#include "kova/kova_matrix.h"
#include "kova/kova_rng.h"
#include "kova/kova_vector.h"

// ---- Scalar draws (distribution parameters first, generator last) ----------

// Uniform on (0, 1], never 0 (zero draws are redrawn).
double kova_rng_uni(KovaRng *rng);
// a + (b - a) u with one draw, 0 included.
double kova_rng_uni_ab(double a, double b, KovaRng *rng);
// Standard normal: Box-Muller with the spare normal of the record
// (pseudo-random), the normal quantile of one coordinate (quasi-random).
double kova_rng_normal(KovaRng *rng);
// exp(m + sqrt(v) Z).
double kova_rng_lognormal(double m, double v, KovaRng *rng);
// Inverse Gaussian of mean mu and shape lambda.
double kova_rng_invgauss(double mu, double lambda, KovaRng *rng);
// Exponential of rate lambda.
double kova_rng_exp(double lambda, KovaRng *rng);
// Two-sided exponential: with probability p an exponential of rate
// lambda_plus, else minus an exponential of rate lambda_minus.
double kova_rng_dblexp(double lambda_plus, double lambda_minus, double p, KovaRng *rng);
// 1 when p > u, else 0.
int kova_rng_bernoulli(double p, KovaRng *rng);
// Poisson of mean lambda; 0 for lambda <= 0; -1 for a mean that is not a
// number, infinite or beyond the range of long.
long kova_rng_poisson(double lambda, KovaRng *rng);
// Poisson of mean lambda * t.
long kova_rng_poisson1(double lambda, double t, KovaRng *rng);
// Gamma of shape a and scale b; NaN unless a > 0 and b is a number.
double kova_rng_gamma(double a, double b, KovaRng *rng);
// Chi-square with nu degrees of freedom.
double kova_rng_chi2(double nu, KovaRng *rng);
// Non-central chi-square with nu degrees of freedom and non-centrality
// lambda; NaN unless nu > 0 and lambda >= 0.
double kova_rng_ncchi2(double nu, double lambda, KovaRng *rng);
// Bessel law of order nu > -1 and parameter a >= 0, P(m) proportional to
// (a/2)^(2m + nu) / (m! Gamma(m + nu + 1)), by sequential inversion; -1 for
// parameters outside these ranges, a Bessel value that cannot be computed or
// a parameter so large that the mode (sqrt(a^2 + nu^2) - nu) / 2 exceeds 1e7.
int kova_rng_bessel(double nu, double a, KovaRng *rng);

// ---- Block draws ------------------------------------------------------------
// out[0..n-1] receives exactly what n successive kova_rng_normal (or
// kova_rng_uni) calls on the same generator would return, with the same
// effect on its state: the spare normal held before the fill comes first,
// and a fill that ends on the first value of a pair leaves the second as the
// spare for the next normal draw by any operation. The dimension is checked
// once (quasi-random: it must be 1, else the abort of kova_rng_dim_guard) and
// the step function is called directly, which makes these the fast way to
// draw many numbers. Nothing happens for n <= 0.
void kova_rng_normal_fill(double *out, long n, KovaRng *rng);
void kova_rng_uni_fill(double *out, long n, KovaRng *rng);

// ---- Vector and matrix fills ---------------------------------------------
// V is resized to the number of entries, M to samples x dim; nothing is drawn
// when the resize fails.

void kova_vect_rng_uni(KovaVect *V, int samples, double a, double b, KovaRng *rng);
void kova_vect_rng_uni_d(KovaVect *V, int dim, double a, double b, KovaRng *rng);
void kova_vect_rng_normal(KovaVect *V, int samples, KovaRng *rng);
void kova_vect_rng_normal_d(KovaVect *V, int dim, KovaRng *rng);
void kova_vect_rng_poisson(KovaVect *V, int samples, double lambda, KovaRng *rng);
void kova_vect_rng_poisson_d(KovaVect *V, int dim, const KovaVect *lambda, KovaRng *rng);
void kova_vect_rng_bernoulli(KovaVect *V, int samples, double a, double b, double p, KovaRng *rng);
void kova_vect_rng_bernoulli_d(KovaVect *V, int dim, const KovaVect *a, const KovaVect *b,
                               const KovaVect *p, KovaRng *rng);
void kova_mat_rng_uni(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                      KovaRng *rng);
void kova_mat_rng_uni2(KovaMat *M, int samples, int dim, double a, double b, KovaRng *rng);
void kova_mat_rng_normal(KovaMat *M, int samples, int dim, KovaRng *rng);
void kova_mat_rng_poisson(KovaMat *M, int samples, int dim, const KovaVect *lambda, KovaRng *rng);
void kova_mat_rng_bernoulli(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                            const KovaVect *p, KovaRng *rng);

// ---- Indexed interface over KovaRngArray ----------------------------------
// gen is an index 0 to 13 into KovaRngArray. kova_rand_init refuses any other
// index (result 1) and kova_rand_gauss gives NaN for one; the other indexed
// operations treat one as a programming error and abort with a message.

// Entries of the Gaussian cache shared by every generator.
#define KOVA_GAUSS_CACHE_SIZE 100000

// Starting state of slot gen: ids 0 to 6 seeded with their default state, id
// 7 with the calendar time, quasi-random ids dimensioned to dim; then
// dimension = dim, counter = 1 and no spare normal. Result 0, or 1 when gen
// is not 0 to 13 or a quasi-random generator refused dim (it must then not be
// drawn from). samples is not used.
int kova_rand_init(int gen, int dim, long samples);
void kova_rand_sseed(int gen, unsigned long seed);
// KOVA_MC (0) or KOVA_QMC (1).
int kova_rand_or_quasi(int gen);

// The Gaussian cache. With create 0 a fill: samples standard normals
// (pseudo-random, Box-Muller with the spare) or one quasi-random point of
// samples = dimension uniforms; with create not 0 nothing is drawn. The
// result is entry index (quasi-random: its normal quantile). samples above
// KOVA_GAUSS_CACHE_SIZE or an index outside 0 to samples - 1 (and, for
// kova_rand_gauss, a generator index outside 0 to 13) is refused with a
// message and a NaN result, before anything is drawn.
double kova_rng_gauss(int samples, int create, int index, KovaRng *rng);
double kova_rand_gauss(int samples, int create, int index, int gen);

double kova_rand_uni(int gen);
double kova_rand_uni_ab(double a, double b, int gen);
double kova_rand_normal(int gen);
// The block draws on slot gen: n normals (n uniforms) as n kova_rand_normal
// (kova_rand_uni) calls would give them, the index checked once.
void kova_rand_normal_fill(double *out, long n, int gen);
void kova_rand_uni_fill(double *out, long n, int gen);
int kova_rand_bernoulli(double p, int gen);
double kova_rand_exp(double lambda, int gen);
long kova_rand_poisson(double lambda, int gen);
long kova_rand_poisson1(double lambda, double t, int gen);
double kova_rand_gamma(double a, double b, int gen);
double kova_rand_chi2(double nu, int gen);
int kova_rand_bessel(double nu, double a, int gen);
void kova_vect_rand_uni(KovaVect *V, int samples, double a, double b, int gen);
void kova_vect_rand_uni_d(KovaVect *V, int dim, double a, double b, int gen);
void kova_vect_rand_normal(KovaVect *V, int samples, int gen);
void kova_vect_rand_normal_d(KovaVect *V, int dim, int gen);
void kova_mat_rand_uni(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                       int gen);
void kova_mat_rand_uni2(KovaMat *M, int samples, int dim, double a, double b, int gen);
void kova_mat_rand_normal(KovaMat *M, int samples, int dim, int gen);

#endif
