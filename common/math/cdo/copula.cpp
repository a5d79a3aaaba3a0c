// Gaussian, Clayton, two-factor Student and double-t factor copulas, the
// copula factory and the table of conditional default probabilities.
#include "common/math/cdo/copula.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "common/error_msg.h"
#include "common/math/cdo/nig_copula.h"
#include "kova/kova_cdf.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "kova/kova_vector.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallestPositive = 4.9406564584124654e-324;

constexpr int kOneFactorSize = 200;
constexpr int kClaytonDrawCap = 10000;

// The Student model's factor grids. The mixing factor W (chi-square with nu
// degrees of freedom) drives the tails: a name whose default probability p
// is small defaults mostly where W is small, near nu / q^2 with q the
// Student quantile of p, which for few degrees of freedom lies many orders
// of magnitude below the bulk of W. Its points are therefore spaced evenly
// in log W, from the chi-square quantile of kStudentTailMass up to that of
// 1 - 1e-14, with weights the density of log W times the step (the
// trapezoidal rule, whose error for these analytic integrands falls like
// exp(-pi^2 / step)); the step keeps that error near e^-11 (below 1e-4).
// The normal factor takes as many Gauss-Hermite points. At least
// kStudentMinSize points per factor; fewer than 1 degree of freedom would
// need more than kStudentMaxSize.
constexpr int kStudentMinSize = 22;
constexpr int kStudentMaxSize = 48;
constexpr double kStudentTailMass = 1e-8;
constexpr double kStudentTopMass = 1e-14;
// The double-t model: the part of each tail of the factor's law (and of
// the latent variable's) beyond its grid, and the Newton steps of a
// quantile.
constexpr double kDoubleTTailMass = 1e-12;
constexpr int kDoubleTNewtonSteps = 60;
// Unconditional probabilities whose conditional ones are kept.
constexpr size_t kDoubleTCacheSize = 4096;
// The part of the Clayton frailty's law below its first point.
constexpr double kClaytonTailMass = 1e-10;
constexpr double kTrapezoidExponent = 11.0;

double chi_square_quantile(double nu, double p, double q) {
  int which = 2, status = 0;
  double x = 0.0, df = nu, bound = 0.0;
  kova_cdf_chi(&which, &p, &q, &x, &df, &status, &bound);
  return status == 0 ? x : kNaN;
}

// The span [lo, hi] of log W the mixing points cover and their number; false
// when the chi-square quantiles cannot be computed.
bool student_mixing_span(double nu, double *lo, double *hi, int *size) {
  *lo = std::log(chi_square_quantile(nu, kStudentTailMass, 1.0 - kStudentTailMass));
  *hi = std::log(chi_square_quantile(nu, 1.0 - kStudentTopMass, kStudentTopMass));
  if (!std::isfinite(*lo) || !std::isfinite(*hi) || !(*hi > *lo)) return false;
  // The step: the strip of analyticity of the integrand in log W (pi / 2),
  // narrowed for many degrees of freedom, where log W concentrates.
  const double step =
      std::fmin(M_PI * M_PI / kTrapezoidExponent, 2.0 * M_PI / std::sqrt(kTrapezoidExponent * nu));
  const double count = std::ceil((*hi - *lo) / step) + 1.0;
  *size = static_cast<int>(std::fmax(count, static_cast<double>(kStudentMinSize)));
  return true;
}

// Points and weights of X = scale G, G of law Gamma(shape), on size points
// spaced evenly in log X from lo to hi (logarithms of X): the weights are the
// density of log X times the step, scaled to add up to 1 (the tails beyond
// the span hold a negligible part of the law).
void log_gamma_rule(double shape, double scale, double lo, double hi, int size, double *x,
                    double *w) {
  const double h = (hi - lo) / (size - 1);
  const double log_scale = std::log(scale), log_gamma = std::lgamma(shape);
  double total = 0.0;
  for (int k = 0; k < size; ++k) {
    const double y = lo + k * h;
    x[k] = std::exp(y);
    w[k] = std::exp(shape * (y - log_scale) - x[k] / scale - log_gamma) * h;
    total += w[k];
  }
  for (int k = 0; k < size; ++k) w[k] /= total;
}

// Gauss-Hermite rule of the standard normal law on size points: the
// eigenvalues of the Jacobi matrix of its orthogonal polynomials
// (off-diagonal sqrt(k)) and the squared first components of the
// eigenvectors. False when the eigen solver fails.
bool gauss_hermite_rule(int size, double *x, double *w) {
  KovaMat *J = kova_mat_create_from_zero(size, size);
  KovaMat *V = kova_mat_create_from_zero(size, size);
  KovaVect *e = kova_vect_create_from_zero(size);
  bool ok = J != nullptr && V != nullptr && e != nullptr;
  for (int k = 0; ok && k + 1 < size; ++k) {
    const double b = std::sqrt(k + 1.0);
    kova_mat_set(J, k, k + 1, b);
    kova_mat_set(J, k + 1, k, b);
  }
  ok = ok && kova_mat_eigen(e, V, J, 1) == 0;
  double total = 0.0;
  for (int k = 0; ok && k < size; ++k) {
    const double v0 = kova_mat_get(V, 0, k);
    x[k] = e->array[k];
    w[k] = v0 * v0;
    total += w[k];
    ok = std::isfinite(x[k]) && std::isfinite(w[k]);
  }
  for (int k = 0; ok && k < size; ++k) w[k] /= total;
  kova_mat_free(&J);
  kova_mat_free(&V);
  kova_vect_free(&e);
  return ok;
}

bool open_unit(double rho) { return rho > -1.0 && rho < 1.0; }

copula *new_copula(const char *name, int nfactor, int size) {
  copula *c = new copula;
  c->name = name;
  c->nfactor = nfactor;
  c->size = size;
  c->points = new double[nfactor * size];
  c->weights = new double[nfactor * size];
  c->density = nullptr;
  c->compute_prob = nullptr;
  c->generate = nullptr;
  c->compute_dt = nullptr;
  c->parameters = nullptr;
  c->free_parameters = nullptr;
  return c;
}

template <class T>
void delete_block(void *p) {
  delete static_cast<T *>(p);
}

template <class T>
T *block(const copula *c) {
  return static_cast<T *>(c->parameters);
}

double student_density(double nu, double x) {
  return std::exp(std::lgamma(0.5 * (nu + 1.0)) - std::lgamma(0.5 * nu) -
                  0.5 * std::log(nu * M_PI) - 0.5 * (nu + 1.0) * std::log1p(x * x / nu));
}

// ---- One-factor Gaussian ------------------------------------------------------

double gaussian_density(const copula *, double x) { return kova_normal_density(x); }

// A name that cannot default, or surely defaults, keeps that probability at
// every factor value: fills out (n values) and returns true for p outside
// (0, 1).
bool certain_prob(double p, int n, double *out) {
  if (p > 0.0 && p < 1.0) return false;
  for (int i = 0; i < n; ++i) out[i] = p <= 0.0 ? 0.0 : 1.0;
  return true;
}

double *gaussian_prob(const copula *c, double p) {
  const auto *par = block<gaussian_copula_params>(c);
  double *out = new double[c->size];
  if (certain_prob(p, c->size, out)) return out;
  const double q = kova_inv_cdfnor(p);
  for (int i = 0; i < c->size; ++i) out[i] = cdf_nor(q / par->s - par->rho_over_s * c->points[i]);
  return out;
}

void gaussian_generate(copula *c) { block<gaussian_copula_params>(c)->V = kova_rand_normal(0); }

int gaussian_dt(const copula *c, const step_fun *Lambda, double *tau) {
  const auto *par = block<gaussian_copula_params>(c);
  const double X = par->rho * par->V + par->s * kova_rand_normal(0);
  return copula_default_time(cdf_nor(X), Lambda, tau);
}

// ---- One-factor Clayton ---------------------------------------------------------

double clayton_density(const copula *c, double v) {
  const auto *par = block<clayton_copula_params>(c);
  if (!(v > 0.0)) return 0.0;
  return std::exp(par->exponent * std::log(v) - v - par->log_gamma_inv_theta);
}

double *clayton_prob(const copula *c, double p) {
  const auto *par = block<clayton_copula_params>(c);
  double *out = new double[c->size];
  if (certain_prob(p, c->size, out)) return out;
  const double k = 1.0 - std::pow(p, -par->theta);
  for (int i = 0; i < c->size; ++i) out[i] = std::exp(c->points[i] * k);
  return out;
}

// Gamma(1/theta, 1) draw by the Cheng-Feast GKM1 method (shape above 1).
void clayton_generate(copula *c) {
  auto *par = block<clayton_copula_params>(c);
  const double a = 1.0 / par->theta;
  const double a1 = a - 1.0;
  const double b = (a - 1.0 / (6.0 * a)) / a1;
  const double m = 2.0 / a1;
  for (int it = 0; it < kClaytonDrawCap; ++it) {
    const double U1 = kova_rand_uni(0);
    const double U2 = kova_rand_uni(0);
    const double W = b * U2 / U1;
    if (m * U1 - (m + 2.0) + W + 1.0 / W <= 0.0 ||
        m * std::log(U1) - std::log(W) + W - 1.0 <= 0.0) {
      par->V = a1 * W;
      return;
    }
  }
  std::printf("Clayton copula: no gamma draw accepted in %d trials\n", kClaytonDrawCap);
  par->V = kNaN;
}

int clayton_dt(const copula *c, const step_fun *Lambda, double *tau) {
  const auto *par = block<clayton_copula_params>(c);
  const double U = kova_rand_uni(0);
  const double s = std::pow(1.0 - std::log(U) / par->V, -1.0 / par->theta);
  return copula_default_time(s, Lambda, tau);
}

// ---- Two-factor Student -------------------------------------------------------------

double student_copula_density(const copula *c, double x) {
  return student_density(block<student_copula_params>(c)->nu, x);
}

double *student_prob(const copula *c, double p) {
  const auto *par = block<student_copula_params>(c);
  int status = 0;
  const double q = student_inv_cdf(par->nu, p, &status);
  if (status != 0) return nullptr;
  const int n = c->size;
  double *out = new double[n * n];
  if (std::isinf(q)) {
    for (int i = 0; i < n * n; ++i) out[i] = q > 0.0 ? 1.0 : 0.0;
    return out;
  }
  for (int i = 0; i < n; ++i) {
    const double scale = std::sqrt(c->points[n + i] / par->nu) * q / par->s;
    for (int j = 0; j < n; ++j) out[i * n + j] = cdf_nor(scale - par->rho_over_s * c->points[j]);
  }
  return out;
}

void student_generate(copula *c) {
  auto *par = block<student_copula_params>(c);
  par->V = kova_rand_normal(0);
  // The chi-square factor of nu degrees of freedom, whole or not.
  par->sqrt_nu_w = std::sqrt(par->nu / kova_rand_chi2(par->nu, 0));
}

int student_dt(const copula *c, const step_fun *Lambda, double *tau) {
  const auto *par = block<student_copula_params>(c);
  const double X = (kova_rand_normal(0) * par->s + par->rho * par->V) * par->sqrt_nu_w;
  int status = 0;
  const double U = student_cdf(par->nu, X, &status);
  if (status != 0) return -1;
  return copula_default_time(U, Lambda, tau);
}

// ---- One-factor double t -------------------------------------------------------------

double dt_a(double nu) { return std::sqrt((nu - 2.0) / nu); }

// The latent variable X = rho a1 V + s a2 E of a name given the factor
// value v: its idiosyncratic part, a Student(nu2) scaled by s a2.
struct DoubleTScales {
  double loading, idio;  // rho a1 and s a2
};
DoubleTScales dt_scales(const double_t_copula_params *par) {
  return {par->rho * dt_a(par->nu1), par->s * dt_a(par->nu2)};
}

// F(x) = P(X <= x) by the copula's own factor quadrature (so that the
// conditional probabilities at the quantile of p integrate back to p), and
// its density.
double dt_quadrature_cdf(const copula *c, double x) {
  const auto *par = block<double_t_copula_params>(c);
  const DoubleTScales k = dt_scales(par);
  double F = 0.0;
  for (int i = 0; i < c->size; ++i)
    F += c->weights[i] * student_cdf(par->nu2, (x - k.loading * c->points[i]) / k.idio);
  return F;
}
double dt_quadrature_density(const copula *c, double x) {
  const auto *par = block<double_t_copula_params>(c);
  const DoubleTScales k = dt_scales(par);
  double f = 0.0;
  for (int i = 0; i < c->size; ++i)
    f += c->weights[i] * student_density(par->nu2, (x - k.loading * c->points[i]) / k.idio);
  return f / k.idio;
}

// The table is spaced evenly in zeta = asinh(x / scale); between two of its
// points log F (below the median) or log(1 - F) (above it) is linear in
// zeta to a close approximation, X's tails being power laws.
double dt_zeta(const double_t_copula_params *par, double x) { return std::asinh(x / par->x_scale); }
double dt_tail(double F) { return F <= 0.5 ? std::log(F) : -std::log1p(-F); }

// F(x) from the table (the Monte Carlo draws of the default times).
double dt_table_cdf(const double_t_copula_params *par, double x) {
  const int n = DOUBLE_T_TABLE_SIZE;
  if (!(x > par->x[0])) return std::isnan(x) ? x : par->F[0];
  if (!(x < par->x[n - 1])) return par->F[n - 1];
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (par->x[mid] <= x ? lo : hi) = mid;
  }
  const double w = (dt_zeta(par, x) - dt_zeta(par, par->x[lo])) /
                   (dt_zeta(par, par->x[hi]) - dt_zeta(par, par->x[lo]));
  const double a = par->F[lo], b = par->F[hi];
  if (b <= 0.5 && a > 0.0) return std::exp((1.0 - w) * std::log(a) + w * std::log(b));
  if (a >= 0.5 && b < 1.0) return -std::expm1((1.0 - w) * std::log1p(-a) + w * std::log1p(-b));
  return a + w * (b - a);
}

// The quantile of p in (0, 1): a bracket from the table, then Newton steps
// on the quadrature's distribution function kept inside the bracket
// (bisection otherwise), to a relative accuracy of 1e-12 in p.
double dt_quantile(const copula *c, double p) {
  const auto *par = block<double_t_copula_params>(c);
  const int n = DOUBLE_T_TABLE_SIZE;
  double lo = par->x[0], hi = par->x[n - 1];
  // Beyond the table (the tails past its 1e-12 quantiles): wider brackets.
  if (!(p > par->F[0]))
    for (int k = 0; k < 60 && dt_quadrature_cdf(c, lo) > p; ++k) lo *= 2.0;
  if (!(p < par->F[n - 1]))
    for (int k = 0; k < 60 && dt_quadrature_cdf(c, hi) < p; ++k) hi *= 2.0;
  int a = 0, b = n - 1;
  if (p > par->F[0] && p < par->F[n - 1]) {
    while (b - a > 1) {
      const int mid = (a + b) / 2;
      (par->F[mid] < p ? a : b) = mid;
    }
    lo = par->x[a];
    hi = par->x[b];
  }
  double x = 0.5 * (lo + hi);
  if (b - a == 1 && par->F[b] > par->F[a]) {
    const double w = (dt_tail(p) - dt_tail(par->F[a])) / (dt_tail(par->F[b]) - dt_tail(par->F[a]));
    const double za = dt_zeta(par, lo), zb = dt_zeta(par, hi);
    if (std::isfinite(w))
      x = par->x_scale * std::sinh(za + std::fmin(1.0, std::fmax(0.0, w)) * (zb - za));
  }
  // The distribution function's own rounding, some 1e-16 in absolute terms,
  // bounds the accuracy the search can reach.
  const double tolerance = std::fmax(1e-12 * std::fmin(p, 1.0 - p), 1e-15);
  for (int it = 0; it < kDoubleTNewtonSteps; ++it) {
    const double F = dt_quadrature_cdf(c, x);
    if (std::fabs(F - p) <= tolerance || hi - lo <= 1e-14 * (1.0 + std::fabs(x))) return x;
    (F < p ? lo : hi) = x;
    const double f = dt_quadrature_density(c, x);
    double next = f > 0.0 ? x - (F - p) / f : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    x = next;
  }
  return x;
}

double double_t_density(const copula *c, double x) { return dt_quadrature_density(c, x); }

double *double_t_prob(const copula *c, double p) {
  const auto *par = block<double_t_copula_params>(c);
  double *out = new double[c->size];
  if (certain_prob(p, c->size, out)) return out;
  // The names of a pool with one intensity ask for the same p at a time.
  auto *cache = static_cast<double_t_copula_params *>(c->parameters);
  if (const auto hit = cache->probs.find(p); hit != cache->probs.end()) {
    std::copy(hit->second.begin(), hit->second.end(), out);
    return out;
  }
  const double xp = dt_quantile(c, p);
  const DoubleTScales k = dt_scales(par);
  for (int i = 0; i < c->size; ++i) {
    int status = 0;
    out[i] = student_cdf(par->nu2, (xp - k.loading * c->points[i]) / k.idio, &status);
    if (status != 0) {
      delete[] out;
      return nullptr;
    }
  }
  if (cache->probs.size() >= kDoubleTCacheSize) cache->probs.clear();
  cache->probs.emplace(p, std::vector<double>(out, out + c->size));
  return out;
}

void double_t_generate(copula *c) {
  auto *par = block<double_t_copula_params>(c);
  par->V = simulate_student(par->nu1);
}

int double_t_dt(const copula *c, const step_fun *Lambda, double *tau) {
  const auto *par = block<double_t_copula_params>(c);
  const double E = simulate_student(par->nu2);
  const double X = dt_a(par->nu2) * E * par->s + dt_a(par->nu1) * par->V * par->rho;
  return copula_default_time(dt_table_cdf(par, X), Lambda, tau);
}

}  // namespace

// ---- Constructors ----------------------------------------------------------------------

copula *init_gaussian_copula(double rho) {
  if (!open_unit(rho)) return nullptr;
  copula *c = new_copula("One-factor Gaussian Copula", 1, kOneFactorSize);
  auto *par = new gaussian_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->rho_over_s = rho / par->s;
  par->V = 0.0;
  const double h = 24.0 / 199.0;
  double x = -12.0;
  for (int i = 0; i < c->size; ++i) {
    c->points[i] = x;
    c->weights[i] = kova_normal_density(x) * h;
    x += h;
  }
  c->density = gaussian_density;
  c->compute_prob = gaussian_prob;
  c->generate = gaussian_generate;
  c->compute_dt = gaussian_dt;
  c->parameters = par;
  c->free_parameters = delete_block<gaussian_copula_params>;
  return c;
}

copula *init_clayton_copula(double theta) {
  if (!(theta > 0.0 && theta < 1.0)) return nullptr;
  // The frailty V of law Gamma(1 / theta): a name of small default
  // probability p defaults mostly where V is below about p^theta, so the
  // points are spaced evenly in log V between its quantiles of
  // kClaytonTailMass and 1 - 1e-14 (chi-square quantiles with 2 / theta
  // degrees of freedom, halved).
  const double shape = 1.0 / theta;
  const double lo =
      std::log(0.5 * chi_square_quantile(2.0 * shape, kClaytonTailMass, 1.0 - kClaytonTailMass));
  const double hi =
      std::log(0.5 * chi_square_quantile(2.0 * shape, 1.0 - kStudentTopMass, kStudentTopMass));
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return nullptr;
  copula *c = new_copula("One-factor Clayton Copula", 1, kOneFactorSize);
  auto *par = new clayton_copula_params;
  par->theta = theta;
  par->log_gamma_inv_theta = std::lgamma(shape);
  par->exponent = (1.0 - theta) / theta;
  par->V = 0.0;
  c->parameters = par;
  c->free_parameters = delete_block<clayton_copula_params>;
  log_gamma_rule(shape, 1.0, lo, hi, c->size, c->points, c->weights);
  c->density = clayton_density;
  c->compute_prob = clayton_prob;
  c->generate = clayton_generate;
  c->compute_dt = clayton_dt;
  return c;
}

copula *init_student_copula(double rho, double nu) {
  if (!open_unit(rho) || !(nu >= STUDENT_COPULA_MIN_NU) || !std::isfinite(nu)) return nullptr;
  double lo = 0.0, hi = 0.0;
  int n = 0;
  if (!student_mixing_span(nu, &lo, &hi, &n) || n > kStudentMaxSize) return nullptr;
  copula *c = new_copula("Two-factor Student Copula", 2, n);
  auto *par = new student_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->rho_over_s = rho / par->s;
  par->V = 0.0;
  par->sqrt_nu_w = 1.0;
  par->nu = nu;
  c->parameters = par;
  c->free_parameters = delete_block<student_copula_params>;
  // Normal factor, then the mixing factor.
  if (!gauss_hermite_rule(n, c->points, c->weights)) {
    free_copula(&c);
    return nullptr;
  }
  log_gamma_rule(0.5 * nu, 2.0, lo, hi, n, c->points + n, c->weights + n);
  c->density = student_copula_density;
  c->compute_prob = student_prob;
  c->generate = student_generate;
  c->compute_dt = student_dt;
  return c;
}

void init_cdf(const copula *c, double_t_copula_params *par) {
  const int N = DOUBLE_T_TABLE_SIZE;
  const DoubleTScales k = dt_scales(par);
  // The extreme quantiles of the two terms bound those of X.
  const double q = k.loading * std::fabs(student_inv_cdf(par->nu1, kDoubleTTailMass)) +
                   k.idio * std::fabs(student_inv_cdf(par->nu2, kDoubleTTailMass));
  par->x_scale = std::sqrt(k.loading * k.loading + k.idio * k.idio);
  const double Z = std::asinh(q / par->x_scale);
  for (int j = 0; j < N; ++j) {
    par->x[j] = par->x_scale * std::sinh(-Z + 2.0 * Z * j / (N - 1));
    par->F[j] = dt_quadrature_cdf(c, par->x[j]);
  }
}

copula *init_double_t_copula(double rho, double nu1, double nu2) {
  if (!(rho > 0.0 && rho < 1.0) || !(nu1 > 2.0) || !(nu2 > 2.0) || !std::isfinite(nu1) ||
      !std::isfinite(nu2))
    return nullptr;
  // The factor's points, spaced evenly in asinh V up to its quantiles of
  // kDoubleTTailMass and 1 - kDoubleTTailMass (its tails are power laws),
  // with the Student density times the step as weights.
  const double Z = std::asinh(std::fabs(student_inv_cdf(nu1, kDoubleTTailMass)));
  if (!std::isfinite(Z)) return nullptr;
  copula *c = new_copula("One-factor Double_T copula ", 1, kOneFactorSize);
  auto *par = new double_t_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->rho_over_s = rho / par->s;
  par->V = 0.0;
  par->nu1 = nu1;
  par->nu2 = nu2;
  c->parameters = par;
  c->free_parameters = delete_block<double_t_copula_params>;
  const double h = 2.0 * Z / (c->size - 1);
  double total = 0.0;
  for (int i = 0; i < c->size; ++i) {
    const double z = -Z + i * h;
    c->points[i] = std::sinh(z);
    c->weights[i] = student_density(nu1, c->points[i]) * std::cosh(z) * h;
    total += c->weights[i];
  }
  for (int i = 0; i < c->size; ++i) c->weights[i] /= total;
  init_cdf(c, par);
  c->density = double_t_density;
  c->compute_prob = double_t_prob;
  c->generate = double_t_generate;
  c->compute_dt = double_t_dt;
  return c;
}

copula *init_copula(int code, const double *params) {
  switch (code) {
    case 1:
      return init_gaussian_copula(params[0]);
    case 2:
      return init_clayton_copula(params[0]);
    case 3:
      return init_nig_copula(params[0], params[1], params[2]);
    case 4:
      return init_student_copula(params[0], params[1]);
    case 5:
      return init_double_t_copula(params[0], params[1], params[2]);
    default:
      return nullptr;
  }
}

void free_copula(copula **c) {
  if (c == nullptr || *c == nullptr) return;
  copula *k = *c;
  delete[] k->points;
  delete[] k->weights;
  if (k->free_parameters != nullptr) k->free_parameters(k->parameters);
  delete k;
  *c = nullptr;
}

// ---- Student helpers ------------------------------------------------------------------

double student_cdf(double nu, double x, int *status) {
  int which = 1, st = 0;
  double p = 0.0, q = 0.0, t = x, df = nu, bound = 0.0;
  kova_cdf_t(&which, &p, &q, &t, &df, &st, &bound);
  if (st != 0) {
    std::printf("error in kova_cdf_t\n");
    if (status != nullptr) *status = COMPUTATION_FAILED;
    return kNaN;
  }
  if (status != nullptr) *status = 0;
  return p;
}

double student_inv_cdf(double nu, double p, int *status) {
  // The quantiles of 0 and 1 are infinite: a name that cannot default (or
  // surely defaults) keeps that probability at every factor value.
  if (p <= 0.0 || p >= 1.0) {
    if (status != nullptr) *status = 0;
    return p <= 0.0 ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  int which = 2, st = 0;
  double q = 1.0 - p, t = 0.0, df = nu, bound = 0.0;
  kova_cdf_t(&which, &p, &q, &t, &df, &st, &bound);
  if (st != 0) {
    std::printf("error in kova_cdf_t\n");
    if (status != nullptr) *status = COMPUTATION_FAILED;
    return kNaN;
  }
  if (status != nullptr) *status = 0;
  return t;
}

double simulate_student(double nu) {
  if (!(nu > 0.0)) return kNaN;
  // Degrees of freedom that are not whole: a normal over the root of a
  // chi-square draw divided by nu.
  if (nu != std::floor(nu)) return kova_rand_normal(0) * std::sqrt(nu / kova_rand_chi2(nu, 0));
  double z = kova_rand_normal(0);
  double sum = 0.0;
  for (int count = 0; count < nu; ++count) {
    sum += z * z;
    z = kova_rand_normal(0);
  }
  return std::sqrt(nu / sum) * z;
}

int copula_default_time(double U, const step_fun *Lambda, double *tau) {
  const double e = -std::log(1.0 - U);
  if (e < Lambda->pieces[Lambda->size - 1].y1) {
    *tau = inverse_sf(Lambda, e);
    return 1;
  }
  return 0;
}

// ---- Conditional probabilities -----------------------------------------------------------

void free_cond_prob(cond_prob *cp) {
  if (cp == nullptr) return;
  for (int i = 0; i < cp->n_companies; ++i) {
    for (int j = 0; j < cp->n_dates; ++j) delete[] cp->p[i][j];
    delete[] cp->p[i];
  }
  delete[] cp->p;
  delete cp;
}

cond_prob *init_cond_prob(const CDO *cdo, const copula *c, const loss_grid *t) {
  cond_prob *cp = new cond_prob;
  cp->n_companies = cdo->n_companies;
  cp->n_dates = t->size;
  cp->p = new double **[cp->n_companies];
  for (int i = 0; i < cp->n_companies; ++i) {
    cp->p[i] = new double *[cp->n_dates];
    for (int j = 0; j < cp->n_dates; ++j) cp->p[i][j] = nullptr;
  }
  // Names with the same integrated intensity share their probabilities:
  // each unconditional probability is given to the copula once.
  const int Q = c->nfactor == 2 ? c->size * c->size : c->size;
  std::map<double, const double *> done;
  for (int i = 0; i < cp->n_companies; ++i) {
    const step_fun *Lambda = cdo->companies[i]->int_intensity;
    for (int j = 0; j < cp->n_dates; ++j) {
      const double prob = 1.0 - std::exp(-compute_sf(Lambda, t->data[j]));
      if (const auto hit = done.find(prob); hit != done.end()) {
        cp->p[i][j] = new double[Q];
        std::copy(hit->second, hit->second + Q, cp->p[i][j]);
        continue;
      }
      cp->p[i][j] = c->compute_prob(c, prob);
      if (cp->p[i][j] == nullptr) {
        free_cond_prob(cp);
        return nullptr;
      }
      done.emplace(prob, cp->p[i][j]);
    }
  }
  return cp;
}
