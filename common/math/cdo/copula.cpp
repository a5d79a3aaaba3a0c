// Gaussian, Clayton, two-factor Student and double-t factor copulas, the
// copula factory and the table of conditional default probabilities.
#include "common/math/cdo/copula.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/error_msg.h"
#include "common/math/cdo/nig_copula.h"
#include "kova/kova_cdf.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallestPositive = 4.9406564584124654e-324;

// Positive nodes and weights of the 21-point Gauss-Kronrod rule on [-1, 1],
// and its centre weight, for the Student model's factor grids.
constexpr double kGkNodes[10] = {0.9956571630258081, 0.9739065285171717, 0.9301574913557082,
                                 0.8650633666889845, 0.7808177265864169, 0.6794095682990244,
                                 0.5627571346686047, 0.4333953941292472, 0.2943928627014602,
                                 0.14887433898163122};
constexpr double kGkWeights[10] = {0.011694638867371874, 0.032558162307964725, 0.054755896574351995,
                                   0.07503967481091996,  0.0931254545836976,   0.10938715880229764,
                                   0.12349197626206584,  0.13470921731147334,  0.14277593857706009,
                                   0.14773910490133849};
// Six times the centre weight 0.1494455540029169.
constexpr double kGkCentre6 = 0.8966733240175013;

constexpr int kOneFactorSize = 200;
constexpr int kStudentSize = 22;
constexpr int kClaytonDrawCap = 10000;

// Gauss rule of the chi-square law with nu degrees of freedom: size points
// x_k and weights w_k with sum w_k f(x_k) ~ E[f(W)], W ~ chi2(nu). W = 2 y
// with y ~ Gamma(nu / 2): the nodes of the generalised Laguerre weight
// y^a e^(-y), a = nu / 2 - 1, are the eigenvalues of its Jacobi matrix
// (diagonal 2k + a + 1, off-diagonal sqrt(k (k + a))) and the normalised
// weights the squared first components of its eigenvectors, which add up to
// 1 as the vectors are orthonormal. False when the eigen solver fails.
bool chi_square_rule(double nu, int size, double *x, double *w) {
  const double a = 0.5 * nu - 1.0;
  KovaMat *J = kova_mat_create_from_zero(size, size);
  KovaMat *V = kova_mat_create_from_zero(size, size);
  KovaVect *e = kova_vect_create_from_zero(size);
  bool ok = J != nullptr && V != nullptr && e != nullptr;
  if (ok) {
    for (int k = 0; k < size; ++k) {
      kova_mat_set(J, k, k, 2.0 * k + a + 1.0);
      if (k + 1 < size) {
        const double b = std::sqrt((k + 1.0) * (k + 1.0 + a));
        kova_mat_set(J, k, k + 1, b);
        kova_mat_set(J, k + 1, k, b);
      }
    }
    ok = kova_mat_eigen(e, V, J, 1) == 0;
  }
  double total = 0.0;
  for (int k = 0; ok && k < size; ++k) {
    const double v0 = kova_mat_get(V, 0, k);
    x[k] = 2.0 * e->array[k];
    w[k] = v0 * v0;
    total += w[k];
    ok = std::isfinite(x[k]) && x[k] > 0.0 && std::isfinite(w[k]);
  }
  // Rounding of the eigenvectors only: the weights are scaled to add up to 1.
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
  const double k = kova_tgamma(0.5 * (nu + 1.0)) / (std::sqrt(nu * M_PI) * kova_tgamma(0.5 * nu));
  return k * std::pow(1.0 + x * x / nu, -0.5 * (nu + 1.0));
}

// ---- One-factor Gaussian ------------------------------------------------------

double gaussian_density(const copula *, double x) { return kova_normal_density(x); }

double *gaussian_prob(const copula *c, double p) {
  const auto *par = block<gaussian_copula_params>(c);
  const double q = kova_inv_cdfnor(p);
  double *out = new double[c->size];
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
  return std::pow(v, par->exponent) * std::exp(-v) / par->gamma_inv_theta;
}

double *clayton_prob(const copula *c, double p) {
  const auto *par = block<clayton_copula_params>(c);
  const double k = 1.0 - std::pow(p, -par->theta);
  double *out = new double[c->size];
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

// Distribution function of X from the table.
double dt_table_cdf(const double_t_copula_params *par, double x) {
  const int n = DOUBLE_T_TABLE_SIZE;
  if (x <= par->x[0]) return 0.0;
  if (x >= par->x[n - 1]) return par->F[n - 1];
  int k = 1;
  while (k < n - 1 && par->x[k] < x) ++k;
  const double w = (x - par->x[k - 1]) / (par->x[k] - par->x[k - 1]);
  return par->F[k - 1] + w * (par->F[k] - par->F[k - 1]);
}

// Quantile of p from the table.
double dt_table_quantile(const double_t_copula_params *par, double p) {
  const int n = DOUBLE_T_TABLE_SIZE;
  if (p == 0.0) {
    for (int j = 1; j < n; ++j)
      if (par->F[j] != 0.0) return par->x[j];
    return par->x[n - 1];
  }
  if (!(p >= 0.0 && p <= 1.0)) return 0.0;
  if (p <= par->F[0]) return par->x[0];
  if (p > par->F[n - 1]) return par->x[n - 1];
  int k = 1;
  while (k < n - 1 && par->F[k] < p) ++k;
  return par->x[k - 1] +
         (p - par->F[k - 1]) * (par->x[k] - par->x[k - 1]) / (par->F[k] - par->F[k - 1]);
}

double double_t_density(const copula *c, double x) {
  const auto *par = block<double_t_copula_params>(c);
  return (dt_table_cdf(par, x + 1e-5) - dt_table_cdf(par, x - 1e-5)) / 2e-5;
}

double *double_t_prob(const copula *c, double p) {
  const auto *par = block<double_t_copula_params>(c);
  if (p == 1.0) p = 0.9999;
  const double xp = dt_table_quantile(par, p);
  const double a1 = dt_a(par->nu1);
  const double scale = std::sqrt(par->nu2 / (par->nu2 - 2.0)) / par->s;
  double *out = new double[c->size];
  for (int i = 0; i < c->size; ++i) {
    int status = 0;
    out[i] = student_cdf(par->nu2, (xp - a1 * par->rho * c->points[i]) * scale, &status);
    if (status != 0) {
      delete[] out;
      return nullptr;
    }
  }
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
  copula *c = new_copula("One-factor Clayton Copula", 1, kOneFactorSize);
  auto *par = new clayton_copula_params;
  par->theta = theta;
  par->gamma_inv_theta = kova_tgamma(1.0 / theta);
  par->exponent = (1.0 - theta) / theta;
  par->V = 0.0;
  const double h = 20.0 / 199.0;
  double v = kSmallestPositive;
  bool finite = std::isfinite(par->gamma_inv_theta);
  for (int i = 0; i < c->size; ++i) {
    c->points[i] = v;
    c->weights[i] = std::pow(v, par->exponent) * std::exp(-v) / par->gamma_inv_theta * h;
    finite = finite && std::isfinite(c->weights[i]);
    v += h;
  }
  c->parameters = par;
  c->free_parameters = delete_block<clayton_copula_params>;
  if (!finite) {  // a theta so small that Gamma(1 / theta) overflows
    free_copula(&c);
    return nullptr;
  }
  c->density = clayton_density;
  c->compute_prob = clayton_prob;
  c->generate = clayton_generate;
  c->compute_dt = clayton_dt;
  return c;
}

copula *init_student_copula(double rho, double nu) {
  if (!open_unit(rho) || !(nu > 0.0) || !std::isfinite(nu)) return nullptr;
  const int n = kStudentSize;
  copula *c = new_copula("Two-factor Student Copula", 2, n);
  auto *par = new student_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->rho_over_s = rho / par->s;
  par->V = 0.0;
  par->sqrt_nu_w = 1.0;
  par->nu = nu;
  double *P = c->points, *W = c->weights;
  // Normal factor on [-6, 6].
  P[0] = 0.0;
  W[0] = 0.0;
  for (int k = 0; k < 10; ++k) {
    P[1 + k] = 6.0 * kGkNodes[k];
    W[1 + k] = 6.0 * kGkWeights[k] * kova_normal_density(6.0 * kGkNodes[k]);
    P[11 + k] = -6.0 * kGkNodes[k];
    W[11 + k] = 6.0 * kGkWeights[k] * kova_normal_density(-6.0 * kGkNodes[k]);
  }
  P[21] = 0.0;
  W[21] = kGkCentre6 * kova_normal_density(0.0);
  // Chi-square factor: W = 2 y with y of law Gamma(nu / 2), integrated by
  // the Gauss rule of the weight y^(nu/2 - 1) e^(-y) on [0, infinity), so
  // that the whole law is covered and the weights add up to 1.
  if (!chi_square_rule(nu, n, P + n, W + n)) {
    free_copula(&c);
    delete par;
    return nullptr;
  }
  c->density = student_copula_density;
  c->compute_prob = student_prob;
  c->generate = student_generate;
  c->compute_dt = student_dt;
  c->parameters = par;
  c->free_parameters = delete_block<student_copula_params>;
  return c;
}

void init_cdf(double_t_copula_params *par) {
  const int N = DOUBLE_T_TABLE_SIZE;
  const double rho = par->rho, nu1 = par->nu1, nu2 = par->nu2;
  const double a1 = dt_a(nu1), a2 = dt_a(nu2);
  const double lo1 = -6.0 * rho * a1;
  const double h1 = (6.0 * rho * a1 - lo1) / N;
  const double lo2 = -6.0 * a2 * par->s;
  const double c1 = (nu1 - 2.0) * rho * rho, e1 = 0.5 * (nu1 + 1.0);
  const double c2 = (nu2 - 2.0) * (1.0 - rho * rho), e2 = 0.5 * (nu2 + 1.0);
  const double C = kova_tgamma(e1) * kova_tgamma(e2) /
                   (std::sqrt((1.0 - rho * rho) * (nu1 - 2.0) * (nu2 - 2.0)) *
                    kova_tgamma(0.5 * nu1) * kova_tgamma(0.5 * nu2) * 3.14159265 * rho);
  // g1 at the points of the outer sum does not depend on x.
  double g1[DOUBLE_T_TABLE_SIZE];
  for (int m = 0; m < N; ++m) {
    const double y = m * h1 + lo1;
    g1[m] = 1.0 / std::exp(std::log(1.0 + y * y / c1) * e1);
  }
  for (int k = 0; k < N; ++k) {
    const double x = par->x[k];
    double F = 0.0;
    for (int m = 0; m < N; ++m) {
      const double y = m * h1 + lo1;
      if (!(x - y > lo2)) continue;
      const double h2 = (x - y - lo2) / N;
      double S = 0.0;
      for (int l = 0; l < N; ++l) {
        const double z = lo2 + l * h2;
        S += 1.0 / std::exp(std::log(1.0 + z * z / c2) * e2);
      }
      F += g1[m] * h2 * S * C * h1;
    }
    par->F[k] = F;
  }
}

copula *init_double_t_copula(double rho, double nu1, double nu2) {
  if (!(rho > 0.0 && rho < 1.0) || !(nu1 > 2.0) || !(nu2 > 2.0) || !std::isfinite(nu1) ||
      !std::isfinite(nu2))
    return nullptr;
  copula *c = new_copula("One-factor Double_T copula ", 1, kOneFactorSize);
  auto *par = new double_t_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->rho_over_s = rho / par->s;
  par->V = 0.0;
  par->nu1 = nu1;
  par->nu2 = nu2;
  const double a1 = dt_a(nu1), a2 = dt_a(nu2);
  const double b = 6.0 * a2 * par->s;
  const double lo = -6.0 * a1 * rho - b;
  const double width = (6.0 * a1 * rho + b) - lo;
  for (int k = 0; k < DOUBLE_T_TABLE_SIZE; ++k)
    par->x[k] = k * width / (DOUBLE_T_TABLE_SIZE - 1) + lo;
  init_cdf(par);
  const double h = 12.0 / 199.0;
  double v = -6.0;
  for (int i = 0; i < c->size; ++i) {
    c->points[i] = v;
    c->weights[i] = student_density(nu1, v) * h;
    v += h;
  }
  c->density = double_t_density;
  c->compute_prob = double_t_prob;
  c->generate = double_t_generate;
  c->compute_dt = double_t_dt;
  c->parameters = par;
  c->free_parameters = delete_block<double_t_copula_params>;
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
  for (int i = 0; i < cp->n_companies; ++i) {
    const step_fun *Lambda = cdo->companies[i]->int_intensity;
    for (int j = 0; j < cp->n_dates; ++j) {
      const double prob = 1.0 - std::exp(-compute_sf(Lambda, t->data[j]));
      cp->p[i][j] = c->compute_prob(c, prob);
      if (cp->p[i][j] == nullptr) {
        free_cond_prob(cp);
        return nullptr;
      }
    }
  }
  return cp;
}
