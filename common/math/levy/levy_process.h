// Levy processes given by their characteristic exponent psi(u), with
// E[exp(i u X_t)] = exp(-t psi(u)), and a generic parameter interface (read,
// write, shift and restore one parameter by index) for calibration and
// finite-difference sensitivities. Also the complex Gamma-derivative and the
// Beta functions used by the kit.
//
// Every parameter record starts with its parameters, as doubles, in the
// order below; the derived constants follow and the record ends with an int
// repeating the parameter count. The generic operations address the i-th
// leading double.
#ifndef QUORVEL_COMMON_MATH_LEVY_LEVY_PROCESS_H
#define QUORVEL_COMMON_MATH_LEVY_LEVY_PROCESS_H

#include <cstdint>

#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

typedef dcomplex (*Levy_exponent_fn)(void *params, dcomplex u);
typedef void (*Levy_update_fn)(void *params);

struct Levy_process {
  int type;  // kind code 1..8, 0 for a record made by Levy_process_create
  void *params;
  Levy_exponent_fn characteristic_exponent;
  Levy_update_fn update;
  int nb_parameters;
  double sigma_square;     // extra Gaussian variance, 0 at construction
  double saved_parameter;  // value before the last shift
};

// 1: Black-Scholes. psi(u) = (sigma2/2) u^2 - i (r - sigma2/2) u + r.
struct BS_process {
  double sigma2, r;
  int nb_parameters;
};
// 2: Merton jump diffusion.
struct Merton_process {
  double sigma2, r, mu_J, sigma_J, lambda;
  double half_sigma_J2, ln_one_plus_mu_J, m;
  int nb_parameters;
};
// 3: CGMY (parameters C, Y, G, M; the creator takes Y last).
struct CGMY_process {
  double C, Y, G, M;
  double C_gamma_mY, G_pow_Y, M_pow_Y, G1_pow_Y_minus_G_pow_Y, m;
  double M_copy, G_copy, one;  // written by CGMY_process_create only
  int nb_parameters;
};
// 4: tempered stable.
struct Temperedstable_process {
  double alpha_p, alpha_m, lambda_p, lambda_m, c_p, c_m;
  double cp_gamma, cm_gamma, lambda_p_pow, lambda_m_pow, m_p, m_m;
  int nb_parameters;
};
// 5: Variance Gamma.
struct VG_process {
  double nu, theta, sigma;
  double inv_nu, inv_S_minus, inv_S_plus, half_sigma2, w;
  int nb_parameters;
};
// 6: normal inverse Gaussian.
struct NIG_process {
  double alpha, beta, delta;
  double beta_delta2, delta_copy, delta_gamma, m, alpha2, gamma;
  int nb_parameters;
};
// 7: Meixner.
struct Meixner_process {
  double a, b, d;
  double inv_cos_half_b, m;
  int nb_parameters;
};
// 8: z-distribution.
struct z_distribution_process {
  double a, b1, b2, d;
  double inv_beta, m;
  int nb_parameters;
};

// Creators: status (a 64-bit error flag) is set to 0.
BS_process *BS_process_create(std::int64_t *status, double sigma2, double r);
Merton_process *Merton_process_create(std::int64_t *status, double sigma2, double r, double mu_J,
                                      double sigma_J, double lambda);
CGMY_process *CGMY_process_create(std::int64_t *status, double C, double G, double M, double Y);
Temperedstable_process *Temperedstable_process_create(std::int64_t *status, double alpha_p,
                                                      double alpha_m, double lambda_p,
                                                      double lambda_m, double c_p, double c_m);
VG_process *VG_process_create(std::int64_t *status, double nu, double theta, double sigma);
NIG_process *NIG_process_create(std::int64_t *status, double alpha, double beta, double delta);
Meixner_process *Meixner_process_create(std::int64_t *status, double a, double b, double d);
z_distribution_process *z_distribution_process_create(std::int64_t *status, double a, double b1,
                                                      double b2, double d);

// From the first values of v, in record order.
BS_process *BS_process_create_from_vect(const KovaVect *v);
Merton_process *Merton_process_create_from_vect(const KovaVect *v);
CGMY_process *CGMY_process_create_from_vect(const KovaVect *v);
Temperedstable_process *Temperedstable_process_create_from_vect(const KovaVect *v);
VG_process *VG_process_create_from_vect(const KovaVect *v);
NIG_process *NIG_process_create_from_vect(const KovaVect *v);
Meixner_process *Meixner_process_create_from_vect(const KovaVect *v);
z_distribution_process *z_distribution_process_create_from_vect(const KovaVect *v);

// nu = 1/C, theta = C/M - C/G, sigma = sqrt(2 C/(G M)).
VG_process *VG_process_create_from_CGM(std::int64_t *status, double C, double G, double M);
// alpha = sqrt(mu^2/s^4 + k^2/s^2), beta = mu/s^2, delta = s.
NIG_process *NIG_process_create_from_brownian_time(std::int64_t *status, double s, double k,
                                                   double mu);

// Recompute the derived constants after a parameter changed.
void Merton_process_update(Merton_process *p);
void CGMY_process_update(CGMY_process *p);
void Temperedstable_process_update(Temperedstable_process *p);
void VG_process_update(VG_process *p);
void NIG_process_update(NIG_process *p);
void Meixner_process_update(Meixner_process *p);
void z_distribution_process_update(z_distribution_process *p);
void BS_process_update_cast(void *p);
void Merton_process_update_cast(void *p);
void CGMY_process_update_cast(void *p);
void Temperedstable_process_update_cast(void *p);
void VG_process_update_cast(void *p);
void NIG_process_update_cast(void *p);
void Meixner_process_update_cast(void *p);
void z_distribution_process_update_cast(void *p);

// psi(u), generic and typed forms.
dcomplex BS_process_characteristic_exponent(void *p, dcomplex u);
dcomplex Merton_process_characteristic_exponent(void *p, dcomplex u);
dcomplex CGMY_process_characteristic_exponent(void *p, dcomplex u);
dcomplex Temperedstable_process_characteristic_exponent(void *p, dcomplex u);
dcomplex VG_process_characteristic_exponent(void *p, dcomplex u);
dcomplex NIG_process_characteristic_exponent(void *p, dcomplex u);
dcomplex Meixner_process_characteristic_exponent(void *p, dcomplex u);
dcomplex z_distribution_process_characteristic_exponent(void *p, dcomplex u);
dcomplex BS_process_characteristic_exponent_without_cast(const BS_process *p, dcomplex u);
dcomplex Merton_process_characteristic_exponent_without_cast(const Merton_process *p, dcomplex u);
dcomplex CGMY_process_characteristic_exponent_without_cast(const CGMY_process *p, dcomplex u);
dcomplex Temperedstable_process_characteristic_exponent_without_cast(
    const Temperedstable_process *p, dcomplex u);
dcomplex VG_process_characteristic_exponent_without_cast(const VG_process *p, dcomplex u);
dcomplex NIG_process_characteristic_exponent_without_cast(const NIG_process *p, dcomplex u);
dcomplex Meixner_process_characteristic_exponent_without_cast(const Meixner_process *p, dcomplex u);
dcomplex z_distribution_process_characteristic_exponent_without_cast(
    const z_distribution_process *p, dcomplex u);

// Set the drift constant (NIG m, VG w) to 0.
void NIG_process_kill_drift(NIG_process *p);
void VG_process_kill_drift(VG_process *p);

// Generic operations.
Levy_process *Levy_process_create(void *params, int nb_parameters,
                                  Levy_exponent_fn characteristic_exponent, Levy_update_fn update);
// A record of kind type (1..8) owning a parameter record built from the first
// 2, 5, 4, 6, 3, 3, 3 or 4 values; null for another code.
Levy_process *Levy_process_create_from_vect(int type, const double *values);
void Levy_process_free(Levy_process **p);
// psi(u) - s (u^2 - i u), s = sigma_square.
dcomplex Levy_process_characteristic_exponent(const Levy_process *p, dcomplex u);
// -t (psi(u) - s (u^2 - i u)).
dcomplex Levy_process_ln_characteristic_function(const Levy_process *p, dcomplex u, double t);
dcomplex Levy_process_ln_characteristic_function_with_cast(void *p, dcomplex u, double t);
dcomplex Levy_process_characteristic_function(const Levy_process *p, dcomplex u, double t);
double Levy_process_get_sigma_square(const Levy_process *p);
void Levy_process_update(Levy_process *p);
// Index i must lie in [0, nb_parameters); another index is a programming
// error ("index out of range", abort).
double Levy_process_get_parameter(const Levy_process *p, int i);
void Levy_process_set_parameter(Levy_process *p, int i, double x);
// Saves parameter i, adds 0.01 direction to it, sets *step = 0.02, updates.
void Levy_process_shift_parameter(Levy_process *p, int i, int direction, double *step);
void Levy_process_restore_parameter(Levy_process *p, int i);
void Levy_process_restore_parameter_without_restore(Levy_process *p, int i);
// Each parameter with "%7.4f, " on the standard output, then a newline.
void Levy_process_print_parameter(const Levy_process *p);

// ln(Gamma'(z + 1)/z) for Re z >= 0 (six-term Lanczos series); Re z < 0 is a
// programming error (abort).
dcomplex Clgamma_log(dcomplex z);
// Gamma'(z), the derivative of the Gamma function (NaN for a non-finite z).
dcomplex Ctgamma_log(dcomplex z);
// B(a, b) through kova_lgamma.
double tbeta(double a, double b);
// B(a, b) through Clgamma.
dcomplex Ctbeta(dcomplex a, dcomplex b);

#endif
