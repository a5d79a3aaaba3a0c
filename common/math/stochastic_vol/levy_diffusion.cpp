// Stochastic-volatility and time-changed Levy models by their log
// characteristic function.
#include "common/math/stochastic_vol/levy_diffusion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/math/fourier/fourier_batch.h"
#include "common/math/levy/levy_complex.h"
#include "kova/kova_object.h"

using levy_cx::cx;
using levy_cx::from;
using levy_cx::I;
using levy_cx::to;

namespace {

// The record is zero-filled, so fields a creator does not set start at 0. It comes from calloc: no
// constructor of R runs, and it must be released with std::free, as Levy_diffusion_free does.
template <class R>
R *alloc_record() {
  R *p = static_cast<R *>(std::calloc(1, sizeof(R)));
  if (p == nullptr) kova_error_fatal("out of memory", "Levy_diffusion");
  return p;
}

// A vector shorter than the model needs is not refused: its missing entries read as 0.
inline double at(const KovaVect *v, int i) { return i < v->size ? v->array[i] : 0.0; }

// The Heston part shared by the Heston and Bates kinds: ln phi and psi for
// V = sigma_0^2, with the mean-reversion level written as c = eta kappa /
// theta^2 and the V term as V / theta^2 (the same as c V/(eta kappa), and
// finite for eta = 0).
struct HestonCore {
  // V is sigma_0 squared, theta2 is theta squared and c is eta kappa/theta2. They are copied from
  // the fields that the update functions derive.
  double kappa, rho, theta, V, theta2, c;
};

// Intermediate values for heston_psi, which needs g itself; heston_ln_phi uses a form without g.
inline void heston_parts(const HestonCore &h, cx u, double t, cx *B, cx *d, cx *g, cx *E) {
  const cx A = u * (u + I);
  *B = h.kappa - I * h.rho * h.theta * u;
  *d = levy_cx::sqrt_principal(*B * *B + h.theta2 * A);
  *g = (*B - *d) / (*B + *d);
  *E = levy_cx::exp_finite(-*d * t);
}

// With B+ = B + d and B- = B - d: g = B-/B+, 1 - g = 2d/B+, so
// (1 - g E)/(1 - g) = N/(2d) with N = B+ - B- E, and B- B+ = B^2 - d^2 =
// -theta^2 A turns (V/theta^2) B- (1 - E)/(1 - g E) into -V A (1 - E)/N.
cx heston_ln_phi(const HestonCore &h, cx u, double t) {
  // A is 0 at u = 0 and at u = -i, where d = |B|. If B > 0 then Bm = 0 and N = 2d; if B < 0 then N
  // = 2d E and the logarithm cancels Bm t. Either way the result is 0, so the mass is one and the
  // forward is kept.
  const cx A = u * (u + I);
  const cx B = h.kappa - I * h.rho * h.theta * u;
  const cx d = levy_cx::sqrt_principal(B * B + h.theta2 * A);
  const cx E = levy_cx::exp_finite(-d * t);
  const cx Bm = B - d;
  const cx N = (B + d) - Bm * E;
  return h.c * (Bm * t - 2.0 * levy_cx::log_principal(N / (2.0 * d))) - h.V * A * (1.0 - E) / N;
}

// Minus the time derivative of heston_ln_phi, term by term. At t = 0 it reduces to V A/2: for
// sigma_0 = 0.2 and u = 1 that is 0.02 (1 + i).
cx heston_psi(const HestonCore &h, cx u, double t) {
  cx B, d, g, E;
  heston_parts(h, u, t, &B, &d, &g, &E);
  const cx one_gE = 1.0 - g * E;
  return -h.c * (B - d) - (h.V / h.theta2) * (B - d) * (1.0 - g) * d * E / (one_gE * one_gE) +
         2.0 * h.c * g * d * E / one_gE;
}

// Copies derived fields as they stand, so Heston_diffusion_update must have run since the last
// change of a parameter.
inline HestonCore core(const Heston_diffusion *p) {
  return {p->kappa, p->rho, p->theta, p->V, p->theta2, p->eta_kappa_over_theta2};
}
inline HestonCore core(const Bates_diffusion *p) {
  return {p->kappa, p->rho, p->theta, p->V, p->theta2, p->eta_kappa_over_theta2};
}

// Variance-jump term t (d - b)/(d - b + c) - (2 c/(d^2 - (b - c)^2))
// ln(1 - X (d + b - c)/(2 d)) with c = mu A and d^2 - b^2 = s2 A. The factor
// A is cancelled in 2 c/(d^2 - (b - c)^2) = 2 mu/(s2 + 2 b mu - mu^2 A), so
// the term stays finite (and equal to t) at A = 0, that is at u = 0 and
// u = -i.
cx function_jump_variance(double mu, cx A, cx b, cx d, cx s2, cx X, double t) {
  const cx c = mu * A;
  const cx coeff = 2.0 * mu / (s2 + 2.0 * b * mu - mu * mu * A);
  // At A = 0 and a negative real b, d + b and c are both 0. The quotient is then 1 and the
  // logarithm is ln 1, which leaves t.
  return t * (d - b) / (d - b + c) -
         coeff * levy_cx::log_principal(1.0 - X * (d + b - c) / (2.0 * d));
}

}  // namespace

// ---- updates and creators -------------------------------------------------

void Heston_diffusion_update(Heston_diffusion *p) {
  // The derived fields are not recomputed during evaluation, so this function has to be called
  // again after any raw parameter is changed. theta is a divisor and must not be 0.
  p->V = p->sigma_0 * p->sigma_0;
  p->theta2 = p->theta * p->theta;
  p->V_over_eta_kappa = p->V / (p->eta * p->kappa);
  p->eta_kappa_over_theta2 = p->eta * p->kappa / p->theta2;
  p->rho_theta = p->rho * p->theta;
  p->unused = 0.0;
}

void Bates_diffusion_update(Bates_diffusion *p) {
  p->V = p->sigma_0 * p->sigma_0;
  p->theta2 = p->theta * p->theta;
  p->V_over_eta_kappa = p->V / (p->eta * p->kappa);
  p->eta_kappa_over_theta2 = p->eta * p->kappa / p->theta2;
  p->rho_theta = p->rho * p->theta;
  p->half_sigma_J2 = 0.5 * p->sigma_J * p->sigma_J;
  // Drift that offsets the jumps in the forward, lambda_J (E[e^J] - 1). With mu_J = -0.1, sigma_J
  // = 0.2 and lambda_J = 0.5 it is 0.5 (exp(-0.08) - 1) = -0.0384.
  p->m_J = p->lambda_J * (std::exp(p->mu_J + p->half_sigma_J2) - 1.0);
}

void BNS_diffusion_update(BNS_diffusion *p) {
  p->V = p->sigma_0 * p->sigma_0;
  p->inv_lambda = 1.0 / p->lambda;
  // Cancels the jump part of the log characteristic function at u = -i, where it equals alpha
  // lambda rho t/(beta - rho). beta and rho must differ.
  p->c = p->alpha * p->lambda * p->rho / (p->beta - p->rho);
}

void DPS_diffusion_update(DPS_diffusion *p) {
  p->lambda_sum = p->lambda_v + p->lambda_y + p->lambda_c;
  p->V = p->sigma * p->sigma;
  p->theta2 = p->theta * p->theta;
  p->V_over_eta_kappa = p->V / (p->eta * p->kappa);
  p->eta_kappa_over_theta2 = p->eta * p->kappa / p->theta2;
  p->rho_theta = p->rho * p->theta;
  // The price jumps and the common jumps enter this drift correction. Jumps of the variance alone
  // (lambda_v) do not, since their term in the log characteristic function is 0 at u = -i.
  p->m = p->lambda_c * (std::exp(p->mu_cy + p->half_sigma_cy2) - 1.0) +
         p->lambda_y * (std::exp(p->mu_y + p->half_sigma_y2) - 1.0);
}

void CIR_diffusion_update(CIR_diffusion *p) {
  p->kappa2 = p->kappa * p->kappa;
  p->lambda2 = p->lambda * p->lambda;
  p->eta_kappa2_over_lambda2 = p->eta * p->kappa2 / p->lambda2;
  p->two_eta_kappa_over_lambda2 = 2.0 * p->eta * p->kappa / p->lambda2;
  // NaN compares unequal to every t, so the next evaluation recomputes c_1 and c_2. Running this
  // update after a parameter change therefore also discards the cached pair.
  p->time = NAN;
}

void GammaOU_diffusion_update(GammaOU_diffusion *p) {
  p->lambda_alpha = p->lambda * p->alpha;
  p->lambda_beta = p->lambda * p->beta;
  // These four values are the state at t = 0, where exp(-lambda t) is 1 and D is 0;
  // GammaOU_diffusion_update_time replaces them for the time asked for.
  p->y0_D = 0.0;
  p->y0_E = p->y_0;
  p->D = 0.0;
  p->beta_E = p->beta;
  // As for the CIR clock, NaN forces the first evaluation to refresh the values that depend on
  // time.
  p->time = NAN;
}

Heston_diffusion *Heston_diffusion_create(std::int64_t *status, double eta, double kappa,
                                          double rho, double theta, double sigma_0) {
  *status = 0;
  // alloc_record reports exhausted memory through kova_error_fatal, so *status is 0 whatever the
  // parameters are; they are not checked here.
  Heston_diffusion *p = alloc_record<Heston_diffusion>();
  p->eta = eta;
  p->kappa = kappa;
  p->rho = rho;
  p->theta = theta;
  p->sigma_0 = sigma_0;
  p->nb_parameters = 5;
  Heston_diffusion_update(p);
  return p;
}

Bates_diffusion *Bates_diffusion_create(std::int64_t *status, double eta, double kappa, double rho,
                                        double theta, double sigma_0, double mu_J, double sigma_J,
                                        double lambda_J) {
  *status = 0;
  Bates_diffusion *p = alloc_record<Bates_diffusion>();
  p->eta = eta;
  p->kappa = kappa;
  p->theta = theta;
  p->rho = rho;
  p->sigma_0 = sigma_0;
  p->mu_J = mu_J;
  p->sigma_J = sigma_J;
  p->lambda_J = lambda_J;
  p->nb_parameters = 8;
  Bates_diffusion_update(p);
  return p;
}

BNS_diffusion *BNS_diffusion_create(std::int64_t *status, double lambda, double rho, double beta,
                                    double alpha, double sigma_0) {
  *status = 0;
  BNS_diffusion *p = alloc_record<BNS_diffusion>();
  p->lambda = lambda;
  p->rho = rho;
  p->beta = beta;
  p->alpha = alpha;
  p->sigma_0 = sigma_0;
  p->nb_parameters = 5;
  BNS_diffusion_update(p);
  return p;
}

namespace {
// Takes the 15 values in stored form: entries 6 and 10 are half the squared jump volatilities, not
// the volatilities. The pointer list fixes the order and must match the array built in
// DPS_diffusion_create.
DPS_diffusion *dps_from_stored(const double v[15]) {
  DPS_diffusion *p = alloc_record<DPS_diffusion>();
  double *f[15] = {
      &p->eta,           &p->kappa,    &p->rho,  &p->theta,    &p->sigma,          &p->mu_y,
      &p->half_sigma_y2, &p->lambda_y, &p->mu_v, &p->lambda_v, &p->half_sigma_cy2, &p->mu_cy,
      &p->mu_cv,         &p->lambda_c, &p->rho_j};
  for (int i = 0; i < 15; ++i) *f[i] = v[i];
  p->nb_parameters = 15;
  DPS_diffusion_update(p);
  return p;
}
}  // namespace

DPS_diffusion *DPS_diffusion_create(std::int64_t *status, const DpsParams &p) {
  *status = 0;
  // Converts the two jump volatilities to stored form: sigma_y = 0.3 becomes 0.045. Note that
  // half_sigma_cy2 comes before mu_cy here.
  const double v[15] = {p.eta,
                        p.kappa,
                        p.rho,
                        p.theta,
                        p.sigma,
                        p.mu_y,
                        0.5 * p.sigma_y * p.sigma_y,
                        p.lambda_y,
                        p.mu_v,
                        p.lambda_v,
                        0.5 * p.sigma_cy * p.sigma_cy,
                        p.mu_cy,
                        p.mu_cv,
                        p.lambda_c,
                        p.rho_j};
  return dps_from_stored(v);
}

// Stores levy_params as a pointer without copying what it points to, so the record must stay alive
// as long as the diffusion is used. Under a type 5 wrapper, Levy_diffusion_free releases it with
// std::free.
CIR_diffusion *CIR_diffusion_create(void *levy_params, Levy_exponent_fn levy_exponent,
                                    std::int64_t *status, double kappa, double eta, double lambda,
                                    double y_0) {
  *status = 0;
  CIR_diffusion *p = alloc_record<CIR_diffusion>();
  p->kappa = kappa;
  p->eta = eta;
  p->lambda = lambda;
  p->y_0 = y_0;
  p->nb_parameters = 4;
  p->levy_params = levy_params;
  p->levy_exponent = levy_exponent;
  CIR_diffusion_update(p);
  return p;
}

// Keeps the levy_params pointer in the same way as the CIR creator; a type 6 wrapper releases it.
GammaOU_diffusion *GammaOU_diffusion_create(void *levy_params, Levy_exponent_fn levy_exponent,
                                            std::int64_t *status, double lambda, double alpha,
                                            double beta, double y_0) {
  *status = 0;
  GammaOU_diffusion *p = alloc_record<GammaOU_diffusion>();
  p->lambda = lambda;
  p->alpha = alpha;
  p->beta = beta;
  p->y_0 = y_0;
  p->nb_parameters = 4;
  p->levy_params = levy_params;
  p->levy_exponent = levy_exponent;
  GammaOU_diffusion_update(p);
  return p;
}

Heston_diffusion *Heston_diffusion_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return Heston_diffusion_create(&st, at(v, 0), at(v, 1), at(v, 2), at(v, 3), at(v, 4));
}

// The vector holds theta at index 2 and rho at index 3, the reverse of the Heston vector, so the
// two reads are swapped to suit the creator's argument order.
Bates_diffusion *Bates_diffusion_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return Bates_diffusion_create(&st, at(v, 0), at(v, 1), at(v, 3), at(v, 2), at(v, 4), at(v, 5),
                                at(v, 6), at(v, 7));
}

BNS_diffusion *BNS_diffusion_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return BNS_diffusion_create(&st, at(v, 0), at(v, 1), at(v, 2), at(v, 3), at(v, 4));
}

// Reads the vector as stored values, without the conversion done by DPS_diffusion_create: entries
// 6 and 10 must already be half the squared volatilities.
DPS_diffusion *DPS_diffusion_create_from_vect(const KovaVect *v) {
  double s[15];
  for (int i = 0; i < 15; ++i) s[i] = at(v, i);
  return dps_from_stored(s);
}

// Entries 0 to 3 are kappa, eta, lambda and y_0 of the clock; entries 4 to 6 go to the VG process
// that the clock drives. The VG record is then held by the diffusion.
CIR_diffusion *CIR_VG_diffusion_create_from_vect(const KovaVect *v) {
  const KovaVect vg = kova_vect_wrap_subvect(v, 4, 3);
  std::int64_t st;
  return CIR_diffusion_create(VG_process_create_from_vect(&vg), VG_process_characteristic_exponent,
                              &st, at(v, 0), at(v, 1), at(v, 2), at(v, 3));
}

// Same layout as the CIR vector, with lambda, alpha, beta and y_0 of the clock in entries 0 to 3
// and the VG process in 4 to 6.
GammaOU_diffusion *GammaOU_VG_diffusion_create_from_vect(const KovaVect *v) {
  const KovaVect vg = kova_vect_wrap_subvect(v, 4, 3);
  std::int64_t st;
  return GammaOU_diffusion_create(VG_process_create_from_vect(&vg),
                                  VG_process_characteristic_exponent, &st, at(v, 0), at(v, 1),
                                  at(v, 2), at(v, 3));
}

// ---- listings -------------------------------------------------------------

void Heston_diffusion_list(const Heston_diffusion *p) {
  std::printf(
      " Eta= %7.4f \n kappa = %7.4f \n rho = %7.4f \n theta =  %7.4f \n sigma_0 =  %7.4f \n ",
      p->eta, p->kappa, p->rho, p->theta, p->sigma_0);
}

void Bates_diffusion_list(const Bates_diffusion *p) {
  std::printf(
      " Eta= %7.4f \n kappa = %7.4f \n rho = %7.4f \n theta =  %7.4f \n sigma_0 =  %7.4f \n"
      " , mu_J = %7.4f \n , Sigma_J= %7.4f \n , Lambda_J = %7.4f\n",
      p->eta, p->kappa, p->rho, p->theta, p->sigma_0, p->mu_J, p->sigma_J, p->lambda_J);
}

void BNS_diffusion_list(const BNS_diffusion *p) {
  std::printf(
      " Lambda= %7.4f \n Rho = %7.4f \n Beta = %7.4f \n Alpha =  %7.4f \n sigma_0 =  %7.4f \n ",
      p->lambda, p->rho, p->beta, p->alpha, p->sigma_0);
}

void DPS_diffusion_list(const DPS_diffusion *p) {
  // Prints the jump volatilities themselves, recovered as sqrt(2 * stored): 0.045 prints as 0.3.
  // The order printed is not the order of the stored vector.
  std::printf(
      "Eta   = %7.4f \n Kappa = %7.4f \n Rho = %7.4f \n Theta = %7.4f \n Sigma = %7.4f \n"
      " mu_y = %7.4f \n Sigma_y = %7.4f \n Lambda_y = %7.4f \n mu_v = %7.4f \n"
      " Lambda_v = %7.4f \n mu_cy = %7.4f \n Sigma_cy = %7.4f \n  mu_cv = %7.4f \n"
      " Lambda_c = %7.4f \n rho_j = %7.4f \n",
      p->eta, p->kappa, p->rho, p->theta, p->sigma, p->mu_y, std::sqrt(2.0 * p->half_sigma_y2),
      p->lambda_y, p->mu_v, p->lambda_v, p->mu_cy, std::sqrt(2.0 * p->half_sigma_cy2), p->mu_cv,
      p->lambda_c, p->rho_j);
}

void CIR_diffusion_list(const CIR_diffusion *p) {
  std::printf(" Kappa= %7.4f \n  Eta  =  %7.4f \n Lambda = %7.4f \n  y0 =  %7.4f \n ", p->kappa,
              p->eta, p->lambda, p->y_0);
}

void GammaOU_diffusion_list(const GammaOU_diffusion *p) {
  std::printf(" Lambda= %7.4f \n  Alpha =  %7.4f \n Beta = %7.4f \n  y0 =  %7.4f \n ", p->lambda,
              p->alpha, p->beta, p->y_0);
}

// ---- Heston and Bates -----------------------------------------------------

dcomplex Heston_diffusion_ln_characteristic_function_without_cast(const Heston_diffusion *p,
                                                                  dcomplex u, double t) {
  return to(heston_ln_phi(core(p), from(u), t));
}

// Takes void * so that it fits Levy_diffusion_fn. Its address also identifies the kind in
// Levy_diffusion_heston_line_model, so a wrapper around it would not be recognised there.
dcomplex Heston_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return Heston_diffusion_ln_characteristic_function_without_cast(
      static_cast<const Heston_diffusion *>(p), u, t);
}

double heston_moment_explosion_time(double p, double kappa, double sigma, double rho) {
  // E[e^(p X)] = exp(A + B V0) with B' = sigma^2/2 B^2 + b B + (p^2 - p)/2,
  // b = rho sigma p - kappa, B(0) = 0; D the discriminant of the right side.
  const double b = rho * sigma * p - kappa;
  // For p^2 > p, D is below b^2, so with b > 0 and D > 0 the root s is smaller than b and the
  // logarithm below has a finite argument above 1.
  const double D = b * b - sigma * sigma * (p * p - p);
  if (D >= 0.0) {
    // With real roots and b < 0, B starts at 0 and settles at the nearer positive root, so the
    // moment stays finite for all times.
    if (b < 0.0) return INFINITY;
    // Limit of the logarithmic formula as s tends to 0, where ln((b + s)/(b - s)) behaves like 2
    // s/b.
    if (D == 0.0) return 2.0 / b;
    const double s = std::sqrt(D);
    return std::log((b + s) / (b - s)) / s;
  }
  // Without real roots B always reaches infinity in finite time. For p = 2, kappa = 1, sigma = 1
  // and rho = 0.5, b is 0 and D is -2, which gives pi/sqrt(2) = 2.22.
  const double s = std::sqrt(-D);
  return 2.0 / s * (M_PI / 2.0 - std::atan(b / s));
}

dcomplex Heston_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return to(heston_psi(core(static_cast<const Heston_diffusion *>(p)), from(u), t));
}

dcomplex Bates_diffusion_ln_characteristic_function_without_cast(const Bates_diffusion *p,
                                                                 dcomplex uu, double t) {
  const cx u = from(uu);
  // J is the jump's characteristic function minus 1. At u = -i it equals exp(mu_J + half_sigma_J2)
  // - 1, so the jump term and the m_J drift cancel and the forward is unchanged.
  const cx J = levy_cx::exp_finite(I * p->mu_J * u - p->half_sigma_J2 * u * u) - 1.0;
  return to(heston_ln_phi(core(p), u, t) + p->lambda_J * t * J - I * t * p->m_J * u);
}

dcomplex Bates_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return Bates_diffusion_ln_characteristic_function_without_cast(
      static_cast<const Bates_diffusion *>(p), u, t);
}

dcomplex Bates_diffusion_characteristic_exponent_without_cast(const Bates_diffusion *p, dcomplex uu,
                                                              double t) {
  const cx u = from(uu);
  const cx J = levy_cx::exp_finite(I * p->mu_J * u - p->half_sigma_J2 * u * u) - 1.0;
  // The jump and drift terms have signs opposite to those in the log characteristic function and
  // no factor t, because the exponent is minus its time derivative.
  return to(heston_psi(core(p), u, t) - p->lambda_J * J + I * p->m_J * u);
}

dcomplex Bates_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return Bates_diffusion_characteristic_exponent_without_cast(
      static_cast<const Bates_diffusion *>(p), u, t);
}

// ---- BNS ------------------------------------------------------------------

dcomplex BNS_diffusion_ln_characteristic_function_without_cast(const BNS_diffusion *p, dcomplex uu,
                                                               double t) {
  const cx u = from(uu);
  const cx A = u * (u + I);
  const cx J = -p->inv_lambda * A * 0.5;
  // K carries the decay of the variance over t and J is its limit for a long horizon. At t = 0, K
  // is 0 and O equals iru, so the logarithm and the whole result are 0.
  const cx K = (1.0 - std::exp(-p->lambda * t)) * J;
  const cx iru = I * p->rho * u;
  const cx M = J + iru, O = K + iru;
  return to(
      p->V * K -
      p->alpha *
          (p->lambda * t * M + p->beta * levy_cx::log_principal((O - p->beta) / (iru - p->beta))) /
          (M - p->beta) -
      I * t * p->c * u);
}

dcomplex BNS_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return BNS_diffusion_ln_characteristic_function_without_cast(
      static_cast<const BNS_diffusion *>(p), u, t);
}

// The BNS kind has no characteristic exponent: reported, NaN returned.
dcomplex BNS_diffusion_characteristic_exponent_without_cast(const BNS_diffusion *, dcomplex,
                                                            double) {
  std::fprintf(stderr, "%s in function %s \n",
               " fonction BNS_diffusion_characteristic_exponent_without_cast does not return good "
               "result",
               "time_change_levy");
  // The NaN passes through Levy_diffusion_characteristic_exponent, so the generic call also yields
  // NaN for this kind.
  return dcomplex{NAN, NAN};
}

dcomplex BNS_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return BNS_diffusion_characteristic_exponent_without_cast(static_cast<const BNS_diffusion *>(p),
                                                            u, t);
}

// ---- DPS ------------------------------------------------------------------

dcomplex DPS_diffusion_ln_characteristic_function_without_cast(const DPS_diffusion *p, dcomplex uu,
                                                               double t) {
  const cx u = from(uu);
  const cx A = u * (u + I);
  // b is minus the B of heston_ln_phi, so d + b here stands for d - B there.
  const cx b = -p->kappa + I * p->rho * p->theta * u;
  const cx d = levy_cx::sqrt_principal(b * b + p->theta2 * A);
  const cx E = levy_cx::exp_finite(-d * t);
  const cx X = 1.0 - E;
  // Same value as heston_ln_phi: with b = -B, the N used there equals 2d - (d + b) X.
  const cx H = -2.0 * p->eta_kappa_over_theta2 *
                   (t * (d + b) * 0.5 + levy_cx::log_principal(1.0 - (d + b) * X / (2.0 * d))) -
               p->V * A * X / (2.0 * d - (d + b) * X);
  // Jumps in the price alone arrive at rate lambda_y with normal sizes; the -1 makes the term 0 at
  // u = 0.
  const cx P =
      p->lambda_y * t * (levy_cx::exp_finite(I * p->mu_y * u - p->half_sigma_y2 * u * u) - 1.0);
  // function_jump_variance returns t when A is 0, so subtracting t makes the variance jumps vanish
  // at u = 0.
  const cx Q = p->lambda_v * (function_jump_variance(p->mu_v, A, b, d, p->theta2, X, t) - t);
  // Common jumps scale b and d by C and theta2 by C^2. This keeps d^2 - b^2 = s2 A, the relation
  // function_jump_variance is built on.
  const cx C = 1.0 - I * p->rho_j * p->mu_cv * u;
  const cx R =
      p->lambda_c * (function_jump_variance(p->mu_cv, A, b * C, d * C, C * C * p->theta2, X, t) *
                         levy_cx::exp_finite(I * p->mu_cy * u - p->half_sigma_cy2 * u * u) -
                     t);
  return to(H + P + Q + R - I * t * p->m * u);
}

dcomplex DPS_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return DPS_diffusion_ln_characteristic_function_without_cast(
      static_cast<const DPS_diffusion *>(p), u, t);
}

dcomplex DPS_diffusion_characteristic_exponent_without_cast(const DPS_diffusion *, dcomplex,
                                                            double) {
  return dcomplex{0.0, 0.0};
}

dcomplex DPS_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return DPS_diffusion_characteristic_exponent_without_cast(static_cast<const DPS_diffusion *>(p),
                                                            u, t);
}

// ---- CIR clock ------------------------------------------------------------
// With e = exp(-gamma t) (Re gamma >= 0, so |e| <= 1), ch = (1 + e) e^(gamma t/2)/2
// and sh = (1 - e) e^(gamma t/2)/2; the common factor cancels in every ratio.

dcomplex CIR_diffusion_ln_characteristic_function_no_time_levy(const CIR_diffusion *p, dcomplex vv,
                                                               double t) {
  const cx v = from(vv);
  const cx iv = I * v;
  // The principal root has a nonnegative real part, which is what keeps e bounded in the next
  // step.
  const cx gamma = levy_cx::sqrt_principal(p->kappa2 - 2.0 * p->lambda2 * iv);
  const cx e = levy_cx::exp_finite(-gamma * t);
  // 2 y_0 i v sh/(kappa sh + gamma ch)
  const cx T1 = 2.0 * p->y_0 * iv * (1.0 - e) / (p->kappa * (1.0 - e) + gamma * (1.0 + e));
  // ln(ch + kappa sh/gamma)
  const cx L = 0.5 * gamma * t +
               levy_cx::log_principal(0.5 * (1.0 + e) + p->kappa * 0.5 * (1.0 - e) / gamma);
  // At v = 0, gamma equals kappa, T1 is 0 and L is kappa t/2, so the first and last terms cancel
  // and the result is 0.
  return to(p->eta_kappa2_over_lambda2 * t + T1 - p->two_eta_kappa_over_lambda2 * L);
}

// Minus the time derivative of the function above, worked out analytically. T1 comes from the y_0
// term, and T2 joins the linear term with the derivative of L.
dcomplex CIR_diffusion_characteristic_exponent_no_time_levy(const CIR_diffusion *p, dcomplex vv,
                                                            double t) {
  const cx v = from(vv);
  const cx iv = I * v;
  const cx gamma = levy_cx::sqrt_principal(p->kappa2 - 2.0 * p->lambda2 * iv);
  const cx e = levy_cx::exp_finite(-gamma * t);
  const cx den =
      p->kappa * (1.0 - e) + gamma * (1.0 + e);  // 2 (kappa sh + gamma ch) e^(-gamma t/2)
  // Uses ch^2 - sh^2 = 1 to reduce the numerator of the derivative to gamma^2/2. At t = 0, e is 1
  // and den is 2 gamma, so T1 is -i v y_0.
  const cx T1 = -2.0 * p->y_0 * iv * (0.5 * gamma * gamma) * 4.0 * e / (den * den);
  // Combining the two parts leaves a factor 1 - e, so this term starts at 0 for t = 0; at v = 0 it
  // also vanishes, since gamma = kappa.
  const cx T2 = p->eta_kappa2_over_lambda2 * (gamma / p->kappa - p->kappa / gamma) * (1.0 - e) /
                ((1.0 + e) + p->kappa * (1.0 - e) / gamma);
  return to(T1 + T2);
}

// Caches the drift corrections of one time t. Evaluation therefore writes to the record: threads
// must not share one without locking, and switching between times recomputes the pair at each
// switch.
void CIR_diffusion_update_time(CIR_diffusion *p, double t) {
  if (t == p->time) return;
  p->time = t;
  // The exponent at -i, multiplied by i as in the evaluation functions; its real part becomes the
  // imaginary part of w. c_1 is then the uncorrected value at u = -i, and subtracting i u c_1
  // makes the corrected one 0.
  const dcomplex w = {0.0, p->levy_exponent(p->levy_params, dcomplex{0.0, -1.0}).r};
  p->c_1 = CIR_diffusion_ln_characteristic_function_no_time_levy(p, w, t).r;
  p->c_2 = CIR_diffusion_characteristic_exponent_no_time_levy(p, w, t).r;
}

dcomplex CIR_diffusion_ln_characteristic_function_without_cast(CIR_diffusion *p, dcomplex uu,
                                                               double t) {
  CIR_diffusion_update_time(p, t);
  const cx u = from(uu);
  // Gives i v = minus the Levy exponent, so the clock function averages exp(-exponent * elapsed
  // clock time) over the random clock.
  const cx v = I * from(p->levy_exponent(p->levy_params, uu));
  return to(from(CIR_diffusion_ln_characteristic_function_no_time_levy(p, to(v), t)) -
            I * u * p->c_1);
}

dcomplex CIR_diffusion_characteristic_exponent_without_cast(CIR_diffusion *p, dcomplex uu,
                                                            double t) {
  CIR_diffusion_update_time(p, t);
  const cx u = from(uu);
  const cx v = I * from(p->levy_exponent(p->levy_params, uu));
  // c_2 is to the exponent what c_1 is to the log characteristic function: it makes the value at u
  // = -i equal to 0.
  return to(from(CIR_diffusion_characteristic_exponent_no_time_levy(p, to(v), t)) - I * u * p->c_2);
}

dcomplex CIR_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return CIR_diffusion_ln_characteristic_function_without_cast(static_cast<CIR_diffusion *>(p), u,
                                                               t);
}

dcomplex CIR_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return CIR_diffusion_characteristic_exponent_without_cast(static_cast<CIR_diffusion *>(p), u, t);
}

// ---- Gamma-OU clock -------------------------------------------------------

dcomplex GammaOU_diffusion_ln_characteristic_function_no_time_levy(const GammaOU_diffusion *p,
                                                                   dcomplex vv, double t) {
  // y0_D and D come from the record while t is an argument, so GammaOU_diffusion_update_time must
  // have been called with the same t first. At v = 0 the result is 0.
  const cx iv = I * from(vv);
  return to(iv * p->y0_D +
            (p->lambda_alpha / (iv - p->lambda_beta)) *
                (p->beta * levy_cx::log_principal(p->beta / (p->beta - iv * p->D)) - iv * t));
}

// Minus the time derivative of the function above. It has no t argument: the time is the one last
// given to GammaOU_diffusion_update_time, through y0_E, beta_E and D.
dcomplex GammaOU_diffusion_characteristic_exponent_no_time_levy(const GammaOU_diffusion *p,
                                                                dcomplex vv) {
  const cx iv = I * from(vv);
  return to(-iv * p->y0_E - (p->lambda_alpha / (iv - p->lambda_beta)) *
                                (p->beta_E * iv / (p->beta - iv * p->D) - iv));
}

void GammaOU_diffusion_update_time(GammaOU_diffusion *p, double t) {
  if (t == p->time) return;
  const double e = std::exp(-p->lambda * t);
  // D is the integral of exp(-lambda s) from 0 to t: for lambda = 1 and t = 1 it is 1 - 0.368 =
  // 0.632. lambda must be nonzero.
  p->D = (1.0 - e) / p->lambda;
  p->y0_D = p->y_0 * p->D;
  p->y0_E = p->y_0 * e;
  p->beta_E = p->beta * e;
  p->time = t;
  const dcomplex w = {0.0, p->levy_exponent(p->levy_params, dcomplex{0.0, -1.0}).r};
  // This must follow the assignments to D, y0_D, y0_E and beta_E, because both functions called
  // here read them; done earlier, c_1 and c_2 would belong to the previous time.
  p->c_1 = GammaOU_diffusion_ln_characteristic_function_no_time_levy(p, w, t).r;
  p->c_2 = GammaOU_diffusion_characteristic_exponent_no_time_levy(p, w).r;
}

dcomplex GammaOU_diffusion_ln_characteristic_function_without_cast(GammaOU_diffusion *p,
                                                                   dcomplex uu, double t) {
  // Refreshes the record before anything reads it; the clock function below depends on D and y0_D
  // for this t.
  GammaOU_diffusion_update_time(p, t);
  const cx u = from(uu);
  const cx v = I * from(p->levy_exponent(p->levy_params, uu));
  return to(from(GammaOU_diffusion_ln_characteristic_function_no_time_levy(p, to(v), t)) -
            I * u * p->c_1);
}

dcomplex GammaOU_diffusion_characteristic_exponent_without_cast(GammaOU_diffusion *p, dcomplex uu,
                                                                double t) {
  GammaOU_diffusion_update_time(p, t);
  const cx u = from(uu);
  const cx v = I * from(p->levy_exponent(p->levy_params, uu));
  return to(from(GammaOU_diffusion_characteristic_exponent_no_time_levy(p, to(v))) -
            I * u * p->c_2);
}

dcomplex GammaOU_diffusion_ln_characteristic_function(void *p, dcomplex u, double t) {
  return GammaOU_diffusion_ln_characteristic_function_without_cast(
      static_cast<GammaOU_diffusion *>(p), u, t);
}

dcomplex GammaOU_diffusion_characteristic_exponent(void *p, dcomplex u, double t) {
  return GammaOU_diffusion_characteristic_exponent_without_cast(static_cast<GammaOU_diffusion *>(p),
                                                                u, t);
}

// ---- generic operations ---------------------------------------------------

Levy_diffusion *Levy_diffusion_create(void *params, Levy_diffusion_fn characteristic_exponent,
                                      Levy_diffusion_fn ln_characteristic_function) {
  Levy_diffusion *d = alloc_record<Levy_diffusion>();
  d->params = params;
  d->nb_parameters = 0;
  // Type 0 marks parameters that the caller owns: Levy_diffusion_free then releases the wrapper
  // and leaves params alone.
  d->type = 0;
  d->characteristic_exponent = characteristic_exponent;
  d->ln_characteristic_function = ln_characteristic_function;
  d->sigma_square = 0.01;
  return d;
}

Levy_diffusion *Levy_diffusion_create_from_vect(int type, const double *values) {
  // nvalues is how many entries are read from the array, nparams the count reported in
  // nb_parameters. They differ for types 5 and 6, where the 7 entries include 3 of the VG process.
  static const int nvalues[7] = {0, 5, 8, 5, 15, 7, 7};
  static const int nparams[7] = {0, 5, 8, 5, 15, 4, 4};
  // Any other type returns null before values is read. For a valid type, the array must hold
  // nvalues[type] numbers.
  if (type < 1 || type > 6) return nullptr;
  const KovaVect v = kova_vect_wrap_array(values, nvalues[type]);
  void *params;
  Levy_diffusion_fn ce, lnf;
  switch (type) {
    case 1:
      params = Heston_diffusion_create_from_vect(&v);
      ce = Heston_diffusion_characteristic_exponent;
      lnf = Heston_diffusion_ln_characteristic_function;
      break;
    case 2:
      params = Bates_diffusion_create_from_vect(&v);
      ce = Bates_diffusion_characteristic_exponent;
      lnf = Bates_diffusion_ln_characteristic_function;
      break;
    case 3:
      params = BNS_diffusion_create_from_vect(&v);
      ce = BNS_diffusion_characteristic_exponent;
      lnf = BNS_diffusion_ln_characteristic_function;
      break;
    case 4:
      params = DPS_diffusion_create_from_vect(&v);
      ce = DPS_diffusion_characteristic_exponent;
      lnf = DPS_diffusion_ln_characteristic_function;
      break;
    case 5:
      params = CIR_VG_diffusion_create_from_vect(&v);
      ce = CIR_diffusion_characteristic_exponent;
      lnf = CIR_diffusion_ln_characteristic_function;
      break;
    // Only type 6 gets here, because the range test above has already returned for anything
    // outside 1 to 6.
    default:
      params = GammaOU_VG_diffusion_create_from_vect(&v);
      ce = GammaOU_diffusion_characteristic_exponent;
      lnf = GammaOU_diffusion_ln_characteristic_function;
      break;
  }
  Levy_diffusion *d = Levy_diffusion_create(params, ce, lnf);
  // Setting the type hands params over to the wrapper, since Levy_diffusion_free decides by type
  // what it releases.
  d->type = type;
  d->nb_parameters = nparams[type];
  return d;
}

void Levy_diffusion_free(Levy_diffusion **d) {
  if (d == nullptr || *d == nullptr) return;
  Levy_diffusion *x = *d;
  // The inner Levy record goes first, as its address is read from params, which is freed two steps
  // later. *d is set to null at the end, so a second call returns at once.
  if (x->type == 5) std::free(static_cast<CIR_diffusion *>(x->params)->levy_params);
  if (x->type == 6) std::free(static_cast<GammaOU_diffusion *>(x->params)->levy_params);
  if (x->type >= 1 && x->type <= 6) std::free(x->params);
  std::free(x);
  *d = nullptr;
}

dcomplex Levy_diffusion_ln_characteristic_function(const Levy_diffusion *d, dcomplex u, double t) {
  return d->ln_characteristic_function(d->params, u, t);
}

// Takes the wrapper itself as void *, so a whole Levy_diffusion can be passed where a function of
// type Levy_diffusion_fn and its parameter pointer are expected.
dcomplex Levy_diffusion_ln_characteristic_function_with_cast(void *d, dcomplex u, double t) {
  const Levy_diffusion *x = static_cast<const Levy_diffusion *>(d);
  return x->ln_characteristic_function(x->params, u, t);
}

dcomplex Levy_diffusion_characteristic_exponent(const Levy_diffusion *d, dcomplex uu, double t) {
  const cx psi = from(d->characteristic_exponent(d->params, uu, t));
  // A central difference over t +- 1e-8 gives a numerical exponent; -5e7 is -1/(2e-8). It is
  // printed beside psi on standard error and does not enter the result. For types 5 and 6 these
  // calls leave the record cached at t - 1e-8, so the next evaluation at t refreshes it.
  const cx Lp = from(d->ln_characteristic_function(d->params, uu, t + 1e-8));
  const cx Lm = from(d->ln_characteristic_function(d->params, uu, t - 1e-8));
  const cx fd = -5e7 * (Lp - Lm);
  std::fprintf(stderr, " psi = %e +i %e  and %e +i %e  \n", psi.real(), psi.imag(), fd.real(),
               fd.imag());
  const cx u = from(uu);
  return to(psi - d->sigma_square * (u * u - I * u));
}

double Levy_diffusion_get_sigma_square(const Levy_diffusion *d) { return d->sigma_square; }

// ---- diagnostic print-outs ------------------------------------------------

dcomplex null_function(void *, dcomplex) { return dcomplex{0.0, 0.0}; }

void test_CIR_diffusion(void) {
  CIR_diffusion p = {};
  p.kappa = 1.2101;
  p.eta = -0.5501;
  p.lambda = 1.7864;
  p.y_0 = 1.0;
  p.nb_parameters = 4;
  // CIR_diffusion_update_time calls the exponent, so the pointer must be set. The zero function
  // gives a clock argument of 0 and needs no levy_params.
  p.levy_exponent = null_function;
  CIR_diffusion_update(&p);
  std::printf(" ------- CIR  --------- \n");
  for (int k = -10; k <= 10; ++k) {
    const dcomplex v = {k / 10.0, 300.0};
    CIR_diffusion_update_time(&p, 0.99);
    const dcomplex a = CIR_diffusion_ln_characteristic_function_no_time_levy(&p, v, 0.99);
    CIR_diffusion_update_time(&p, 1.01);
    const dcomplex b = CIR_diffusion_ln_characteristic_function_no_time_levy(&p, v, 1.01);
    std::printf("> %7.4f +i %7.4f = %7.4f +i %7.4f && %7.4f +i %7.4f \n", v.r, v.i, a.r, a.i, b.r,
                b.i);
    CIR_diffusion_update_time(&p, 1.0);
    const dcomplex psi = CIR_diffusion_characteristic_exponent_no_time_levy(&p, v, 1.0);
    // 50 (b - a) is the central difference over 0.99 to 1.01, that is 1/0.02 times the change. The
    // exponent is minus that derivative, so the two printed pairs should agree up to sign.
    std::printf("> %f +i %f = %f +i %f && %f +i %f \n", v.r, v.i, 50.0 * (b.r - a.r),
                50.0 * (b.i - a.i), psi.r, psi.i);
  }
}

void test_GammaOU_diffusion(void) {
  GammaOU_diffusion p = {};
  p.lambda = 1.679;
  p.alpha = 0.3484;
  p.beta = 0.7664;
  p.y_0 = 1.0;
  p.nb_parameters = 4;
  p.levy_exponent = null_function;
  GammaOU_diffusion_update(&p);
  std::printf(" ------- GammaOU  --------- \n");
  for (int k = -10; k <= 10; ++k) {
    const dcomplex v = {k / 10.0, 0.2};
    // Needed before each evaluation, because the function reads D and y0_D from the record and
    // does not derive them from its t argument.
    GammaOU_diffusion_update_time(&p, 0.99);
    const dcomplex a = GammaOU_diffusion_ln_characteristic_function_no_time_levy(&p, v, 0.99);
    GammaOU_diffusion_update_time(&p, 1.01);
    const dcomplex b = GammaOU_diffusion_ln_characteristic_function_no_time_levy(&p, v, 1.01);
    std::printf("> %7.4f +i %7.4f = %7.4f +i %7.4f && %7.4f +i %7.4f \n", v.r, v.i, a.r, a.i, b.r,
                b.i);
    // The exponent takes its time from the record, so this call is what sets it to 1.0, the
    // midpoint of the difference.
    GammaOU_diffusion_update_time(&p, 1.0);
    const dcomplex psi = GammaOU_diffusion_characteristic_exponent_no_time_levy(&p, v);
    std::printf("> %f +i %f = %f +i %f && %f +i %f \n", v.r, v.i, 50.0 * (b.r - a.r),
                50.0 * (b.i - a.i), psi.r, psi.i);
  }
}

bool Levy_diffusion_heston_line_model(const Levy_diffusion *diffusion, HestonLineModel *m) {
  // The kind is recognised by function pointer, not by type, so a wrapper built directly with
  // Levy_diffusion_create also qualifies. The last four fields, the jump terms, are 0 for Heston,
  // which lets one formula serve both kinds.
  if (diffusion->ln_characteristic_function == Heston_diffusion_ln_characteristic_function) {
    const Heston_diffusion *p = static_cast<const Heston_diffusion *>(diffusion->params);
    *m = {p->kappa, p->rho, p->theta, p->V, p->theta2, p->eta_kappa_over_theta2,
          0.0,      0.0,    0.0,      0.0};
    return true;
  }
  if (diffusion->ln_characteristic_function == Bates_diffusion_ln_characteristic_function) {
    const Bates_diffusion *p = static_cast<const Bates_diffusion *>(diffusion->params);
    *m = {p->kappa,    p->rho,  p->theta,         p->V,  p->theta2, p->eta_kappa_over_theta2,
          p->lambda_J, p->mu_J, p->half_sigma_J2, p->m_J};
    return true;
  }
  // For the other kinds *m is left untouched, so the caller must test the result before reading
  // it.
  return false;
}
