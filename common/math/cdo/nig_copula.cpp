// One-factor NIG copula: the tabulated NIG distribution functions, their
// mixture-integral fallback and the copula's functions.
#include "common/math/cdo/nig_copula.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "kova/kova_bessel.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

const double GL5_pt[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                          0.9061798459386640};
const double GL5_wg[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                          0.4786286704993665, 0.2369268850561891};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSmallestPositive = 4.9406564584124654e-324;
constexpr int kFactorSize = 200;
constexpr int kResetEvery = 200;
// Largest number of parts a cell of the mixture integral is split into.
constexpr double kMaxSplit = 10000.0;

// Density of the law (delta = alpha). The Bessel function is taken scaled,
// K1(z) = exp(-z) K1s(z), and its exponential joined to the others, so that
// laws with a large alpha (a small rho makes alpha / rho large) neither
// overflow nor underflow to 0 times infinity.
double law_density(double x, double alpha, double beta, double gamma, double mu) {
  const double d = x - mu;
  const double r = std::sqrt(d * d + alpha * alpha);
  const double z = alpha * r;
  return alpha * alpha * kova_bessel_k_scaled(1.0, z) * std::exp(beta * d + gamma * alpha - z) /
         (M_PI * r);
}

double law_density(double x, const nig_law *law) {
  return law_density(x, law->alpha, law->beta, law->gamma, law->mu);
}

// h/2 times the 5-point Gauss-Legendre sum of the density over [a, a + h].
double gl5_integral(const nig_law *law, double a, double h) {
  double s = 0.0;
  for (int k = 0; k < 5; ++k) s += GL5_wg[k] * law_density((GL5_pt[k] + 1.0) * h / 2 + a, law);
  return h / 2 * s;
}

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

nig_law *new_law(double alpha, double beta, double gamma, double mu) {
  nig_law *law = new nig_law;
  law->alpha = alpha;
  law->beta = beta;
  law->gamma = gamma;
  law->mu = mu;
  law->n_cells = NIG_TABLE_CELLS;
  law->cells = nullptr;
  return law;
}

// Inverse Gaussian draw with mean m and shape lam: normal, then uniform.
double draw_ig(double m, double lam) {
  const double N = kova_rand_normal(0);
  const double q = m * N * N;
  double Z = m + m * (q - std::sqrt((4.0 * lam + q) * q)) / (2.0 * lam);
  const double U = kova_rand_uni(0);
  if (U > m / (m + Z)) Z = m * m / Z;
  return Z;
}

nig_copula_params *params_of(const copula *c) {
  return static_cast<nig_copula_params *>(c->parameters);
}

double nig_density(const copula *c, double x) {
  const nig_copula_params *par = params_of(c);
  return law_density(x, par->alpha, par->beta, par->gamma, par->mu);
}

double *nig_prob(const copula *c, double p) {
  const nig_copula_params *par = params_of(c);
  double *out = new double[c->size];
  // A name that cannot default, or surely does, whatever the factor: the
  // quantile formulas below would take the logarithm of 0.
  if (p <= 0.0 || p >= 1.0) {
    for (int i = 0; i < c->size; ++i) out[i] = p <= 0.0 ? 0.0 : 1.0;
    return out;
  }
  if (std::isnan(p)) {
    for (int i = 0; i < c->size; ++i) out[i] = kNaN;
    return out;
  }
  const nig_law *law = par->law_X;
  const int n = law->n_cells;
  int lo = 0, hi = n - 1, k = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int cmp = compare_cdf(&law->cells[mid], p);
    if (cmp == 0) {
      k = mid;
      break;
    }
    if (cmp < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  if (k < 0) k = lo < n ? lo : n - 1;  // p in a gap of a table that is not monotone
  const nig_cell &cell = law->cells[k];
  double xp;
  if (k == 0) {
    xp = cell.x_right + std::log(p / cell.F_right);
  } else if (k == n - 1) {
    xp = cell.x_left - std::log((1.0 - p) / (1.0 - cell.F_left));
  } else if (cell.F_right > cell.F_left) {
    xp = cell.x_left +
         (p - cell.F_left) * (cell.x_right - cell.x_left) / (cell.F_right - cell.F_left);
  } else {
    xp = cell.x_left;
  }
  for (int i = 0; i < c->size; ++i)
    out[i] = nig_cdf((xp - par->rho * c->points[i]) / par->s, par->law_E);
  return out;
}

void nig_generate(copula *c) {
  nig_copula_params *par = params_of(c);
  const double Z = draw_ig(par->alpha / par->gamma, par->alpha * par->alpha);
  par->M = kova_rand_normal(0) * std::sqrt(Z) + par->mu + par->beta * Z;
}

int nig_dt(const copula *c, const step_fun *Lambda, double *tau) {
  const nig_copula_params *par = params_of(c);
  const nig_law *E = par->law_E;
  const double Z = draw_ig(E->alpha / E->gamma, E->alpha * E->alpha);
  const double e = kova_rand_normal(0) * std::sqrt(Z) + E->mu + E->beta * Z;
  const double X = par->rho * par->M + par->s * e;
  return copula_default_time(nig_cdf(X, par->law_X), Lambda, tau);
}

void free_nig_params(void *p) {
  nig_copula_params *par = static_cast<nig_copula_params *>(p);
  if (par == nullptr) return;
  free_nig_law(par->law_E);
  free_nig_law(par->law_X);
  delete par;
}

}  // namespace

double nig_generic_density(double x, double alpha, double beta, double gamma, double mu,
                           double delta) {
  const double d = x - mu;
  const double r = std::sqrt(delta * delta + d * d);
  const double z = alpha * r;
  return alpha * delta * kova_bessel_k_scaled(1.0, z) * std::exp(delta * gamma + beta * d - z) /
         (M_PI * r);
}

double ig_generic_density(double z, double a, double b) {
  if (!(z > 0.0)) return 0.0;
  return a / std::sqrt(2.0 * M_PI * b) * std::pow(z, -1.5) *
         std::exp(-(a - b * z) * (a - b * z) / (2.0 * b * z));
}

double nig_generic_cdf(double x, double beta, double gamma, double mu, double alpha) {
  // Density of the subordinator: inverse Gaussian of mean alpha / gamma and
  // shape alpha^2.
  const double ag = alpha * gamma, g2 = gamma * gamma;
  auto g = [&](double z) {
    const double d = ag - g2 * z;
    return alpha / std::sqrt(2.0 * M_PI) * std::pow(z, -1.5) * std::exp(-d * d / (2.0 * g2 * z));
  };
  // Midpoint rule on (0, 4), cells of 0.04. The rule is accurate while the
  // cells are no wider than the subordinator's spread sqrt(alpha / gamma^3);
  // a narrower subordinator (alpha of a few tens and more, as a small rho
  // gives the laws of X and E) has every cell split into as many equal parts
  // as make them so.
  const double w1 = 0.04;
  const double spread = std::sqrt(alpha / (gamma * g2));
  const double parts = std::ceil(w1 / spread);
  const int split = parts > 1.0 ? static_cast<int>(std::fmin(parts, kMaxSplit)) : 1;
  const double ws = w1 / split;
  double s1 = 0.0;
  for (double zl = kSmallestPositive; zl < 4.0; zl += w1) {
    for (int k = 0; k < split; ++k) {
      const double z = zl + (k + 0.5) * ws;
      s1 += cdf_nor((x - mu - beta * z) / std::sqrt(z)) * g(z);
    }
  }
  s1 /= split;
  // Tail z > 4 through z = -log(u), u in (0, e^-4).
  const double eMinus4 = 0.01831563888873418;
  const double w2 = 0.0009157819444367089;  // e^-4 / 20
  double s2 = 0.0;
  for (double ul = kSmallestPositive; ul < eMinus4; ul += w2) {
    const double u = ul + w2 / 2;
    const double z = -std::log(u);
    s2 += cdf_nor((x - mu + std::log(u) * beta) / std::sqrt(z)) * g(z) / u;
  }
  return s1 * w1 + s2 * w2;
}

double nig_law_mixture_cdf(double x, const nig_law *law) {
  return nig_generic_cdf(x, law->beta, law->gamma, law->mu, law->alpha);
}

int compare_cdf(const nig_cell *cell, double p) {
  if (p < cell->F_left) return -1;
  if (p > cell->F_right) return 1;
  return 0;
}

int init_data_cdf(nig_law *law) {
  const int n = law->n_cells;
  if (n < 3 || !(law->alpha > std::fabs(law->beta))) return 1;
  delete[] law->cells;
  law->cells = new nig_cell[n];
  const double a = law->alpha, b = law->beta, gm = law->gamma, mu = law->mu;
  const double sd = std::sqrt(a * a * a / (gm * gm * gm));
  const double mean = mu + a * b / gm;
  const double x_start = mean - 8.0 * sd;
  const double h = 16.0 * sd / (n - 1);
  double x_prev = x_start;
  double F_prev = nig_generic_cdf(x_start, b, gm, mu, a);
  law->cells[0] = nig_cell{-DBL_MAX, x_start, 0.0, F_prev};
  for (int i = 1; i <= n - 2; ++i) {
    const double x = x_prev + h;
    const double F = i % kResetEvery == 0 ? nig_generic_cdf(x, b, gm, mu, a)
                                          : F_prev + gl5_integral(law, x_prev, h);
    law->cells[i] = nig_cell{x_prev, x, F_prev, F};
    x_prev = x;
    F_prev = F;
  }
  law->cells[n - 1] = nig_cell{x_prev, DBL_MAX, F_prev, 1.0};
  return 0;
}

void free_nig_law(nig_law *law) {
  if (law == nullptr) return;
  delete[] law->cells;
  delete law;
}

double nig_cdf(double x, const nig_law *law) {
  const int n = law->n_cells;
  const double x_start = law->cells[0].x_right;
  const double x_last = law->cells[n - 1].x_left;
  if (!(x >= x_start && x <= x_last)) return clamp01(nig_law_mixture_cdf(x, law));
  int k = static_cast<int>(std::ceil((n - 1) * (x - x_start) / (x_last - x_start)));
  if (k < 1) k = 1;  // x_start itself: the first cell's right end
  if (k > n - 1) k = n - 1;
  if (x < law->cells[k].x_left && k > 1) --k;
  if (x > law->cells[k].x_right && k < n - 1) ++k;
  const nig_cell &cell = law->cells[k];
  return clamp01(cell.F_left + gl5_integral(law, cell.x_left, x - cell.x_left));
}

copula *init_nig_copula(double rho, double alpha, double beta) {
  if (!(rho > 0.0 && rho < 1.0) || !std::isfinite(alpha) || !std::isfinite(beta) ||
      !(alpha > std::fabs(beta)))
    return nullptr;
  nig_copula_params *par = new nig_copula_params;
  par->rho = rho;
  par->s = std::sqrt(1.0 - rho * rho);
  par->alpha = alpha;
  par->beta = beta;
  par->gamma = std::sqrt(alpha * alpha - beta * beta);
  par->mu = -alpha * beta / par->gamma;
  par->M = 0.0;
  const double kE = par->s / rho, kX = 1.0 / rho;
  par->law_E = new_law(alpha * kE, beta * kE, par->gamma * kE, par->mu * kE);
  par->law_X = new_law(alpha * kX, beta * kX, par->gamma * kX, par->mu * kX);
  init_data_cdf(par->law_E);
  init_data_cdf(par->law_X);

  copula *c = new copula;
  c->name = "One-factor NIG Copula";
  c->nfactor = 1;
  c->size = kFactorSize;
  c->points = new double[kFactorSize];
  c->weights = new double[kFactorSize];
  const double h = 24.0 / 199.0;
  double x = -12.0;
  for (int i = 0; i < kFactorSize; ++i) {
    c->points[i] = x;
    c->weights[i] = law_density(x, alpha, beta, par->gamma, par->mu) * h;
    x += h;
  }
  c->density = nig_density;
  c->compute_prob = nig_prob;
  c->generate = nig_generate;
  c->compute_dt = nig_dt;
  c->parameters = par;
  c->free_parameters = free_nig_params;
  return c;
}
