// Models with non-stationary increments known through ln phi(u, t), the
// logarithm of the characteristic function of the forward-normalised
// log-price, and psi(u, t) = -d ln phi(u, t)/dt: Heston, Bates,
// Barndorff-Nielsen-Shephard, DPS (jumps in price and variance), and a Levy
// process run on an integrated CIR or Gamma-OU clock. Every kind returns
// ln phi(-i, t) = 0.
#ifndef QUORVEL_COMMON_MATH_STOCHASTIC_VOL_LEVY_DIFFUSION_H
#define QUORVEL_COMMON_MATH_STOCHASTIC_VOL_LEVY_DIFFUSION_H

#include <cstdint>

#include "common/math/levy/levy_process.h"
#include "kova/kova_complex.h"
#include "kova/kova_vector.h"

typedef dcomplex (*Levy_diffusion_fn)(void *params, dcomplex u, double t);

struct Levy_diffusion {
  void *params;
  int nb_parameters;  // 0 for a record made by Levy_diffusion_create
  int type;           // kind code 1..6, 0 for a record made by Levy_diffusion_create
  Levy_diffusion_fn characteristic_exponent;
  Levy_diffusion_fn ln_characteristic_function;
  double sigma_square;  // extra Gaussian variance, 0.01 at construction
};

// 1: Heston. eta long-run variance, kappa mean reversion, rho correlation,
// theta volatility of variance, sigma_0 initial volatility.
struct Heston_diffusion {
  double eta, kappa, rho, theta, sigma_0;
  double V, theta2, V_over_eta_kappa, eta_kappa_over_theta2, rho_theta, unused;
  int nb_parameters;
};
// 2: Bates (the record holds theta before rho).
struct Bates_diffusion {
  double eta, kappa, theta, rho, sigma_0, mu_J, sigma_J, lambda_J;
  double V, theta2, V_over_eta_kappa, eta_kappa_over_theta2, rho_theta, half_sigma_J2, m_J;
  int nb_parameters;
};
// 3: Barndorff-Nielsen-Shephard.
struct BNS_diffusion {
  double lambda, rho, beta, alpha, sigma_0;
  double V, inv_lambda, c;
  int nb_parameters;
};
// 4: DPS; sigma_y and sigma_cy are held as half squares.
struct DPS_diffusion {
  double eta, kappa, rho, theta, sigma, mu_y, half_sigma_y2, lambda_y, mu_v, lambda_v,
      half_sigma_cy2, mu_cy, mu_cv, lambda_c, rho_j;
  double lambda_sum, V, theta2, V_over_eta_kappa, eta_kappa_over_theta2, rho_theta, m;
  int nb_parameters;
};
// 5: Levy process on an integrated CIR clock.
struct CIR_diffusion {
  double kappa, eta, lambda, y_0;
  double kappa2, lambda2, eta_kappa2_over_lambda2, two_eta_kappa_over_lambda2;
  double time, c_1, c_2;  // time of the cached drift constants (NaN: none)
  int nb_parameters;
  void *levy_params;
  Levy_exponent_fn levy_exponent;
};
// 6: Levy process on an integrated Gamma-OU clock.
struct GammaOU_diffusion {
  double lambda, alpha, beta, y_0;
  double lambda_alpha, lambda_beta;
  double y0_D, y0_E, D,
      beta_E;  // y_0 D, y_0 e^(-lambda t), D = (1 - e^(-lambda t))/lambda, beta e^(-lambda t)
  double time, c_1, c_2;
  int nb_parameters;
  void *levy_params;
  Levy_exponent_fn levy_exponent;
};

// The DPS parameters as given (sigma_y and sigma_cy the standard
// deviations): the Heston part eta, kappa, rho, theta and the initial
// volatility sigma; the price jumps (mu_y, sigma_y, intensity lambda_y), the
// variance jumps (mean mu_v, intensity lambda_v) and the simultaneous jumps
// (price mean mu_cy and deviation sigma_cy, variance mean mu_cv, intensity
// lambda_c, correlation rho_j).
struct DpsParams {
  double eta = 0, kappa = 0, rho = 0, theta = 0, sigma = 0;
  double mu_y = 0, sigma_y = 0, lambda_y = 0;
  double mu_v = 0, lambda_v = 0;
  double mu_cy = 0, sigma_cy = 0, mu_cv = 0, lambda_c = 0, rho_j = 0;
};

// Creators; status (a 64-bit error flag) is set to 0.
Heston_diffusion *Heston_diffusion_create(std::int64_t *status, double eta, double kappa,
                                          double rho, double theta, double sigma_0);
Bates_diffusion *Bates_diffusion_create(std::int64_t *status, double eta, double kappa, double rho,
                                        double theta, double sigma_0, double mu_J, double sigma_J,
                                        double lambda_J);
BNS_diffusion *BNS_diffusion_create(std::int64_t *status, double lambda, double rho, double beta,
                                    double alpha, double sigma_0);
DPS_diffusion *DPS_diffusion_create(std::int64_t *status, const DpsParams &p);
CIR_diffusion *CIR_diffusion_create(void *levy_params, Levy_exponent_fn levy_exponent,
                                    std::int64_t *status, double kappa, double eta, double lambda,
                                    double y_0);
GammaOU_diffusion *GammaOU_diffusion_create(void *levy_params, Levy_exponent_fn levy_exponent,
                                            std::int64_t *status, double lambda, double alpha,
                                            double beta, double y_0);

// From a vector in the kind's vector order (Bates: eta, kappa, theta, rho,
// ...; DPS: sigma_y^2/2 and sigma_cy^2/2 in their slots; CIR and Gamma-OU:
// four clock values then nu, theta, sigma of a Variance Gamma process, which
// the record owns).
Heston_diffusion *Heston_diffusion_create_from_vect(const KovaVect *v);
Bates_diffusion *Bates_diffusion_create_from_vect(const KovaVect *v);
BNS_diffusion *BNS_diffusion_create_from_vect(const KovaVect *v);
DPS_diffusion *DPS_diffusion_create_from_vect(const KovaVect *v);
CIR_diffusion *CIR_VG_diffusion_create_from_vect(const KovaVect *v);
GammaOU_diffusion *GammaOU_VG_diffusion_create_from_vect(const KovaVect *v);

void Heston_diffusion_update(Heston_diffusion *p);
void Bates_diffusion_update(Bates_diffusion *p);
void BNS_diffusion_update(BNS_diffusion *p);
void DPS_diffusion_update(DPS_diffusion *p);
void CIR_diffusion_update(CIR_diffusion *p);
void GammaOU_diffusion_update(GammaOU_diffusion *p);

// Parameter listings on the standard output.
void Heston_diffusion_list(const Heston_diffusion *p);
void Bates_diffusion_list(const Bates_diffusion *p);
void BNS_diffusion_list(const BNS_diffusion *p);
void DPS_diffusion_list(const DPS_diffusion *p);
void CIR_diffusion_list(const CIR_diffusion *p);
void GammaOU_diffusion_list(const GammaOU_diffusion *p);

// ln phi(u, t), generic and typed forms.
dcomplex Heston_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex Bates_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex BNS_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex DPS_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex CIR_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex GammaOU_diffusion_ln_characteristic_function(void *p, dcomplex u, double t);
dcomplex Heston_diffusion_ln_characteristic_function_without_cast(const Heston_diffusion *p,
                                                                  dcomplex u, double t);
dcomplex Bates_diffusion_ln_characteristic_function_without_cast(const Bates_diffusion *p,
                                                                 dcomplex u, double t);
dcomplex BNS_diffusion_ln_characteristic_function_without_cast(const BNS_diffusion *p, dcomplex u,
                                                               double t);
dcomplex DPS_diffusion_ln_characteristic_function_without_cast(const DPS_diffusion *p, dcomplex u,
                                                               double t);
dcomplex CIR_diffusion_ln_characteristic_function_without_cast(CIR_diffusion *p, dcomplex u,
                                                               double t);
dcomplex GammaOU_diffusion_ln_characteristic_function_without_cast(GammaOU_diffusion *p, dcomplex u,
                                                                   double t);

// psi(u, t). DPS gives 0; BNS has none (message on the standard error stream
// and NaN).
dcomplex Heston_diffusion_characteristic_exponent(void *p, dcomplex u, double t);

// First time at which the moment E[S_T^p] of a Heston price (mean reversion
// kappa, volatility of variance sigma, correlation rho) becomes infinite;
// infinity when it never does. p > 1.
double heston_moment_explosion_time(double p, double kappa, double sigma, double rho);
dcomplex Bates_diffusion_characteristic_exponent(void *p, dcomplex u, double t);
dcomplex BNS_diffusion_characteristic_exponent(void *p, dcomplex u, double t);
dcomplex DPS_diffusion_characteristic_exponent(void *p, dcomplex u, double t);
dcomplex CIR_diffusion_characteristic_exponent(void *p, dcomplex u, double t);
dcomplex GammaOU_diffusion_characteristic_exponent(void *p, dcomplex u, double t);
dcomplex Bates_diffusion_characteristic_exponent_without_cast(const Bates_diffusion *p, dcomplex u,
                                                              double t);
dcomplex BNS_diffusion_characteristic_exponent_without_cast(const BNS_diffusion *p, dcomplex u,
                                                            double t);
dcomplex DPS_diffusion_characteristic_exponent_without_cast(const DPS_diffusion *p, dcomplex u,
                                                            double t);
dcomplex CIR_diffusion_characteristic_exponent_without_cast(CIR_diffusion *p, dcomplex u, double t);
dcomplex GammaOU_diffusion_characteristic_exponent_without_cast(GammaOU_diffusion *p, dcomplex u,
                                                                double t);

// The clocks' own transforms: lnPhi(v, t) = ln E[exp(i v Y_t)] of the
// integrated rate Y_t and Psi = -d lnPhi/dt, at a complex v. The Gamma-OU
// forms use the cached time (refresh it first with the update_time twin).
dcomplex CIR_diffusion_ln_characteristic_function_no_time_levy(const CIR_diffusion *p, dcomplex v,
                                                               double t);
dcomplex CIR_diffusion_characteristic_exponent_no_time_levy(const CIR_diffusion *p, dcomplex v,
                                                            double t);
dcomplex GammaOU_diffusion_ln_characteristic_function_no_time_levy(const GammaOU_diffusion *p,
                                                                   dcomplex v, double t);
dcomplex GammaOU_diffusion_characteristic_exponent_no_time_levy(const GammaOU_diffusion *p,
                                                                dcomplex v);
// Refresh the cached time (drift constants; Gamma-OU time values).
void CIR_diffusion_update_time(CIR_diffusion *p, double t);
void GammaOU_diffusion_update_time(GammaOU_diffusion *p, double t);

// Generic operations.
Levy_diffusion *Levy_diffusion_create(void *params, Levy_diffusion_fn characteristic_exponent,
                                      Levy_diffusion_fn ln_characteristic_function);
// Kind 1..6 owning a parameter record built from 5, 8, 5, 15, 7 or 7 values;
// null for another code.
Levy_diffusion *Levy_diffusion_create_from_vect(int type, const double *values);
// Releases the parameter record (and, for kinds 5 and 6, the Variance Gamma
// record it owns) when type is 1..6, then the record; *d becomes null.
void Levy_diffusion_free(Levy_diffusion **d);
dcomplex Levy_diffusion_ln_characteristic_function(const Levy_diffusion *d, dcomplex u, double t);
dcomplex Levy_diffusion_ln_characteristic_function_with_cast(void *d, dcomplex u, double t);

// The form of a Heston or Bates diffusion that the vectorised evaluations
// of common/math/fourier/fourier_batch.h take: true with *m filled for those
// two kinds, false for the others.
struct HestonLineModel;
bool Levy_diffusion_heston_line_model(const Levy_diffusion *diffusion, HestonLineModel *m);

// psi(u, t) - s (u^2 - i u), s = sigma_square. Writes psi beside the centred
// estimate -(ln phi(t + 1e-8) - ln phi(t - 1e-8))/2e-8 to the standard error
// stream as a diagnostic.
dcomplex Levy_diffusion_characteristic_exponent(const Levy_diffusion *d, dcomplex u, double t);
double Levy_diffusion_get_sigma_square(const Levy_diffusion *d);

// Diagnostic print-outs of the clock transforms against their time
// differences (with a zero Levy exponent).
void test_CIR_diffusion(void);
void test_GammaOU_diffusion(void);
dcomplex null_function(void *params, dcomplex u);

#endif
