// Draws from the common distributions on a generator record, and vector and
// matrix fills. Every draw reaches the generator through its step function.
#include "kova/kova_rand.h"

#include "kova/kova_normal.h"
#include "kova/kova_specfun.h"
#include "random/kova_rng_state.h"
#include "specfun/kova_cdf_kernels.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Rejection loops of the Poisson and gamma draws accept a proposal with
// probability above 0.7 for every valid parameter; this many rejections in a
// row only happens with parameters the method cannot handle.
constexpr long MAX_REJECTIONS = 100000;
// A generator that writes this many zeros in a row is broken.
constexpr int MAX_ZEROS = 1000;

// One single-value draw, 0 included. A quasi-random step writes a whole
// point, so the generator must be one-dimensional.
inline double draw(KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  double u;
  rng->Compute(rng, &u);
  return u;
}

// One single-value draw, redrawn until it differs from 0.
double draw_nonzero(KovaRng *rng) {
  for (int i = 0; i < MAX_ZEROS; ++i) {
    const double u = draw(rng);
    if (u != 0.0) return u;
  }
  kova_error_fatal("the generator only delivers zeros", "kova_rng_uni");
}

// Box-Muller with the record's spare normal.
double box_muller(KovaRng *rng) {
  if (rng->has_gauss == 1) {
    rng->has_gauss = 0;
    return rng->gauss;
  }
  const double u1 = draw_nonzero(rng);
  const double u2 = draw(rng);
  const double R = std::sqrt(-2.0 * std::log(u1));
  const double theta = TWO_PI * u2;
  rng->gauss = R * std::sin(theta);
  rng->has_gauss = 1;
  return R * std::cos(theta);
}

inline bool is_qmc(const KovaRng *rng) { return rng->rand_or_quasi == KOVA_QMC; }

// One point of `dim` uniforms in `out`: the generator's next quasi-random
// point, or `dim` pseudo-random draws in turn.
void uniform_point(KovaRng *rng, double *out, int dim) {
  if (is_qmc(rng)) {
    rng->Compute(rng, out);
  } else {
    for (int j = 0; j < dim; ++j) out[j] = draw(rng);
  }
}

// Smallest k >= 0 whose Poisson(lambda) distribution function reaches u,
// P(X <= k) = Q(k + 1, lambda); -1 when u is not in [0, 1] or lambda is not a
// positive finite number within the range of long.
long poisson_quantile(double u, double lambda) {
  if (!(u >= 0.0 && u <= 1.0)) return -1;
  if (!(lambda > 0.0)) return 0;
  if (!(lambda < 9.0e18)) return -1;
  auto cdf = [lambda](double k) {
    double a = k + 1.0, x = lambda, p = 0.0, q = 0.0;
    int ind = 0;
    gratio(&a, &x, &p, &q, &ind);
    return q;
  };
  // Bracket: F(lo) < u <= F(hi), with lo = -1 standing for F = 0.
  double lo = -1.0;
  double hi = std::floor(lambda);
  double step = std::ceil(std::sqrt(lambda)) + 1.0;
  int guard = 0;
  while (cdf(hi) < u) {
    lo = hi;
    hi += step;
    step *= 2.0;
    if (++guard > 200 || !(hi < 9.0e18)) return -1;
  }
  while (hi - lo > 1.0) {
    const double mid = std::floor(lo + (hi - lo) / 2.0);
    if (cdf(mid) >= u) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return static_cast<long>(hi);
}

// u-quantile of the gamma law with shape a and scale 1.
double gamma_quantile(double u, double a) {
  if (!(a > 0.0) || !(u >= 0.0 && u <= 1.0)) return NaN;
  if (u == 0.0) return 0.0;
  if (u == 1.0) return std::numeric_limits<double>::infinity();
  double x = 0.0, x0 = 0.0, p = u, q = 1.0 - u;
  int ierr = 0;
  gaminv(&a, &x, &x0, &p, &q, &ierr);
  return ierr < 0 ? NaN : x;
}

// Regularised lower incomplete gamma ratio P(a, x).
double gamma_p(double a, double x) {
  double p = 0.0, q = 0.0;
  int ind = 0;
  gratio(&a, &x, &p, &q, &ind);
  return p;
}

// Distribution function of the non-central chi-square law with k degrees of
// freedom and non-centrality lam: the Poisson(lam / 2) mixture of central
// chi-square laws with k + 2j degrees of freedom, summed from the largest
// weight outwards until the weights are negligible.
double ncchi2_cdf(double x, double k, double lam) {
  if (x <= 0.0) return 0.0;
  const double h = lam / 2.0;
  if (h == 0.0) return gamma_p(k / 2.0, x / 2.0);
  constexpr long MAX_TERMS = 1000000;
  const double j0 = std::floor(h);
  const double w0 = std::exp(-h + j0 * std::log(h) - kova_lgamma(j0 + 1.0));
  double sum = 0.0;
  double w = w0;
  for (long i = 0; i < MAX_TERMS; ++i) {
    const double j = j0 + i;
    sum += w * gamma_p(k / 2.0 + j, x / 2.0);
    w *= h / (j + 1.0);
    if (w < 1e-18 * w0 || w == 0.0) break;
  }
  w = w0;
  for (double j = j0 - 1.0; j >= 0.0; j -= 1.0) {
    w *= (j + 1.0) / h;
    sum += w * gamma_p(k / 2.0 + j, x / 2.0);
    if (w < 1e-18 * w0 || w == 0.0) break;
  }
  return std::fmin(sum, 1.0);
}

// u-quantile of the non-central chi-square law: a bracket by doubling, then
// regula falsi with the Illinois step on the distribution function, which
// falls back to bisection whenever it stalls.
double ncchi2_quantile(double u, double k, double lam) {
  if (!(k > 0.0) || !(lam >= 0.0) || !(u >= 0.0 && u <= 1.0)) return NaN;
  if (u == 0.0) return 0.0;
  if (u == 1.0) return std::numeric_limits<double>::infinity();
  double lo = 0.0, hi = k + lam + 1.0;
  double flo = -u, fhi = ncchi2_cdf(hi, k, lam) - u;
  for (int i = 0; fhi < 0.0; ++i) {
    if (i > 1000) return NaN;
    lo = hi;
    flo = fhi;
    hi *= 2.0;
    fhi = ncchi2_cdf(hi, k, lam) - u;
  }
  int side = 0;
  for (int i = 0; i < 300; ++i) {
    if (hi - lo <= 1e-15 * hi) break;
    double x = lo - flo * (hi - lo) / (fhi - flo);
    // Every fourth step, or when the secant leaves the bracket, bisect.
    if (!(x > lo && x < hi) || i % 4 == 3) x = lo + (hi - lo) / 2.0;
    const double fx = ncchi2_cdf(x, k, lam) - u;
    if (fx == 0.0) return x;
    if (fx < 0.0) {
      lo = x;
      flo = fx;
      if (side == -1) fhi /= 2.0;
      side = -1;
    } else {
      hi = x;
      fhi = fx;
      if (side == 1) flo /= 2.0;
      side = 1;
    }
    if (std::fabs(fx) < 1e-15 * u) return x;
  }
  return lo + (hi - lo) / 2.0;
}

// Poisson draw by the multiplication method (small means).
long poisson_mult(double lambda, KovaRng *rng) {
  const double L = std::exp(-lambda);
  long k = -1;
  double P = 1.0;
  do {
    P *= draw(rng);
    ++k;
  } while (P > L && k < MAX_REJECTIONS);
  return k;
}

// Poisson draw by transformed rejection with squeeze (means >= 10).
long poisson_ptrs(double lambda, KovaRng *rng) {
  const double slam = std::sqrt(lambda);
  const double loglam = std::log(lambda);
  const double b = 0.931 + 2.53 * slam;
  const double a = -0.059 + 0.02483 * b;
  const double inv_alpha = 1.1239 + 1.1328 / (b - 3.4);
  const double v_r = 0.9277 - 3.6224 / (b - 2.0);
  for (long it = 0; it < MAX_REJECTIONS; ++it) {
    const double U = draw_nonzero(rng) - 0.5;
    const double V = draw_nonzero(rng);
    const double us = 0.5 - std::fabs(U);
    const double k = std::floor((2.0 * a / us + b) * U + lambda + 0.43);
    if (us >= 0.07 && V <= v_r) return static_cast<long>(k);
    if (k < 0.0 || (us < 0.013 && V > us)) continue;
    if (std::log(V) + std::log(inv_alpha) - std::log(a / (us * us) + b) <=
        -lambda + k * loglam - kova_lgamma(k + 1.0))
      return static_cast<long>(k);
  }
  kova_error_soft("too many rejections", "kova_rng_poisson");
  return -1;
}

// Gamma of shape a >= 1, scale 1 (Marsaglia and Tsang).
double gamma_mt(double a, KovaRng *rng) {
  const double d = a - 1.0 / 3.0;
  const double c = (1.0 / 3.0) / std::sqrt(d);
  for (long it = 0; it < MAX_REJECTIONS; ++it) {
    const double Z = box_muller(rng);
    double v = 1.0 + c * Z;
    if (v <= 0.0) continue;
    v = v * v * v;
    const double u = draw_nonzero(rng);
    const double Z2 = Z * Z;
    if (u < 1.0 - 0.0331 * Z2 * Z2) return d * v;
    if (std::log(u) < Z2 / 2.0 + d * (1.0 - v + std::log(v))) return d * v;
  }
  kova_error_soft("too many rejections", "kova_rng_gamma");
  return NaN;
}

// Vector parameters must be given and hold a value for each of the dim
// coordinates.
bool params_ok(int dim, const char *func, std::initializer_list<const KovaVect *> params) {
  for (const KovaVect *v : params) {
    if (v == nullptr || v->size < dim) {
      kova_error_soft("parameter vector missing or shorter than the dimension", func);
      return false;
    }
  }
  return true;
}

// ---- Block draws on a pseudo-random generator ------------------------------
// The loops below make exactly the step calls and the arithmetic of n
// single draws; only the per-draw dimension guard and the call through the
// record's step pointer are gone.

// n nonzero draws, as n calls of draw_nonzero.
template <class Step>
void uni_fill(KovaRng *rng, double *out, long n, Step step) {
  for (long k = 0; k < n; ++k) {
    double u = 0.0;
    int i = 0;
    for (; i < MAX_ZEROS; ++i) {
      step(rng, &u);
      if (u != 0.0) break;
    }
    if (i == MAX_ZEROS) kova_error_fatal("the generator only delivers zeros", "kova_rng_uni");
    out[k] = u;
  }
}

// n normals, as n calls of box_muller: the spare held by the record comes
// first, and a pair cut by the end of the block leaves its second value as
// the record's spare.
template <class Step>
void normal_fill(KovaRng *rng, double *out, long n, Step step) {
  long k = 0;
  if (n > 0 && rng->has_gauss == 1) {
    rng->has_gauss = 0;
    out[k++] = rng->gauss;
  }
  double spare = rng->gauss;
  while (k < n) {
    double u1 = 0.0, u2 = 0.0;
    uni_fill(rng, &u1, 1, step);
    step(rng, &u2);
    const double R = std::sqrt(-2.0 * std::log(u1));
    const double theta = TWO_PI * u2;
    spare = R * std::sin(theta);
    out[k++] = R * std::cos(theta);
    if (k < n) {
      out[k++] = spare;
    } else {
      rng->has_gauss = 1;
    }
  }
  rng->gauss = spare;
}

// Runs fill(step) with the generator's step function called directly: the
// steps of the most used ids inlined, any other through one pointer read
// once.
template <class Fill>
void with_step(KovaRng *rng, Fill fill) {
  const KovaRngStepFunc f = rng->Compute;
  if (f == KNUTH) {
    fill([](KovaRng *r, double *o) { kova_knuth_step(r, o); });
  } else if (f == MERSENNE) {
    fill([](KovaRng *r, double *o) { kova_mt_step(r, o); });
  } else {
    fill([f](KovaRng *r, double *o) { f(r, o); });
  }
}

}  // namespace

// ---- Block draws --------------------------------------------------------------

void kova_rng_normal_fill(double *out, long n, KovaRng *rng) {
  if (n <= 0) return;
  kova_rng_dim_guard(rng, 1);
  if (is_qmc(rng)) {
    const KovaRngStepFunc f = rng->Compute;
    for (long k = 0; k < n; ++k) {
      double u;
      f(rng, &u);
      out[k] = kova_inv_cdfnor(u);
    }
    return;
  }
  with_step(rng, [&](auto step) { normal_fill(rng, out, n, step); });
}

void kova_rng_uni_fill(double *out, long n, KovaRng *rng) {
  if (n <= 0) return;
  kova_rng_dim_guard(rng, 1);
  with_step(rng, [&](auto step) { uni_fill(rng, out, n, step); });
}

// ---- Scalar draws ---------------------------------------------------------

double kova_rng_uni(KovaRng *rng) { return draw_nonzero(rng); }

double kova_rng_uni_ab(double a, double b, KovaRng *rng) { return a + (b - a) * draw(rng); }

double kova_rng_normal(KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  if (is_qmc(rng)) return kova_inv_cdfnor(draw(rng));
  return box_muller(rng);
}

double kova_rng_lognormal(double m, double v, KovaRng *rng) {
  return std::exp(m + std::sqrt(v) * kova_rng_normal(rng));
}

double kova_rng_invgauss(double mu, double lambda, KovaRng *rng) {
  const double Z = kova_rng_normal(rng);
  const double w = mu * Z * Z;
  const double x = mu + (mu / (2.0 * lambda)) * (w - std::sqrt(4.0 * lambda * w + w * w));
  const double u = draw_nonzero(rng);
  return u < mu / (mu + x) ? x : mu * mu / x;
}

double kova_rng_exp(double lambda, KovaRng *rng) { return -std::log(draw_nonzero(rng)) / lambda; }

double kova_rng_dblexp(double lambda_plus, double lambda_minus, double p, KovaRng *rng) {
  const double u = draw_nonzero(rng);
  const double u2 = draw_nonzero(rng);
  if (u < p) return -std::log(u2) / lambda_plus;
  return std::log(u2) / lambda_minus;
}

int kova_rng_bernoulli(double p, KovaRng *rng) { return p > draw(rng) ? 1 : 0; }

long kova_rng_poisson(double lambda, KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  if (is_qmc(rng)) {
    const double u = draw(rng);
    return poisson_quantile(u, lambda);
  }
  if (std::isnan(lambda) || !(lambda < 9.0e18)) return -1;
  if (lambda < 10.0) return poisson_mult(lambda, rng);
  return poisson_ptrs(lambda, rng);
}

long kova_rng_poisson1(double lambda, double t, KovaRng *rng) {
  return kova_rng_poisson(lambda * t, rng);
}

double kova_rng_gamma(double a, double b, KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  if (!(a > 0.0) || std::isnan(b)) return NaN;
  if (is_qmc(rng)) return b * gamma_quantile(draw(rng), a);
  if (a < 1.0) {
    const double u = draw_nonzero(rng);
    const double g = kova_rng_gamma(a + 1.0, b, rng);
    return g * std::pow(u, 1.0 / a);
  }
  return gamma_mt(a, rng) * b;
}

double kova_rng_chi2(double nu, KovaRng *rng) { return 2.0 * kova_rng_gamma(nu / 2.0, 1.0, rng); }

double kova_rng_ncchi2(double nu, double lambda, KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  if (!(nu > 0.0) || !(lambda >= 0.0)) return NaN;
  if (is_qmc(rng)) return ncchi2_quantile(draw(rng), nu, lambda);
  if (nu > 1.0) {
    const double Z = box_muller(rng);
    const double y = Z + std::sqrt(lambda);
    return y * y + 2.0 * kova_rng_gamma((nu - 1.0) / 2.0, 1.0, rng);
  }
  const long K = kova_rng_poisson(lambda / 2.0, rng);
  if (K < 0) return NaN;
  return 2.0 * kova_rng_gamma((2.0 * static_cast<double>(K) + nu) / 2.0, 1.0, rng);
}

// ---- Vector fills -----------------------------------------------------------

void kova_vect_rng_uni(KovaVect *V, int samples, double a, double b, KovaRng *rng) {
  if (kova_vect_resize(V, samples) != 0) return;
  for (int i = 0; i < samples; ++i) V->array[i] = a + (b - a) * draw(rng);
}

void kova_vect_rng_uni_d(KovaVect *V, int dim, double a, double b, KovaRng *rng) {
  if (is_qmc(rng)) {
    kova_rng_dim_guard(rng, dim);
    if (kova_vect_resize(V, dim) != 0) return;
    rng->Compute(rng, V->array);
    for (int i = 0; i < dim; ++i) V->array[i] = a + (b - a) * V->array[i];
    return;
  }
  if (kova_vect_resize(V, dim) != 0) return;
  for (int i = 0; i < dim; ++i) V->array[i] = a + (b - a) * draw(rng);
}

void kova_vect_rng_normal(KovaVect *V, int samples, KovaRng *rng) {
  kova_rng_dim_guard(rng, 1);
  if (kova_vect_resize(V, samples) != 0) return;
  kova_rng_normal_fill(V->array, samples, rng);
}

void kova_vect_rng_normal_d(KovaVect *V, int dim, KovaRng *rng) {
  if (!is_qmc(rng)) {
    kova_vect_rng_normal(V, dim, rng);
    return;
  }
  kova_rng_dim_guard(rng, dim);
  if (kova_vect_resize(V, dim) != 0) return;
  rng->Compute(rng, V->array);
  for (int i = 0; i < dim; ++i) V->array[i] = kova_inv_cdfnor(V->array[i]);
}

void kova_vect_rng_poisson(KovaVect *V, int samples, double lambda, KovaRng *rng) {
  if (kova_vect_resize(V, samples) != 0) return;
  for (int i = 0; i < samples; ++i)
    V->array[i] = static_cast<double>(kova_rng_poisson(lambda, rng));
}

void kova_vect_rng_poisson_d(KovaVect *V, int dim, const KovaVect *lambda, KovaRng *rng) {
  if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
  if (!params_ok(dim, "kova_vect_rng_poisson_d", {lambda})) return;
  if (kova_vect_resize(V, dim) != 0) return;
  if (is_qmc(rng)) {
    rng->Compute(rng, V->array);
    for (int i = 0; i < dim; ++i)
      V->array[i] = static_cast<double>(poisson_quantile(V->array[i], lambda->array[i]));
    return;
  }
  for (int i = 0; i < dim; ++i)
    V->array[i] = static_cast<double>(kova_rng_poisson(lambda->array[i], rng));
}

void kova_vect_rng_bernoulli(KovaVect *V, int samples, double a, double b, double p, KovaRng *rng) {
  if (kova_vect_resize(V, samples) != 0) return;
  for (int i = 0; i < samples; ++i) V->array[i] = draw(rng) < p ? b : a;
}

void kova_vect_rng_bernoulli_d(KovaVect *V, int dim, const KovaVect *a, const KovaVect *b,
                               const KovaVect *p, KovaRng *rng) {
  if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
  if (!params_ok(dim, "kova_vect_rng_bernoulli_d", {a, b, p})) return;
  if (kova_vect_resize(V, dim) != 0) return;
  uniform_point(rng, V->array, dim);
  for (int i = 0; i < dim; ++i) V->array[i] = V->array[i] < p->array[i] ? b->array[i] : a->array[i];
}

// ---- Matrix fills -------------------------------------------------------------
// Row i of M is one quasi-random point; pseudo-random entries are drawn row by
// row.

void kova_mat_rng_uni(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                      KovaRng *rng) {
  if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
  if (!params_ok(dim, "kova_mat_rng_uni", {a, b})) return;
  if (kova_mat_resize(M, samples, dim) != 0) return;
  for (int i = 0; i < samples; ++i) {
    double *row = M->array + static_cast<long>(i) * dim;
    uniform_point(rng, row, dim);
    for (int j = 0; j < dim; ++j) row[j] = a->array[j] + (b->array[j] - a->array[j]) * row[j];
  }
}

void kova_mat_rng_uni2(KovaMat *M, int samples, int dim, double a, double b, KovaRng *rng) {
  if (kova_mat_resize(M, samples, dim) != 0) return;
  for (int i = 0; i < samples; ++i) {
    double *row = M->array + static_cast<long>(i) * dim;
    if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
    uniform_point(rng, row, dim);
    for (int j = 0; j < dim; ++j) row[j] = a + (b - a) * row[j];
  }
}

void kova_mat_rng_normal(KovaMat *M, int samples, int dim, KovaRng *rng) {
  if (kova_mat_resize(M, samples, dim) != 0) return;
  for (int i = 0; i < samples; ++i) {
    double *row = M->array + static_cast<long>(i) * dim;
    if (is_qmc(rng)) {
      kova_rng_dim_guard(rng, dim);
      rng->Compute(rng, row);
      for (int j = 0; j < dim; ++j) row[j] = kova_inv_cdfnor(row[j]);
    } else {
      for (int j = 0; j < dim; ++j) row[j] = box_muller(rng);
    }
  }
}

void kova_mat_rng_poisson(KovaMat *M, int samples, int dim, const KovaVect *lambda, KovaRng *rng) {
  if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
  if (!params_ok(dim, "kova_mat_rng_poisson", {lambda})) return;
  if (kova_mat_resize(M, samples, dim) != 0) return;
  for (int i = 0; i < samples; ++i) {
    double *row = M->array + static_cast<long>(i) * dim;
    if (is_qmc(rng)) {
      rng->Compute(rng, row);
      for (int j = 0; j < dim; ++j)
        row[j] = static_cast<double>(poisson_quantile(row[j], lambda->array[j]));
    } else {
      for (int j = 0; j < dim; ++j)
        row[j] = static_cast<double>(kova_rng_poisson(lambda->array[j], rng));
    }
  }
}

void kova_mat_rng_bernoulli(KovaMat *M, int samples, int dim, const KovaVect *a, const KovaVect *b,
                            const KovaVect *p, KovaRng *rng) {
  if (is_qmc(rng)) kova_rng_dim_guard(rng, dim);
  if (!params_ok(dim, "kova_mat_rng_bernoulli", {a, b, p})) return;
  if (kova_mat_resize(M, samples, dim) != 0) return;
  for (int i = 0; i < samples; ++i) {
    double *row = M->array + static_cast<long>(i) * dim;
    uniform_point(rng, row, dim);
    for (int j = 0; j < dim; ++j) row[j] = row[j] < p->array[j] ? b->array[j] : a->array[j];
  }
}
