// Records of the CDO library: step functions, grids, companies, the
// portfolio, expected tranche losses and the tranche legs.
#include "common/math/cdo/cdo.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kova/kova_rand.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pieces start with null coefficients, which free_step_fun can delete even if a piece is never
// filled.
step_fun *alloc_sf(int n) {
  step_fun *f = new step_fun;
  f->size = n;
  f->pieces = new sf_piece[n];
  for (int i = 0; i < n; ++i) f->pieces[i] = sf_piece{0.0, 0.0, 0.0, 0.0, 0, nullptr};
  return f;
}

double *copy_array(int n, const double *src) {
  if (n <= 0) return nullptr;
  double *d = new double[n];
  for (int i = 0; i < n; ++i) d[i] = src[i];
  return d;
}

// Value of piece P at x (no range check).
double piece_value(const sf_piece &P, double x) {
  return P.y0 + evaluate_poly(P.degree, P.coeffs, x - P.x0);
}

// Tranche loss of a portfolio loss L for the tranche [Ka, Kd].
double tranche_loss(double L, double Ka, double Kd) {
  // For the tranche from 3 to 7, a loss of 5 gives 2 - 0 = 2 and a loss of 10 gives 7 - 3 = 4, the
  // full width; below 3 the result is 0.
  return std::fmax(L - Ka, 0.0) - std::fmax(L - Kd, 0.0);
}

loss_grid **alloc_tranche_grids(const CDO *cdo, int n_points) {
  // n_tranches counts the boundaries, not the tranches: three boundaries delimit two tranches, and
  // fewer than two give null.
  const int m = cdo->n_tranches - 1;
  if (m < 1 || n_points < 1) return nullptr;
  loss_grid **EL = new loss_grid *[m];
  for (int l = 0; l < m; ++l) EL[l] = create_grid(n_points);
  return EL;
}

// Spacing of every tranche grid from its values (the first one the value).
void fill_increments(loss_grid *g) {
  double prev = 0.0;
  for (int j = 0; j < g->size; ++j) {
    g->delta[j] = g->data[j] - prev;
    prev = g->data[j];
  }
}

// R must already be the integral of the rate, as integrate_sf builds it. A time outside its pieces
// gives NaN, which then spreads into the leg.
double discount(const step_fun *R, double s) { return std::exp(-compute_sf(R, s)); }

}  // namespace

// ---- Polynomials ---------------------------------------------------------------

double evaluate_poly(int n, const double *c, double x) {
  // Horner's scheme for a polynomial with no constant term, c[0] x + c[1] x^2 + ..., hence the
  // last multiplication by x. With c = {2, 3} and x = 2, v goes from 3 to 8 and the result is 16.
  if (n <= 0) return 0.0;
  double v = c[n - 1];
  for (int k = n - 2; k >= 0; --k) v = c[k] + x * v;
  return v * x;
}

// Derivative of evaluate_poly for the same coefficients, where c[k] belongs to the power k + 1.
// With c = {2, 3} and x = 2, v goes from 6 to 2 + 12 = 14.
double evaluate_dpoly(int n, const double *c, double x) {
  if (n <= 0) return 0.0;
  double v = n * c[n - 1];
  for (int k = n - 2; k >= 0; --k) v = (k + 1) * c[k] + x * v;
  return v;
}

// ---- Step functions -------------------------------------------------------------

step_fun *init_constant_sf(int n, const double *x, const double *y) {
  // x and y must hold n + 1 values. On piece i the function equals y[i]; y[i + 1] is stored as y1,
  // which inverse_sf searches on but compute_sf does not evaluate.
  if (n < 1) return nullptr;
  step_fun *f = alloc_sf(n);
  for (int i = 0; i < n; ++i) f->pieces[i] = sf_piece{x[i], x[i + 1], y[i], y[i + 1], 0, nullptr};
  return f;
}

step_fun *init_cont_linear_sf(int n, const double *x, const double *y) {
  if (n < 1) return nullptr;
  step_fun *f = alloc_sf(n);
  for (int i = 0; i < n; ++i) {
    double *c = new double[1];
    // Slope through the two end nodes; consecutive x values must differ, or this divides by zero.
    c[0] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    f->pieces[i] = sf_piece{x[i], x[i + 1], y[i], y[i + 1], 1, c};
  }
  return f;
}

// Integrates piece by piece from the first x0, where the result is 0. The constant y0 becomes the
// linear coefficient and each older coefficient moves up one power. A piece with y0 = 1 and slope
// 2 gives c = {1, 1}, that is u + u^2, which adds 12 over a length of 3.
step_fun *integrate_sf(const step_fun *f) {
  if (f == nullptr || f->size < 1) return nullptr;
  step_fun *g = alloc_sf(f->size);
  double running = 0.0;
  for (int i = 0; i < f->size; ++i) {
    const sf_piece &P = f->pieces[i];
    const int deg = P.degree + 1;
    double *c = new double[deg];
    c[0] = P.y0;
    for (int k = 1; k < deg; ++k) c[k] = P.coeffs[k - 1] / (k + 1);
    const double y0 = running;
    const double y1 = y0 + evaluate_poly(deg, c, P.x1 - P.x0);
    g->pieces[i] = sf_piece{P.x0, P.x1, y0, y1, deg, c};
    // Starting the next piece at this end value keeps the integral continuous.
    running = y1;
  }
  return g;
}

// Binary search over pieces that must be sorted and adjoining. A point shared by two pieces is
// evaluated on whichever is probed first, which matters only where the function jumps. Outside the
// range, or for NaN, it prints a line and returns NaN.
double compute_sf(const step_fun *f, double x) {
  int lo = 0, hi = f->size - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const sf_piece &P = f->pieces[mid];
    if (x < P.x0) {
      hi = mid - 1;
    } else if (x > P.x1) {
      lo = mid + 1;
    } else if (x >= P.x0 && x <= P.x1) {
      return piece_value(P, x);
    } else {
      break;  // NaN
    }
  }
  std::printf("ERROR: %g,%g,%g\n", x, f->pieces[0].x0, f->pieces[0].x1);
  return kNaN;
}

// Searches on the pieces' y ranges, so the function must not decrease from one piece to the next.
// A value outside them, or NaN, prints a line and returns NaN.
double inverse_sf(const step_fun *f, double y) {
  int lo = 0, hi = f->size - 1;
  const sf_piece *found = nullptr;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const sf_piece &P = f->pieces[mid];
    if (y < P.y0) {
      hi = mid - 1;
    } else if (y > P.y1) {
      lo = mid + 1;
    } else if (y >= P.y0 && y <= P.y1) {
      found = &P;
      break;
    } else {
      break;  // NaN
    }
  }
  if (found == nullptr) {
    std::printf("ERROR: %g,%g,%g\n", y, f->pieces[0].y0, f->pieces[0].y1);
    return kNaN;
  }
  const sf_piece &P = *found;
  // On a flat piece no single x solves the equation, so the left end is returned; a linear piece
  // with zero slope is handled alike.
  if (P.degree == 0) return P.x0;
  if (P.degree == 1) return P.coeffs[0] != 0.0 ? P.x0 + (y - P.y0) / P.coeffs[0] : P.x0;
  // Newton's method from the middle of the piece.
  double x = 0.5 * (P.x0 + P.x1);
  for (int it = 0; it < 100; ++it) {
    const double u = x - P.x0;
    const double g = P.y0 + evaluate_poly(P.degree, P.coeffs, u) - y;
    const double dg = evaluate_dpoly(P.degree, P.coeffs, u);
    const double next = x - g / dg;
    // A zero derivative makes the step infinite or NaN, and a step may also leave the piece, where
    // its polynomial does not describe the function. Either case goes to the bisection below, as
    // does running out of iterations.
    if (!std::isfinite(next) || next < P.x0 || next > P.x1) break;
    if (std::fabs(next - x) <= 1e-7) return next;
    x = next;
  }
  // Bisection on the piece, where the function rises from y0 to y1.
  double a = P.x0, b = P.x1;
  // Keeps the value at a below y and the value at b at or above it. The tolerance grows with |a|,
  // and the cap of 200 ends the loop when rounding stops the interval from shrinking further.
  for (int it = 0; it < 200 && b - a > 1e-15 * (1.0 + std::fabs(a)); ++it) {
    const double m = 0.5 * (a + b);
    if (piece_value(P, m) < y)
      a = m;
    else
      b = m;
  }
  return 0.5 * (a + b);
}

step_fun *copy_sf(const step_fun *f) {
  if (f == nullptr) return nullptr;
  step_fun *g = alloc_sf(f->size);
  for (int i = 0; i < f->size; ++i) {
    g->pieces[i] = f->pieces[i];
    // The assignment above copied the pointer too; without its own array here, freeing both
    // functions would delete the same coefficients twice.
    g->pieces[i].coeffs = copy_array(f->pieces[i].degree, f->pieces[i].coeffs);
  }
  return g;
}

void free_step_fun(step_fun **f) {
  if (f == nullptr || *f == nullptr) return;
  for (int i = 0; i < (*f)->size; ++i) delete[](*f)->pieces[i].coeffs;
  delete[](*f)->pieces;
  delete *f;
  *f = nullptr;
}

// ---- Grids ----------------------------------------------------------------------

loss_grid *create_grid(int n) {
  // Both arrays are left uninitialised, so every caller has to fill data and delta before they are
  // read.
  if (n < 1) return nullptr;
  loss_grid *g = new loss_grid;
  g->size = n;
  g->data = new double[n];
  g->delta = new double[n];
  return g;
}

loss_grid *init_grid_cdo(int n, const double *dates) {
  loss_grid *g = create_grid(n);
  if (g == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) g->data[i] = dates[i];
  for (int i = 1; i < n; ++i) g->delta[i] = dates[i] - dates[i - 1];
  // The first date has no predecessor and borrows the next spacing: dates 0.25, 0.5 give 0.25 for
  // both. A single date gets 0.
  g->delta[0] = n > 1 ? g->delta[1] : 0.0;
  return g;
}

loss_grid *init_hom_grid(double a, double b, double h) {
  // Written as a negation so that a NaN step is refused together with zero and negative ones.
  if (!(h > 0.0) || !std::isfinite(h) || !std::isfinite(a) || !std::isfinite(b)) return nullptr;
  // The small h / 2 lifts an exact multiple over the next integer, so that b itself becomes a
  // point: from 0 to 1 with h = 0.25, 4.125 rounds up to 5 points. With h = 0.3 there are 4, the
  // last at 0.9.
  const double count = std::ceil(h / 2 + (b - a) / h);
  // Tested while still a double, because converting a value too large for an int is undefined.
  if (!(count >= 1.0) || count > static_cast<double>(INT_MAX)) return nullptr;
  const int n = static_cast<int>(count);
  loss_grid *g = create_grid(n);
  double x = a;
  for (int i = 0; i < n; ++i) {
    g->data[i] = x;
    g->delta[i] = h;
    x += h;
  }
  return g;
}

// Splits each interval of g into k equal steps, keeping the original points: 5 points with k = 4
// give 4 * 4 + 1 = 17. With k = 1 it is a plain copy, which homogenize_CDO relies on.
loss_grid *init_fine_grid(const loss_grid *g, int k) {
  if (g == nullptr || k < 1) return nullptr;
  const long long count = static_cast<long long>(k) * (g->size - 1) + 1;
  if (count < 1 || count > INT_MAX) return nullptr;
  loss_grid *f = create_grid(static_cast<int>(count));
  int j = 0;
  f->data[j] = g->data[0];
  f->delta[j] = g->delta[0] / k;
  ++j;
  for (int i = 0; i + 1 < g->size; ++i) {
    const double h = g->delta[i + 1] / k;
    double x = g->data[i];
    for (int s = 1; s < k; ++s) {
      x += h;
      f->data[j] = x;
      f->delta[j] = h;
      ++j;
    }
    // Copied from g rather than reached by adding h, so the value is bit for bit the original;
    // payment_leg compares dates with ==.
    f->data[j] = g->data[i + 1];
    f->delta[j] = h;
    ++j;
  }
  return f;
}

void print_grid(const loss_grid *g) {
  std::printf("Size:  %d\n", g->size);
  std::printf("Data:  ");
  for (int i = 0; i < g->size; ++i) std::printf("%g\t", g->data[i]);
  std::printf("\nDelta: ");
  for (int i = 0; i < g->size; ++i) std::printf("%g\t", g->delta[i]);
  std::printf("\n");
}

void free_grid(loss_grid *g) {
  if (g == nullptr) return;
  delete[] g->data;
  delete[] g->delta;
  delete g;
}

// ---- Recovery models ------------------------------------------------------------

double cdo_recov_cst_generate(const double *params) { return params[0]; }

// Characteristic function at u of the lost fraction, 1 minus the recovery; a constant recovery
// leaves a single complex exponential.
dcomplex cdo_recov_cst_phi(const double *params, double u) { return CIexp(u * (1.0 - params[0])); }

double cdo_recov_unif_generate(const double *params) {
  return kova_rand_uni_ab(params[0], params[1], 0);
}

dcomplex cdo_recov_unif_phi(const double *params, double u) {
  // At u = 0 the quotient below would be 0 / 0; its limit is 1. The quotient also needs a and b to
  // differ.
  if (u == 0.0) return Complex(1.0, 0.0);
  const double a = params[0], b = params[1];
  // (exp(i u (1 - a)) - exp(i u (1 - b))) / (i u (b - a))
  const dcomplex num = Csub(CIexp(u * (1.0 - a)), CIexp(u * (1.0 - b)));
  return Cdiv(num, Complex(0.0, u * (b - a)));
}

double cdo_recov_gauss_generate(const double *params) {
  return params[0] + params[1] * kova_rand_normal(0);
}

dcomplex cdo_recov_gauss_phi(const double *params, double u) {
  const double m = params[0], s = params[1];
  // The lost fraction has mean 1 - m and the same spread s as the recovery, which gives the
  // Gaussian damping factor.
  return RCmul(std::exp(-0.5 * (s * u) * (s * u)), CIexp(u * (1.0 - m)));
}

// ---- Companies ------------------------------------------------------------------

company *init_company(int n, const double *x, const double *lambda, double nominal,
                      double mean_delta, cdo_generate_delta generate_delta, cdo_phi_recov phi_recov,
                      double *delta_params) {
  step_fun *intensity = init_constant_sf(n, x, lambda);
  if (intensity == nullptr) {
    // The company takes over delta_params from the call on, so it is released here on failure too;
    // the callers below keep no pointer to it.
    delete[] delta_params;
    return nullptr;
  }
  company *c = new company;
  c->nominal = nominal;
  c->intensity = intensity;
  // Stored next to the intensity it is derived from; code that changes one must rebuild the other.
  c->int_intensity = integrate_sf(intensity);
  c->mean_delta = mean_delta;
  c->generate_delta = generate_delta;
  c->phi_recov = phi_recov;
  c->delta_params = delta_params;
  return c;
}

company *init_company_cov_cst(int n, const double *x, const double *lambda, double nominal,
                              double delta) {
  double *p = new double[1]{delta};
  return init_company(n, x, lambda, nominal, delta, cdo_recov_cst_generate, cdo_recov_cst_phi, p);
}

company *init_company_cov_unif(int n, const double *x, const double *lambda, double nominal,
                               double a, double b) {
  double *p = new double[2]{a, b};
  return init_company(n, x, lambda, nominal, 0.5 * (a + b), cdo_recov_unif_generate,
                      cdo_recov_unif_phi, p);
}

company *init_company_cov_gauss(int n, const double *x, const double *lambda, double nominal,
                                double m, double s) {
  double *p = new double[2]{m, s};
  return init_company(n, x, lambda, nominal, m, cdo_recov_gauss_generate, cdo_recov_gauss_phi, p);
}

// Keeps the company's own default intensity but gives it the common nominal and a constant
// recovery, whatever recovery model it had before.
company *homogenize_company(const company *c, double nominal, double delta) {
  company *h = new company;
  h->nominal = nominal;
  h->intensity = copy_sf(c->intensity);
  h->int_intensity = copy_sf(c->int_intensity);
  h->mean_delta = delta;
  h->generate_delta = cdo_recov_cst_generate;
  h->phi_recov = cdo_recov_cst_phi;
  h->delta_params = new double[1]{delta};
  return h;
}

void free_company(company *c) {
  if (c == nullptr) return;
  free_step_fun(&c->intensity);
  free_step_fun(&c->int_intensity);
  delete[] c->delta_params;
  delete c;
}

// ---- Portfolio ------------------------------------------------------------------

CDO *init_CDO(int n_companies, company **companies, int n_dates, const double *dates,
              int n_tranches, const double *tranches) {
  // On success the CDO takes over the companies array and its elements, which free_cdo deletes,
  // whereas dates and tranches are copied. On a null return the companies still belong to the
  // caller.
  if (n_companies < 1 || n_dates < 1 || n_tranches < 1 || companies == nullptr) return nullptr;
  CDO *cdo = new CDO;
  cdo->n_companies = n_companies;
  cdo->companies = companies;
  cdo->dates = init_grid_cdo(n_dates, dates);
  cdo->n_tranches = n_tranches;
  cdo->tranches = copy_array(n_tranches, tranches);
  return cdo;
}

// Gives every company the average nominal and average mean recovery, so nominals 1 and 3 become 2
// and 2 and the total is unchanged. Intensities are not averaged. The result shares no memory with
// cdo.
CDO *homogenize_CDO(const CDO *cdo) {
  const int n = cdo->n_companies;
  double nominal = 0.0, delta = 0.0;
  for (int i = 0; i < n; ++i) {
    nominal += cdo->companies[i]->nominal;
    delta += cdo->companies[i]->mean_delta;
  }
  nominal /= n;
  delta /= n;
  CDO *h = new CDO;
  h->n_companies = n;
  h->companies = new company *[n];
  for (int i = 0; i < n; ++i)
    h->companies[i] = homogenize_company(cdo->companies[i], nominal, delta);
  h->dates = init_fine_grid(cdo->dates, 1);
  h->n_tranches = cdo->n_tranches;
  h->tranches = copy_array(cdo->n_tranches, cdo->tranches);
  return h;
}

void free_cdo(CDO **cdo) {
  if (cdo == nullptr || *cdo == nullptr) return;
  CDO *c = *cdo;
  free_grid(c->dates);
  for (int i = 0; i < c->n_companies; ++i) free_company(c->companies[i]);
  delete[] c->companies;
  delete[] c->tranches;
  delete c;
  *cdo = nullptr;
}

// ---- Expected tranche losses and legs -----------------------------------------

loss_grid **mean_losses(const CDO *cdo, const loss_grid *t, const loss_grid *L,
                        const double *const *dist) {
  loss_grid **EL = alloc_tranche_grids(cdo, t->size);
  if (EL == nullptr) return nullptr;
  for (int l = 0; l + 1 < cdo->n_tranches; ++l) {
    const double Ka = cdo->tranches[l], Kd = cdo->tranches[l + 1];
    for (int j = 0; j < t->size; ++j) {
      double e = 0.0;
      // dist[j][v] weights the loss L->data[v] at time t->data[j], so each row needs L->size
      // entries.
      for (int v = 0; v < L->size; ++v) e += tranche_loss(L->data[v], Ka, Kd) * dist[j][v];
      EL[l]->data[j] = e;
    }
    fill_increments(EL[l]);
  }
  return EL;
}

loss_grid **mean_losses_from_numdef(const CDO *cdo, const loss_grid *t, const double *const *dist) {
  loss_grid **EL = alloc_tranche_grids(cdo, t->size);
  if (EL == nullptr) return nullptr;
  const company *first = cdo->companies[0];
  // Loss caused by one default, read from the first company only, so all companies must share
  // nominal and recovery. With nominal 0.01 and recovery 0.4 it is 0.006, and 5 defaults lose
  // 0.03.
  const double unit = (1.0 - first->mean_delta) * first->nominal;
  for (int l = 0; l + 1 < cdo->n_tranches; ++l) {
    const double Ka = cdo->tranches[l], Kd = cdo->tranches[l + 1];
    for (int j = 0; j < t->size; ++j) {
      double e = 0.0;
      // Zero defaults up to all of them: each row of dist needs n_companies + 1 entries.
      for (int k = 0; k <= cdo->n_companies; ++k) e += tranche_loss(k * unit, Ka, Kd) * dist[j][k];
      EL[l]->data[j] = e;
    }
    fill_increments(EL[l]);
  }
  return EL;
}

void free_mean_losses(const CDO *cdo, loss_grid **EL) {
  if (EL == nullptr) return;
  // The number of grids is read from cdo, so it must still be alive and have the tranche count
  // that EL was built with.
  for (int l = 0; l + 1 < cdo->n_tranches; ++l) free_grid(EL[l]);
  delete[] EL;
}

// Value of the premium payments of each tranche for a spread of 1, as an array the caller deletes.
// Walks the fine grid t and stops once the last payment date has been handled.
double *payment_leg(const CDO *cdo, const step_fun *R, const loss_grid *t, loss_grid *const *EL) {
  const int m = cdo->n_tranches - 1;
  if (m < 1) return nullptr;
  double *leg = new double[m];
  for (int l = 0; l < m; ++l) leg[l] = 0.0;
  const loss_grid *dates = cdo->dates;
  double last = 0.0;
  int next = 0;
  for (int j = 0; j < t->size && next < dates->size; ++j) {
    const double tj = t->data[j];
    const double mid = tj - 0.5 * t->delta[j];
    const double Dm = discount(R, mid);
    // Premium accrued since the last payment on the part lost in this step, with the loss placed
    // at the middle of the step. This must come before last moves on to tj.
    for (int l = 0; l < m; ++l) leg[l] += Dm * EL[l]->delta[j] * (mid - last);
    // Exact equality: t has to contain each payment date unchanged, as a grid made by
    // init_fine_grid from the same dates does. A date not met would hold next back for all later
    // ones.
    if (tj == dates->data[next]) {
      const double Dt = discount(R, tj);
      for (int l = 0; l < m; ++l) {
        const double width = cdo->tranches[l + 1] - cdo->tranches[l];
        // Full-period premium on what is expected to survive: with width 0.04, expected loss 0.01
        // and a quarter year, 0.03 * 0.25 times the discount factor.
        leg[l] += (width - EL[l]->data[j]) * Dt * (tj - last);
      }
      last = tj;
      ++next;
    }
  }
  return leg;
}

// Sums each tranche's expected loss increments, discounted from the middle of their step, over the
// whole of t. As the increments start from a loss of 0, with no discounting the sum would be the
// last expected loss.
double *default_leg(const CDO *cdo, const step_fun *R, const loss_grid *t, loss_grid *const *EL) {
  const int m = cdo->n_tranches - 1;
  if (m < 1) return nullptr;
  double *leg = new double[m];
  for (int l = 0; l < m; ++l) leg[l] = 0.0;
  for (int j = 0; j < t->size; ++j) {
    const double Dm = discount(R, t->data[j] - 0.5 * t->delta[j]);
    for (int l = 0; l < m; ++l) leg[l] += Dm * EL[l]->delta[j];
  }
  return leg;
}
