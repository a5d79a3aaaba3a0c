// Factor copulas of the CDO library and the table of conditional default
// probabilities.
//
// Conditionally on the common factor(s) the names of a CDO default
// independently. A copula offers both uses the CDO pricers make of it:
// - semi-analytic: a quadrature of the factor(s) (points, weights) and
//   compute_prob, the default probability of a name given each factor point;
// - Monte Carlo: generate draws the factor(s) of one scenario into the
//   parameter block, then compute_dt draws one name's default time given
//   them.
// Every draw comes from generator 0 of the indexed generator interface
// (kova_rand_uni, kova_rand_normal), which the caller initialises.
//
// Models, by the codes of init_copula (the NIG model is in nig_copula.h):
//   1 "One-factor Gaussian Copula"   1 factor, 200 points   rho
//   2 "One-factor Clayton Copula"    1 factor, 200 points   theta
//   3 "One-factor NIG Copula"        1 factor, 200 points   rho, alpha, beta
//   4 "Two-factor Student Copula"    2 factors, 22 to 48    rho, nu
//                                    points (more for fewer degrees of freedom)
//   5 "One-factor Double_T copula "  1 factor, 200 points   rho, nu1, nu2
//
// The constructors refuse (return null) parameters for which the model is not
// defined or cannot be computed: rho outside (-1, 1) (outside (0, 1) for the
// double-t and NIG models, whose tables divide by rho), theta outside (0, 1)
// for Clayton (the gamma frailty's points and sampler need a shape 1/theta
// above 1), nu below STUDENT_COPULA_MIN_NU for Student (fewer
// degrees of freedom put the defaults at mixing values too small for its
// grid), nu1 or nu2 not above 2 for the double-t model; NaN anywhere.
#ifndef QUORVEL_COMMON_MATH_CDO_COPULA_H
#define QUORVEL_COMMON_MATH_CDO_COPULA_H

#include <map>
#include <vector>

#include "common/math/cdo/cdo.h"

struct copula;

// The fewest degrees of freedom of the Student copula.
constexpr double STUDENT_COPULA_MIN_NU = 1.0;

// Density of the common factor.
typedef double (*copula_density_fn)(const copula *c, double x);
// New array (new[]) of size^nfactor conditional default probabilities of a
// name whose unconditional default probability is p; null after a message
// when the model's distribution functions fail.
typedef double *(*copula_prob_fn)(const copula *c, double p);
// Draws the common factor(s) of one scenario into the parameter block.
typedef void (*copula_generate_fn)(copula *c);
// Draws one name's default time given the stored factor(s); Lambda is the
// name's integrated intensity. 1 with *tau set when the name defaults before
// the end of Lambda, 0 (tau untouched) when it does not, -1 after a message
// when the model's distribution function fails.
typedef int (*copula_dt_fn)(const copula *c, const step_fun *Lambda, double *tau);

struct copula {
  const char *name;
  int nfactor;      // the factor grid holds size^nfactor points
  int size;         // points per factor
  double *points;   // nfactor x size factor points, factor by factor
  double *weights;  // their quadrature weights (density times step)
  copula_density_fn density;
  copula_prob_fn compute_prob;
  copula_generate_fn generate;
  copula_dt_fn compute_dt;
  void *parameters;  // the model's parameter block, owned
  // Releases the parameter block with everything it owns (the NIG model's
  // distribution tables included).
  void (*free_parameters)(void *parameters);
};

// Parameter blocks, with the last factor draw.
struct gaussian_copula_params {
  double rho, s, rho_over_s;  // s = sqrt(1 - rho^2)
  double V;
};

struct clayton_copula_params {
  double theta;
  double log_gamma_inv_theta;  // log Gamma(1 / theta)
  double exponent;             // (1 - theta) / theta
  double V;
};

struct student_copula_params {
  double rho, s, rho_over_s;
  double V;          // the normal factor
  double sqrt_nu_w;  // sqrt(nu / W), W the chi-square factor
  double nu;
};

constexpr int DOUBLE_T_TABLE_SIZE = 1000;

struct double_t_copula_params {
  double rho, s, rho_over_s;
  double V;  // the Student(nu1) factor
  double nu1, nu2;
  double x_scale;  // the table's points are x_scale sinh(zeta), zeta evenly spaced
  // The conditional probabilities already computed, by unconditional
  // probability (the names of a pool with one intensity share them).
  std::map<double, std::vector<double>> probs;
  double x[DOUBLE_T_TABLE_SIZE];  // grid of the latent variable X
  double F[DOUBLE_T_TABLE_SIZE];  // distribution function of X on the grid
};

// The model of the code (1 to 5) with its parameters taken from params (one,
// two or three entries); null for any other code or refused parameters.
copula *init_copula(int code, const double *params);
copula *init_gaussian_copula(double rho);
copula *init_clayton_copula(double theta);
copula *init_student_copula(double rho, double nu);
copula *init_double_t_copula(double rho, double nu1, double nu2);
// Frees the points, the weights, the parameter block and the record and sets
// *c to null; null is allowed.
void free_copula(copula **c);

// Table F of the double-t latent variable X = rho a1 V + s a2 E on the grid
// x of the block, from the copula c's own factor quadrature (c's points and
// weights, its parameter block par): F(x) = sum of w_i T_nu2((x - rho a1
// v_i) / (s a2)), so that the conditional probabilities at a quantile read
// from it integrate back to the unconditional probability.
void init_cdf(const copula *c, double_t_copula_params *par);

// ---- Student distribution helpers --------------------------------------------

// P(T <= x) for a Student variable of nu degrees of freedom. On a failure of
// the distribution solver prints "error in kova_cdf_t" on the standard
// output, sets *status (when given) to 1 and returns NaN; else *status is 0.
double student_cdf(double nu, double x, int *status = nullptr);
// The quantile of p: minus infinity for p <= 0, plus infinity for p >= 1;
// failures as student_cdf.
double student_inv_cdf(double nu, double p, int *status = nullptr);
// One Student draw: a normal z1, then while fewer than nu squares are summed
// the square of the current draw is added and a new one drawn; sqrt(nu /
// sum) times the last draw. For nu not a whole number, a normal draw times
// sqrt(nu / W) with W a chi-square draw. NaN for nu not above 0.
double simulate_student(double nu);

// The rule every compute_dt ends with: U = F(X) the name's uniform, e =
// -log(1 - U); when e is below the integrated intensity at its horizon the
// name defaults at inverse_sf(Lambda, e) (result 1), else the result is 0.
int copula_default_time(double U, const step_fun *Lambda, double *tau);

// ---- Conditional default probabilities ---------------------------------------

struct cond_prob {
  double ***p;  // p[company][date] = compute_prob(1 - exp(-Lambda(t_date))), owned
  int n_companies;
  int n_dates;
};

// p[i][j] = compute_prob(c, 1 - exp(-Lambda_i(t_j))) for every company i and
// time point t_j, Lambda_i the company's int_intensity. Null when a
// compute_prob failed (everything built so far is freed).
cond_prob *init_cond_prob(const CDO *cdo, const copula *c, const loss_grid *t);
// Frees every array, both levels of pointers and the record; null is
// allowed.
void free_cond_prob(cond_prob *cp);

#endif
