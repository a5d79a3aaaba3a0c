// Records of the CDO library and the two steps from a loss distribution to
// tranche prices.
//
// - step_fun: a function of one real variable defined piece by piece; on a
//   piece [x0, x1] its value is y0 + c[0] u + c[1] u^2 + ... + c[degree-1]
//   u^degree with u = x - x0 (no constant term besides y0).
// - loss_grid: points with the spacing of each point from the one before it;
//   used for payment dates, for the time grid of a computation and for loss
//   levels.
// - company: one reference name with its default intensity, the integral of
//   the intensity and its recovery model.
// - CDO: the portfolio, its premium payment dates and the attachment points
//   K_0 < K_1 < ... of its tranches (tranche l covers the losses between K_l
//   and K_(l+1), in the units of nominal times loss given default).
//
// Loss distributions are plain arrays dist[j][l]: for time point j, the
// probability of loss level l (or of l defaults).
//
// Memory: every record is allocated with new and released by its free
// operation. Arrays handed over to a record (a recovery parameter block, the
// company array of init_CDO) must come from new[]. The arrays returned by
// mean_losses, payment_leg and default_leg come from new[] as well; the
// grids of mean_losses are released with free_grid and the arrays with
// delete[] (free_mean_losses does both).
//
// Creators return null for input from which no record can be built (a count
// below 1, a step that is not a positive finite number); nothing else is
// checked.
#ifndef QUORVEL_COMMON_MATH_CDO_CDO_H
#define QUORVEL_COMMON_MATH_CDO_CDO_H

#include "kova/kova_complex.h"

// ---- Polynomials without a constant term ------------------------------------

// c[0] x + c[1] x^2 + ... + c[n-1] x^n by Horner's rule; 0 when n is 0.
double evaluate_poly(int n, const double *c, double x);
// Its derivative c[0] + 2 c[1] x + ... + n c[n-1] x^(n-1); 0 when n is 0.
double evaluate_dpoly(int n, const double *c, double x);

// ---- Step functions ---------------------------------------------------------

struct sf_piece {
  double x0, x1;   // left and right end of the piece
  double y0;       // value at x0
  double y1;       // value at x1 (searched by inverse_sf)
  int degree;      // number of coefficients, 0 for a constant piece
  double *coeffs;  // degree coefficients, owned (null when degree is 0)
};

struct step_fun {
  int size;          // number of pieces
  sf_piece *pieces;  // in increasing order of x
};

// n pieces [x[i], x[i+1]] of degree 0 with y0 = y[i] and y1 = y[i+1]; x and y
// hold n + 1 entries. Null when n < 1.
step_fun *init_constant_sf(int n, const double *x, const double *y);
// The continuous piecewise-linear function through (x[i], y[i]), i = 0..n:
// piece i has degree 1 and slope (y[i+1] - y[i]) / (x[i+1] - x[i]). Null when
// n < 1.
step_fun *init_cont_linear_sf(int n, const double *x, const double *y);
// The running integral of f from its first piece's start: same pieces, each
// one degree higher, y0 the integral up to the piece's start and y1 the
// integral up to its end.
step_fun *integrate_sf(const step_fun *f);
// f(x) on the piece with x0 <= x <= x1 (binary search; on a shared boundary
// either neighbour). Outside every piece (or x NaN) prints "ERROR: %g,%g,%g\n"
// with x and the first piece's x0, x1 on the standard output and returns NaN.
double compute_sf(const step_fun *f, double x);
// The x at which an increasing f reaches y: the piece with y0 <= y <= y1;
// degree 0 gives x0, degree 1 x0 + (y - y0) / c[0] (x0 on a flat piece),
// higher degrees Newton's method from the middle of the piece until a step
// is at most 1e-7 (bisection inside the piece when Newton leaves it or does
// not settle within 100 steps). Outside every piece's value range prints
// "ERROR: %g,%g,%g\n" with y and the first piece's y0, y1 and returns NaN.
double inverse_sf(const step_fun *f, double y);
// Deep copy, coefficients included.
step_fun *copy_sf(const step_fun *f);
// Frees the coefficients, the pieces and the record and sets *f to null; a
// null pointer (or a pointer to null) is allowed.
void free_step_fun(step_fun **f);

// ---- Grids -------------------------------------------------------------------

struct loss_grid {
  int size;       // number of points
  double *data;   // the points
  double *delta;  // spacing of each point from the one before it
};

// n points, neither array filled. Null when n < 1.
loss_grid *create_grid(int n);
// The dates as points; spacing i = dates[i] - dates[i-1] for i >= 1 and
// spacing 0 = spacing 1 (0 for a one-date grid). Null when n < 1.
loss_grid *init_grid_cdo(int n, const double *dates);
// ceil(h / 2 + (b - a) / h) points a, a + h, a + 2h, ... (each the previous
// plus h), every spacing h. Null when h is not a positive finite number, a
// or b is not finite, or the count is below 1 or above INT_MAX.
loss_grid *init_hom_grid(double a, double b, double h);
// Every interval of g split into k equal parts: k (g.size - 1) + 1 points,
// point 0 = g.data[0] with spacing g.delta[0] / k; interval i has step
// g.delta[i+1] / k, its k - 1 inner points accumulated from g.data[i] and
// its end g.data[i+1] copied, all with that step. k = 1 copies g. Null when
// k < 1 or the count does not fit in an int.
loss_grid *init_fine_grid(const loss_grid *g, int k);
// "Size:  %d\n", "Data:  " and every point with "%g\t", "\nDelta: " and every
// spacing with "%g\t", then a newline, on the standard output.
void print_grid(const loss_grid *g);
// Frees both arrays and the record; null is allowed.
void free_grid(loss_grid *g);

// ---- Companies ---------------------------------------------------------------

// Draws one recovery rate from the parameter block.
typedef double (*cdo_generate_delta)(const double *params);
// E[exp(i u (1 - delta))], the characteristic function of the loss per unit
// notional given default.
typedef dcomplex (*cdo_phi_recov)(const double *params, double u);

struct company {
  double nominal;
  step_fun *intensity;      // default intensity lambda(t), owned
  step_fun *int_intensity;  // Lambda(t), its integral from the first piece's start, owned
  double mean_delta;        // mean recovery rate
  cdo_generate_delta generate_delta;
  cdo_phi_recov phi_recov;
  double *delta_params;  // the recovery model's parameters, owned (new[])
};

// The three recovery models: constant {delta}, uniform on [a, b] {a, b} and
// Gaussian {m, s}. The samplers draw from generator 0 of the indexed
// generator interface.
double cdo_recov_cst_generate(const double *params);
dcomplex cdo_recov_cst_phi(const double *params, double u);
double cdo_recov_unif_generate(const double *params);
dcomplex cdo_recov_unif_phi(const double *params, double u);  // exactly 1 at u = 0
double cdo_recov_gauss_generate(const double *params);
dcomplex cdo_recov_gauss_phi(const double *params, double u);

// intensity = init_constant_sf(n, x, lambda) (x and lambda of n + 1
// entries), int_intensity its integral; the sampler, its transform and the
// parameter block (taken over, freed with the company) are stored as given.
// Null (the block freed) when the intensity cannot be built.
company *init_company(int n, const double *x, const double *lambda, double nominal,
                      double mean_delta, cdo_generate_delta generate_delta, cdo_phi_recov phi_recov,
                      double *delta_params);
// The same with the constant, uniform and Gaussian recovery models.
company *init_company_cov_cst(int n, const double *x, const double *lambda, double nominal,
                              double delta);
company *init_company_cov_unif(int n, const double *x, const double *lambda, double nominal,
                               double a, double b);
company *init_company_cov_gauss(int n, const double *x, const double *lambda, double nominal,
                                double m, double s);
// A new company with the given nominal, copies of c's step functions and the
// constant recovery delta.
company *homogenize_company(const company *c, double nominal, double delta);
// Frees both step functions, the parameter block and the record; null is
// allowed.
void free_company(company *c);

// ---- Portfolio ---------------------------------------------------------------

struct CDO {
  int n_companies;
  company **companies;  // owned together with the companies
  loss_grid *dates;     // premium payment dates, owned
  int n_tranches;       // number of attachment points
  double *tranches;     // the attachment points, owned
};

// Takes over the company array (new[]) and the companies; dates by
// init_grid_cdo; the attachment points are copied. Null (nothing taken
// over) when a count is below 1.
CDO *init_CDO(int n_companies, company **companies, int n_dates, const double *dates,
              int n_tranches, const double *tranches);
// A new CDO of the same size whose name i is homogenize_company of name i
// with the mean nominal and the mean of the mean recoveries; dates
// init_fine_grid(dates, 1); the attachment points copied.
CDO *homogenize_CDO(const CDO *cdo);
// Frees the dates, every company, the company array, the attachment points
// and the record, and sets *cdo to null; null is allowed.
void free_cdo(CDO **cdo);

// ---- Expected tranche losses and legs ----------------------------------------

// n_tranches - 1 grids of t->size points: point j of grid l is the expected
// loss EL_l(t_j) of tranche l, sum over the loss levels of (max(L - K_l, 0) -
// max(L - K_(l+1), 0)) dist[j][level] with L = L->data[level]; its spacing
// is EL_l(t_j) - EL_l(t_(j-1)) (EL_l(t_0) itself at j = 0). Null when the CDO
// has fewer than two attachment points.
loss_grid **mean_losses(const CDO *cdo, const loss_grid *t, const loss_grid *L,
                        const double *const *dist);
// The same from the distribution of the number of defaults: dist[j][k],
// k = 0 .. n_companies, the probability of k defaults at t_j, k defaults
// losing k (1 - mean_delta) nominal of the first company.
loss_grid **mean_losses_from_numdef(const CDO *cdo, const loss_grid *t, const double *const *dist);
// Frees the n_tranches - 1 grids of EL and the array.
void free_mean_losses(const CDO *cdo, loss_grid **EL);

// Premium leg of every tranche per unit of spread. R is the integrated short
// rate: the discount factor to time s is exp(-R(s)). With m_j = t_j - d_j / 2
// the middle of the period ending at t_j, p the last payment date (0 at the
// start): every time point adds the accrued premium D(m_j) dEL_l(t_j) (m_j -
// p); a time point equal to the next payment date adds (K_(l+1) - K_l -
// EL_l(t_j)) D(t_j) (t_j - p) and becomes p. The time grid must hold every
// payment date exactly (init_fine_grid of the dates does); points after the
// last payment date add nothing, no premium being paid after it. Returns
// n_tranches - 1 values.
double *payment_leg(const CDO *cdo, const step_fun *R, const loss_grid *t, loss_grid *const *EL);
// Protection leg of every tranche: sum over j of D(m_j) dEL_l(t_j).
double *default_leg(const CDO *cdo, const step_fun *R, const loss_grid *t, loss_grid *const *EL);

#endif
