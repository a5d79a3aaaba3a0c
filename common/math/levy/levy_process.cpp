// Levy processes by characteristic exponent, and the kit's complex Gamma and
// Beta helpers.
#include "common/math/levy/levy_process.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/math/levy/cgmy_exponent.h"
#include "common/math/levy/levy_complex.h"
#include "kova/kova_object.h"
#include "kova/kova_specfun.h"

using levy_cx::cx;
using levy_cx::from;
using levy_cx::I;
using levy_cx::to;

namespace {

// Models a Levy process as a record of parameters plus constants derived from them, and evaluates
// its exponent psi, with exp(-t psi(u)) as the characteristic function over t. A generic
// Levy_process holds an untyped pointer to the record, an exponent function and an update
// function, so callers treat the models alike. Derived constants go stale when a parameter is
// written, so the update has to run before the exponent is next evaluated. With its drift in place
// each model's own exponent satisfies psi(-i) = 0. The Gamma and Beta helpers at the end stand
// apart from the records.
constexpr double kInvTwoPi = 0.15915494309189535;

// The zero fill gives members that a creator does not set the value 0. The memory comes from
// calloc, so it is released with free, not delete.
template <class R>
R *alloc_record() {
  R *p = static_cast<R *>(std::calloc(1, sizeof(R)));
  if (p == nullptr) kova_error_fatal("out of memory", "Levy_process");
  return p;
}

inline double ln_beta(double a, double b) {
  return kova_lgamma(a) + kova_lgamma(b) - kova_lgamma(a + b);
}

// Parameter i of a record whose leading members are its parameters.
double *param_slot(const Levy_process *p, int i) {
  if (i < 0 || i >= p->nb_parameters) {
    errno = EDOM;
    std::perror("index out of range");
    std::abort();
  }
  return static_cast<double *>(p->params) + i;
}

// The values of v (missing ones read as 0).
inline double at(const KovaVect *v, int i) { return i < v->size ? v->array[i] : 0.0; }

}  // namespace

// ---- derived constants ----------------------------------------------------

void BS_process_update_cast(void *) {}

void Merton_process_update(Merton_process *p) {
  p->half_sigma_J2 = 0.5 * p->sigma_J * p->sigma_J;
  p->ln_one_plus_mu_J = std::log(1.0 + p->mu_J);
  // The mean growth rate caused by jumps: lambda = 0.5, mu_J = 0 and sigma_J = 0.2 give 0.5
  // (e^0.02 - 1), about 0.0101.
  p->m = p->lambda * (std::exp(p->mu_J + p->half_sigma_J2) - 1.0);
}

void CGMY_process_update(CGMY_process *p) {
  // Gamma(-Y) has poles at Y = 0 and Y = 1 (not a number there); the
  // exponent itself is taken with its limits.
  p->C_gamma_mY = (p->Y == 0.0 || p->Y == 1.0) ? NAN : p->C * kova_tgamma(-p->Y);
  p->G_pow_Y = std::pow(p->G, p->Y);
  p->M_pow_Y = std::pow(p->M, p->Y);
  p->G1_pow_Y_minus_G_pow_Y = std::pow(p->G + 1.0, p->Y) - p->G_pow_Y;
  // M must be at least 1 for a fractional Y, or the power is NaN. The exponent function reads C,
  // G, M and Y directly and none of these derived members.
  p->m = std::pow(p->M - 1.0, p->Y) - p->M_pow_Y + p->G1_pow_Y_minus_G_pow_Y;
}

// alpha_p and alpha_m must avoid 0 and 1, where Gamma(-alpha) has poles. A fractional alpha_p also
// needs lambda_p >= 1, since u = -i moves the upward side to lambda_p - 1 but the downward side to
// lambda_m + 1.
void Temperedstable_process_update(Temperedstable_process *p) {
  p->cp_gamma = p->c_p * kova_tgamma(-p->alpha_p);
  p->cm_gamma = p->c_m * kova_tgamma(-p->alpha_m);
  p->lambda_p_pow = std::pow(p->lambda_p, p->alpha_p);
  p->lambda_m_pow = std::pow(p->lambda_m, p->alpha_m);
  p->m_p = std::pow(p->lambda_p - 1.0, p->alpha_p) - p->lambda_p_pow;
  p->m_m = std::pow(p->lambda_m + 1.0, p->alpha_m) - p->lambda_m_pow;
}

void VG_process_update(VG_process *p) {
  const double nu = p->nu, th = p->theta, s = p->sigma;
  // S exceeds |theta nu| / 2 when nu sigma^2 > 0, so both reciprocals are positive. They recover
  // the G and M of VG_process_create_from_CGM: C = 1, G = 4, M = 2 gives nu = 1, theta = 0.25,
  // sigma = 0.5, S = 0.375, hence inv_S_minus = 4 and inv_S_plus = 2.
  const double S = std::sqrt(0.5 * nu * s * s + 0.25 * th * th * nu * nu);
  p->inv_nu = 1.0 / nu;
  p->inv_S_minus = 1.0 / (S - 0.5 * th * nu);
  p->inv_S_plus = 1.0 / (S + 0.5 * th * nu);
  p->half_sigma2 = 0.5 * s * s;
  // The value of log z in the exponent at u = -i. It is real only while (theta + sigma^2 / 2) nu <
  // 1.
  p->w = std::log(1.0 - (th + 0.5 * s * s) * nu);
}

void NIG_process_update(NIG_process *p) {
  const double a = p->alpha, b = p->beta, d = p->delta;
  // Real roots need |beta| <= alpha here and |beta + 1| <= alpha for m below; otherwise NaN
  // spreads into the exponent.
  p->gamma = std::sqrt(a * a - b * b);
  p->beta_delta2 = b * d * d;
  p->delta_copy = d;
  p->delta_gamma = d * p->gamma;
  p->m = std::sqrt(a * a - (1.0 + b) * (1.0 + b)) - p->gamma;
  p->alpha2 = a * a;
}

void Meixner_process_update(Meixner_process *p) {
  p->inv_cos_half_b = 1.0 / std::cos(0.5 * p->b);
  // Both cosines need the same sign for a real logarithm; |b| < pi together with |a + b| < pi
  // ensures it.
  p->m = 2.0 * p->d * std::log(std::cos(0.5 * (p->a + p->b)) * p->inv_cos_half_b);
}

// The drift m makes psi(-i) = 0 for the exponent below.
void z_distribution_process_update(z_distribution_process *p) {
  const double lb = ln_beta(p->b1, p->b2);
  const double s = p->a * kInvTwoPi;
  p->inv_beta = std::exp(-lb);
  // s is the value of i a u / (2 pi) at u = -i, so the Beta arguments are real. b2 must exceed s
  // to keep the second one positive.
  p->m = 2.0 * p->d * (ln_beta(p->b1 + s, p->b2 - s) - lb);
}

// Gives the typed update the signature that Levy_process stores. Nothing checks that the pointer
// really is to this record type.
void Merton_process_update_cast(void *p) {
  Merton_process_update(static_cast<Merton_process *>(p));
}
void CGMY_process_update_cast(void *p) { CGMY_process_update(static_cast<CGMY_process *>(p)); }
void Temperedstable_process_update_cast(void *p) {
  Temperedstable_process_update(static_cast<Temperedstable_process *>(p));
}
void VG_process_update_cast(void *p) { VG_process_update(static_cast<VG_process *>(p)); }
void NIG_process_update_cast(void *p) { NIG_process_update(static_cast<NIG_process *>(p)); }
void Meixner_process_update_cast(void *p) {
  Meixner_process_update(static_cast<Meixner_process *>(p));
}
void z_distribution_process_update_cast(void *p) {
  z_distribution_process_update(static_cast<z_distribution_process *>(p));
}

// ---- creators -------------------------------------------------------------

BS_process *BS_process_create(std::int64_t *status, double sigma2, double r) {
  *status = 0;
  BS_process *p = alloc_record<BS_process>();
  p->sigma2 = sigma2;
  p->r = r;
  p->nb_parameters = 2;
  return p;
}

Merton_process *Merton_process_create(std::int64_t *status, double sigma2, double r, double mu_J,
                                      double sigma_J, double lambda) {
  *status = 0;
  Merton_process *p = alloc_record<Merton_process>();
  p->sigma2 = sigma2;
  p->r = r;
  p->mu_J = mu_J;
  p->sigma_J = sigma_J;
  p->lambda = lambda;
  p->nb_parameters = 5;
  // The update reads the parameters just stored, so it has to come after them, as in the creators
  // below.
  Merton_process_update(p);
  return p;
}

CGMY_process *CGMY_process_create(std::int64_t *status, double C, double G, double M, double Y) {
  *status = 0;
  CGMY_process *p = alloc_record<CGMY_process>();
  p->C = C;
  p->Y = Y;
  p->G = G;
  p->M = M;
  p->nb_parameters = 4;
  CGMY_process_update(p);
  p->M_copy = M;
  p->G_copy = G;
  p->one = 1.0;
  return p;
}

Temperedstable_process *Temperedstable_process_create(std::int64_t *status, double alpha_p,
                                                      double alpha_m, double lambda_p,
                                                      double lambda_m, double c_p, double c_m) {
  *status = 0;
  Temperedstable_process *p = alloc_record<Temperedstable_process>();
  p->alpha_p = alpha_p;
  p->alpha_m = alpha_m;
  p->lambda_p = lambda_p;
  p->lambda_m = lambda_m;
  p->c_p = c_p;
  p->c_m = c_m;
  p->nb_parameters = 6;
  Temperedstable_process_update(p);
  return p;
}

VG_process *VG_process_create(std::int64_t *status, double nu, double theta, double sigma) {
  *status = 0;
  VG_process *p = alloc_record<VG_process>();
  p->nu = nu;
  p->theta = theta;
  p->sigma = sigma;
  p->nb_parameters = 3;
  VG_process_update(p);
  return p;
}

NIG_process *NIG_process_create(std::int64_t *status, double alpha, double beta, double delta) {
  *status = 0;
  NIG_process *p = alloc_record<NIG_process>();
  p->alpha = alpha;
  p->beta = beta;
  p->delta = delta;
  p->nb_parameters = 3;
  NIG_process_update(p);
  return p;
}

Meixner_process *Meixner_process_create(std::int64_t *status, double a, double b, double d) {
  *status = 0;
  Meixner_process *p = alloc_record<Meixner_process>();
  p->a = a;
  p->b = b;
  p->d = d;
  p->nb_parameters = 3;
  Meixner_process_update(p);
  return p;
}

z_distribution_process *z_distribution_process_create(std::int64_t *status, double a, double b1,
                                                      double b2, double d) {
  *status = 0;
  z_distribution_process *p = alloc_record<z_distribution_process>();
  p->a = a;
  p->b1 = b1;
  p->b2 = b2;
  p->d = d;
  p->nb_parameters = 4;
  z_distribution_process_update(p);
  return p;
}

// The status is dropped: the creators set it to 0, and a failed allocation goes to
// kova_error_fatal instead. A vector that is too short leaves the last parameters at 0.
BS_process *BS_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return BS_process_create(&st, at(v, 0), at(v, 1));
}
Merton_process *Merton_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return Merton_process_create(&st, at(v, 0), at(v, 1), at(v, 2), at(v, 3), at(v, 4));
}
// Record order C, Y, G, M; the creator takes Y last.
CGMY_process *CGMY_process_create_from_vect(const KovaVect *v) {
  CGMY_process *p = alloc_record<CGMY_process>();
  p->C = at(v, 0);
  p->Y = at(v, 1);
  p->G = at(v, 2);
  p->M = at(v, 3);
  p->nb_parameters = 4;
  CGMY_process_update(p);
  return p;
}
Temperedstable_process *Temperedstable_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return Temperedstable_process_create(&st, at(v, 0), at(v, 1), at(v, 2), at(v, 3), at(v, 4),
                                       at(v, 5));
}
VG_process *VG_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return VG_process_create(&st, at(v, 0), at(v, 1), at(v, 2));
}
NIG_process *NIG_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return NIG_process_create(&st, at(v, 0), at(v, 1), at(v, 2));
}
Meixner_process *Meixner_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return Meixner_process_create(&st, at(v, 0), at(v, 1), at(v, 2));
}
z_distribution_process *z_distribution_process_create_from_vect(const KovaVect *v) {
  std::int64_t st;
  return z_distribution_process_create(&st, at(v, 0), at(v, 1), at(v, 2), at(v, 3));
}

VG_process *VG_process_create_from_CGM(std::int64_t *status, double C, double G, double M) {
  return VG_process_create(status, 1.0 / C, C / M - C / G, std::sqrt(2.0 * C / (G * M)));
}

NIG_process *NIG_process_create_from_brownian_time(std::int64_t *status, double s, double k,
                                                   double mu) {
  // These values make alpha^2 - beta^2 = k^2 / s^2, so delta gamma equals k. For s = 0.5, k = 1,
  // mu = 0.25: beta = 1, alpha = sqrt(5), gamma = 2 and delta gamma = 1.
  const double s2 = s * s;
  return NIG_process_create(status, std::sqrt(mu * mu / (s2 * s2) + k * k / s2), mu / s2, s);
}

// Without m, psi(-i) is in general no longer 0. The next update recomputes m, so shifting or
// restoring a parameter brings the drift back; the same holds for w below.
void NIG_process_kill_drift(NIG_process *p) { p->m = 0.0; }
void VG_process_kill_drift(VG_process *p) { p->w = 0.0; }

// ---- characteristic exponents ---------------------------------------------

dcomplex BS_process_characteristic_exponent_without_cast(const BS_process *p, dcomplex uu) {
  const cx u = from(uu);
  // The final + r builds discounting into the exponent: psi(0) = r, so exp(-t psi(0)) = exp(-r t).
  // Merton does likewise, while the other models carry no interest rate and have psi(0) = 0.
  return to(0.5 * p->sigma2 * u * u - I * (p->r - 0.5 * p->sigma2) * u + p->r);
}

dcomplex Merton_process_characteristic_exponent_without_cast(const Merton_process *p, dcomplex uu) {
  const cx u = from(uu);
  const cx jump = std::exp(I * p->mu_J * u - p->half_sigma_J2 * u * u) - 1.0;
  return to(0.5 * p->sigma2 * u * (u + I) - I * p->r * u - p->lambda * jump + I * p->m * u + p->r);
}

dcomplex CGMY_process_characteristic_exponent_without_cast(const CGMY_process *p, dcomplex uu) {
  // -C Gamma(-Y) [(M - i u)^Y - M^Y + (G + i u)^Y - G^Y - i m u], m the same
  // bracket at u = -i.
  const cx u = from(uu);
  // Taken at u = -i, where i u = 1, so the subtraction below gives zero there. It is recomputed at
  // each call and therefore follows a changed parameter even before an update.
  const cx drift = cgmy_exponent(cx(0.0, -1.0), p->C, p->G, p->M, p->Y);
  return to(-(cgmy_exponent(u, p->C, p->G, p->M, p->Y) - I * u * drift));
}

dcomplex Temperedstable_process_characteristic_exponent_without_cast(
    const Temperedstable_process *p, dcomplex uu) {
  const cx u = from(uu);
  const cx sp =
      levy_cx::pow_real(p->lambda_p - I * u, p->alpha_p) - p->lambda_p_pow - I * p->m_p * u;
  const cx sm =
      levy_cx::pow_real(p->lambda_m + I * u, p->alpha_m) - p->lambda_m_pow - I * p->m_m * u;
  return to(-p->cp_gamma * sp - p->cm_gamma * sm);
}

dcomplex VG_process_characteristic_exponent_without_cast(const VG_process *p, dcomplex uu) {
  const cx u = from(uu);
  // For real u and nu > 0 the real part is 1 + nu sigma^2 u^2 / 2 >= 1, so the principal logarithm
  // stays clear of its cut.
  const cx z = 1.0 + p->nu * (p->half_sigma2 * u * u - I * p->theta * u);
  return to(p->inv_nu * (std::log(z) - I * p->w * u));
}

dcomplex NIG_process_characteristic_exponent_without_cast(const NIG_process *p, dcomplex uu) {
  const cx u = from(uu);
  // For real u the radicand below has real part alpha^2 - beta^2 + u^2, positive when |beta| <
  // alpha, so the principal root is continuous in u.
  const cx bu = p->beta + I * u;
  return to(p->delta * (std::sqrt(p->alpha2 - bu * bu) - p->gamma - I * p->m * u));
}

dcomplex Meixner_process_characteristic_exponent_without_cast(const Meixner_process *p,
                                                              dcomplex uu) {
  const cx u = from(uu);
  // The division makes c equal 1 at u = 0. For real u its real part is cosh(a u / 2) > 0, so the
  // principal logarithm does not jump.
  const cx c = std::cosh(0.5 * (p->a * u - I * p->b)) * p->inv_cos_half_b;
  return to(2.0 * p->d * std::log(c) - I * p->m * u);
}

// phi(u) = [B(b1 + i a u/(2 pi), b2 - i a u/(2 pi)) / B(b1, b2)]^(2 d) e^(-i m u):
// the log of the Beta ratio is summed from complex log-Gamma values, which
// keeps the continuous branch.
dcomplex z_distribution_process_characteristic_exponent_without_cast(
    const z_distribution_process *p, dcomplex uu) {
  const cx u = from(uu);
  const cx s = I * p->a * kInvTwoPi * u;
  const cx x = p->b1 + s, y = p->b2 - s;
  // s cancels in x + y, which is b1 + b2 for every u; only the first two log-Gammas vary.
  const cx lnb = from(Clgamma(to(x))) + from(Clgamma(to(y))) - from(Clgamma(to(x + y)));
  return to(-2.0 * p->d * (lnb + std::log(p->inv_beta)) + I * p->m * u);
}

dcomplex BS_process_characteristic_exponent(void *p, dcomplex u) {
  return BS_process_characteristic_exponent_without_cast(static_cast<BS_process *>(p), u);
}
dcomplex Merton_process_characteristic_exponent(void *p, dcomplex u) {
  return Merton_process_characteristic_exponent_without_cast(static_cast<Merton_process *>(p), u);
}
dcomplex CGMY_process_characteristic_exponent(void *p, dcomplex u) {
  return CGMY_process_characteristic_exponent_without_cast(static_cast<CGMY_process *>(p), u);
}
dcomplex Temperedstable_process_characteristic_exponent(void *p, dcomplex u) {
  return Temperedstable_process_characteristic_exponent_without_cast(
      static_cast<Temperedstable_process *>(p), u);
}
dcomplex VG_process_characteristic_exponent(void *p, dcomplex u) {
  return VG_process_characteristic_exponent_without_cast(static_cast<VG_process *>(p), u);
}
dcomplex NIG_process_characteristic_exponent(void *p, dcomplex u) {
  return NIG_process_characteristic_exponent_without_cast(static_cast<NIG_process *>(p), u);
}
dcomplex Meixner_process_characteristic_exponent(void *p, dcomplex u) {
  return Meixner_process_characteristic_exponent_without_cast(static_cast<Meixner_process *>(p), u);
}
dcomplex z_distribution_process_characteristic_exponent(void *p, dcomplex u) {
  return z_distribution_process_characteristic_exponent_without_cast(
      static_cast<z_distribution_process *>(p), u);
}

// ---- generic operations ---------------------------------------------------

Levy_process *Levy_process_create(void *params, int nb_parameters,
                                  Levy_exponent_fn characteristic_exponent, Levy_update_fn update) {
  Levy_process *p = alloc_record<Levy_process>();
  // Type 0 marks params as owned by the caller: Levy_process_free then releases the wrapper only.
  // Levy_process_create_from_vect overwrites it to hand ownership over.
  p->type = 0;
  p->params = params;
  p->characteristic_exponent = characteristic_exponent;
  p->update = update;
  p->nb_parameters = nb_parameters;
  p->sigma_square = 0.0;
  p->saved_parameter = 0.0;
  return p;
}

Levy_process *Levy_process_create_from_vect(int type, const double *values) {
  // Indexed by type, with entry 0 a filler. Each count must match the model's vector and becomes
  // the index bound in param_slot.
  static const int counts[9] = {0, 2, 5, 4, 6, 3, 3, 3, 4};
  if (type < 1 || type > 8) return nullptr;
  // The creators copy the numbers into their record, so the caller's array is not needed after the
  // return.
  const KovaVect v = kova_vect_wrap_array(values, counts[type]);
  void *params = nullptr;
  Levy_exponent_fn ce = nullptr;
  Levy_update_fn up = nullptr;
  switch (type) {
    case 1:
      params = BS_process_create_from_vect(&v);
      ce = BS_process_characteristic_exponent;
      up = BS_process_update_cast;
      break;
    case 2:
      params = Merton_process_create_from_vect(&v);
      ce = Merton_process_characteristic_exponent;
      up = Merton_process_update_cast;
      break;
    case 3:
      params = CGMY_process_create_from_vect(&v);
      ce = CGMY_process_characteristic_exponent;
      up = CGMY_process_update_cast;
      break;
    case 4:
      params = Temperedstable_process_create_from_vect(&v);
      ce = Temperedstable_process_characteristic_exponent;
      up = Temperedstable_process_update_cast;
      break;
    case 5:
      params = VG_process_create_from_vect(&v);
      ce = VG_process_characteristic_exponent;
      up = VG_process_update_cast;
      break;
    case 6:
      params = NIG_process_create_from_vect(&v);
      ce = NIG_process_characteristic_exponent;
      up = NIG_process_update_cast;
      break;
    case 7:
      params = Meixner_process_create_from_vect(&v);
      ce = Meixner_process_characteristic_exponent;
      up = Meixner_process_update_cast;
      break;
    default:
      params = z_distribution_process_create_from_vect(&v);
      ce = z_distribution_process_characteristic_exponent;
      up = z_distribution_process_update_cast;
      break;
  }
  Levy_process *p = Levy_process_create(params, counts[type], ce, up);
  p->type = type;
  return p;
}

// Takes the address of the pointer so that it can be cleared, which turns a second call on the
// same variable into a no-op.
void Levy_process_free(Levy_process **p) {
  if (p == nullptr || *p == nullptr) return;
  if ((*p)->type >= 1 && (*p)->type <= 8) std::free((*p)->params);
  std::free(*p);
  *p = nullptr;
}

dcomplex Levy_process_characteristic_exponent(const Levy_process *p, dcomplex uu) {
  const cx u = from(uu);
  const cx psi = from(p->characteristic_exponent(p->params, uu));
  return to(psi - p->sigma_square * (u * u - I * u));
}

dcomplex Levy_process_ln_characteristic_function(const Levy_process *p, dcomplex u, double t) {
  // For type 1 with r = 0.05 and t = 2 the value at u = 0 is -0.1, the logarithm of the discount
  // factor.
  return to(-t * from(Levy_process_characteristic_exponent(p, u)));
}

dcomplex Levy_process_ln_characteristic_function_with_cast(void *p, dcomplex u, double t) {
  return Levy_process_ln_characteristic_function(static_cast<const Levy_process *>(p), u, t);
}

dcomplex Levy_process_characteristic_function(const Levy_process *p, dcomplex u, double t) {
  return to(std::exp(from(Levy_process_ln_characteristic_function(p, u, t))));
}

double Levy_process_get_sigma_square(const Levy_process *p) { return p->sigma_square; }

void Levy_process_update(Levy_process *p) {
  if (p->update != nullptr) p->update(p->params);
}

double Levy_process_get_parameter(const Levy_process *p, int i) { return *param_slot(p, i); }

// Leaves the derived constants as they were; call Levy_process_update once after the last of a
// series of writes.
void Levy_process_set_parameter(Levy_process *p, int i, double x) { *param_slot(p, i) = x; }

// The step returned is the distance between the two shifted points: from 0.2, direction 1 gives
// 0.21 and -1 gives 0.19. Only one value is saved, so restore the same i before the next shift or
// the original is lost.
void Levy_process_shift_parameter(Levy_process *p, int i, int direction, double *step) {
  double *slot = param_slot(p, i);
  p->saved_parameter = *slot;
  *slot += 0.01 * direction;
  *step = 0.02;
  Levy_process_update(p);
}

void Levy_process_restore_parameter(Levy_process *p, int i) {
  *param_slot(p, i) = p->saved_parameter;
  Levy_process_update(p);
}

// The derived constants still belong to the shifted value afterwards, so an update has to follow
// before the exponent is used.
void Levy_process_restore_parameter_without_restore(Levy_process *p, int i) {
  *param_slot(p, i) = p->saved_parameter;
}

void Levy_process_print_parameter(const Levy_process *p) {
  const double *v = static_cast<const double *>(p->params);
  for (int i = 0; i < p->nb_parameters; ++i) std::printf("%7.4f, ", v[i]);
  std::printf("\n");
}

// ---- complex Gamma derivative and Beta ------------------------------------

dcomplex Clgamma_log(dcomplex zz) {
  static const double cof[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
  if (zz.r < 0) kova_error_fatal("Error in Clngamma_log !", "Real part are not positive, CGMY ");
  const cx z = from(zz);
  const cx tmp = z + 5.5;
  cx ser = 1.000000000190015, S = 0.0, y = z;
  for (double c : cof) {
    y += 1.0;
    ser += c / y;
    S += c / (y * y);
  }
  const cx ltmp = std::log(tmp);
  // ltmp - 5 / tmp is the derivative of (z + 0.5) log(tmp) - tmp, because (z + 0.5) / tmp - 1 = -5
  // / tmp.
  const cx E = 2.5066282746310002 * ((ltmp - 5.0 / tmp) * ser - S);
  return to(std::log(E / z) + (z + 0.5) * ltmp - tmp);
}

// Gamma'(z) = (Gamma'(z + 1) - Gamma(z)) / z moves the argument to Re z >= 0;
// the recursion is unrolled into a loop.
dcomplex Ctgamma_log(dcomplex zz) {
  if (!std::isfinite(zz.r) || !std::isfinite(zz.i)) return dcomplex{NAN, NAN};
  const cx z = from(zz);
  int n = 0;
  if (zz.r < 0) {
    // For Re z = -2.5 this is 3 and zn has real part 0.5; the loop then works back through -0.5,
    // -1.5 and -2.5.
    const double steps = std::ceil(-zz.r);
    if (steps > 1e6) return dcomplex{NAN, NAN};  // Gamma itself is 0 to double precision
    n = static_cast<int>(steps);
    // Clgamma_log reports a fatal error for a negative real part, so the shift must reach at least
    // 0.
    if (zz.r + n < 0) ++n;
  }
  const cx zn = z + static_cast<double>(n);
  // The recursion at zn itself; the first term arrives already divided by zn because Clgamma_log
  // includes that factor.
  cx g = std::exp(from(Clgamma_log(to(zn)))) - std::exp(from(Clgamma(to(zn)))) / zn;
  for (int k = n - 1; k >= 0; --k) {
    const cx zk = z + static_cast<double>(k);
    // g holds Gamma' at zk + 1 before this line and at zk after it, so k must run downwards.
    g = (g - from(Ctgamma(to(zk)))) / zk;
  }
  return to(g);
}

// Goes through logarithms because single Gammas overflow long before their ratio does. As a check,
// tbeta(2, 3) = 1 * 2 / 24 = 1/12.
double tbeta(double a, double b) { return std::exp(ln_beta(a, b)); }

dcomplex Ctbeta(dcomplex a, dcomplex b) {
  // A multiple of 2 pi i in this sum drops out in exp, so the branch of the log-Gammas does not
  // matter here.
  const cx s = from(Clgamma(a)) + from(Clgamma(b)) - from(Clgamma(to(from(a) + from(b))));
  return to(std::exp(s));
}
